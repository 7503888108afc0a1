// One file in transit between a volume and the host: both forks, the two Finder
// information entries and the metadata a host file system cannot keep.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "prodos/name_rules.h"

struct file_descriptive_entry;

using finder_info = std::array<uint8_t, 18>;

// Where one fork's bytes lie on the volume: the block of each 512-byte position
// in file order, 0 for a hole (a sparse position). Extraction copies a fork
// from its map without building its bytes.
using fork_map = std::vector<int>;

struct file_contents {
  int data_length = 0;
  std::vector<uint8_t> data_fork;
  int has_resource_fork = 0;  // add side: a companion file was read, even an empty one
  int resource_length = 0;
  std::vector<uint8_t> resource_fork;
  fork_map data_map;      // extract side: the forks' places, when mapped
  fork_map resource_map;  // rather than read
  finder_info folder_info1{};
  finder_info folder_info2{};
  uint8_t file_type = 0;
  uint16_t file_aux_type = 0;
  uint8_t version_created = 0;
  uint8_t min_version = 0;
  bool has_version_bytes = false;  // add side: the sidecar gave VersionCreate or MinVersion
  uint8_t access = 0;
  uint16_t creation_date_word = 0;
  uint16_t creation_time_word = 0;
  uint16_t modification_date_word = 0;
  uint16_t modification_time_word = 0;
  // add side: dates that the sidecar line recorded, which the host file's own
  // times cannot carry (no date, a creation date on Linux); they win over them.
  std::optional<prodos_date_time> recorded_creation;
  std::optional<prodos_date_time> recorded_modification;
  std::string file_name_case;  // add side: the name as found on the host
  std::string file_name;       // add side: the same in upper case
  uint16_t lowercase = 0;      // add side: bytes +$1C-$1D: the lower-case flags word of file_name_case,
                               // or the version bytes when the name has no lower case
  const file_descriptive_entry* source_entry = nullptr;  // extract side, not owned
};
