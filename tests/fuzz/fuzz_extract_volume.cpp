// Any bytes as a ".po" image: load it and extract the whole volume into
// <scratch>/run/out. Every write outside out aborts at once (write_guard.h);
// after each input <scratch>/run must hold nothing but out, and is emptied.
//
// An image of 64 KB can describe hundreds of files of 16 MB each (their EOFs are
// taken as stored and the missing blocks read as zeros). Writing them is what
// extraction must do, not a fault, but it takes minutes and gigabytes per input;
// so inputs whose files add up to more than output_budget bytes are loaded but
// not extracted, and counted. The budget lets one largest possible file through.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "extract/extraction.h"
#include "fuzz/fuzz_session.h"
#include "fuzz/write_guard.h"

namespace {

constexpr int64_t output_budget = 16 * 1024 * 1024 + 4096;

int64_t extracted_inputs = 0;
int64_t inputs_over_budget = 0;

const std::filesystem::path& run_folder() {
  static const std::filesystem::path folder = fuzz_session::the_scratch().folder / "run";
  return folder;
}

std::filesystem::path output_folder() { return run_folder() / "out"; }

// Bytes that the extraction of every file of the volume would write.
int64_t bytes_to_extract(const prodos_image& image) {
  int64_t total = 0;
  for (int position = 1; position <= image.file_list.count(); ++position) {
    const file_descriptive_entry* file = image.file_list.get(position);
    total += std::max(file->data_size(), 0) + std::max(file->resource_size(), 0);
  }
  return total;
}

void fail(const char* what, const std::filesystem::path& path) {
  std::fprintf(stderr, "fuzz_extract_volume: %s: %s\n", what, path.c_str());
  std::abort();
}

// The scratch folder holds the input and the run folder; the run folder, out.
void expect_nothing_outside_output() {
  for (const auto& entry : std::filesystem::directory_iterator(fuzz_session::the_scratch().folder))
    if (entry.path() != run_folder() && entry.path() != fuzz_session::the_scratch().image_path)
      fail("written outside the output folder", entry.path());
  for (const auto& entry : std::filesystem::directory_iterator(run_folder()))
    if (entry.path() != output_folder()) fail("written outside the output folder", entry.path());
}

void report_counts() {
  std::fprintf(stderr, "fuzz_extract_volume: %lld inputs extracted, %lld over the %lld-byte budget\n",
               static_cast<long long>(extracted_inputs), static_cast<long long>(inputs_over_budget),
               static_cast<long long>(output_budget));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  std::atexit(report_counts);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = fuzz_session::load_input(data, size, block_lists::dropped);
  if (image && bytes_to_extract(*image) > output_budget) {
    ++inputs_over_budget;
  } else if (image) {
    ++extracted_inputs;
    std::filesystem::create_directory(run_folder());
    write_guard::raise(output_folder());
    transfer_counts counts;
    extract_volume(*image, output_folder().string(), counts);
    write_guard::lower();
    expect_nothing_outside_output();
    std::filesystem::remove_all(run_folder());
  }
  image.reset();
  return 0;
}
