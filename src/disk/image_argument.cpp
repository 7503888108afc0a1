#include "disk/image_argument.h"

#include "host/host_entries.h"

image_argument split_image_argument(const std::string& argument) {
  image_argument whole{argument, {}};
  if (host_path_status(argument).kind != host_entry_kind::missing) return whole;
  size_t at = argument.rfind('@');
  if (at == std::string::npos || at == 0 || at + 1 == argument.size()) return whole;
  std::string partition = argument.substr(at + 1);
  // A partition's number or volume name holds no folder separator: an '@' in
  // a folder's name is part of the path.
  if (partition.find_first_of("/\\") != std::string::npos) return whole;
  std::string file = argument.substr(0, at);
  if (host_path_status(file).kind != host_entry_kind::regular_file) return whole;
  return {file, partition};
}
