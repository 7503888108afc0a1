// Block 0 of new volumes started on a simulated Apple II: volumes made by
// CREATEVOLUME, with a small PRODOS test program placed in them, boot from a
// Disk II and from a ProDOS block device; without a loadable PRODOS the
// loader shows its message and waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apple2/disk_images.h"
#include "apple2/machine.h"
#include "apple2/nibble_disk.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

constexpr int disk2_slot = 6;
constexpr int block_device_slot = 5;
constexpr size_t load_address = 0x2000;
const std::string failure_message = "CANNOT LOAD PRODOS";

// The test system program, at $2000: prints "PRODOS STARTED IN SLOT n" with
// n from X, then waits.
std::vector<uint8_t> test_program() {
  std::vector<uint8_t> code = {
      0x8A,                    // 2000 TXA
      0x48,                    // 2001 PHA
      0xA0, 0x00,              // 2002 LDY #0
      0xB9, 0x1C, 0x20,        // 2004 LDA $201C,Y
      0xF0, 0x06,              // 2007 BEQ $200F
      0x20, 0xED, 0xFD,        // 2009 JSR COUT
      0xC8,                    // 200C INY
      0xD0, 0xF5,              // 200D BNE $2004
      0x68,                    // 200F PLA
      0x4A, 0x4A, 0x4A, 0x4A,  // 2010 LSR x4
      0x09, 0xB0,              // 2014 ORA #'0'
      0x20, 0xED, 0xFD,        // 2016 JSR COUT
      0x4C, 0x19, 0x20,        // 2019 JMP $2019
  };
  for (char c : std::string("PRODOS STARTED IN SLOT ")) code.push_back(static_cast<uint8_t>(c | 0x80));
  code.push_back(0);
  return code;
}

std::string started_in(int slot) { return "PRODOS STARTED IN SLOT " + std::to_string(slot); }

// A new volume made by prodisk.
std::vector<uint8_t> new_volume(const std::string& size_word) {
  temp_folder folder;
  run_result result = run_prodisk({"CREATEVOLUME", "boot.po", "BOOT", size_word}, folder.path().string());
  EXPECT_EQ(result.exit_code, 0) << result.output;
  return read_file(folder.path() / "boot.po");
}

void put16(std::vector<uint8_t>& image, size_t at, int value) {
  image[at] = static_cast<uint8_t>(value);
  image[at + 1] = static_cast<uint8_t>(value >> 8);
}

void mark_used(std::vector<uint8_t>& image, int block) {
  image[6 * 512 + static_cast<size_t>(block / 8)] &= static_cast<uint8_t>(~(0x80 >> (block % 8)));
}

// Where and how the system file goes: the directory block and slot of its
// entry, its storage type and file type, its data blocks (0 for a hole) and,
// for a sapling, its index block.
struct placement {
  int directory_block = 2;
  int slot = 2;  // 1-13; slot 1 of block 2 is the header
  std::string name = "PRODOS";
  int storage_type = 1;
  int file_type = 0xFF;
  int index_block = 0;
  std::vector<int> data_blocks;
  std::vector<uint8_t> contents;  // the file; its length is the EOF
};

// Writes the file's blocks and its entry into the image.
void place_file(std::vector<uint8_t>& image, const placement& file) {
  for (size_t i = 0; i < file.data_blocks.size(); ++i) {
    int block = file.data_blocks[i];
    if (block == 0) continue;
    size_t from = i * 512;
    for (size_t j = 0; j < 512 && from + j < file.contents.size(); ++j)
      image[static_cast<size_t>(block) * 512 + j] = file.contents[from + j];
    mark_used(image, block);
  }
  int key = file.data_blocks.empty() ? 0 : file.data_blocks[0];
  if (file.storage_type != 1) {
    key = file.index_block;
    for (size_t i = 0; i < file.data_blocks.size(); ++i) {
      image[static_cast<size_t>(key) * 512 + i] = static_cast<uint8_t>(file.data_blocks[i]);
      image[static_cast<size_t>(key) * 512 + 256 + i] = static_cast<uint8_t>(file.data_blocks[i] >> 8);
    }
    mark_used(image, key);
  }
  size_t entry = static_cast<size_t>(file.directory_block) * 512 + 4 + static_cast<size_t>(file.slot - 1) * 39;
  image[entry] = static_cast<uint8_t>((file.storage_type << 4) | file.name.size());
  std::copy(file.name.begin(), file.name.end(), image.begin() + static_cast<long>(entry + 1));
  image[entry + 0x10] = static_cast<uint8_t>(file.file_type);
  put16(image, entry + 0x11, key);
  put16(image, entry + 0x13, static_cast<int>(file.data_blocks.size()) + (file.storage_type == 1 ? 0 : 1));
  put16(image, entry + 0x15, static_cast<int>(file.contents.size() & 0xFFFF));
  image[entry + 0x17] = static_cast<uint8_t>(file.contents.size() >> 16);
  image[entry + 0x1E] = 0xE3;
  put16(image, entry + 0x25, 2);
  put16(image, 2 * 512 + 37, image[2 * 512 + 37] + 1);  // file count
}

// The test program followed by distinct bytes, `blocks` blocks long less
// `short_by` bytes.
std::vector<uint8_t> system_file(int blocks, int short_by = 100) {
  std::vector<uint8_t> contents = pattern_bytes(static_cast<size_t>(blocks * 512 - short_by), 3);
  std::vector<uint8_t> program = test_program();
  std::copy(program.begin(), program.end(), contents.begin());
  return contents;
}

// A sapling of `count` data blocks from `first` on (every `stride` blocks),
// with a hole at `hole` (or none for -1), its index at `index`.
placement sapling(int count, int first, int stride, int hole, int index, int short_by = 100) {
  placement file;
  file.storage_type = 2;
  file.index_block = index;
  for (int i = 0; i < count; ++i) file.data_blocks.push_back(i == hole ? 0 : first + i * stride);
  file.contents = system_file(count, short_by);
  if (hole >= 0)
    std::fill_n(file.contents.begin() + hole * 512, std::min<size_t>(512, file.contents.size() - hole * 512), 0);
  return file;
}

placement seedling(int block) {
  placement file;
  file.data_blocks = {block};
  file.contents = system_file(1, 300);
  return file;
}

// How the disk reaches the Disk II: the harness's own nibbles of a .po, the
// disk bytes of a .nib file, or the bit stream of a .woz file.
enum class device { disk2, block_device, disk2_nib, disk2_woz };

struct boot_run {
  apple2::boot_result result;
  apple2::machine machine;
};

void boot(const std::vector<uint8_t>& image, device kind, boot_run& run, int slot = 0) {
  if (kind == device::disk2) {
    slot = slot ? slot : disk2_slot;
    run.machine.insert_disk2(slot, apple2::nibblize_prodos_image(image));
  } else if (kind == device::disk2_nib) {
    slot = slot ? slot : disk2_slot;
    std::vector<apple2::nibble_track> tracks;
    for (size_t track = 0; track < 35; ++track)
      tracks.emplace_back(image.begin() + static_cast<ptrdiff_t>(track * apple2::nib_track_size),
                          image.begin() + static_cast<ptrdiff_t>((track + 1) * apple2::nib_track_size));
    run.machine.insert_disk2(slot, std::move(tracks));
  } else if (kind == device::disk2_woz) {
    slot = slot ? slot : disk2_slot;
    std::vector<apple2::disk2_drive::bit_track> tracks;
    for (int track = 0; track < 35; ++track) {
      apple2::woz_track_bits place = apple2::woz_track(image, track);
      auto first = image.begin() + static_cast<ptrdiff_t>(place.offset);
      tracks.push_back({std::vector<uint8_t>(first, first + (place.bit_count + 7) / 8), place.bit_count});
    }
    run.machine.insert_disk2(slot, tracks);
  } else {
    slot = slot ? slot : block_device_slot;
    run.machine.insert_block_device(slot, image);
  }
  run.result = run.machine.boot(slot);
}

std::string fault_list(const apple2::boot_result& result) {
  std::string text;
  for (const std::string& fault : result.faults) text += fault + "\n";
  return text;
}

// The volume started the test program, which found itself whole in memory
// (holes as zeros) and nothing written past its last block.
void expect_started(const boot_run& run, device kind, const placement& file, int slot = 0) {
  if (slot == 0) slot = kind == device::block_device ? block_device_slot : disk2_slot;
  EXPECT_TRUE(run.result.faults.empty()) << fault_list(run.result);
  ASSERT_TRUE(run.result.system_started) << run.result.screen;
  EXPECT_EQ(run.result.x_at_system_start, slot * 16);
  EXPECT_EQ(run.result.screen, started_in(slot));
  EXPECT_EQ(run.result.resting_pc, 0x2019);
  const auto& memory = run.machine.memory;
  size_t length = file.storage_type == 1 ? 512 : file.data_blocks.size() * 512;
  for (size_t i = 0; i < length; ++i) {
    uint8_t expected = i < file.contents.size() ? file.contents[i] : 0;
    ASSERT_EQ(memory[load_address + i], expected) << "byte " << i << " of the file";
  }
  apple2::machine untouched;
  for (size_t address = load_address + length; address < 0xC000; ++address) {
    ASSERT_EQ(memory[address], untouched.memory[address]) << "written past the file at " << address;
  }
  if (kind != device::block_device) {
    EXPECT_TRUE(run.machine.drive()->all_phases_off());
  }
}

// A block device is asked for the directory blocks up to the one holding the
// entry, the key block and the data blocks that are not holes, each once.
void expect_blocks_read(const boot_run& run, const placement& file) {
  std::vector<int> expected;
  for (int block = 2; block <= file.directory_block; ++block) expected.push_back(block);
  expected.push_back(file.storage_type == 1 ? file.data_blocks[0] : file.index_block);
  if (file.storage_type != 1) {
    for (int block : file.data_blocks) {
      if (block != 0) expected.push_back(block);
    }
  }
  std::vector<int> read = run.result.blocks_read;
  std::sort(expected.begin(), expected.end());
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, expected);
}

void expect_message(const boot_run& run) {
  EXPECT_TRUE(run.result.faults.empty()) << fault_list(run.result);
  EXPECT_FALSE(run.result.system_started);
  EXPECT_TRUE(run.result.came_to_rest);
  EXPECT_EQ(run.result.screen, failure_message);
}

}  // namespace

TEST(BootLoader, StartsProdosFromEveryKindOfVolume) {
  struct boot_case {
    const char* name;
    const char* size_word;
    device kind;
    placement file;
  };
  auto in_block = [](placement file, int directory_block, int slot) {
    file.directory_block = directory_block;
    file.slot = slot;
    return file;
  };
  const boot_case cases[] = {
      {"140 KB Disk II, seedling on track 0", "140KB", device::disk2, seedling(7)},
      {"140 KB Disk II, seedling on track 34", "140KB", device::disk2, in_block(seedling(279), 3, 13)},
      {"140 KB Disk II, sapling with a hole, far tracks", "140KB", device::disk2,
       in_block(sapling(40, 60, 5, 7, 275), 5, 4)},
      {"140 KB Disk II, sapling filling $2000-$BFFF", "140KB", device::disk2,
       in_block(sapling(80, 120, 1, 78, 119, 0), 4, 2)},
      {"140 KB block device, sapling with a hole", "140KB", device::block_device,
       in_block(sapling(40, 60, 5, 7, 275), 5, 4)},
      {"800 KB block device, sapling with a hole", "800KB", device::block_device,
       in_block(sapling(33, 1500, 3, 32, 1599), 4, 9)},
      {"800 KB block device, seedling", "800KB", device::block_device, in_block(seedling(1000), 2, 2)},
      {"32 MB block device, sapling with a hole", "32MB", device::block_device,
       in_block(sapling(50, 65000, 7, 1, 65535), 3, 1)},
  };
  for (const boot_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = new_volume(c.size_word);
    place_file(image, c.file);
    boot_run run;
    boot(image, c.kind, run);
    expect_started(run, c.kind, c.file);
    if (c.kind == device::block_device) {
      expect_blocks_read(run, c.file);
    }
  }
}

TEST(BootLoader, ShowsTheMessageWhenProdosCannotBeLoaded) {
  struct refusal_case {
    const char* name;
    placement file;  // none when the name is empty
  };
  auto changed = [](placement file, auto change) {
    change(file);
    return file;
  };
  const refusal_case cases[] = {
      {"no file", changed(seedling(7), [](placement& f) { f.name.clear(); })},
      {"one byte too large", changed(sapling(81, 100, 1, -1, 99, 511), [](placement&) {})},
      {"empty", changed(seedling(7), [](placement& f) { f.contents.clear(); })},
      {"a tree", changed(sapling(2, 100, 1, -1, 99), [](placement& f) { f.storage_type = 3; })},
      {"a folder", changed(seedling(7), [](placement& f) { f.storage_type = 0xD; })},
      {"not a system file", changed(seedling(7), [](placement& f) { f.file_type = 0x06; })},
      {"named PRODOSX", changed(seedling(7), [](placement& f) { f.name = "PRODOSX"; })},
      {"named PRODO", changed(seedling(7), [](placement& f) { f.name = "PRODO"; })},
  };
  for (device kind : {device::disk2, device::block_device}) {
    for (const refusal_case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (kind == device::disk2 ? " (Disk II)" : " (block device)"));
      std::vector<uint8_t> image = new_volume("140KB");
      if (!c.file.name.empty()) place_file(image, c.file);
      boot_run run;
      boot(image, kind, run);
      expect_message(run);
    }
  }
}

// The way a user makes a bootable volume: CREATEVOLUME, then ADDFILE of the
// system file as PRODOS#FF0000. Files added before it fill the first block of
// the volume directory and push its blocks far from track 0. A 140 KB volume
// made in a .nib or a .woz starts from the disk bytes or the bit stream of
// that file.
TEST(BootLoader, StartsProdosAddedWithAddfile) {
  struct addfile_case {
    const char* name;
    const char* size_word;
    int filler_blocks;  // one file of this many blocks before PRODOS
    int prodos_blocks;  // 1: a seedling; more: a sapling whose second block is a hole
    device kind;
    const char* image_name = "boot.po";
  };
  const addfile_case cases[] = {
      {"140 KB Disk II, seedling", "140KB", 0, 1, device::disk2},
      {"140 KB Disk II, sapling far out", "140KB", 200, 30, device::disk2},
      {"140 KB .nib, seedling", "140KB", 0, 1, device::disk2_nib, "boot.nib"},
      {"140 KB .nib, sapling far out", "140KB", 200, 30, device::disk2_nib, "boot.nib"},
      {"140 KB .woz, seedling", "140KB", 0, 1, device::disk2_woz, "boot.woz"},
      {"140 KB .woz, sapling far out", "140KB", 200, 30, device::disk2_woz, "boot.woz"},
      {"140 KB block device, sapling far out", "140KB", 200, 30, device::block_device},
      {"800 KB block device, sapling far out", "800KB", 1400, 60, device::block_device},
      {"32 MB block device, sapling far out", "32MB", 30000, 45, device::block_device},
  };
  for (const addfile_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_folder folder;
    const std::string image_path = folder.file(c.image_name);
    ASSERT_EQ(run_prodisk({"CREATEVOLUME", image_path, "BOOT", c.size_word}).exit_code, 0);
    auto add = [&](const std::string& host_name, const std::vector<uint8_t>& bytes) {
      write_file(folder.path() / host_name, bytes);
      run_result added = run_prodisk({"ADDFILE", image_path, "/BOOT", folder.file(host_name)});
      ASSERT_EQ(added.exit_code, 0) << added.output;
      ASSERT_EQ(added.output.find("Error"), std::string::npos) << added.output;
    };
    // Twelve files fill the slots of block 2 that follow the volume header.
    const int small_files = c.filler_blocks > 0 ? 11 : 12;
    for (int i = 0; i < small_files; ++i) add("F" + std::to_string(i), pattern_bytes(10, static_cast<uint8_t>(i)));
    if (c.filler_blocks > 0) add("FILLER", pattern_bytes(static_cast<size_t>(c.filler_blocks) * 512, 9));

    placement file;
    file.storage_type = c.prodos_blocks == 1 ? 1 : 2;
    file.contents = system_file(c.prodos_blocks, 200);
    file.data_blocks.assign(static_cast<size_t>(c.prodos_blocks), 1);
    if (c.prodos_blocks > 1) {
      std::fill_n(file.contents.begin() + 512, 512, 0);  // ADDFILE leaves a hole
      file.data_blocks[1] = 0;
    }
    add("PRODOS#FF0000", file.contents);

    std::vector<uint8_t> image = read_file(image_path);
    std::vector<uint8_t> blocks = c.kind == device::disk2_nib   ? apple2::nib_to_po(image)
                                  : c.kind == device::disk2_woz ? apple2::woz_to_po(image)
                                                                : image;
    const size_t entry = 3 * 512 + 4;
    ASSERT_EQ(blocks[entry], (file.storage_type << 4) | 6);
    ASSERT_EQ(std::string(blocks.begin() + entry + 1, blocks.begin() + entry + 7), "PRODOS")
        << "PRODOS is the first entry of block 3";
    boot_run run;
    boot(image, c.kind, run);
    expect_started(run, c.kind, file);
  }
}

TEST(BootLoader, GivesUpOnADirectoryChainThatLoops) {
  std::vector<uint8_t> image = new_volume("800KB");
  put16(image, 5 * 512 + 2, 3);  // block 5 leads back to block 3
  boot_run run;
  boot(image, device::block_device, run);
  expect_message(run);
  EXPECT_EQ(run.result.blocks_read.size(), 256u) << "the walk stops after 256 directory blocks";
}

TEST(BootLoader, StartsFromAnySlot) {
  std::vector<uint8_t> image = new_volume("140KB");
  placement file = sapling(3, 200, 20, -1, 270);
  place_file(image, file);
  for (device kind : {device::disk2, device::block_device}) {
    for (int slot : {1, 4, 7}) {
      SCOPED_TRACE(slot);
      boot_run run;
      boot(image, kind, run, slot);
      expect_started(run, kind, file, slot);
    }
  }
}
