// Extraction of sample images made by other tools. What is checked is what can
// be known without this code: the sizes the images are documented to hold, the
// zeros a fork reads as beyond what its storage type addresses, and every data
// block of an extracted fork found as one whole block of the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unordered_set>

#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// Reads in one call: the forks here run to 16 MB.
std::vector<uint8_t> read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(fs::exists(path) ? fs::file_size(path) : 0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The image's blocks, as text keys, for finding extracted bytes among them.
std::unordered_set<std::string> image_blocks(const fs::path& image, size_t header_size) {
  std::vector<uint8_t> bytes = read_whole(image);
  std::unordered_set<std::string> blocks;
  for (size_t at = header_size; at + 512 <= bytes.size(); at += 512)
    blocks.emplace(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + 512));
  return blocks;
}

// Each 512-byte stretch of the fork that holds anything but zeros is a block of
// the image; the last, partial stretch is the start of one.
void expect_blocks_from_image(const std::vector<uint8_t>& fork, const std::vector<uint8_t>& image_bytes,
                              const std::unordered_set<std::string>& blocks, size_t header_size,
                              const std::string& name) {
  for (size_t at = 0; at < fork.size(); at += 512) {
    size_t count = std::min<size_t>(512, fork.size() - at);
    auto begin = fork.begin() + static_cast<long>(at);
    auto end = begin + static_cast<long>(count);
    if (std::all_of(begin, end, [](uint8_t b) { return b == 0; })) continue;
    if (count == 512) {
      EXPECT_TRUE(blocks.count(std::string(begin, end))) << name << " at " << at;
      continue;
    }
    bool found = false;
    for (size_t block = header_size; block + 512 <= image_bytes.size() && !found; block += 512)
      found = std::equal(begin, end, image_bytes.begin() + static_cast<long>(block));
    EXPECT_TRUE(found) << name << " tail at " << at;
  }
}

bool all_zero_from(const std::vector<uint8_t>& bytes, size_t start) {
  return std::all_of(bytes.begin() + static_cast<long>(start), bytes.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

TEST(ExtractFixtures, ForkedFilesGiveTheirForksAndFinderInformation) {
  fs::path image = shared_fixture("cp2-forked.2mg");
  if (image.empty()) GTEST_SKIP() << "shared fixtures absent";
  temp_folder folder;
  run_result result = run_prodisk({"EXTRACTVOLUME", image.string(), folder.file("out")});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.output.ends_with("    => File(s) : 2,  Folder(s) : 0,  Error(s) : 0\n")) << result.output;

  fs::path volume = folder.path() / "out" / "Forked";
  std::vector<uint8_t> text = read_whole(volume / "ExtText#040000");
  std::vector<uint8_t> text_resource = read_whole(volume / "ExtText#040000_ResourceFork.bin");
  std::vector<uint8_t> font = read_whole(volume / "Helvetica#C80001");
  std::vector<uint8_t> font_resource = read_whole(volume / "Helvetica#C80001_ResourceFork.bin");
  EXPECT_EQ(text.size(), 226u);
  EXPECT_EQ(text_resource.size(), 60u);
  EXPECT_EQ(font.size(), 0u);
  EXPECT_EQ(font_resource.size(), 112602u);

  std::vector<uint8_t> image_bytes = read_whole(image);
  std::unordered_set<std::string> blocks = image_blocks(image, 64);
  expect_blocks_from_image(text, image_bytes, blocks, 64, "ExtText");
  expect_blocks_from_image(text_resource, image_bytes, blocks, 64, "ExtText resource");
  expect_blocks_from_image(font_resource, image_bytes, blocks, 64, "Helvetica resource");

  std::string sidecar = read_text(volume / "_FileInformation.txt");
  // Finder information TEXT/ttxt: "TEXT" is 54455854 and "ttxt" 74747874.
  EXPECT_NE(sidecar.find("ExtText=Type(04),AuxType(0000),"), std::string::npos) << sidecar;
  EXPECT_NE(sidecar.find("FolderInfo1(12015445585474747874"), std::string::npos) << sidecar;
  EXPECT_NE(sidecar.find(host_line_end + "Helvetica=Type(C8),AuxType(0001),"), std::string::npos) << sidecar;
}

TEST(ExtractFixtures, SizesAndSparseFilesComeOutWhole) {
  fs::path image = shared_fixture("cp2-simple-sparse.po");
  if (image.empty()) GTEST_SKIP() << "shared fixtures absent";
  temp_folder folder;
  run_result result = run_prodisk({"EXTRACTVOLUME", image.string(), folder.file("out")});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.output.ends_with("    => File(s) : 18,  Folder(s) : 3,  Error(s) : 0\n")) << result.output;

  std::vector<uint8_t> image_bytes = read_whole(image);
  std::unordered_set<std::string> blocks = image_blocks(image, 0);
  fs::path sizes = folder.path() / "out" / "Simple.Sparse" / "SIZES";
  for (size_t size : {0, 1, 2, 511, 512, 513, 8192, 131072, 131073}) {
    std::string name = "L" + std::to_string(size) + "#062000";
    std::vector<uint8_t> bytes = read_whole(sizes / name);
    EXPECT_EQ(bytes.size(), size) << name;
    expect_blocks_from_image(bytes, image_bytes, blocks, 0, name);
  }

  fs::path sparse = folder.path() / "out" / "Simple.Sparse" / "SPARSE";
  std::vector<uint8_t> seedling = read_whole(sparse / "Max.Seedling#000000");
  std::vector<uint8_t> sapling = read_whole(sparse / "Max.Sapling#000000");
  std::vector<uint8_t> tree = read_whole(sparse / "MIN.MAX.TREE#062000");
  EXPECT_EQ(seedling.size(), 16777215u);
  EXPECT_EQ(sapling.size(), 16777215u);
  EXPECT_EQ(tree.size(), 16777215u);
  // A seedling addresses one block and a sapling 256; beyond that a fork reads as zeros.
  EXPECT_TRUE(all_zero_from(seedling, 512));
  EXPECT_TRUE(all_zero_from(sapling, 256 * 512));
  expect_blocks_from_image(tree, image_bytes, blocks, 0, "MIN.MAX.TREE");
  std::vector<uint8_t> sparse_bin = read_whole(sparse / "SPARSE.BIN#062000");
  EXPECT_EQ(sparse_bin.size(), 10241u);
  expect_blocks_from_image(sparse_bin, image_bytes, blocks, 0, "SPARSE.BIN");
}
