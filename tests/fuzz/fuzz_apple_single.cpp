// Any bytes as an AppleSingle file: the header parser must take only entries
// that lie inside the input, after the header and apart from each other, and
// never crash on what it refuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "exchange/apple_single.h"

namespace {

// Aborts unless the view lies inside the input; reading every byte lets
// AddressSanitizer see a view that does not.
uint8_t check_inside(std::span<const uint8_t> input, std::span<const uint8_t> view) {
  if (view.empty()) return 0;
  size_t header_end = 26 + 12 * static_cast<size_t>(input[24] << 8 | input[25]);
  if (view.data() < input.data() + header_end || view.data() + view.size() > input.data() + input.size()) std::abort();
  if (view.size() > largest_apple_single_fork) std::abort();
  uint8_t sum = 0;
  for (uint8_t byte : view) sum = static_cast<uint8_t>(sum + byte);
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  std::optional<apple_single_file> file = parse_apple_single(input);
  if (!file) return 0;
  if (!is_apple_single(input)) std::abort();
  volatile uint8_t sink = check_inside(input, file->data_fork);
  if (file->resource_fork) {
    sink = static_cast<uint8_t>(sink + check_inside(input, *file->resource_fork));
    const std::span<const uint8_t>& data_fork = file->data_fork;
    const std::span<const uint8_t>& resource = *file->resource_fork;
    bool apart = data_fork.empty() || resource.empty() || data_fork.data() + data_fork.size() <= resource.data() ||
                 resource.data() + resource.size() <= data_fork.data();
    if (!apart) std::abort();
  }
  (void)sink;
  return 0;
}
