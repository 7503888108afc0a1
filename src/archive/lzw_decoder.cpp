#include "archive/lzw_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "archive/crc16.h"
#include "archive/nufx_layout.h"

namespace {

constexpr size_t chunk_size = nufx::lzw_chunk_size;
constexpr int table_size = 1 << nufx::lzw_max_bits;

// Reads the codes of one chunk, least significant bit first.
class code_reader {
 public:
  code_reader(std::span<const uint8_t> bytes, size_t start) : bytes_(bytes), bit_(start * 8) {}
  // False when the bytes end before the code does.
  bool read(int width, int& code) {
    if (bit_ + static_cast<size_t>(width) > bytes_.size() * 8) return false;
    uint32_t value = 0;
    for (int taken = 0; taken < width;) {
      size_t byte = bit_ / 8;
      int shift = static_cast<int>(bit_ % 8);
      int bits = std::min(8 - shift, width - taken);
      value |= static_cast<uint32_t>((bytes_[byte] >> shift) & ((1 << bits) - 1)) << taken;
      taken += bits;
      bit_ += static_cast<size_t>(bits);
    }
    code = static_cast<int>(value);
    return true;
  }
  // The byte after the last code read: the next chunk starts there.
  size_t next_byte() const { return (bit_ + 7) / 8; }

 private:
  std::span<const uint8_t> bytes_;
  size_t bit_;
};

// The table of strings: each code past the clear code is a shorter string
// (its prefix) and one byte. The table outlives a chunk in LZW/2.
class string_table {
 public:
  void clear() {
    next_ = nufx::lzw_first_code;
    previous_ = -1;
  }
  // The width of the next code: ShrinkIt widens a code as soon as the entry
  // it adds next needs the wider code.
  int code_width() const {
    int next = next_ + 1;
    if (next < 0x200) return 9;
    if (next < 0x400) return 10;
    if (next < 0x800) return 11;
    return 12;
  }
  // Appends the string of `code` to `out` (at most `room` bytes); false for a
  // code that names no string yet.
  bool expand(int code, uint8_t* out, size_t room, size_t& written) {
    if (code == nufx::lzw_clear_code || code > next_ || (code == next_ && previous_ < 0)) return false;
    uint8_t first = 0;
    size_t length = 0;
    if (code == next_) {
      // The string being defined: the previous one and its own first byte.
      length = spell(previous_, first) + 1;
      if (length > room) return false;
      copy_string(previous_, out, length - 1);
      out[length - 1] = first;
    } else {
      length = spell(code, first);
      if (length > room) return false;
      copy_string(code, out, length);
    }
    if (previous_ >= 0 && next_ < table_size) {
      prefix_[static_cast<size_t>(next_)] = static_cast<uint16_t>(previous_);
      last_[static_cast<size_t>(next_)] = first;
      length_[static_cast<size_t>(next_)] = static_cast<uint16_t>(length_of(previous_) + 1);
      ++next_;
    }
    previous_ = code;
    written = length;
    return true;
  }

 private:
  size_t length_of(int code) const { return code < 0x100 ? 1 : length_[static_cast<size_t>(code)]; }
  // The length of the string of `code` and its first byte.
  size_t spell(int code, uint8_t& first) const {
    int walk = code;
    while (walk >= 0x100) walk = prefix_[static_cast<size_t>(walk)];
    first = static_cast<uint8_t>(walk);
    return length_of(code);
  }
  void copy_string(int code, uint8_t* out, size_t length) const {
    for (size_t at = length; at-- > 0;) {
      if (code < 0x100) {
        out[at] = static_cast<uint8_t>(code);
        break;
      }
      out[at] = last_[static_cast<size_t>(code)];
      code = prefix_[static_cast<size_t>(code)];
    }
  }

  int next_ = nufx::lzw_first_code;
  int previous_ = -1;
  std::array<uint16_t, table_size> prefix_{};
  std::array<uint8_t, table_size> last_{};
  std::array<uint16_t, table_size> length_{};
};

// LZW-expands codes from `reader` until `length` bytes fill `out`.
bool expand_codes(code_reader& reader, string_table& table, uint8_t* out, size_t length, std::string& problem) {
  size_t done = 0;
  while (done < length) {
    int code = 0;
    if (!reader.read(table.code_width(), code)) {
      problem = "LZW data that ends too soon";
      return false;
    }
    if (code == nufx::lzw_clear_code) {
      table.clear();
      continue;
    }
    size_t written = 0;
    if (!table.expand(code, out + done, length - done, written)) {
      problem = "an undefined LZW code";
      return false;
    }
    done += written;
  }
  return true;
}

// Undoes the run-length encoding of a chunk into its 4096 bytes: a run is the
// delimiter, the byte and the count less one.
bool expand_runs(std::span<const uint8_t> runs, uint8_t delimiter, uint8_t* out, std::string& problem) {
  size_t done = 0;
  for (size_t at = 0; at < runs.size(); ++at) {
    size_t count = 1;
    uint8_t value = runs[at];
    if (value == delimiter) {
      if (at + 2 >= runs.size()) break;
      value = runs[at + 1];
      count = static_cast<size_t>(runs[at + 2]) + 1;
      at += 2;
    }
    if (done + count > chunk_size) break;
    std::memset(out + done, value, count);
    done += count;
  }
  if (done == chunk_size) return true;
  problem = "a run-length chunk that does not make 4096 bytes";
  return false;
}

}  // namespace

lzw_expansion expand_lzw(std::span<const uint8_t> compressed, lzw_variant variant, size_t expanded_length) {
  lzw_expansion result;
  bool lzw1 = variant == lzw_variant::lzw1;
  size_t header = lzw1 ? nufx::lzw1_header_size : nufx::lzw2_header_size;
  if (expanded_length == 0) return result;
  if (compressed.size() < header) {
    result.problem = "LZW data without its header";
    return result;
  }
  uint16_t stored_crc = lzw1 ? static_cast<uint16_t>(compressed[0] | (compressed[1] << 8)) : 0;
  uint8_t delimiter = compressed[header - 1];
  uint16_t crc = 0;
  auto table = std::make_unique<string_table>();
  std::array<uint8_t, chunk_size> runs{};
  std::array<uint8_t, chunk_size> chunk{};
  size_t at = header;
  while (result.bytes.size() < expanded_length) {
    size_t run_length = 0;
    bool with_lzw = false;
    if (lzw1) {
      if (at + nufx::lzw1_chunk_header_size > compressed.size()) break;
      run_length = static_cast<size_t>(compressed[at] | (compressed[at + 1] << 8));
      with_lzw = compressed[at + 2] != 0;
      at += nufx::lzw1_chunk_header_size;
      table->clear();
    } else {
      if (at + 2 > compressed.size()) break;
      uint16_t word = static_cast<uint16_t>(compressed[at] | (compressed[at + 1] << 8));
      run_length = word & nufx::lzw2_chunk_rle_length_mask;
      with_lzw = (word & nufx::lzw2_chunk_lzw_flag) != 0;
      // An LZW chunk's own length follows; some writers stored it
      // big-endian, so the codes themselves say where the chunk ends.
      at += with_lzw ? 2 + nufx::lzw2_chunk_length_size : 2;
      if (!with_lzw) table->clear();
    }
    if (run_length > chunk_size) {
      result.problem = "a chunk longer than 4096 bytes";
      return result;
    }
    if (with_lzw) {
      code_reader reader(compressed, at);
      if (!expand_codes(reader, *table, runs.data(), run_length, result.problem)) return result;
      at = reader.next_byte();
    } else {
      if (at + run_length > compressed.size()) break;
      std::memcpy(runs.data(), compressed.data() + at, run_length);
      at += run_length;
    }
    std::span<const uint8_t> expanded(runs.data(), chunk_size);
    if (run_length != chunk_size) {
      if (!expand_runs(std::span<const uint8_t>(runs.data(), run_length), delimiter, chunk.data(), result.problem))
        return result;
      expanded = std::span<const uint8_t>(chunk.data(), chunk_size);
    }
    if (lzw1) crc = crc16_ccitt(expanded, crc);
    size_t keep = std::min(chunk_size, expanded_length - result.bytes.size());
    result.bytes.insert(result.bytes.end(), expanded.begin(), expanded.begin() + static_cast<ptrdiff_t>(keep));
  }
  if (result.bytes.size() < expanded_length) {
    result.problem = "LZW data that ends too soon";
    return result;
  }
  if (lzw1 && crc != stored_crc) result.problem = "a CRC that does not match the expanded LZW/1 data";
  return result;
}
