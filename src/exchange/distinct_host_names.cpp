#include "exchange/distinct_host_names.h"

#include "support/text_compare.h"

std::string distinct_host_names::claim(const std::string& wanted) {
  auto [claimed, is_new] = next_number_.try_emplace(nocase_key(wanted), 2);
  if (is_new) return wanted;
  // The wanted name's counter goes on where it stopped, so that many names
  // that collide try one number each, not every number before theirs.
  for (int& number = claimed->second;; ++number) {
    std::string candidate = wanted + "_" + std::to_string(number);
    if (next_number_.try_emplace(nocase_key(candidate), 2).second) {
      ++number;
      return candidate;
    }
  }
}
