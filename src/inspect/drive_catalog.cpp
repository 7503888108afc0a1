#include "inspect/drive_catalog.h"

#include <cstdio>
#include <string>

#include "prodos/drive_volumes.h"
#include "support/json_writer.h"

namespace {

// A partition that holds a ProDOS volume the map lets us open.
bool lists_volume(const partition_volume& entry) { return entry.holds_volume && entry.partition.may_hold_volume; }

// The scheme as the JSON listing names it.
const char* scheme_key(partition_scheme scheme) {
  switch (scheme) {
    case partition_scheme::apple_partition_map: return "apple_partition_map";
    case partition_scheme::microdrive: return "microdrive";
    case partition_scheme::focus: return "focus";
    case partition_scheme::cffa: return "cffa";
    case partition_scheme::none: break;
  }
  return "none";
}

std::string without_trailing_blanks(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

void print_drive_catalog(const drive_listing& drive) {
  std::printf("  Part  First Block   Blocks  Type                  Volume              Free\n");
  for (const partition_volume& entry : drive.partitions) {
    const drive_partition& partition = entry.partition;
    std::string volume = lists_volume(entry) ? "/" + entry.volume_name + "/" : "-";
    std::string free_blocks = lists_volume(entry) ? std::to_string(entry.free_blocks) : "-";
    char line[256];
    std::snprintf(line, sizeof line, "  %4d  %11d  %7d  %-20s  %-17s  %5s", partition.number, partition.first_block,
                  partition.block_count, partition.type.empty() ? "-" : partition.type.c_str(), volume.c_str(),
                  free_blocks.c_str());
    std::printf("%s\n", without_trailing_blanks(line).c_str());
  }
  std::printf("            Drive : %s     Partitions : %d\n", partition_scheme_name(drive.scheme),
              static_cast<int>(drive.partitions.size()));
}

void write_drive_catalog_json(const drive_listing& drive, json_writer& json) {
  json.key("drive").begin_object();
  json.member("scheme", scheme_key(drive.scheme));
  json.key("partitions").begin_array();
  for (const partition_volume& entry : drive.partitions) {
    const drive_partition& partition = entry.partition;
    json.begin_object();
    json.member("number", partition.number);
    json.member("first_block", partition.first_block);
    json.member("block_count", partition.block_count);
    json.key("type");
    partition.type.empty() ? json.null() : json.value(partition.type);
    json.key("name");
    partition.name.empty() ? json.null() : json.value(partition.name);
    json.key("volume");
    if (lists_volume(entry)) {
      json.begin_object();
      json.member("name", entry.volume_name);
      json.member("total_blocks", entry.volume_blocks);
      json.member("free_blocks", entry.free_blocks);
      json.end_object();
    } else {
      json.null();
    }
    json.end_object();
  }
  json.end_array();
  json.end_object();
}
