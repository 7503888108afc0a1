// CONVERTVOLUME end to end: a volume written block for block into a new image
// of each container, read back with the tests' own converters: every block the
// same, the source untouched, and the forms that cannot hold the volume refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apple2/disk_images.h"
#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// The blocks of a .2mg file, after checking that its header says what they are:
// ProDOS-order blocks right after the 64-byte header.
std::vector<uint8_t> blocks_of_2mg(const std::vector<uint8_t>& file) {
  EXPECT_GE(file.size(), 64u);
  if (file.size() < 64) return {};
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "2IMG");
  EXPECT_EQ(u32_at(file, 12), 1u);  // ProDOS order
  EXPECT_EQ(u32_at(file, 20), (file.size() - 64) / 512);
  EXPECT_EQ(u32_at(file, 24), 64u);
  EXPECT_EQ(u32_at(file, 28), file.size() - 64);
  return {file.begin() + 64, file.end()};
}

struct target_form {
  const char* file_name;
  bool floppy;  // holds a 140 KB volume only
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> to_blocks;
};

std::vector<uint8_t> same(const std::vector<uint8_t>& bytes) { return bytes; }

const std::vector<target_form>& target_forms() {
  static const std::vector<target_form> forms = {
      {"new.po", false, same},
      {"new.HDV", false, same},
      {"new.2mg", false, blocks_of_2mg},
      {"new.do", true, apple2::do_to_po},
      {"new.dsk", true, apple2::do_to_po},
      {"new.nib", true, apple2::nib_to_po},
      {"new.woz", true, apple2::woz_to_po},
  };
  return forms;
}

// A volume of files that fill blocks all over it, so that a block out of
// place or out of order shows.
volume_builder sample_volume(int blocks) {
  volume_builder volume(blocks, "SAMPLE");
  directory_handle folder = volume.add_folder(volume.root(), "DIR", 0xA000);
  volume.add_file(volume.root(), "ONE", pattern_bytes(20000, 3));
  volume.add_file(folder, "TWO", pattern_bytes(9000, 7));
  volume.add_forked_file(folder, "THREE", pattern_bytes(700, 11), pattern_bytes(1300, 13));
  return volume;
}

std::string heading(const std::string& source, const std::string& target) {
  return banner() + "  - Convert volume '" + source + "' into '" + target + "' :\n";
}

}  // namespace

// A 140 KB volume goes into every form, and comes back out of each the same,
// block for block; an image of another container converts as well.
TEST(ConvertVolume, EveryFormHoldsTheSameBlocks) {
  temp_folder folder;
  std::vector<uint8_t> volume = sample_volume(280).bytes();
  std::string source = folder.file("old.po");
  write_file(source, volume);
  for (const target_form& form : target_forms()) {
    SCOPED_TRACE(form.file_name);
    std::string target = folder.file(form.file_name);
    run_result result = run_prodisk({"CONVERTVOLUME", source, target});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, heading(source, target));
    EXPECT_TRUE(form.to_blocks(read_file(target)) == volume);

    // And back out of that form into a .po.
    std::string back = folder.file(std::string("back-") + form.file_name + ".po");
    EXPECT_EQ(run_prodisk({"CONVERTVOLUME", target, back}).exit_code, 0);
    EXPECT_TRUE(read_file(back) == volume);
  }
  EXPECT_TRUE(read_file(source) == volume);
  EXPECT_EQ(read_volume(source).problems, std::vector<std::string>{});
}

// A volume larger than a floppy goes into the forms of any size; a floppy's
// forms refuse it and no file is made.
TEST(ConvertVolume, AFloppyFormRefusesALargerVolume) {
  temp_folder folder;
  std::vector<uint8_t> volume = sample_volume(1600).bytes();
  std::string source = folder.file("big.2mg");
  sample_volume(1600).save_2mg(source);
  for (const target_form& form : target_forms()) {
    SCOPED_TRACE(form.file_name);
    std::string target = folder.file(form.file_name);
    run_result result = run_prodisk({"CONVERTVOLUME", source, target});
    if (!form.floppy) {
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_TRUE(form.to_blocks(read_file(target)) == volume);
      continue;
    }
    std::string extension = fs::path(form.file_name).extension().string().substr(1);
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.output, heading(source, target) + "  Error : A ." + extension +
                                 " image holds a 140 KB volume only : '" + source + "' holds 1600 blocks.\n");
    EXPECT_FALSE(fs::exists(target));
  }
}

// An image at the target path is replaced whole; the source itself, by its
// own path or by another, never is.
TEST(ConvertVolume, TargetsThatAreThereAlready) {
  temp_folder folder;
  std::vector<uint8_t> volume = sample_volume(280).bytes();
  std::string source = folder.file("old.po");
  write_file(source, volume);
  std::string target = folder.file("there.do");
  write_file(target, apple2::po_to_do(volume_builder(280, "OTHER").bytes()));
  EXPECT_EQ(run_prodisk({"CONVERTVOLUME", source, target}).exit_code, 0);
  EXPECT_TRUE(apple2::do_to_po(read_file(target)) == volume);

  std::vector<std::string> same_image = {source};
#ifndef _WIN32
  fs::create_symlink(source, folder.file("link.po"));
  same_image.push_back(folder.file("link.po"));
#endif
  for (const std::string& other : same_image) {
    SCOPED_TRACE(other);
    run_result result = run_prodisk({"CONVERTVOLUME", source, other});
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.output,
              heading(source, other) + "  Error : The target image is the source image '" + source + "'.\n");
    EXPECT_TRUE(read_file(source) == volume);
  }

  run_result unknown = run_prodisk({"CONVERTVOLUME", source, folder.file("new.img")});
  EXPECT_EQ(unknown.exit_code, 3);
  EXPECT_EQ(unknown.output, heading(source, folder.file("new.img")) + "  Error, Unknown image file format : '" +
                                folder.file("new.img") + "'.\n");
  EXPECT_FALSE(fs::exists(folder.file("new.img")));
}
