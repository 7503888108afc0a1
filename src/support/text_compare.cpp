#include "support/text_compare.h"

namespace {

int fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

int compare_prefix_nocase(std::string_view a, std::string_view b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // A text that ends behind the other compares as if it held a terminating zero.
    int ca = i < a.size() ? fold(static_cast<unsigned char>(a[i])) : 0;
    int cb = i < b.size() ? fold(static_cast<unsigned char>(b[i])) : 0;
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

int compare_text_nocase(std::string_view a, std::string_view b) {
  return compare_prefix_nocase(a, b, (a.size() > b.size() ? a.size() : b.size()) + 1);
}
