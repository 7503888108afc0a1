#include "support/abandoned_temporaries.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "host/host_entries.h"
#include "host/host_file.h"
#include "support/host_path.h"

namespace {

constexpr size_t random_part_length = 6;  // mkstemp's XXXXXX, or Windows' six characters

bool is_letter_or_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Removed while this process holds its lock: a prodisk that has just made the
// file and not yet locked it then finds it gone, and makes another.
void remove_if_abandoned(const std::string& path) {
  host_file file;
  if (!file.open(path, host_open_mode::read)) return;
  if (file.status().kind == host_entry_kind::regular_file &&
      file.try_lock(host_lock_mode::exclusive) == host_lock_result::locked && file.is_file_at(path))
    host_remove_file(path);
  (void)file.close();
}

}  // namespace

bool is_prodisk_temporary_name(std::string_view name) {
  if (name.size() != host_temporary_prefix.size() + random_part_length || !name.starts_with(host_temporary_prefix))
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(host_temporary_prefix.size()), name.end(),
                     is_letter_or_digit);
}

void remove_abandoned_temporaries_beside(const std::string& path) {
  // Once per folder: a command that writes a thousand files into one folder
  // lists it once.
  static std::mutex guard;
  static std::set<std::string> folders_looked_at;
  std::string folder = path.substr(0, host_name_start(path));
  {
    std::lock_guard<std::mutex> lock(guard);
    if (!folders_looked_at.insert(folder).second) return;
  }
  std::optional<std::vector<host_folder_entry>> entries = host_list_folder(folder);
  if (!entries) return;
  for (const host_folder_entry& entry : *entries)
    if (!entry.is_folder && is_prodisk_temporary_name(entry.name)) remove_if_abandoned(folder + entry.name);
}
