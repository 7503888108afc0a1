#include "bench_volumes.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace bench {

namespace {

constexpr int full_size_blocks = 65535;

class content_maker {
 public:
  explicit content_maker(uint32_t seed) : random_(seed) {}

  // A size between `low` and `high` bytes, uniform in its logarithm.
  size_t log_uniform(double low, double high) {
    std::uniform_real_distribution<double> exponent(std::log(low), std::log(high));
    return static_cast<size_t>(std::exp(exponent(random_)));
  }
  size_t uniform(size_t low, size_t high) { return std::uniform_int_distribution<size_t>(low, high)(random_); }
  bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }

  // Apple II text: words of letters, lines ended by carriage returns.
  std::vector<uint8_t> text(size_t length) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) {
      size_t roll = uniform(0, 40);
      bytes[i] = roll == 0 ? '\r' : roll < 7 ? ' ' : static_cast<uint8_t>('A' + roll % 26);
    }
    return bytes;
  }
  std::vector<uint8_t> binary(size_t length) {
    std::vector<uint8_t> bytes(length);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random_());
    return bytes;
  }

 private:
  std::mt19937 random_;
};

std::string numbered(const char* stem, int number, const char* ending = "") {
  char name[32];
  std::snprintf(name, sizeof name, "%s%d%s", stem, number, ending);
  return name;
}

void add_mixed_file(volume_builder& volume, directory_handle& folder, content_maker& maker, int number) {
  size_t length = maker.log_uniform(4, 80 * 1024);
  if (maker.chance(0.3))
    volume.add_file(folder, numbered("NOTE", number, ".TXT"), maker.text(length), {.file_type = 0x04});
  else
    volume.add_file(folder, numbered("DATA", number, ".BIN"), maker.binary(length));
}

}  // namespace

void build_many_folders_volume(const std::string& path) {
  volume_builder volume(full_size_blocks, "MANY");
  content_maker maker(3010);
  int number = 0;
  for (int top = 0; top < 10; ++top) {
    directory_handle top_folder = volume.add_folder(volume.root(), numbered("TOP", top));
    volume.add_file(top_folder, "BIG.TREE", maker.binary(maker.uniform(140 * 1024, 400 * 1024)));
    for (int i = 0; i < 3; ++i) add_mixed_file(volume, top_folder, maker, number++);
    for (int sub = 0; sub < 9; ++sub) {
      directory_handle sub_folder = volume.add_folder(top_folder, numbered("SUB", sub));
      for (int i = 0; i < 33; ++i) add_mixed_file(volume, sub_folder, maker, number++);
    }
  }
  volume.save(path);
}

void build_one_big_folder_volume(const std::string& path) {
  volume_builder volume(full_size_blocks, "ONE");
  content_maker maker(2000);
  directory_handle folder = volume.add_folder(volume.root(), "ALL");
  for (int i = 0; i < 2000; ++i) volume.add_file(folder, numbered("F", i), maker.binary(maker.uniform(10, 4096)));
  volume.save(path);
}

void build_host_tree(const std::string& folder) {
  content_maker maker(3000);
  int number = 0;
  auto write_files = [&maker, &number](const std::filesystem::path& where, int count) {
    std::filesystem::create_directories(where);
    for (int i = 0; i < count; ++i, ++number) {
      size_t length = maker.chance(0.05) ? maker.uniform(40 * 1024, 100 * 1024) : maker.log_uniform(4, 40 * 1024);
      if (maker.chance(0.3))
        write_file(where / numbered("Note", number, ".Txt#040000"), maker.text(length));
      else
        write_file(where / numbered("Data", number, ".Bin"), maker.binary(length));
    }
  };
  std::filesystem::path root(folder);
  write_files(root / "Many.Files", 1000);
  // 99 more folders of 20 or 21 files: 9 top folders of 10 sub-folders each, and their files.
  int folders_left = 99;
  int files_left = 2000;
  for (int top = 0; folders_left > 0; ++top) {
    std::filesystem::path top_folder = root / numbered("Top", top);
    for (int sub = -1; sub < 10 && folders_left > 0; ++sub) {
      int count = files_left / folders_left;
      write_files(sub < 0 ? top_folder : top_folder / numbered("Sub", sub), count);
      files_left -= count;
      --folders_left;
    }
  }
}

void build_host_file(const std::string& path, size_t length) {
  content_maker maker(static_cast<uint32_t>(length));
  write_file(path, maker.binary(length));
}

}  // namespace bench
