// MOVEFILE and MOVEFOLDER end to end: the bytes that change (the new slot, the
// cleared old one, both file counts, a folder's parent link), the targets that
// are made on the way, every refusal, and a consistent volume after each run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/volume_change_support.h"

using namespace test_support;

namespace {

// Runs the two move commands on a freshly built sample volume and judges them by output and by the
// bytes of the image. The strictest tests patch a copy of the bytes from before the run into the
// expected image, finding each place by block number and offset, and compare it whole with the
// result. Others look up the moved files by path in the volume read back and check its
// consistency. Refused moves have to leave the image byte for byte as it was.
size_t at(int block, int offset, size_t field = 0) {
  return static_cast<size_t>(block) * 512 + static_cast<size_t>(offset) + field;
}

// The two-byte file count lies 33 bytes into the directory header, which follows the block's 4
// link bytes. For the volume directory in block 2 that is 2 * 512 + 37 = 1061.
size_t count_at(int key_block) { return static_cast<size_t>(key_block) * 512 + 37; }

// The expected counts below rest on this layout: five entries in the volume directory (A, B, AB,
// X, ROOT.FILE), three in A (SUB, G, F), one in B and none in AB. An entry added here changes
// those numbers and the free slots the tests compute.
struct sample_volume {
  volume_builder volume{400, "VOL"};
  directory_handle a, b, ab, x, x_a, sub;
  entry_place f;

  sample_volume() {
    a = volume.add_folder(volume.root(), "A");
    b = volume.add_folder(volume.root(), "B");
    // The path /VOL/AB begins with the text /VOL/A, so moving A into AB shows that "under itself"
    // is not decided by a bare prefix of the path.
    ab = volume.add_folder(volume.root(), "AB");
    x = volume.add_folder(volume.root(), "X");
    // A second folder named A, one level down, gives the name clash when it is moved to the volume
    // directory.
    x_a = volume.add_folder(x, "A");
    sub = volume.add_folder(a, "SUB");
    volume.add_file(a, "G", pattern_bytes(3000, 2));
    f = volume.add_file(a, "F", pattern_bytes(1200, 6));
    volume.add_file(sub, "DEEP", pattern_bytes(50, 4));
    volume.add_file(b, "B.FILE", pattern_bytes(60, 5));
    volume.add_file(volume.root(), "ROOT.FILE", pattern_bytes(70, 8));
  }
};

// Comparing the whole image catches a refusal that comes too late, for instance after a target
// folder was already made.
void expect_refused(const change_run& run, const std::string& progress, const std::string& messages) {
  EXPECT_EQ(run.result.exit_code, 5);
  EXPECT_EQ(run.result.output, output_of(progress, messages));
  EXPECT_EQ(run.after, run.before);
}

}  // namespace

TEST(MoveFile, EntryGoesToTheFirstFreeSlotOfTheTargetAndCountsFollow) {
  temp_folder folder;
  sample_volume sample;
  change_run run = run_change(folder, sample.volume, {"MOVEFILE", "disk.po", "/VOL/A/F", "/VOL/B"});
  EXPECT_EQ(run.result.output, output_of("  - Move file '/VOL/A/F' to folder '/VOL/B' :\n"));
  std::vector<uint8_t> expected = run.before;
  int b_key = sample.b.blocks[0];
  // Entries are 39 bytes long after the 4 link bytes, so this one starts at byte 4 + 78 = 82 of
  // the block.
  size_t slot = at(b_key, 4 + 2 * 39);  // slot 3: the header, then B.FILE
  std::copy_n(run.before.begin() + static_cast<long>(at(sample.f.block, sample.f.offset)), 39,
              expected.begin() + static_cast<long>(slot));
  // Bytes 37 and 38 of an entry point to the key block of the directory that holds it, so a plain
  // copy of the entry would still name A.
  put_u16(expected, slot + 37, b_key);
  // The old slot is expected to be zero in its full length, not just marked free in its first
  // byte.
  std::fill_n(expected.begin() + static_cast<long>(at(sample.f.block, sample.f.offset)), 39, 0);
  put_u16(expected, count_at(sample.a.blocks[0]), 2);  // SUB and G
  put_u16(expected, count_at(b_key), 2);
  EXPECT_EQ(run.after, expected);
  EXPECT_EQ(run.volume.files.at("/VOL/B/F").data, pattern_bytes(1200, 6));
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);
}

TEST(MoveFile, IntoTheVolumeDirectoryOrANewFolderPath) {
  // The first three spell the volume directory with and without slashes and in lower case. The
  // fourth needs two folders made, one inside the other, and the last makes one with a mixed-case
  // name.
  for (const std::string target : {"/VOL", "/VOL/", "vol", "/VOL/NEW/SUB.DIR", "/VOL/X/A/Made"}) {
    temp_folder folder;
    sample_volume sample;
    change_run run = run_change(folder, sample.volume, {"MOVEFILE", "disk.po", "/VOL/A/SUB/DEEP", target});
    EXPECT_EQ(run.result.output, output_of("  - Move file '/VOL/A/SUB/DEEP' to folder '" + target + "' :\n")) << target;
    // The three spellings of the volume directory have at most 5 characters. A longer target loses
    // its first 4, so "/VOL/X/A/Made" gives "/X/A/Made" and, after the upper-casing below,
    // "/VOL/X/A/MADE".
    std::string where = target.size() <= 5 ? "/VOL" : "/VOL" + target.substr(4);
    for (char& c : where) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(run.volume.files.count(where + "/DEEP")) << target;
    EXPECT_EQ(run.volume.files.at(where + "/DEEP").data, pattern_bytes(50, 4));
    EXPECT_FALSE(run.volume.files.count("/VOL/A/SUB/DEEP"));
    // The sample holds five files, so a move that copied or lost one would show here.
    EXPECT_EQ(run.volume.files.size(), 5u);
    expect_consistent(run.volume);
    expect_check_volume_clean(folder);
  }
}

TEST(MoveFile, Refusals) {
  struct refusal {
    std::string path, target, messages;
  } cases[] = {
      {"/VOL/A/F", "/VOL/A", "  Error : Invalid target location. A file already exist with the same name 'F'.\n"},
      {"/VOL/A/NOPE", "/VOL/B",
       "  Error : Can't get file from Image.\n  Error : Invalid Prodos File path '/VOL/A/NOPE'.\n"},
      {"/VOL/A/F", "/DISK/B", "  Error : Invalid Prodos Volume name : DISK\n"},
      {"/VOL/A/F", "/VOL/ROOT.FILE/IN",
       "  Error : Invalid Prodos Folder name. The name is already used by a File 'ROOT.FILE'.\n"},
  };
  for (const refusal& c : cases) {
    temp_folder folder;
    sample_volume sample;
    change_run run = run_change(folder, sample.volume, {"MOVEFILE", "disk.po", c.path, c.target});
    expect_refused(run, "  - Move file '" + c.path + "' to folder '" + c.target + "' :\n", c.messages);
  }
}

TEST(MoveFile, NameOfAFolderInTheTargetIsRefused) {
  temp_folder folder;
  sample_volume sample;
  // Files and folders share one set of names in a ProDOS directory, so this file clashes with the
  // folder SUB in A.
  sample.volume.add_file(sample.b, "SUB", pattern_bytes(5));
  change_run run = run_change(folder, sample.volume, {"MOVEFILE", "disk.po", "/VOL/B/SUB", "/VOL/A"});
  expect_refused(run, "  - Move file '/VOL/B/SUB' to folder '/VOL/A' :\n",
                 "  Error : Invalid target location. A folder already exist with the same name 'SUB'.\n");
}

// Besides the changes a file move makes, the folder's own header has to follow, since it records
// the block and the slot number of its entry in the parent.
TEST(MoveFolder, EntryMovesAndTheHeaderNamesTheNewSlot) {
  temp_folder folder;
  sample_volume sample;
  change_run run = run_change(folder, sample.volume, {"MOVEFOLDER", "disk.po", "/VOL/A", "/VOL/AB"});
  EXPECT_EQ(run.result.output, output_of("  - Move folder '/VOL/A' to '/VOL/AB' :\n"));
  std::vector<uint8_t> expected = run.before;
  int ab_key = sample.ab.blocks[0];
  size_t slot = at(ab_key, 4 + 39);  // slot 2 of the empty folder
  std::copy_n(run.before.begin() + static_cast<long>(at(sample.a.entry_block, sample.a.entry_offset)), 39,
              expected.begin() + static_cast<long>(slot));
  put_u16(expected, slot + 37, ab_key);
  std::fill_n(expected.begin() + static_cast<long>(at(sample.a.entry_block, sample.a.entry_offset)), 39, 0);
  // Block 2 is the key block of the volume directory, which keeps B, AB, X and ROOT.FILE.
  put_u16(expected, count_at(2), 4);
  put_u16(expected, count_at(ab_key), 1);
  size_t a_header = static_cast<size_t>(sample.a.blocks[0]) * 512;
  // Byte 39 of the key block holds the parent pointer, the block where the folder's entry now
  // lies. Byte 41 holds the entry's number there, counted from 1 with the header as the first,
  // hence 2.
  put_u16(expected, a_header + 39, ab_key);
  expected[a_header + 41] = 2;
  EXPECT_EQ(run.after, expected);  // the folders and files below keep their entries and blocks
  EXPECT_EQ(run.volume.files.at("/VOL/AB/A/SUB/DEEP").data, pattern_bytes(50, 4));
  EXPECT_EQ(run.volume.files.at("/VOL/AB/A/G").data, pattern_bytes(3000, 2));
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);
}

TEST(MoveFolder, IntoTheVolumeDirectoryAndIntoANewPath) {
  for (const std::string target : {"/VOL", "/VOL/B/NEW"}) {
    temp_folder folder;
    sample_volume sample;
    change_run run = run_change(folder, sample.volume, {"MOVEFOLDER", "disk.po", "/VOL/A/SUB", target});
    EXPECT_EQ(run.result.output, output_of("  - Move folder '/VOL/A/SUB' to '" + target + "' :\n"));
    std::string where = target == "/VOL" ? "/VOL/SUB/DEEP" : "/VOL/B/NEW/SUB/DEEP";
    ASSERT_TRUE(run.volume.files.count(where)) << target;
    EXPECT_EQ(run.volume.files.at(where).data, pattern_bytes(50, 4));
    expect_consistent(run.volume);
    expect_check_volume_clean(folder);
  }
}

// The check for a folder under itself comes before any folder is made: the target ending in MADE
// does not exist, and the image still has to stay unchanged.
TEST(MoveFolder, Refusals) {
  struct refusal {
    std::string path, target, messages;
  } cases[] = {
      {"/VOL/A", "/VOL/A", "  Error : Invalid target location. The Folder is moved under itself : 'A'.\n"},
      {"/VOL/A", "/VOL/A/SUB", "  Error : Invalid target location. The Folder is moved under itself : 'SUB'.\n"},
      {"/VOL/A", "/VOL/A/SUB/MADE", "  Error : Invalid target location. The Folder is moved under itself : 'MADE'.\n"},
      {"/VOL/X/A", "/VOL/X", "  Error : Invalid target location. The Folder is moved at the same location : 'X'.\n"},
      {"/VOL/A", "/vol/", "  Error : Invalid target location. The Folder is moved at the same location : 'VOL'.\n"},
      {"/VOL/X/A", "/VOL", "  Error : Invalid target location. A folder already exist with the same name 'A'.\n"},
      {"/VOL/NOPE", "/VOL/B", "  Error : Invalid Prodos Folder path '/VOL/NOPE'.\n"},
      {"/VOL/ROOT.FILE", "/VOL/B", "  Error : Invalid Prodos Folder path '/VOL/ROOT.FILE'.\n"},
      {"/VOL", "/VOL/B", "  Error : Invalid Prodos Folder path '/VOL'.\n"},
  };
  for (const refusal& c : cases) {
    temp_folder folder;
    sample_volume sample;
    change_run run = run_change(folder, sample.volume, {"MOVEFOLDER", "disk.po", c.path, c.target});
    expect_refused(run, "  - Move folder '" + c.path + "' to '" + c.target + "' :\n", c.messages);
  }
}

// A target whose slots are all taken grows by one block first; a full volume
// directory refuses the move and nothing is written.
TEST(MoveFile, FullTargets) {
  temp_folder folder;
  sample_volume sample;
  // A block has room for 13 slots. The header, B.FILE and these 11 files fill it, so the move has
  // to add a block to B.
  for (int i = 0; i < 11; ++i) sample.volume.add_file(sample.b, "B" + std::to_string(i), pattern_bytes(3));
  ASSERT_EQ(sample.b.blocks.size(), 1u);
  change_run run = run_change(folder, sample.volume, {"MOVEFILE", "disk.po", "/VOL/A/F", "/VOL/B"});
  EXPECT_EQ(run.result.output, output_of("  - Move file '/VOL/A/F' to folder '/VOL/B' :\n"));
  EXPECT_EQ(run.volume.files.at("/VOL/B/F").data, pattern_bytes(1200, 6));
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);

  temp_folder full;
  sample_volume crowded;
  // The volume directory has four blocks, 52 slots in all, and does not grow. The header, four
  // folders and ROOT.FILE take 6, and these 46 files take the rest.
  for (int i = 0; i < 46; ++i)
    crowded.volume.add_file(crowded.volume.root(), "R" + std::to_string(i), pattern_bytes(3));
  run = run_change(full, crowded.volume, {"MOVEFILE", "disk.po", "/VOL/A/F", "/VOL"});
  expect_refused(run, "  - Move file '/VOL/A/F' to folder '/VOL' :\n", "  Error : Volume Directory is full.\n");
}

// The old directory is the one the tree says holds the entry: a stored header
// pointer that names the entry's own block (as on some real disks) is not
// followed, and the bytes there, which belong to another entry, stay.
TEST(MoveFile, OldDirectoryIsTheParentWhateverTheHeaderPointerSays) {
  temp_folder folder;
  sample_volume sample;
  // With the header, SUB, G and F, the files P0 to P8 fill the 13 slots of A's first block. P9
  // opens the second block, and SECOND.BLOCK lands there too.
  for (int i = 0; i < 12; ++i) sample.volume.add_file(sample.a, "P" + std::to_string(i), pattern_bytes(4));
  entry_place moved = sample.volume.add_file(sample.a, "SECOND.BLOCK", pattern_bytes(9, 9));
  ASSERT_NE(moved.block, sample.a.blocks[0]);
  uint8_t* entry = sample.volume.block(moved.block) + moved.offset;
  // If this pointer were followed, the count would be changed at bytes 37 and 38 of the second
  // block. That block has no header, so those bytes belong to the entry of P9.
  entry[37] = static_cast<uint8_t>(moved.block);
  entry[38] = static_cast<uint8_t>(moved.block >> 8);
  change_run run = run_change(folder, sample.volume, {"MOVEFILE", "disk.po", "/VOL/A/SECOND.BLOCK", "/VOL/B"});
  EXPECT_EQ(run.result.output, output_of("  - Move file '/VOL/A/SECOND.BLOCK' to folder '/VOL/B' :\n"));
  std::vector<uint8_t> expected = run.before;
  int b_key = sample.b.blocks[0];
  size_t slot = at(b_key, 4 + 2 * 39);
  std::copy_n(run.before.begin() + static_cast<long>(at(moved.block, moved.offset)), 39,
              expected.begin() + static_cast<long>(slot));
  put_u16(expected, slot + 37, b_key);
  std::fill_n(expected.begin() + static_cast<long>(at(moved.block, moved.offset)), 39, 0);
  // SUB, G, F and the twelve P files stay, and the count is kept in the first block although the
  // entry was in the second.
  put_u16(expected, count_at(sample.a.blocks[0]), 3 + 12);
  put_u16(expected, count_at(b_key), 2);
  EXPECT_EQ(run.after, expected);
  expect_consistent(run.volume);
}
