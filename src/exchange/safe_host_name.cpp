#include "exchange/safe_host_name.h"

#include <algorithm>
#include <utility>

#include "host/host_entries.h"

namespace {

bool is_kept(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

std::string safe_host_name(std::string_view name) {
  std::string safe(name);
  for (char& c : safe)
    if (!is_kept(c)) c = '_';
  if (std::all_of(safe.begin(), safe.end(), [](char c) { return c == '.'; })) safe.insert(0, 1, '_');
  return host_usable_name(std::move(safe));
}
