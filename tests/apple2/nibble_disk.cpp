#include "apple2/nibble_disk.h"

#include <algorithm>

namespace apple2 {

namespace {

// The nibbles of the six-bit values $00-$3F.
constexpr std::array<uint8_t, 64> six_bit_nibbles = {
    0x96, 0x97, 0x9A, 0x9B, 0x9D, 0x9E, 0x9F, 0xA6, 0xA7, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB2, 0xB3,
    0xB4, 0xB5, 0xB6, 0xB7, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xCB, 0xCD, 0xCE, 0xCF, 0xD3,
    0xD6, 0xD7, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE5, 0xE6, 0xE7, 0xE9, 0xEA, 0xEB, 0xEC,
    0xED, 0xEE, 0xEF, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

// ProDOS block b mod 8 of a track: its two physical sectors, first half first.
constexpr std::array<std::array<int, 2>, 8> block_sectors = {{
    {0, 2},
    {4, 6},
    {8, 10},
    {12, 14},
    {1, 3},
    {5, 7},
    {9, 11},
    {13, 15},
}};

constexpr int aux_count = 86;
constexpr int data_field_length = aux_count + 256 + 1;

int six_bit_value(uint8_t nibble) {
  auto found = std::find(six_bit_nibbles.begin(), six_bit_nibbles.end(), nibble);
  return found == six_bit_nibbles.end() ? -1 : static_cast<int>(found - six_bit_nibbles.begin());
}

void append_4_and_4(nibble_track& out, uint8_t value) {
  out.push_back(static_cast<uint8_t>((value >> 1) | 0xAA));
  out.push_back(static_cast<uint8_t>(value | 0xAA));
}

uint8_t read_4_and_4(const uint8_t* pair) { return static_cast<uint8_t>(((pair[0] << 1) | 1) & pair[1]); }

void append_sync(nibble_track& out, int count) { out.insert(out.end(), static_cast<size_t>(count), 0xFF); }

}  // namespace

std::vector<uint8_t> encode_6_and_2(const sector_bytes& data) {
  std::array<uint8_t, aux_count + 256> values{};
  for (int y = 0; y < 256; ++y) {
    int low = data[static_cast<size_t>(y)] & 3;
    int swapped = ((low & 1) << 1) | (low >> 1);
    values[static_cast<size_t>(85 - y % aux_count)] |= static_cast<uint8_t>(swapped << (2 * (y / aux_count)));
    values[static_cast<size_t>(aux_count + y)] = static_cast<uint8_t>(data[static_cast<size_t>(y)] >> 2);
  }
  // On the disk: aux[85] down to aux[0], then the 256 high parts.
  std::vector<uint8_t> order;
  for (int i = 85; i >= 0; --i) order.push_back(values[static_cast<size_t>(i)]);
  for (int y = 0; y < 256; ++y) order.push_back(values[static_cast<size_t>(aux_count + y)]);
  std::vector<uint8_t> nibbles;
  uint8_t previous = 0;
  for (uint8_t value : order) {
    nibbles.push_back(six_bit_nibbles[value ^ previous]);
    previous = value;
  }
  nibbles.push_back(six_bit_nibbles[previous]);
  return nibbles;
}

std::optional<sector_bytes> decode_6_and_2(const uint8_t* nibbles) {
  std::array<uint8_t, aux_count + 256> order{};
  uint8_t previous = 0;
  for (int i = 0; i < data_field_length; ++i) {
    int value = six_bit_value(nibbles[i]);
    if (value < 0) return std::nullopt;
    previous = static_cast<uint8_t>(previous ^ value);
    if (i < aux_count + 256) order[static_cast<size_t>(i)] = previous;
  }
  if (previous != 0) return std::nullopt;  // the checksum
  sector_bytes data{};
  for (int y = 0; y < 256; ++y) {
    uint8_t aux = order[static_cast<size_t>(y % aux_count)];  // aux[85 - y mod 86], read (y mod 86)th
    int bits = (aux >> (2 * (y / aux_count))) & 3;
    int low = ((bits & 1) << 1) | (bits >> 1);
    data[static_cast<size_t>(y)] = static_cast<uint8_t>((order[static_cast<size_t>(aux_count + y)] << 2) | low);
  }
  return data;
}

int physical_sector_of_block(int block_in_track, int half) {
  return block_sectors[static_cast<size_t>(block_in_track)][static_cast<size_t>(half)];
}

nibble_track make_track(int track, const std::array<sector_bytes, sectors_per_track>& sectors) {
  nibble_track out;
  append_sync(out, 48);
  for (int sector = 0; sector < sectors_per_track; ++sector) {
    out.insert(out.end(), {0xD5, 0xAA, 0x96});
    append_4_and_4(out, disk_volume_number);
    append_4_and_4(out, static_cast<uint8_t>(track));
    append_4_and_4(out, static_cast<uint8_t>(sector));
    append_4_and_4(out, static_cast<uint8_t>(disk_volume_number ^ track ^ sector));
    out.insert(out.end(), {0xDE, 0xAA, 0xEB});
    append_sync(out, 6);
    out.insert(out.end(), {0xD5, 0xAA, 0xAD});
    std::vector<uint8_t> data = encode_6_and_2(sectors[static_cast<size_t>(sector)]);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), {0xDE, 0xAA, 0xEB});
    append_sync(out, 20);
  }
  return out;
}

std::vector<nibble_track> nibblize_prodos_image(const std::vector<uint8_t>& blocks) {
  std::vector<nibble_track> tracks;
  for (int track = 0; track < disk_tracks; ++track) {
    std::array<sector_bytes, sectors_per_track> sectors{};
    for (int block_in_track = 0; block_in_track < 8; ++block_in_track)
      for (int half = 0; half < 2; ++half) {
        size_t offset = static_cast<size_t>((track * 8 + block_in_track) * 512 + half * 256);
        sector_bytes& sector = sectors[static_cast<size_t>(physical_sector_of_block(block_in_track, half))];
        for (size_t i = 0; i < 256 && offset + i < blocks.size(); ++i) sector[i] = blocks[offset + i];
      }
    tracks.push_back(make_track(track, sectors));
  }
  return tracks;
}

std::optional<sector_bytes> find_sector(const nibble_track& nibbles, int track, int sector) {
  const size_t length = nibbles.size();
  auto at = [&](size_t i) { return nibbles[i % length]; };
  for (size_t start = 0; start < length; ++start) {
    if (at(start) != 0xD5 || at(start + 1) != 0xAA || at(start + 2) != 0x96) continue;
    uint8_t field[8];
    for (size_t i = 0; i < 8; ++i) field[i] = at(start + 3 + i);
    if (read_4_and_4(field + 2) != track || read_4_and_4(field + 4) != sector) continue;
    for (size_t data = start + 11; data < start + 11 + 40; ++data) {
      if (at(data) != 0xD5 || at(data + 1) != 0xAA || at(data + 2) != 0xAD) continue;
      std::vector<uint8_t> field_nibbles;
      for (size_t i = 0; i < static_cast<size_t>(data_field_length); ++i) field_nibbles.push_back(at(data + 3 + i));
      return decode_6_and_2(field_nibbles.data());
    }
  }
  return std::nullopt;
}

}  // namespace apple2
