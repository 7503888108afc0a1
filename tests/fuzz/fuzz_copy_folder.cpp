// Any bytes as a ".po" image: COPYFOLDER of the whole volume, or of one of its
// folders, into a folder of a new 800 KB volume. The copy runs inside a write
// fence whose only openings are the new volume and its journal. Afterwards the
// new volume is either byte for byte as it was made (the copy reported an
// error) or a volume that the check finds sound.
//
// As for extraction, a small image can describe many files of 16 MB each:
// inputs whose files add up to more than copy_budget bytes are loaded but not
// copied.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disk/image_journal.h"
#include "fuzz/fuzz_change.h"
#include "fuzz/fuzz_session.h"
#include "fuzz/write_guard.h"
#include "inspect/volume_check.h"
#include "modify/copy_folder.h"
#include "modify/create_volume.h"
#include "prodos/volume_signature.h"

namespace {

constexpr int64_t copy_budget = 16 * 1024 * 1024 + 4096;

std::string destination_path() { return (fuzz_session::the_scratch().folder / "copy.po").string(); }

std::vector<uint8_t>& new_volume() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

std::vector<uint8_t> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int64_t bytes_to_copy(const prodos_image& image) {
  int64_t total = 0;
  for (int position = 1; position <= image.file_list.count(); ++position) {
    const file_descriptive_entry* file = image.file_list.get(position);
    total += std::max(file->data_size(), 0) + std::max(file->resource_size(), 0);
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  if (!create_volume(destination_path(), "COPY", 800)) fuzz_change::fail("no new volume");
  new_volume() = read_whole(destination_path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto source = fuzz_session::load_input(data, size, block_lists::dropped);
  if (!source || !holds_prodos_volume(*source, volume_use::read) || bytes_to_copy(*source) > copy_budget) return 0;
  fuzz_change::choices input{data, size};
  std::string folder = fuzz_change::path_of(*source, fuzz_change::pick_folder(*source, input, 0));

  fuzz_session::write_file(destination_path(), new_volume());
  auto destination = load_image(destination_path(), block_lists::marked, host_lock_mode::exclusive).value_or(nullptr);
  if (!destination) fuzz_change::fail("the new volume does not load");
  write_guard::raise(destination_path());
  write_guard::raise(journal_path_of(destination_path()));
  transfer_counts counts;
  copy_folder(*source, folder, *destination, "/COPY/IN", counts);
  write_guard::lower();
  destination.reset();

  if (counts.errors > 0) {
    if (read_whole(destination_path()) != new_volume()) fuzz_change::fail("a failed copy changed the volume");
    return 0;
  }
  auto copied = load_image(destination_path(), block_lists::kept).value_or(nullptr);
  if (!copied) fuzz_change::fail("the copied volume no longer loads");
  if (check_volume(*copied, 0) != 0) fuzz_change::fail("the copied volume does not check");
  return 0;
}
