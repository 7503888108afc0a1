// Any bytes as one line of "_FileInformation.txt": every item the parser
// refuses is a piece of the line, and the fields it took, written back as a
// line of their own, read back the same with nothing refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange/sidecar_lookup.h"

namespace {

std::string hex(const uint8_t* bytes, size_t count) {
  std::string text;
  char pair[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    text += pair;
  }
  return text;
}

// The record's fields as the extraction writes them.
std::string line_of(const file_contents& contents) {
  char fields[96];
  std::snprintf(fields, sizeof fields, "F=Type(%02X),AuxType(%04X),VersionCreate(%02X),MinVersion(%02X),Access(%02X)",
                contents.file_type, contents.file_aux_type, contents.version_created, contents.min_version,
                contents.access);
  return std::string(fields) + ",FolderInfo1(" + hex(contents.folder_info1.data(), contents.folder_info1.size()) +
         "),FolderInfo2(" + hex(contents.folder_info2.data(), contents.folder_info2.size()) + ")";
}

bool same_fields(const file_contents& a, const file_contents& b) {
  return a.file_type == b.file_type && a.file_aux_type == b.file_aux_type && a.version_created == b.version_created &&
         a.min_version == b.min_version && a.access == b.access && a.folder_info1 == b.folder_info1 &&
         a.folder_info2 == b.folder_info2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  file_contents contents;
  contents.access = 0xE3;
  for (const std::string& item : apply_sidecar_line(line, contents))
    if (item.empty() || line.find(item) == std::string_view::npos) std::abort();

  file_contents again;
  if (!apply_sidecar_line(line_of(contents), again).empty() || !same_fields(contents, again)) std::abort();
  return 0;
}
