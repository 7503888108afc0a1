// Damaged and hostile images load and list without a crash or a hang, and show
// what a reader of the listing and of the check should see: every entry that is
// there once, nothing that is not, and the damage reported.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <utility>

#include "inspect/catalog.h"
#include "inspect/volume_check.h"
#include "prodos/image.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

void put16(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// Byte offsets in a directory header, counted from the start of its key block.
constexpr int header_entry_length = 4 + 31;
constexpr int header_entries_per_block = 4 + 32;

struct shown {
  std::string listing;  // CATALOG -V
  std::string check;    // CHECKVOLUME without -V: the inconsistencies alone
};

class DamagedImageTest : public ::testing::Test {
 protected:
  // Kept in `loaded` for the test to look at its entries.
  shown load_list_and_check(const std::vector<uint8_t>& bytes) {
    loaded.reset();
    write_file(folder.file("damaged.po"), bytes);
    testing::internal::CaptureStdout();
    loaded = load_image(folder.file("damaged.po")).value_or(nullptr);
    prodos_image* image = loaded.get();
    if (image) print_catalog(*image, 1);
    std::string listing = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    int findings = image ? check_volume(*image, 0) : 0;
    std::string check = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(image);
    // The check counts what it reports, one line each; notes are not counted.
    size_t lines = 0;
    for (size_t at = check.find("    => "); at != std::string::npos; at = check.find("    => ", at + 1))
      if (check.compare(at, 14, "    => Note : ") != 0) ++lines;
#ifdef _WIN32
    // There the capture is read back in text mode, which ends at a Ctrl-Z byte
    // that a garbage name may hold: only the lines before it are seen.
    EXPECT_GE(static_cast<size_t>(findings), lines);
#else
    EXPECT_EQ(static_cast<size_t>(findings), lines);
#endif
    return {listing, check};
  }

  std::string load_and_list(const std::vector<uint8_t>& bytes) { return load_list_and_check(bytes).listing; }

  temp_folder folder;
  std::unique_ptr<prodos_image> loaded;
};

// The name column of the listing's lines between the volume line and the
// footer: "  NAME" for a file, "  /NAME/" for a folder, indented by depth.
std::vector<std::string> listed_names(const std::string& listing) {
  std::vector<std::string> names;
  size_t start = listing.find("\n/") + 1;
  start = listing.find('\n', start) + 1;
  for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = listing.substr(start, end - start);
    if (line.find("Block : ") != std::string::npos) break;
    size_t name_start = line.find_first_not_of(' ');
    size_t name_end = line.find("  ", name_start);
    names.push_back(line.substr(0, name_end));
  }
  return names;
}

std::string footer_counts(const std::string& listing) {
  size_t at = listing.find("File : ");
  return at == std::string::npos ? "" : listing.substr(at, listing.find('\n', at) - at);
}

// Ten files in a folder whose header gives 64-byte entries, 7 to a block:
// six in the key block after the header, four in the next block.
std::vector<uint8_t> folder_of_long_entries() {
  volume_builder volume(280);
  directory_handle dir = volume.add_folder(volume.root(), "DIR");
  volume.set_geometry(dir, 64, 7);
  for (int i = 0; i < 10; ++i) volume.add_file(dir, "F" + std::to_string(i), {static_cast<uint8_t>(i)});
  return volume.bytes();
}

// A volume directory whose header gives 5 entries per block: the fifth slot
// of the key block and the sixth of each later block are beyond its blocks'
// end, whatever they hold.
std::vector<uint8_t> volume_directory_of_five_entries_per_block() {
  volume_builder volume(280);
  volume.set_geometry(volume.root(), 39, 5);
  for (int i = 0; i < 9; ++i) volume.add_file(volume.root(), "F" + std::to_string(i), {1});
  volume.set_geometry(volume.root(), 39, 13);
  raw_entry ghost{.name = "GHOST", .key_block = 7, .blocks_used = 1, .eof = 1};
  volume.place_entry(volume.root(), ghost);  // slot 6 of block 2: no entry of a 5-entry block
  ghost.name = "GHOST.TOO";
  for (int i = 0; i < 8; ++i) volume.place_entry(volume.root(), ghost);  // fills block 2, then slot 6 of block 3
  volume.block(2)[header_entries_per_block] = 5;
  return volume.bytes();
}

std::vector<uint8_t> files_then(int file_count, const std::function<void(volume_builder&)>& damage) {
  volume_builder volume(280);
  for (int i = 0; i < file_count; ++i) volume.add_file(volume.root(), "F" + std::to_string(i), {1});
  damage(volume);
  return volume.bytes();
}

struct damage_case {
  const char* damage;
  std::function<std::vector<uint8_t>()> image;
  std::vector<std::string> listed;  // name column of the listing, in listing order
  std::string counts;               // end of the footer
  std::vector<std::string> check;   // lines the check reports, in order
};

const damage_case damage_cases[] = {
    {"the volume directory chain leads from block 3 back to block 2",
     [] { return files_then(20, [](volume_builder& v) { put16(v.block(3) + 2, 2); }); },
     {"  F0",  "  F1",  "  F10", "  F11", "  F12", "  F13", "  F14", "  F15", "  F16", "  F17",
      "  F18", "  F19", "  F2",  "  F3",  "  F4",  "  F5",  "  F6",  "  F7",  "  F8",  "  F9"},
     "File : 20     Directory : 0",
     {}},
    {"a folder holds itself, and the volume directory holds a folder that is the volume directory",
     [] {
       volume_builder volume(280);
       directory_handle dir = volume.add_folder(volume.root(), "DIR");
       volume.add_file(dir, "A", {1});
       volume.place_entry(
           dir, {.storage_type = 13, .name = "SELF", .key_block = dir.blocks[0], .blocks_used = 1, .eof = 512});
       volume.place_entry(volume.root(),
                          {.storage_type = 13, .name = "ROOT", .key_block = 2, .blocks_used = 4, .eof = 2048});
       return volume.bytes();
     },
     {"  /DIR/", "    A", "    /SELF/", "  /ROOT/"},
     "File : 1     Directory : 3",
     {"Block 0002 is claimed by Folder /VOL/ROOT but it is already used by Volume",
      "Block 0003 is claimed by Folder /VOL/ROOT but it is already used by Volume",
      "Block 0004 is claimed by Folder /VOL/ROOT but it is already used by Volume",
      "Block 0005 is claimed by Folder /VOL/ROOT but it is already used by Volume",
      "Block 0007 is claimed by Folder /VOL/DIR/SELF but it is already used by Folder;/VOL/DIR",
      "Folder /VOL/DIR/SELF names parent entry 0002/2 instead of its own entry 0007/3"}},
    {"key blocks and a directory chain beyond the end of the image",
     [] {
       volume_builder volume(280);
       volume.place_entry(volume.root(),
                          {.storage_type = 2, .name = "SAPL", .key_block = 0xFFFF, .blocks_used = 9, .eof = 4000});
       volume.place_entry(volume.root(),
                          {.storage_type = 3, .name = "TREE", .key_block = 0x8000, .blocks_used = 9, .eof = 0xFFFFFF});
       volume.place_entry(volume.root(),
                          {.storage_type = 5, .name = "FORK", .key_block = 0x4000, .blocks_used = 9, .eof = 512});
       volume.place_entry(volume.root(),
                          {.storage_type = 13, .name = "DIR", .key_block = 0x1234, .blocks_used = 9, .eof = 512});
       put16(volume.block(5) + 2, 0x9999);
       return volume.bytes();
     },
     {"  FORK", "  SAPL", "  TREE", "  /DIR/"},
     "File : 3     Directory : 1",
     {"Block 1234 is claimed by Folder /VOL/DIR but it lies beyond the end of the volume",
      "Block FFFF is claimed by File /VOL/SAPL but it lies beyond the end of the volume",
      "Block 8000 is claimed by File /VOL/TREE but it lies beyond the end of the volume",
      "Block 4000 is claimed by File /VOL/FORK but it lies beyond the end of the volume"}},
    {"entry length 0 and 255 entries per block: entries are never shorter than 39 bytes nor read past a block",
     [] {
       return files_then(3, [](volume_builder& v) {
         v.block(2)[header_entry_length] = 0;
         v.block(2)[header_entries_per_block] = 0xFF;
       });
     },
     {"  F0", "  F1", "  F2"},
     "File : 3     Directory : 0",
     {}},
    {"entry length 255: the key block holds its first entry and one more that is not there",
     [] {
       return files_then(3, [](volume_builder& v) {
         v.block(2)[header_entry_length] = 0xFF;
         v.block(2)[header_entries_per_block] = 0xFF;
       });
     },
     {"  F0"},
     "File : 1     Directory : 0",
     {"Block 0008 is declared IN USE in the Bitmap, but it not referenced by any object",
      "Block 0009 is declared IN USE in the Bitmap, but it not referenced by any object"}},
    {"no entries per block",
     [] { return files_then(3, [](volume_builder& v) { v.block(2)[header_entries_per_block] = 0; }); },
     {},
     "File : 0     Directory : 0",
     {"Block 0007 is declared IN USE in the Bitmap, but it not referenced by any object",
      "Block 0008 is declared IN USE in the Bitmap, but it not referenced by any object",
      "Block 0009 is declared IN USE in the Bitmap, but it not referenced by any object"}},
    {"a folder of 64-byte entries, 7 to a block",
     folder_of_long_entries,
     {"  /DIR/", "    F0", "    F1", "    F2", "    F3", "    F4", "    F5", "    F6", "    F7", "    F8", "    F9"},
     "File : 10     Directory : 1",
     {}},
    {"a volume directory of 5 entries per block, with entries in the slots beyond",
     volume_directory_of_five_entries_per_block,
     {"  F0", "  F1", "  F2", "  F3", "  F4", "  F5", "  F6", "  F7", "  F8"},
     "File : 9     Directory : 0",
     // the header counts the nine entries in the slots beyond too
     {"Folder /VOL counts 18 file(s) in its header but holds 9"}},
    {"a sapling whose index lists its first data block twice, and a file that lists it again",
     [] {
       volume_builder volume(280);
       entry_place twice = volume.add_file(volume.root(), "TWICE", pattern_bytes(1024));
       const uint8_t* entry = volume.block(twice.block) + twice.offset;
       uint8_t* index = volume.block(entry[17] | entry[18] << 8);
       index[1] = index[0];  // the second pointer repeats the first
       index[257] = index[256];
       int first_data_block = index[0] | index[256] << 8;
       volume.place_entry(volume.root(), {.name = "AGAIN", .key_block = first_data_block, .blocks_used = 1, .eof = 1});
       return volume.bytes();
     },
     {"  AGAIN", "  TWICE"},
     "File : 2     Directory : 0",
     {"Block 0008 is claimed by File /VOL/TWICE but it is already used by File;/VOL/TWICE",
      "Block 0008 is claimed by File /VOL/AGAIN but it is already used by File;/VOL/TWICE",
      "Block 0009 is declared IN USE in the Bitmap, but it not referenced by any object"}},
};

}  // namespace

TEST_F(DamagedImageTest, ListingAndCheckShowWhatIsThere) {
  for (const damage_case& c : damage_cases) {
    SCOPED_TRACE(c.damage);
    shown result = load_list_and_check(c.image());
    EXPECT_EQ(listed_names(result.listing), c.listed) << result.listing;
    EXPECT_EQ(footer_counts(result.listing), c.counts);
    std::string check;
    for (const std::string& line : c.check) check += "    => " + line + "\n";
    EXPECT_EQ(result.check, check);
  }
}

TEST_F(DamagedImageTest, FoldersNestedVeryDeepStopBeingOpened) {
  volume_builder volume(1600);
  directory_handle current = volume.root();
  for (int level = 0; level < 300; ++level) current = volume.add_folder(current, "D");
  std::string listing = load_and_list(volume.bytes());
  EXPECT_EQ(loaded->folder_list.count(), 256);
}

TEST_F(DamagedImageTest, ImagesTooShortForTheVolumeDirectory) {
  for (size_t length : {0, 1, 511, 512, 1023, 1024, 1500}) {
    std::string listing = load_and_list(std::vector<uint8_t>(length, 0xFF));
    EXPECT_NE(listing.find("File : 0     Directory : 0"), std::string::npos) << length;
  }
}

TEST_F(DamagedImageTest, GarbageInEveryField) {
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 150; ++round) {
    volume_builder volume(64);
    std::vector<uint8_t> bytes = volume.bytes();
    // Keep the volume directory's geometry plausible half of the time so the
    // scan reaches the entries, and scribble over everything else.
    for (size_t i = 0; i < bytes.size(); ++i)
      if (round % 2 == 0 || i < 2 * 512 || i >= 2 * 512 + 43) bytes[i] = static_cast<uint8_t>(byte(random));
    // Point the garbage at small block numbers so the walks stay inside the image.
    for (size_t i = 2 * 512; i < bytes.size(); i += 2)
      if (round % 3 == 0) bytes[i + 1] &= 0x00;
    SCOPED_TRACE(round);
    std::string listing = load_and_list(bytes);

    // Whatever the scan took for an entry was read once, from a whole entry
    // inside one directory block of the image. (Names of garbage may hold line
    // ends, so the listing's lines are not counted.)
    std::set<std::pair<int, int>> places;
    std::vector<file_descriptive_entry*> entries;
    for (int p = 1; p <= loaded->file_list.count(); ++p) entries.push_back(loaded->file_list.get(p));
    for (int p = 1; p <= loaded->folder_list.count(); ++p) entries.push_back(loaded->folder_list.get(p));
    for (const file_descriptive_entry* entry : entries) {
      EXPECT_TRUE(entry->block_location >= 2 && entry->block_location < 64) << entry->block_location;
      EXPECT_TRUE(entry->entry_offset >= 4 && entry->entry_offset + 39 <= 512) << entry->entry_offset;
      EXPECT_TRUE(places.insert({entry->block_location, entry->entry_offset}).second)
          << "read twice: block " << entry->block_location << " offset " << entry->entry_offset;
    }
#ifndef _WIN32
    // Holds on POSIX hosts: on Windows GoogleTest reads the captured output back
    // in text mode, which ends at a Ctrl-Z that a garbage name may hold.
    EXPECT_NE(listing.find("Block : 64     "), std::string::npos) << listing;
#endif
  }
}

// A header whose bitmap pointer names the boot blocks, the volume directory or
// a block beyond the image: the check reads and marks nothing outside the
// image, leaves the fixed layout its own owners, and reports the bitmap's
// claim first, once. (The blocks that the bitmap read from there marks in use
// follow.)
TEST_F(DamagedImageTest, BitmapPointerOnTheFixedLayoutOrBeyondTheImage) {
  struct pointer_case {
    int bitmap_block;
    std::string first_finding;
  };
  const pointer_case cases[] = {
      {0, "    => Block 0000 is claimed by Bitmap but it is already used by Boot\n"},
      {1, "    => Block 0001 is claimed by Bitmap but it is already used by Boot\n"},
      {3, "    => Block 0003 is claimed by Bitmap but it is already used by Volume\n"},
      {5, "    => Block 0005 is claimed by Bitmap but it is already used by Volume\n"},
      {280, "    => Block 0118 is claimed by Bitmap but it lies beyond the end of the volume\n"},
      {0xFFFF, "    => Block FFFF is claimed by Bitmap but it lies beyond the end of the volume\n"},
  };
  for (const pointer_case& c : cases) {
    SCOPED_TRACE(c.bitmap_block);
    volume_builder volume(280);
    volume.add_file(volume.root(), "A", {1});
    put16(volume.block(2) + 39, c.bitmap_block);
    write_file(folder.file("damaged.po"), volume.bytes());
    auto image = load_image(folder.file("damaged.po")).value_or(nullptr);
    ASSERT_TRUE(image);
    testing::internal::CaptureStdout();
    int findings = check_volume(*image, 0);
    std::string check = testing::internal::GetCapturedStdout();
    EXPECT_GT(findings, 0);
    EXPECT_EQ(check.substr(0, c.first_finding.size()), c.first_finding) << check;
    EXPECT_EQ(check.find(c.first_finding, 1), std::string::npos) << "reported once";
    // The owners as the verbose check's block list shows them.
    testing::internal::CaptureStdout();
    (void)check_volume(*image, 1);
    std::string verbose = testing::internal::GetCapturedStdout();
    std::string list = verbose.substr(verbose.find("Block List"));
    EXPECT_NE(list.find("\n0000-0001;Boot\n0002-0005;Volume\n0006"), std::string::npos) << list;
    std::string block_6 = list.substr(list.find("\n0006") + 1);
    block_6 = block_6.substr(0, block_6.find('\n'));
    EXPECT_TRUE(block_6.ends_with(";Free")) << "block 6 is an ordinary block: " << block_6;
  }
}
