// An independent reading of a ProDOS image for the tests of the commands that
// change a volume: it decodes the bytes itself (none of the code under test),
// returns every file with its contents and every folder, and lists every way
// in which the volume is not consistent: a block owned twice, a bitmap bit that
// disagrees with the owners, a file_count, header pointer, parent link, blocks
// used count or directory link that does not match, two entries of one name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace test_support {

struct file_snapshot {
  std::string name_case;  // the name with its lower-case flags applied
  int storage_type = 0;
  uint8_t file_type = 0;
  uint16_t aux_type = 0;
  uint8_t access = 0;
  std::vector<uint8_t> data;
  std::vector<uint8_t> resource;
  bool has_resource = false;  // an extended file
  bool operator==(const file_snapshot&) const = default;
};

// An entry's creation and modification dates and times as stored. A folder's
// creation is also kept in its header, which must agree.
struct entry_dates {
  uint16_t creation_date = 0;
  uint16_t creation_time = 0;
  uint16_t modification_date = 0;
  uint16_t modification_time = 0;
  bool operator==(const entry_dates&) const = default;
};

struct volume_snapshot {
  std::string volume_name;                     // stored, upper case
  std::map<std::string, file_snapshot> files;  // by path "/VOL/DIR/NAME", upper case
  std::set<std::string> folders;               // paths, upper case
  std::map<std::string, entry_dates> dates;    // of every file and folder, by path
  std::vector<std::string> problems;           // empty for a consistent volume
  int free_blocks = 0;                         // free in the bitmap
};

// Reads the image file (".2mg" by its extension has a 64-byte header).
volume_snapshot read_volume(const std::filesystem::path& image);
volume_snapshot read_volume_bytes(const std::vector<uint8_t>& blocks);

}  // namespace test_support
