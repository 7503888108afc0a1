// How long loading (read, decode, scan, block maps, free map) and listing take
// on a full-size volume with thousands of entries.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "inspect/catalog.h"
#include "prodos/image.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

// 32 MB, 200 folders of 20 files each (seedlings and saplings), 4 levels deep.
const std::string& big_volume_path() {
  static temp_folder folder;
  static std::string path = [] {
    volume_builder volume(65536, "BENCH");
    directory_handle level = volume.root();
    for (int f = 0; f < 200; ++f) {
      directory_handle dir = volume.add_folder(f % 50 == 0 ? volume.root() : level, "DIR" + std::to_string(f));
      if (f % 50 == 0) level = dir;
      for (int i = 0; i < 20; ++i)
        volume.add_file(dir, "FILE" + std::to_string(i), pattern_bytes(static_cast<size_t>(100 + i * 300)));
    }
    std::string saved = folder.file("bench.po");
    volume.save(saved);
    return saved;
  }();
  return path;
}

void BM_LoadImage(benchmark::State& state) {
  const std::string& path = big_volume_path();
  for (auto _ : state) {
    auto image = load_image(path).value_or(nullptr);
    benchmark::DoNotOptimize(image.get());
  }
}
BENCHMARK(BM_LoadImage)->Unit(benchmark::kMillisecond);

void BM_Catalog(benchmark::State& state) {
  const std::string& path = big_volume_path();
  auto image = load_image(path).value_or(nullptr);
  FILE* saved_stdout = stdout;
  stdout = std::fopen("/dev/null", "w");
  for (auto _ : state) print_catalog(*image, 1);
  std::fclose(stdout);
  stdout = saved_stdout;
}
BENCHMARK(BM_Catalog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
