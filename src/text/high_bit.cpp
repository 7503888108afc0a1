#include "text/high_bit.h"

#include <cstdio>

#include "support/error_report.h"
#include "support/host_files.h"

namespace {

constexpr uint8_t carriage_return = 0x0D;
constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t tab = 0x09;
constexpr uint8_t space = 0x20;
constexpr uint8_t high_bit = 0x80;
// Apple II text has no tab: a tab becomes a space with the high bit set.
constexpr uint8_t apple_space = space | high_bit;

void print_open_error(const std::string& path) {
  report_error("  Error : Impossible to open file '%s'.\n", path.c_str());
}

void print_update_error(const std::string& path) {
  report_error("  Error : Impossible to update file '%s'.\n", path.c_str());
}

// Clearing bit 7 first turns the Apple II line end 0x8D into CR as well.
void to_host_text(byte_buffer& data) {
  for (uint8_t& byte : data) {
    byte &= static_cast<uint8_t>(~high_bit);
    if (byte == carriage_return) byte = line_feed;
  }
}

// A space keeps its plain form, as Apple II editors store it.
void to_apple_text(byte_buffer& data) {
  for (uint8_t& byte : data) {
    if (byte == line_feed) byte = carriage_return;
    if (byte == tab)
      byte = apple_space;
    else if (byte != space)
      byte |= high_bit;
  }
}

}  // namespace

int clear_high_bit(const std::string& path) {
  std::optional<byte_buffer> data = read_host_file(path);
  if (!data) {
    print_open_error(path);
    return 1;
  }
  to_host_text(*data);
  if (write_host_text_file(path, *data) != host_write_ok) {
    print_update_error(path);
    return 1;
  }
  return 0;
}

int set_high_bit(const std::string& path) {
  std::optional<byte_buffer> data = read_host_text_file(path);
  if (!data) {
    print_open_error(path);
    return 1;
  }
  to_apple_text(*data);
  if (write_host_file(path, *data) != host_write_ok) {
    print_update_error(path);
    return 1;
  }
  return 0;
}
