#include "disk/disk_track.h"

#include <cstddef>
#include <optional>

#include "disk/six_and_two.h"

namespace {

// A scan runs once around the track and then far enough to finish a sector
// that began just before the end: an address field, its gap and a data field
// come to about 370 disk bytes.
constexpr uint64_t scan_past_end_bits = 8 * 1024;
// How many disk bytes may lie between an address field and its data field.
constexpr int largest_gap_to_data = 64;

struct disk_byte {
  uint8_t value;
  uint64_t start;  // bit position of its first (top) bit
};

class bit_reader {
 public:
  bit_reader(std::span<const uint8_t> bits, uint32_t bit_count)
      : bits_(bits), bit_count_(bit_count), limit_(bit_count == 0 ? 0 : bit_count + scan_past_end_bits) {}

  // The next disk byte, as the drive's shift register forms it: zero bits
  // before a one are dropped, then eight bits make the byte.
  std::optional<disk_byte> next() {
    while (position_ < limit_ && bit(position_) == 0) ++position_;
    if (position_ + 8 > limit_) {
      position_ = limit_;
      return std::nullopt;
    }
    disk_byte result{0, position_};
    for (int i = 0; i < 8; ++i) result.value = static_cast<uint8_t>(result.value << 1 | bit(position_++));
    return result;
  }

 private:
  int bit(uint64_t position) const {
    uint64_t at = position < bit_count_ ? position : position % bit_count_;
    return (bits_[static_cast<size_t>(at / 8)] >> (7 - at % 8)) & 1;
  }

  std::span<const uint8_t> bits_;
  uint32_t bit_count_;
  uint64_t limit_;
  uint64_t position_ = 0;
};

struct data_field {
  std::array<uint8_t, data_field_nibbles> nibbles;
  std::array<uint64_t, data_field_nibbles> starts;
};

// Reads up to the third byte of a prologue D5 AA x; x, or nothing at the end.
std::optional<uint8_t> next_prologue(bit_reader& reader, int byte_limit) {
  uint8_t last[2] = {0, 0};
  for (int count = 0; byte_limit < 0 || count < byte_limit; ++count) {
    std::optional<disk_byte> byte = reader.next();
    if (!byte) return std::nullopt;
    if (last[0] == 0xD5 && last[1] == 0xAA) return byte->value;
    last[0] = last[1];
    last[1] = byte->value;
  }
  return std::nullopt;
}

// The sector number of an address field whose prologue was just read, when it
// is a sound 16-sector address field of `track`.
std::optional<int> read_address_field(bit_reader& reader, int track) {
  int values[4];
  for (int& value : values) {
    std::optional<disk_byte> high = reader.next();
    std::optional<disk_byte> low = reader.next();
    if (!high || !low) return std::nullopt;
    value = four_and_four_value(high->value, low->value);
  }
  int volume = values[0], address_track = values[1], sector = values[2], checksum = values[3];
  if ((volume ^ address_track ^ sector) != checksum) return std::nullopt;
  if (address_track != track || sector >= 16) return std::nullopt;
  return sector;
}

// The data field that follows an address field, when its prologue comes
// before the next address field.
std::optional<data_field> read_data_field(bit_reader& reader) {
  std::optional<uint8_t> kind = next_prologue(reader, largest_gap_to_data);
  if (kind != 0xAD) return std::nullopt;
  data_field field;
  for (int i = 0; i < data_field_nibbles; ++i) {
    std::optional<disk_byte> byte = reader.next();
    if (!byte) return std::nullopt;
    field.nibbles[static_cast<size_t>(i)] = byte->value;
    field.starts[static_cast<size_t>(i)] = byte->start;
  }
  return field;
}

// Calls `found`(sector, field, decoded data) for every address field of the
// track followed by a data field, readable or not; stops when it returns true.
template <typename Visitor>
void scan_track(std::span<const uint8_t> bits, uint32_t bit_count, int track, track_reading* reading, Visitor found) {
  if (bit_count == 0 || bits.size() < (static_cast<size_t>(bit_count) + 7) / 8) return;
  bit_reader reader(bits, bit_count);
  while (std::optional<uint8_t> kind = next_prologue(reader, -1)) {
    if (*kind == 0xB5 && reading != nullptr) reading->has_13_sector_address = true;
    if (*kind != 0x96) continue;
    std::optional<int> sector = read_address_field(reader, track);
    if (!sector) continue;
    if (reading != nullptr) reading->sectors[static_cast<size_t>(*sector)].address_found = true;
    std::optional<data_field> field = read_data_field(reader);
    if (!field) continue;
    std::array<uint8_t, 256> data;
    bool readable = decode_data_field(field->nibbles.data(), data.data());
    if (found(*sector, *field, readable, data)) return;
  }
}

}  // namespace

track_reading read_track(std::span<const uint8_t> bits, uint32_t bit_count, int track) {
  track_reading reading;
  scan_track(bits, bit_count, track, &reading,
             [&](int sector, const data_field&, bool readable, const std::array<uint8_t, 256>& data) {
               sector_reading& slot = reading.sectors[static_cast<size_t>(sector)];
               if (readable && !slot.data_readable) {
                 slot.data_readable = true;
                 slot.data = data;
               }
               return false;
             });
  return reading;
}

bool rewrite_sector(std::span<uint8_t> bits, uint32_t bit_count, int track, int physical_sector, const uint8_t* data) {
  bool rewritten = false;
  scan_track(bits, bit_count, track, nullptr,
             [&](int sector, const data_field& field, bool readable, const std::array<uint8_t, 256>&) {
               if (sector != physical_sector || !readable) return false;
               std::array<uint8_t, data_field_nibbles> nibbles;
               encode_data_field(data, nibbles.data());
               for (size_t i = 0; i < nibbles.size(); ++i) {
                 for (int b = 0; b < 8; ++b) {
                   uint64_t at = (field.starts[i] + static_cast<uint64_t>(b)) % bit_count;
                   uint8_t mask = static_cast<uint8_t>(0x80 >> (at % 8));
                   uint8_t& byte = bits[static_cast<size_t>(at / 8)];
                   byte = (nibbles[i] & (0x80 >> b)) ? (byte | mask) : (byte & ~mask);
                 }
               }
               rewritten = true;
               return true;
             });
  return rewritten;
}
