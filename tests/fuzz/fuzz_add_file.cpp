// Any bytes as a ".po" image: ADDFILE of one of a few host files (empty, one
// block, a sapling with holes, a tree, a file with a resource fork) into one of
// its folders (or the volume directory, or a new folder).
#include <vector>

#include "fuzz/fuzz_change.h"
#include "modify/add_file.h"

namespace {

std::vector<std::string> host_files;

void write_host(const std::string& name, std::vector<uint8_t> bytes) {
  std::string path = (fuzz_session::the_scratch().folder / name).string();
  fuzz_session::write_file(path, bytes);
  host_files.push_back(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  write_host("EMPTY#040000", {});
  write_host("SMALL#06ABCD", std::vector<uint8_t>(300, 0x41));
  std::vector<uint8_t> holes(9000, 0);
  holes[0] = 1;
  holes[8999] = 2;
  write_host("HOLES", holes);
  write_host("TREE#B30000", std::vector<uint8_t>(140000, 0x5A));
  write_host("FORKED", std::vector<uint8_t>(700, 0x33));
  fuzz_session::write_file((fuzz_session::the_scratch().folder / "FORKED_ResourceFork.bin").string(),
                           std::vector<uint8_t>(600, 0x44));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_change::run(
      data, size,
      [](prodos_image& image, const fuzz_change::choices& input) {
        std::string folder = fuzz_change::path_of(image, fuzz_change::pick_folder(image, input, 0));
        if (input.byte(1) % 4 == 3) folder += "/NEW.DIR";
        const std::string& host = host_files[static_cast<size_t>(input.byte(2)) % host_files.size()];
        transfer_counts counts;
        (void)add_file(image, host, folder, write_back_image, counts);
      },
      block_lists::marked, true);
  return 0;
}
