// Memory grows with what an image holds, never with depth times entries: a
// hostile image whose folders nest as deep as the scan opens them and whose
// deepest folder lists as many entries as the rest of the image can hold, all
// on one data block, is listed and checked within 512 MB for 65,535 blocks,
// scaled here to a smaller image (the time grows with the output).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_support.h"

using namespace test_support;

namespace {

constexpr int image_blocks = 8192;
constexpr int nesting = 255;  // folders below the volume directory
constexpr long bound_kilobytes_for_full_size = 512L * 1024;
constexpr int full_size_blocks = 65535;

void put16(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

uint8_t* slot(std::vector<uint8_t>& image, int block, int position) {
  return image.data() + static_cast<size_t>(block) * 512 + 4 + static_cast<size_t>(position) * 39;
}

// A directory header (volume or folder) at the start of `block`.
void put_header(std::vector<uint8_t>& image, int block, int storage_type, const char* name) {
  uint8_t* header = slot(image, block, 0);
  header[0] = static_cast<uint8_t>(storage_type << 4 | static_cast<int>(std::string(name).size()));
  std::copy_n(name, std::string(name).size(), header + 1);
  header[31] = 39;  // entry length
  header[32] = 13;  // entries per block
}

void put_entry(std::vector<uint8_t>& image, int block, int position, int storage_type, int key_block, int eof) {
  uint8_t* entry = slot(image, block, position);
  entry[0] = static_cast<uint8_t>(storage_type << 4 | 1);
  entry[1] = storage_type == 13 ? 'D' : 'F';
  entry[16] = storage_type == 13 ? 0x0F : 0x06;
  put16(entry + 17, key_block);
  put16(entry + 19, 1);
  put16(entry + 21, eof);
  entry[30] = 0xE3;
}

std::vector<uint8_t> hostile_image() {
  std::vector<uint8_t> image(static_cast<size_t>(image_blocks) * 512, 0);
  put_header(image, 2, 15, "HOSTILE");
  put16(slot(image, 2, 0) + 35, 6);  // bitmap block
  put16(slot(image, 2, 0) + 37, image_blocks);
  const int shared_data_block = 8;
  int next_free = 9;
  int parent = 2;
  for (int level = 0; level < nesting; ++level) {
    int folder = next_free++;
    put_entry(image, parent, 1, 13, folder, 512);
    put_header(image, folder, 14, "D");
    parent = folder;
  }
  // The deepest folder's chain takes every block left, each full of files.
  for (int block = parent;; block = next_free++) {
    for (int position = block == parent ? 1 : 0; position < 13; ++position)
      put_entry(image, block, position, 1, shared_data_block, 100);
    if (next_free == image_blocks) break;
    put16(image.data() + static_cast<size_t>(block) * 512 + 2, next_free);
  }
  return image;
}

}  // namespace

TEST(HostileMemory, DeepFoldersOfEntriesSharingOneBlockStayWithinTheBound) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine say nothing about the program's own";
#endif
  temp_folder folder;
  write_file(folder.file("hostile.po"), hostile_image());
  const long bound = bound_kilobytes_for_full_size * image_blocks / full_size_blocks;
  for (const char* command : {"CATALOG", "CHECKVOLUME"}) {
    measured_run run = run_prodisk_measured({command, "hostile.po"}, folder.path().string());
    EXPECT_EQ(run.exit_code, std::string(command) == "CHECKVOLUME" ? 5 : 0) << command;  // 5: it reports the damage
    EXPECT_GT(run.peak_kilobytes, 0) << command;
    EXPECT_LT(run.peak_kilobytes, bound) << command << ": " << run.peak_kilobytes << " KB";
  }
}
