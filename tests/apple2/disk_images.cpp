#include "apple2/disk_images.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace apple2 {

namespace {

// ProDOS logical sector -> DOS 3.3 sector of the same track.
constexpr int dos_sector[16] = {0, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 15};

uint32_t get32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint32_t get16(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }
void put(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

struct bits_out {
  std::vector<uint8_t> bytes;
  uint32_t count = 0;
  void bit(int value) {
    if (count % 8 == 0) bytes.push_back(0);
    if (value) bytes.back() |= static_cast<uint8_t>(0x80 >> (count % 8));
    ++count;
  }
  void byte(uint8_t value, int zeros_after = 0) {
    for (int i = 7; i >= 0; --i) bit((value >> i) & 1);
    for (int i = 0; i < zeros_after; ++i) bit(0);
  }
};

int bit_at(const uint8_t* bits, uint32_t bit_count, uint64_t position) {
  uint64_t at = position % bit_count;
  return (bits[at / 8] >> (7 - at % 8)) & 1;
}

// A track of 10-bit sync bytes and the sectors of a .po track, turned by `rotation`.
bits_out woz_track_bits_of(const std::vector<uint8_t>& po, int track, uint32_t rotation) {
  bits_out out;
  auto sync = [&](int count) {
    for (int i = 0; i < count; ++i) out.byte(0xFF, 2);
  };
  auto four_and_four = [&](int value) {
    out.byte(static_cast<uint8_t>((value >> 1) | 0xAA));
    out.byte(static_cast<uint8_t>(value | 0xAA));
  };
  sync(36);
  for (int physical = 0; physical < 16; ++physical) {
    for (uint8_t b : {0xD5, 0xAA, 0x96}) out.byte(b);
    four_and_four(disk_volume_number);
    four_and_four(track);
    four_and_four(physical);
    four_and_four(disk_volume_number ^ track ^ physical);
    for (uint8_t b : {0xDE, 0xAA, 0xEB}) out.byte(b);
    sync(7);
    for (uint8_t b : {0xD5, 0xAA, 0xAD}) out.byte(b);
    // The block and half that this physical sector holds.
    sector_bytes data{};
    for (int block_in_track = 0; block_in_track < 8; ++block_in_track)
      for (int half = 0; half < 2; ++half)
        if (physical_sector_of_block(block_in_track, half) == physical)
          std::copy_n(po.begin() + (track * 8 + block_in_track) * 512 + half * 256, 256, data.begin());
    for (uint8_t nibble : encode_6_and_2(data)) out.byte(nibble);
    for (uint8_t b : {0xDE, 0xAA, 0xEB}) out.byte(b);
    sync(18);
  }
  bits_out turned;
  for (uint32_t i = 0; i < out.count; ++i) turned.bit(bit_at(out.bytes.data(), out.count, i + rotation));
  return turned;
}

std::array<uint32_t, 256> crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

std::vector<uint8_t> tracks_to_po(const std::vector<nibble_track>& tracks) {
  std::vector<uint8_t> po(po_image_size, 0);
  for (int track = 0; track < disk_tracks; ++track)
    for (int block_in_track = 0; block_in_track < 8; ++block_in_track)
      for (int half = 0; half < 2; ++half) {
        auto sector = find_sector(tracks[static_cast<size_t>(track)], track,
                                  physical_sector_of_block(block_in_track, half));
        if (sector)
          std::copy(sector->begin(), sector->end(), po.begin() + (track * 8 + block_in_track) * 512 + half * 256);
      }
  return po;
}

}  // namespace

uint32_t crc32(const uint8_t* bytes, size_t length) {
  static const std::array<uint32_t, 256> table = crc_table();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> po_to_do(const std::vector<uint8_t>& po) {
  std::vector<uint8_t> dos(po_image_size);
  for (size_t track = 0; track < 35; ++track)
    for (size_t logical = 0; logical < 16; ++logical)
      std::copy_n(po.begin() + static_cast<ptrdiff_t>(track * 4096 + logical * 256), 256,
                  dos.begin() + static_cast<ptrdiff_t>(track * 4096 + static_cast<size_t>(dos_sector[logical]) * 256));
  return dos;
}

std::vector<uint8_t> do_to_po(const std::vector<uint8_t>& dos) {
  std::vector<uint8_t> po(po_image_size);
  for (size_t track = 0; track < 35; ++track)
    for (size_t logical = 0; logical < 16; ++logical)
      std::copy_n(dos.begin() + static_cast<ptrdiff_t>(track * 4096 + static_cast<size_t>(dos_sector[logical]) * 256),
                  256, po.begin() + static_cast<ptrdiff_t>(track * 4096 + logical * 256));
  return po;
}

void break_first_data_field(std::vector<uint8_t>& nib, int track) {
  size_t start = static_cast<size_t>(track) * nib_track_size;
  for (size_t i = start; i + 3 + 342 < start + nib_track_size; ++i)
    if (nib[i] == 0xD5 && nib[i + 1] == 0xAA && nib[i + 2] == 0xAD) {
      nib[i + 3 + 342] = nib[i + 3 + 342] == 0x96 ? 0x97 : 0x96;
      return;
    }
}

std::vector<uint8_t> po_to_nib(const std::vector<uint8_t>& po) {
  std::vector<uint8_t> nib;
  for (nibble_track& track : nibblize_prodos_image(po)) {
    track.resize(nib_track_size, 0xFF);
    nib.insert(nib.end(), track.begin(), track.end());
  }
  return nib;
}

std::vector<uint8_t> nib_to_po(const std::vector<uint8_t>& nib) {
  std::vector<nibble_track> tracks;
  for (size_t track = 0; track < 35; ++track)
    tracks.emplace_back(nib.begin() + static_cast<ptrdiff_t>(track * nib_track_size),
                        nib.begin() + static_cast<ptrdiff_t>((track + 1) * nib_track_size));
  return tracks_to_po(tracks);
}

std::vector<uint8_t> po_to_woz(const std::vector<uint8_t>& po, int version, uint32_t rotation_bits) {
  std::vector<uint8_t> woz(12, 0);
  std::memcpy(woz.data(), version == 1 ? "WOZ1\xFF\x0A\x0D\x0A" : "WOZ2\xFF\x0A\x0D\x0A", 8);
  auto chunk = [&](const char* id, const std::vector<uint8_t>& data) {
    size_t at = woz.size();
    woz.resize(at + 8);
    std::memcpy(woz.data() + at, id, 4);
    put(woz, at + 4, static_cast<uint32_t>(data.size()), 4);
    woz.insert(woz.end(), data.begin(), data.end());
  };
  std::vector<uint8_t> info(60, 0);
  info[0] = static_cast<uint8_t>(version);
  info[1] = 1;
  std::memset(info.data() + 5, ' ', 32);
  std::memcpy(info.data() + 5, "test converter", 14);
  if (version == 2) {
    info[37] = 1;
    info[38] = 1;
    info[39] = 32;
    info[44] = 13;
  }
  chunk("INFO", info);
  // A chunk the reader must pass over, before the tracks.
  chunk("META", std::vector<uint8_t>{'t', 'i', 't', 'l', 'e', '\t', 'x', '\n'});
  std::vector<uint8_t> tmap(160, 0xFF);
  for (int track = 0; track < 35; ++track) {
    tmap[static_cast<size_t>(4 * track)] = static_cast<uint8_t>(track);
    tmap[static_cast<size_t>(4 * track + 1)] = static_cast<uint8_t>(track);
    if (track > 0) tmap[static_cast<size_t>(4 * track - 1)] = static_cast<uint8_t>(track);
  }
  chunk("TMAP", tmap);
  std::vector<uint8_t> trks;
  if (version == 1) {
    for (int track = 0; track < 35; ++track) {
      bits_out bits = woz_track_bits_of(po, track, rotation_bits);
      std::vector<uint8_t> record(6656, 0);
      std::copy(bits.bytes.begin(), bits.bytes.end(), record.begin());
      put(record, 6646, static_cast<uint32_t>(bits.bytes.size()), 2);
      put(record, 6648, bits.count, 2);
      trks.insert(trks.end(), record.begin(), record.end());
    }
    chunk("TRKS", trks);
  } else {
    // TRKS begins at byte 256 + the META chunk's 16 bytes; its bits at block 4.
    size_t trks_data_at = woz.size() + 8;
    size_t first_block = 4;
    trks.assign(first_block * 512 - trks_data_at, 0);
    for (int track = 0; track < 35; ++track) {
      bits_out bits = woz_track_bits_of(po, track, rotation_bits);
      size_t block = first_block + static_cast<size_t>(track) * 13;
      put(trks, static_cast<size_t>(track) * 8, static_cast<uint32_t>(block), 2);
      put(trks, static_cast<size_t>(track) * 8 + 2, 13, 2);
      put(trks, static_cast<size_t>(track) * 8 + 4, bits.count, 4);
      bits.bytes.resize(13 * 512, 0);
      trks.insert(trks.end(), bits.bytes.begin(), bits.bytes.end());
    }
    chunk("TRKS", trks);
  }
  chunk("WRIT", std::vector<uint8_t>(12, 0x5A));  // after the tracks, kept as it is
  put(woz, 8, crc32(woz.data() + 12, woz.size() - 12), 4);
  return woz;
}

woz_track_bits woz_track(const std::vector<uint8_t>& woz, int track) {
  size_t at = 12;
  size_t tmap = 0, trks = 0;
  while (at + 8 <= woz.size()) {
    std::string id(woz.begin() + static_cast<ptrdiff_t>(at), woz.begin() + static_cast<ptrdiff_t>(at + 4));
    if (id == "TMAP") tmap = at + 8;
    if (id == "TRKS") trks = at + 8;
    at += 8 + get32(woz, at + 4);
  }
  size_t index = woz[tmap + static_cast<size_t>(4 * track)];
  if (woz[3] == '1') {
    size_t record = trks + index * 6656;
    return {record, get16(woz, record + 6648)};
  }
  size_t entry = trks + index * 8;
  return {get16(woz, entry) * 512, get32(woz, entry + 4)};
}

nibble_track nibbles_of_bits(const uint8_t* bits, uint32_t bit_count, int turns) {
  nibble_track nibbles;
  uint8_t shift = 0;
  for (uint64_t i = 0; i < static_cast<uint64_t>(bit_count) * static_cast<uint64_t>(turns); ++i) {
    shift = static_cast<uint8_t>(shift << 1 | bit_at(bits, bit_count, i));
    if (shift & 0x80) {
      nibbles.push_back(shift);
      shift = 0;
    }
  }
  return nibbles;
}

std::vector<uint8_t> woz_to_po(const std::vector<uint8_t>& woz) {
  std::vector<nibble_track> tracks;
  for (int track = 0; track < 35; ++track) {
    woz_track_bits place = woz_track(woz, track);
    // Two turns: a sector that runs over the end of the loop is whole in them.
    tracks.push_back(nibbles_of_bits(woz.data() + place.offset, place.bit_count, 2));
  }
  return tracks_to_po(tracks);
}

std::vector<std::vector<uint32_t>> data_field_bits(const uint8_t* bits, uint32_t bit_count, int track) {
  std::vector<std::vector<uint32_t>> fields(16);
  // Disk bytes with the bit position of their first bit, over two turns.
  std::vector<std::pair<uint8_t, uint32_t>> stream;
  uint8_t shift = 0;
  uint64_t start = 0;
  for (uint64_t i = 0; i < 2ull * bit_count; ++i) {
    if (shift == 0) start = i;
    shift = static_cast<uint8_t>(shift << 1 | bit_at(bits, bit_count, i));
    if (shift & 0x80) {
      stream.emplace_back(shift, static_cast<uint32_t>(start % bit_count));
      shift = 0;
    }
  }
  auto value = [&](size_t i) { return stream[i].first; };
  for (size_t i = 0; i + 11 < stream.size(); ++i) {
    if (value(i) != 0xD5 || value(i + 1) != 0xAA || value(i + 2) != 0x96) continue;
    int address_track = ((value(i + 5) << 1) | 1) & value(i + 6);
    int sector = ((value(i + 7) << 1) | 1) & value(i + 8);
    if (address_track != track || sector > 15 || !fields[static_cast<size_t>(sector)].empty()) continue;
    for (size_t d = i + 11; d + 3 + 343 < stream.size() && d < i + 60; ++d) {
      if (value(d) != 0xD5 || value(d + 1) != 0xAA || value(d + 2) != 0xAD) continue;
      for (size_t k = 0; k < 343; ++k) fields[static_cast<size_t>(sector)].push_back(stream[d + 3 + k].second);
      break;
    }
  }
  return fields;
}

}  // namespace apple2
