// An independent reading of a ProDOS image for the tests of the commands that
// change a volume: it decodes the bytes itself (none of the code under test),
// returns every file with its contents and every folder, and lists every way
// in which the volume is not consistent: a block owned twice, a bitmap bit that
// disagrees with the owners, a file_count, header pointer, parent link, blocks
// used count or directory link that does not match, two entries of one name.
#pragma once

#include <array>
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

// What an entry holds besides its contents, as stored, for the tests of the
// commands that must carry it over: the words and bytes of its entry, the
// holes of its forks and an extended file's Finder information. A folder has
// its header's fields too.
struct entry_record {
  uint16_t creation_date = 0;
  uint16_t creation_time = 0;
  uint16_t modification_date = 0;
  uint16_t modification_time = 0;
  uint16_t lowercase = 0;  // bytes 28-29: lower-case flags, or the two version bytes
  uint8_t access = 0;
  uint16_t aux_type = 0;
  int blocks_used = 0;
  // The 512-byte positions within each fork's EOF that no block holds.
  std::vector<int> data_holes;
  std::vector<int> resource_holes;
  std::array<uint8_t, 36> finder_info{};  // an extended file's key block, bytes 8-43
  // A folder's header in its key block.
  uint16_t header_creation_date = 0;
  uint16_t header_creation_time = 0;
  uint16_t header_lowercase = 0;
  uint8_t header_access = 0;
  bool operator==(const entry_record&) const = default;
};

struct volume_snapshot {
  std::string volume_name;                     // stored, upper case
  std::map<std::string, file_snapshot> files;  // by path "/VOL/DIR/NAME", upper case
  std::set<std::string> folders;               // paths, upper case
  std::map<std::string, entry_record> records;  // every file's and folder's, by path as above
  std::map<std::string, entry_dates> dates;    // of every file and folder, by path
  std::vector<std::string> problems;           // empty for a consistent volume
  int free_blocks = 0;                         // free in the bitmap
};

// Reads the image file (".2mg" by its extension has a 64-byte header).
volume_snapshot read_volume(const std::filesystem::path& image);
volume_snapshot read_volume_bytes(const std::vector<uint8_t>& blocks);

}  // namespace test_support
