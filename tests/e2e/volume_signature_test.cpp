// Every command that opens an image first checks that block 2 holds a ProDOS
// volume directory header. Disks of other file systems are refused with exit
// code 3 and left as they were, whatever the command; real ProDOS volumes with
// quirks still load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

constexpr size_t block_size = 512;
constexpr size_t floppy_blocks = 280;

// A DOS 3.3 disk in ProDOS order: boot code on track 0, the VTOC at track 17
// sector 0 (block 136) and its catalog below it, sectors of $A0 elsewhere.
std::vector<uint8_t> dos33_disk() {
  std::vector<uint8_t> disk(floppy_blocks * block_size, 0xA0);
  const uint8_t boot[] = {0x01, 0xA5, 0x27, 0xC9, 0x09, 0xD0, 0x18, 0xA5, 0x2B, 0x4A, 0x4A, 0x4A, 0x4A, 0x09,
                          0xC0, 0x85, 0x3F, 0xA9, 0x5C, 0x85, 0x3E, 0x18, 0xAD, 0xFE, 0x08, 0x6D, 0xFF, 0x08};
  for (size_t block = 0; block < 8; ++block)
    for (size_t i = 0; i < block_size; ++i) disk[block * block_size + i] = boot[(i + block) % sizeof boot];
  uint8_t* vtoc = disk.data() + 136 * block_size;
  std::memset(vtoc, 0, 256);
  vtoc[1] = 17;      // first catalog track
  vtoc[2] = 15;      // and sector
  vtoc[3] = 3;       // DOS release
  vtoc[6] = 254;     // volume number
  vtoc[0x27] = 122;  // track/sector pairs per list
  vtoc[0x34] = 35;   // tracks
  vtoc[0x35] = 16;   // sectors per track
  vtoc[0x37] = 1;    // 256 bytes per sector
  return disk;
}

// An Apple Pascal disk: the directory in blocks 2 to 5, headed by the volume
// entry (first block 0, next block 6, type 0, the name's length and name).
std::vector<uint8_t> pascal_disk() {
  std::vector<uint8_t> disk(floppy_blocks * block_size, 0);
  uint8_t* directory = disk.data() + 2 * block_size;
  directory[2] = 6;
  directory[6] = 7;
  std::memcpy(directory + 7, "PASCAL0", 7);
  directory[14] = floppy_blocks & 0xFF;
  directory[15] = floppy_blocks >> 8;
  directory[16] = 1;  // one file
  // The file's entry: blocks 6 to 10, a code file.
  directory[26] = 6;
  directory[28] = 10;
  directory[30] = 2;
  directory[32] = 11;
  std::memcpy(directory + 33, "SYSTEM.APPLE", 12);
  return disk;
}

// A CP/M-style disk: 32-byte directory entries, $E5 in every unused byte, one
// file (user 0, HELLO.COM) at the start of the directory.
std::vector<uint8_t> cpm_disk() {
  std::vector<uint8_t> disk(floppy_blocks * block_size, 0xE5);
  uint8_t* directory = disk.data() + 2 * block_size;
  std::memset(directory, 0, 32);
  std::memcpy(directory + 1, "HELLO   COM", 11);
  directory[15] = 4;  // records
  directory[16] = 3;  // first allocation block
  return disk;
}

struct foreign_disk {
  const char* name;
  std::vector<uint8_t> bytes;
};

}  // namespace

TEST(VolumeSignatureEndToEnd, EveryCommandRefusesAnotherFileSystem) {
  const foreign_disk disks[] = {
      {"dos33.po", dos33_disk()},
      {"pascal.po", pascal_disk()},
      {"cpm.po", cpm_disk()},
      {"allA0.hdv", std::vector<uint8_t>(floppy_blocks * block_size, 0xA0)},
  };
  for (const foreign_disk& disk : disks) {
    temp_folder folder;
    std::string image = folder.file(disk.name);
    write_file(image, disk.bytes);
    write_file(folder.path() / "NEW", {1});
    const std::vector<std::vector<std::string>> commands = {
        {"CATALOG", image},
        {"CATALOG", image, "-V"},
        {"CHECKVOLUME", image},
        {"EXTRACTFILE", image, "/VOL/FILE", "out"},
        {"EXTRACTFOLDER", image, "/VOL/DIR", "out"},
        {"EXTRACTVOLUME", image, "out"},
        {"RENAMEFILE", image, "/VOL/FILE", "NEW"},
        {"RENAMEFOLDER", image, "/VOL/DIR", "NEW"},
        {"RENAMEVOLUME", image, "NEW"},
        {"MOVEFILE", image, "/VOL/FILE", "/VOL/DIR"},
        {"MOVEFOLDER", image, "/VOL/DIR", "/VOL/X"},
        {"DELETEFILE", image, "/VOL/FILE"},
        {"DELETEFOLDER", image, "/VOL/DIR"},
        {"DELETEVOLUME", image},
        {"ADDFILE", image, "/VOL", "NEW"},
        {"REPLACEFILE", image, "/VOL", "NEW"},
        {"ADDFOLDER", image, "/VOL", "."},
        {"CREATEFOLDER", image, "/VOL/DIR"},
    };
    for (const auto& command : commands) {
      SCOPED_TRACE(std::string(disk.name) + " " + command[0]);
      run_result run = run_prodisk(command, folder.path().string());
      EXPECT_EQ(run.exit_code, 3);
      EXPECT_NE(run.output.find("  Error : Not a ProDOS volume : '" + image + "'.\n"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("Error", run.output.find("Not a ProDOS") + 1), std::string::npos) << run.output;
      EXPECT_EQ(read_file(image), disk.bytes);
      EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
    }
  }
}

// Volumes as real software leaves them, each with a quirk the signature must
// not mind: all of them list, check and extract.
TEST(VolumeSignatureEndToEnd, ProdosVolumesWithQuirksStillLoad) {
  struct quirk_case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<quirk_case> cases;
  {
    volume_builder volume(280, "VOL");
    directory_handle dir = volume.add_folder(volume.root(), "DIR");
    volume.add_file(dir, "INNER", pattern_bytes(100));
    volume.block(dir.blocks[0])[4 + 0x10] = 0x00;  // the folder header's $75 byte left at $00
    cases.push_back({"folder header with $00 at +$10", volume.bytes()});
  }
  {
    // Block 1 is free space on a volume that needs no second boot block.
    volume_builder volume(280, "VOL");
    directory_handle dir = volume.add_folder(volume.root(), "DIR");
    volume.add_file(dir, "INNER", pattern_bytes(100));
    std::copy_n(volume.block(dir.blocks[0]), block_size, volume.block(1));
    uint8_t* entry = volume.block(dir.entry_block) + dir.entry_offset;
    entry[17] = 1;
    entry[18] = 0;
    cases.push_back({"folder whose key block is block 1", volume.bytes()});
  }
  {
    volume_builder volume(280, "VOL");
    volume.add_file(volume.root(), "FILE", pattern_bytes(3000));
    std::vector<uint8_t> truncated = volume.bytes();
    truncated.resize(40 * block_size + 100);  // cut short inside a file
    cases.push_back({"truncated image", truncated});
  }
  {
    volume_builder volume(280, "VOL");
    volume.add_file(volume.root(), "FILE", pattern_bytes(30));
    std::vector<uint8_t> truncated = volume.bytes();
    truncated.resize(6 * block_size);  // the bitmap, block 6, cut off
    cases.push_back({"truncated before its bitmap", truncated});
  }
  {
    volume_builder volume(280, "VOL");
    uint8_t* header = volume.block(2) + 4;
    header[0x25] = 0x40;  // total blocks 1600: the bitmap claims blocks past the end
    header[0x26] = 0x06;
    cases.push_back({"bitmap past the end", volume.bytes()});
  }
  for (const quirk_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_folder folder;
    std::string image = folder.file("disk.po");
    write_file(image, c.bytes);
    for (const std::vector<std::string>& command : {std::vector<std::string>{"CATALOG", image},
                                                    {"CHECKVOLUME", image},
                                                    {"EXTRACTVOLUME", image, folder.file("out")}}) {
      run_result run = run_prodisk(command);
      EXPECT_EQ(run.output.find("Not a ProDOS volume"), std::string::npos) << run.output;
      EXPECT_NE(run.exit_code, 3);
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "VOL"));
  }
}
