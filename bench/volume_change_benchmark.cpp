// Whole runs of prodisk that change a large part of a volume: DELETEFOLDER and
// MOVEFOLDER of a folder tree of 1,000 and of 2,000 files (50 files per folder)
// on a 32 MB volume. Each run works on a fresh copy of the image; the time per
// file must stay the same from one size to the other (the commands are linear
// in the entries they touch).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

constexpr int files_per_folder = 50;

// /BENCH/TREE holds `files` files in folders of 50, under two levels; /BENCH/KEEP
// holds as many again, which the commands leave alone.
const std::string& tree_volume(int files) {
  static temp_folder folder;
  static std::map<int, std::string> paths;
  auto found = paths.find(files);
  if (found != paths.end()) return found->second;
  volume_builder volume(65535, "BENCH");
  for (const char* top_name : {"TREE", "KEEP"}) {
    directory_handle top = volume.add_folder(volume.root(), top_name);
    directory_handle group = top;
    for (int f = 0; f < files / files_per_folder; ++f) {
      if (f % 10 == 0) group = volume.add_folder(top, "GROUP" + std::to_string(f / 10));
      directory_handle dir = volume.add_folder(group, "DIR" + std::to_string(f));
      for (int i = 0; i < files_per_folder; ++i)
        volume.add_file(dir, "FILE" + std::to_string(i), pattern_bytes(static_cast<size_t>(100 + i * 40)));
    }
  }
  volume.add_folder(volume.root(), "TARGET");
  std::string path = folder.file("tree" + std::to_string(files) + ".po");
  volume.save(path);
  return paths[files] = path;
}

void run_on_copy(benchmark::State& state, const std::vector<std::string>& arguments) {
  int files = static_cast<int>(state.range(0));
  const std::string& original = tree_volume(files);
  temp_folder work;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(original, work.file("disk.po"), std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    std::vector<std::string> command = arguments;
    command.insert(command.begin() + 1, "disk.po");
    run_result result = run_prodisk(command, work.path().string());
    if (result.exit_code != 0) state.SkipWithError("prodisk failed");
  }
  state.counters["per_file_us"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6 * files,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DeleteFolderTree(benchmark::State& state) { run_on_copy(state, {"DELETEFOLDER", "/BENCH/TREE"}); }
BENCHMARK(BM_DeleteFolderTree)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveFolderTree(benchmark::State& state) { run_on_copy(state, {"MOVEFOLDER", "/BENCH/TREE", "/BENCH/TARGET"}); }
BENCHMARK(BM_MoveFolderTree)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
