#include "prodos/entry_array.h"

#include <algorithm>
#include <vector>

#include "prodos/entry.h"

namespace {

using handle_iterator = std::vector<uint32_t>::iterator;

// Runs this long are sorted on their own and merged through a buffer of this
// many handles (16 KB).
constexpr size_t buffered_handles = 4096;

bool name_less(uint32_t a, uint32_t b) { return entry_name_less(entry_at(a), entry_at(b)); }

// A handle beside its entry's folded name, for sorting one run: the name of
// each entry is looked up and folded once, not at every comparison.
struct keyed_handle {
  prodos_name_text::folded_key key;
  uint32_t handle;
};

// Sorts one run in place by name, keeping the order of equal names, through
// `keyed` (reused from run to run).
void sort_run(handle_iterator first, handle_iterator last, std::vector<keyed_handle>& keyed) {
  keyed.clear();
  for (handle_iterator at = first; at != last; ++at) keyed.push_back({entry_at(*at)->file_name.folded(), *at});
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const keyed_handle& a, const keyed_handle& b) { return a.key < b.key; });
  for (const keyed_handle& sorted : keyed) *first++ = sorted.handle;
}

// Merges a left run that fits in the buffer with the right run that follows
// it: the left run waits in the buffer, and the merged handles are written
// from the front, never past the next unread handle of the right run.
void merge_from_front(handle_iterator first, handle_iterator middle, handle_iterator last, uint32_t* buffer) {
  uint32_t* left = buffer;
  uint32_t* left_end = std::copy(first, middle, buffer);
  handle_iterator right = middle;
  handle_iterator out = first;
  while (left != left_end && right != last) *out++ = name_less(*right, *left) ? *right++ : *left++;
  std::copy(left, left_end, out);
}

// The mirror image: a right run that fits in the buffer, merged from the back.
void merge_from_back(handle_iterator first, handle_iterator middle, handle_iterator last, uint32_t* buffer) {
  uint32_t* right_end = std::copy(middle, last, buffer);
  handle_iterator left = middle;
  handle_iterator out = last;
  while (left != first && right_end != buffer)
    *--out = name_less(*(right_end - 1), *(left - 1)) ? *--left : *--right_end;
  std::copy_backward(buffer, right_end, out);
}

// Merges the sorted runs [first, middle) and [middle, last), keeping the order
// of equal names: through the buffer when one run fits in it; otherwise both
// are cut around the middle of the longer one, the inner pieces swap places,
// and each half is merged the same way.
void merge_runs(handle_iterator first, handle_iterator middle, handle_iterator last, uint32_t* buffer) {
  size_t left = static_cast<size_t>(middle - first);
  size_t right = static_cast<size_t>(last - middle);
  if (left == 0 || right == 0) return;
  if (left <= buffered_handles) return merge_from_front(first, middle, last, buffer);
  if (right <= buffered_handles) return merge_from_back(first, middle, last, buffer);
  handle_iterator left_cut;
  handle_iterator right_cut;
  if (left > right) {
    left_cut = first + static_cast<std::ptrdiff_t>(left / 2);
    right_cut = std::lower_bound(middle, last, *left_cut, name_less);
  } else {
    right_cut = middle + static_cast<std::ptrdiff_t>(right / 2);
    left_cut = std::upper_bound(first, middle, *right_cut, name_less);
  }
  handle_iterator new_middle = std::rotate(left_cut, middle, right_cut);
  merge_runs(first, left_cut, new_middle, buffer);
  merge_runs(new_middle, right_cut, last, buffer);
}

}  // namespace

void entry_array::sort_by_name() {
  const size_t count = handles_.size();
  if (count < 2) return;
  const auto at = [this](size_t position) { return handles_.begin() + static_cast<std::ptrdiff_t>(position); };
  std::vector<keyed_handle> keyed;
  keyed.reserve(std::min(count, buffered_handles));
  for (size_t start = 0; start < count; start += buffered_handles)
    sort_run(at(start), at(std::min(count, start + buffered_handles)), keyed);
  if (count <= buffered_handles) return;
  std::vector<uint32_t> buffer(buffered_handles);
  for (size_t width = buffered_handles; width < count; width *= 2)
    for (size_t start = 0; start + width < count; start += 2 * width)
      merge_runs(at(start), at(start + width), at(std::min(count, start + 2 * width)), buffer.data());
}
