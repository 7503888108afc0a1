#include "prodos/entry_lists.h"

#include <algorithm>

#include "support/text_compare.h"

namespace {

entry_array::const_iterator first_not_below(const entry_array& list, std::string_view name) {
  return std::lower_bound(list.begin(), list.end(), name,
                          [](const file_descriptive_entry* entry, std::string_view key) {
                            return compare_text_nocase(entry->file_name, key) < 0;
                          });
}

}  // namespace

int entry_list_insert(entry_array& list, file_descriptive_entry* entry) {
  list.insert(std::upper_bound(list.begin(), list.end(), entry, entry_name_less), entry);
  return 0;
}

int entry_list_remove(entry_array& list, file_descriptive_entry* entry) {
  // Entries of the same name sit together from the first one not below it.
  auto at = first_not_below(list, entry->file_name);
  for (; at != list.end() && equals_nocase((*at)->file_name, entry->file_name); ++at) {
    if (*at == entry) {
      list.erase(at);
      return 0;
    }
  }
  auto anywhere = std::find(list.begin(), list.end(), entry);  // an array out of order
  if (anywhere != list.end()) list.erase(anywhere);
  return 0;
}

file_descriptive_entry* entry_list_find(const entry_array& list, std::string_view name) {
  auto at = first_not_below(list, name);
  if (at != list.end() && equals_nocase((*at)->file_name, name)) return *at;
  return nullptr;
}
