// Shapes that real disks have and volumes made from scratch rarely do: a boot
// loader whose bytes 2-3 happen to name a block of a file, a folder whose
// directory lives in block 1, a header that counts more or fewer blocks than
// the file holds. Every changing command must leave such a volume with no
// inconsistency that it did not have before.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/volume_change_support.h"

using namespace test_support;

namespace {

bool bitmap_free(const std::vector<uint8_t>& bytes, int block) {
  return (bytes[6 * 512 + static_cast<size_t>(block / 8)] >> (7 - block % 8)) & 1;
}

int u16_at(const uint8_t* at) { return at[0] | (at[1] << 8); }

int key_block_of(volume_builder& volume, const entry_place& place) {
  return u16_at(volume.block(place.block) + place.offset + 17);
}

// The volume every shape starts from. The volume directory holds 14 entries,
// so its key block is full and a new entry goes into block 3, where a wrong
// parent link of a new folder's header shows.
struct base_volume {
  volume_builder volume;
  entry_place big;
  directory_handle z;
  entry_place z_entry;

  explicit base_volume(int block_count, int reserved_after_bitmap = 0) : volume(block_count, "VOL") {
    for (int b = 7; b < 7 + reserved_after_bitmap; ++b) volume.set_free(b, false);
    big = volume.add_file(volume.root(), "BIG", pattern_bytes(6000, 11));
    volume.add_folder(volume.root(), "OTHER");
    z = volume.add_folder(volume.root(), "Z");
    z_entry = {z.entry_block, z.entry_offset};
    for (int i = 1; i <= 11; ++i)
      volume.add_file(volume.root(), "F" + std::to_string(i), pattern_bytes(100, static_cast<uint8_t>(i)));
  }

  void fill_z() {
    volume.add_file(z, "INNER", pattern_bytes(1200, 42));
    volume.add_folder(z, "SUB");
  }

  // Moves Z's directory into block 1, as a real GS/OS data disk keeps it.
  void move_z_to_block_1() {
    int old_key = z.blocks.front();
    std::copy_n(volume.block(old_key), 512, volume.block(1));
    std::fill_n(volume.block(old_key), 512, 0);
    volume.block(z_entry.block)[z_entry.offset + 17] = 1;
    volume.block(z_entry.block)[z_entry.offset + 18] = 0;
    volume.set_free(old_key, true);
    z.blocks.front() = 1;
  }
};

struct shape {
  const char* name;
  volume_builder (*make)();
};

volume_builder boot_link_to_a_file() {
  base_volume base(1600);
  base.fill_z();
  int index = key_block_of(base.volume, base.big);
  base.volume.block(0)[2] = static_cast<uint8_t>(index);
  base.volume.block(0)[3] = static_cast<uint8_t>(index >> 8);
  return base.volume;
}

volume_builder folder_in_block_1() {
  base_volume base(1600);
  base.move_z_to_block_1();
  base.fill_z();
  return base.volume;
}

// An 800 KB disk whose header says 32,767 blocks: ProDOS reads blocks 6-13 as
// its bitmap, and the bitmap marks them used.
volume_builder header_counts_more_blocks() {
  base_volume base(1600, 7);
  base.fill_z();
  put_u16(base.volume.bytes(), 2 * 512 + 41, 32767);
  return base.volume;
}

// A truncated disk: the header says 1,600 blocks, the file holds 1,402.
volume_builder header_counts_fewer_blocks() {
  base_volume base(1402);
  base.fill_z();
  put_u16(base.volume.bytes(), 2 * 512 + 41, 1600);
  return base.volume;
}

const shape shapes[] = {
    {"boot link to a file", boot_link_to_a_file},
    {"folder in block 1", folder_in_block_1},
    {"header counts more blocks", header_counts_more_blocks},
    {"header counts fewer blocks", header_counts_fewer_blocks},
};

// Paths change under renames and moves; what a problem is about stays.
std::set<std::string> without_paths(const std::vector<std::string>& problems) {
  static const std::regex path("/[A-Za-z0-9./]+");
  std::set<std::string> kinds;
  for (const std::string& problem : problems) kinds.insert(std::regex_replace(problem, path, "<path>"));
  return kinds;
}

std::vector<std::string> check_volume_lines(const temp_folder& folder) {
  run_result check = run_prodisk({"CHECKVOLUME", "disk.po"}, folder.path().string());
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < check.output.size()) {
    size_t end = check.output.find('\n', start);
    lines.push_back(check.output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> new_problems(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::set<std::string> known = without_paths(before);
  std::vector<std::string> added;
  for (const std::string& problem : without_paths(after))
    if (!known.count(problem)) added.push_back(problem);
  return added;
}

const std::vector<std::vector<std::string>> changing_commands = {
    {"ADDFILE", "disk.po", "/VOL/Z", "NEW#060300"},
    {"REPLACEFILE", "disk.po", "/VOL/Z", "INNER"},
    {"ADDFOLDER", "disk.po", "/VOL", "TREE"},
    {"CREATEFOLDER", "disk.po", "/VOL/MADE"},
    {"DELETEFILE", "disk.po", "/VOL/BIG"},
    {"DELETEFOLDER", "disk.po", "/VOL/Z"},
    {"DELETEVOLUME", "disk.po"},
    {"RENAMEFILE", "disk.po", "/VOL/Z/INNER", "Renamed"},
    {"RENAMEFOLDER", "disk.po", "/VOL/Z", "Yonder"},
    {"RENAMEVOLUME", "disk.po", "NewVol"},
    {"MOVEFILE", "disk.po", "/VOL/BIG", "/VOL/Z/SUB"},
    {"MOVEFOLDER", "disk.po", "/VOL/Z", "/VOL/OTHER"},
};

void write_host_files(const temp_folder& folder) {
  write_file(folder.path() / "NEW#060300", pattern_bytes(9000, 5));
  write_file(folder.path() / "INNER", pattern_bytes(3000, 6));
  std::filesystem::create_directories(folder.path() / "TREE" / "DEEP");
  write_file(folder.path() / "TREE" / "ONE", pattern_bytes(700, 7));
  write_file(folder.path() / "TREE" / "DEEP" / "TWO", pattern_bytes(1500, 8));
}

}  // namespace

TEST(RealDiskShapes, EveryChangingCommandAddsNoInconsistency) {
  for (const shape& each : shapes) {
    for (const std::vector<std::string>& command : changing_commands) {
      SCOPED_TRACE(std::string(each.name) + ": " + command[0]);
      temp_folder folder;
      write_host_files(folder);
      volume_builder volume = each.make();
      volume.save(folder.file("disk.po"));
      std::vector<std::string> checked_before = check_volume_lines(folder);
      volume_snapshot read_before = read_volume(folder.path() / "disk.po");

      run_result run = run_prodisk(command, folder.path().string());
      EXPECT_EQ(run.output.find("  Error :"), std::string::npos) << run.output;
      EXPECT_EQ(new_problems(checked_before, check_volume_lines(folder)), std::vector<std::string>{});
      volume_snapshot read_after = read_volume(folder.path() / "disk.po");
      EXPECT_EQ(new_problems(read_before.problems, read_after.problems), std::vector<std::string>{});
    }
  }
}

// The boot loader's bytes 2-3 are code, not a link: the block they happen to
// name is freed with its file and handed out again like any other.
TEST(RealDiskShapes, FileNamedByTheBootLoaderIsDeletedAndAddedBackInPlace) {
  temp_folder folder;
  base_volume base(1600);
  int index = key_block_of(base.volume, base.big);
  base.volume.block(0)[2] = static_cast<uint8_t>(index);
  base.volume.block(0)[3] = static_cast<uint8_t>(index >> 8);
  change_run deleted = run_change(folder, base.volume, {"DELETEFILE", "disk.po", "/VOL/BIG"});
  for (int block = index; block < index + 13; ++block) EXPECT_TRUE(bitmap_free(deleted.after, block)) << block;
  expect_consistent(deleted.volume);

  write_file(folder.path() / "BIG#060000", pattern_bytes(6000, 11));
  run_result added = run_prodisk({"ADDFILE", "disk.po", "/VOL", "BIG#060000"}, folder.path().string());
  EXPECT_EQ(added.output, output_of("  - Add file 'BIG#060000' :\n"));
  std::vector<uint8_t> after = read_file(folder.path() / "disk.po");
  // The same 13 blocks as before the delete, index first, in one run.
  auto bitmap_of = [](const std::vector<uint8_t>& bytes) {
    return std::vector<uint8_t>(bytes.begin() + 6 * 512, bytes.begin() + 7 * 512);
  };
  EXPECT_EQ(bitmap_of(after), bitmap_of(deleted.before));
  EXPECT_EQ(read_volume(folder.path() / "disk.po").files.at("/VOL/BIG").data, pattern_bytes(6000, 11));
  expect_check_volume_clean(folder);
}

// prodisk's own loader names block 35,408 in its bytes 2-3: a volume of 18 MB
// filled past that block must use it like any other.
TEST(RealDiskShapes, NewVolumeAbove17MegabytesFillsPastTheLoadersBytes) {
  temp_folder folder;
  ASSERT_EQ(run_prodisk({"CREATEVOLUME", "disk.po", "BIG", "18MB"}, folder.path().string()).exit_code, 0);
  write_file(folder.path() / "ONE#060000", pattern_bytes(16 * 1024 * 1024 - 1, 3));
  write_file(folder.path() / "TWO#060000", pattern_bytes(1536 * 1024, 4));
  for (const char* name : {"ONE#060000", "TWO#060000"})
    EXPECT_EQ(run_prodisk({"ADDFILE", "disk.po", "/BIG", name}, folder.path().string()).exit_code, 0);
  std::vector<uint8_t> filled = read_file(folder.path() / "disk.po");
  // Every block from the first after the nine bitmap blocks to the last of TWO
  // is in use: no block was passed over.
  constexpr int first_free = 6 + 9;
  int last_used = 0;
  for (int block = first_free; block < 36864; ++block)
    if (!bitmap_free(filled, block)) last_used = block;
  EXPECT_GT(last_used, 35408);
  for (int block = first_free; block <= last_used; ++block) ASSERT_FALSE(bitmap_free(filled, block)) << block;
  expect_check_volume_clean(folder);
  expect_consistent(read_volume(folder.path() / "disk.po"));

  for (const char* name : {"/BIG/ONE", "/BIG/TWO"})
    EXPECT_EQ(run_prodisk({"DELETEFILE", "disk.po", name}, folder.path().string()).exit_code, 0);
  std::vector<uint8_t> emptied = read_file(folder.path() / "disk.po");
  for (int block = first_free; block < 36864; ++block) ASSERT_TRUE(bitmap_free(emptied, block)) << block;
  expect_check_volume_clean(folder);
}

// Renaming and moving a folder whose directory is block 1 rewrite its header
// there: its name, and its parent link to the entry's new block and slot.
TEST(RealDiskShapes, FolderInBlock1IsRenamedAndMovedWithItsHeader) {
  temp_folder folder;
  base_volume base(1600);
  base.move_z_to_block_1();
  base.fill_z();
  change_run renamed = run_change(folder, base.volume, {"RENAMEFOLDER", "disk.po", "/VOL/Z", "Yonder"});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(renamed.after.data() + 512 + 5), 6), "YONDER");
  EXPECT_EQ(renamed.after[512 + 4], 0xE6);
  expect_consistent(renamed.volume);

  change_run moved = run_change(folder, base.volume, {"MOVEFOLDER", "disk.po", "/VOL/Z", "/VOL/OTHER"});
  expect_consistent(moved.volume);
  EXPECT_TRUE(moved.volume.folders.count("/VOL/OTHER/Z/SUB"));
  EXPECT_EQ(moved.volume.files.at("/VOL/OTHER/Z/INNER").data, pattern_bytes(1200, 42));
}

// A block that a damaged entry names as its folder's key block, but whose
// header belongs to another folder, keeps that folder's name and parent link.
TEST(RealDiskShapes, HeaderOfAnotherFolderIsNotRewritten) {
  temp_folder folder;
  base_volume base(1600);
  base.fill_z();
  // TWIN's entry names Z's directory as its own.
  base.volume.place_entry(base.volume.root(), {.storage_type = 13,
                                               .name = "TWIN",
                                               .file_type = 0x0F,
                                               .key_block = base.z.blocks.front(),
                                               .blocks_used = 1,
                                               .eof = 512});
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"RENAMEFOLDER", "disk.po", "/VOL/TWIN", "Tw"}, {"MOVEFOLDER", "disk.po", "/VOL/TWIN", "/VOL/OTHER"}}) {
    SCOPED_TRACE(command[0]);
    change_run run = run_change(folder, base.volume, command);
    size_t header = static_cast<size_t>(base.z.blocks.front()) * 512;
    EXPECT_TRUE(std::equal(run.after.begin() + static_cast<long>(header),
                           run.after.begin() + static_cast<long>(header) + 512,
                           run.before.begin() + static_cast<long>(header)));
  }
}

// DELETEVOLUME writes a header, a bitmap extent and a bitmap that agree: the
// header counts the blocks the file holds, so ProDOS reads exactly the bitmap
// blocks this command keeps, and filling the emptied volume stays consistent.
TEST(RealDiskShapes, DeleteVolumeMakesHeaderCountAndBitmapAgree) {
  struct expectation {
    volume_builder (*make)();
    int block_count;
  };
  for (const expectation& each :
       {expectation{header_counts_more_blocks, 1600}, expectation{header_counts_fewer_blocks, 1402}}) {
    SCOPED_TRACE(each.block_count);
    temp_folder folder;
    change_run run = run_change(folder, each.make(), {"DELETEVOLUME", "disk.po"});
    EXPECT_EQ(get_u16(run.after, 2 * 512 + 41), each.block_count);
    EXPECT_EQ(get_u16(run.after, 2 * 512 + 39), 6);
    for (int block = 7; block < each.block_count; ++block) ASSERT_TRUE(bitmap_free(run.after, block)) << block;
    expect_consistent(run.volume);
    expect_check_volume_clean(folder);

    // Fill it: 12 files of 60 KB, then what is left, a block at a time.
    for (int i = 0; i < 12; ++i) {
      std::string name = "FILL" + std::to_string(i) + "#060000";
      write_file(folder.path() / name, pattern_bytes(60 * 1024, static_cast<uint8_t>(i)));
      run_prodisk({"ADDFILE", "disk.po", "/VOL", name}, folder.path().string());
    }
    volume_snapshot filled = read_volume(folder.path() / "disk.po");
    expect_consistent(filled);
    EXPECT_LT(filled.free_blocks, 200);
    expect_check_volume_clean(folder);
  }
}
