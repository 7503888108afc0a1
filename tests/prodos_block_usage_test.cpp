// The map of who uses each block, as a load builds it for the volume check
// (block lists kept) and for adding (blocks marked while listed), and the
// allocation that asks it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "prodos/block_allocation.h"
#include "prodos/block_usage.h"
#include "prodos/entry_path.h"
#include "prodos/image.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

int read16(const uint8_t* at) { return at[0] | (at[1] << 8); }
int index_pointer_at(const uint8_t* index, int i) { return index[i] | (index[256 + i] << 8); }

// One block of each kind, on a volume of 280 blocks: boot 0-1, volume
// directory 2-5 and then a fifth block that block 5 links to, bitmap 6.
struct usage_volume {
  volume_builder volume{280};
  int sapling_index = 0;         // DATA's key block: its index block
  int sapling_data = 0;          // DATA's second data block
  int unmarked_data = 0;         // DATA's third data block, which the bitmap calls free
  int folder_key = 0;            // SUB's key block
  int folder_second = 0;         // the next block of SUB's directory chain
  int unknown_key = 0;           // the key block of an entry of storage type 4
  int chained_directory = 0;     // the volume directory's fifth block
  int free_block = 0;            // a block nothing uses
  std::vector<int> marked_free;  // used blocks that the bitmap calls free
};

usage_volume make_usage_volume() {
  usage_volume made;
  volume_builder& volume = made.volume;
  entry_place data = volume.add_file(volume.root(), "DATA", pattern_bytes(1500));
  made.sapling_index = read16(volume.block(data.block) + data.offset + 17);
  made.sapling_data = index_pointer_at(volume.block(made.sapling_index), 1);
  made.unmarked_data = index_pointer_at(volume.block(made.sapling_index), 2);

  directory_handle sub = volume.add_folder(volume.root(), "SUB");
  // Thirteen entries without blocks: the key block holds twelve, so the
  // folder grows a second block.
  for (int i = 0; i < 13; ++i) {
    raw_entry empty;
    empty.name = "E" + std::to_string(i);
    volume.place_entry(sub, empty);
  }
  made.folder_key = sub.blocks.at(0);
  made.folder_second = sub.blocks.at(1);

  raw_entry pascal_area;
  pascal_area.storage_type = 4;
  pascal_area.name = "AREA";
  pascal_area.key_block = made.unknown_key = volume.allocate();
  pascal_area.blocks_used = 1;
  volume.place_entry(volume.root(), pascal_area);

  made.chained_directory = volume.allocate();
  volume.block(5)[2] = static_cast<uint8_t>(made.chained_directory);
  volume.block(made.chained_directory)[0] = 5;

  made.free_block = 200;
  made.marked_free = {made.unmarked_data, made.unknown_key, made.chained_directory, 3};
  return made;
}

// Once every block is placed: the builder hands out the blocks it calls free.
void call_used_blocks_free(usage_volume& made) {
  for (int block : made.marked_free) made.volume.set_free(block, true);
}

class BlockUsageTest : public ::testing::Test {
 protected:
  std::unique_ptr<prodos_image> load(const volume_builder& volume, block_lists lists) {
    volume.save(scratch.file("disk.po"));
    return load_image(scratch.file("disk.po"), lists).value_or(nullptr);
  }

  temp_folder scratch;
};

const char* lists_name(block_lists lists) { return lists == block_lists::kept ? "lists kept" : "blocks marked"; }

}  // namespace

TEST_F(BlockUsageTest, EachKindOfBlockHasItsUse) {
  usage_volume made = make_usage_volume();
  call_used_blocks_free(made);
  struct use_case {
    const char* what;
    int block;
    block_use use;
    block_use owner;  // as the check reports it
  };
  const use_case cases[] = {
      {"boot block 0", 0, block_use::boot, block_use::boot},
      {"boot block 1", 1, block_use::boot, block_use::boot},
      {"volume directory key block", 2, block_use::volume_directory, block_use::volume_directory},
      {"volume directory block the bitmap calls free", 3, block_use::volume_directory, block_use::volume_directory},
      {"last fixed volume directory block", 5, block_use::volume_directory, block_use::volume_directory},
      {"volume directory beyond block 5", made.chained_directory, block_use::reached, block_use::free},
      {"bitmap", 6, block_use::bitmap, block_use::bitmap},
      {"a sapling's key and index block", made.sapling_index, block_use::file, block_use::file},
      {"a sapling's data block", made.sapling_data, block_use::file, block_use::file},
      {"a data block the bitmap calls free", made.unmarked_data, block_use::file, block_use::file},
      {"a folder's key block", made.folder_key, block_use::folder, block_use::folder},
      {"a folder's second directory block", made.folder_second, block_use::folder, block_use::folder},
      {"the key block of a storage type that lists none", made.unknown_key, block_use::reached, block_use::free},
      {"a free block", made.free_block, block_use::free, block_use::free},
      {"a block beyond the volume", 280, block_use::free, block_use::free},
  };
  for (block_lists lists : {block_lists::kept, block_lists::marked}) {
    SCOPED_TRACE(lists_name(lists));
    auto image = load(made.volume, lists);
    ASSERT_TRUE(image);
    for (int block : made.marked_free) EXPECT_EQ(image->free_map[static_cast<size_t>(block)], 1) << block;
    const block_usage& usage = volume_block_usage(*image);
    for (const use_case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(usage.use_of(c.block), c.use);
      EXPECT_EQ(usage.used(c.block), c.use != block_use::free);
      EXPECT_EQ(usage.owner_of(c.block), c.owner);
    }
  }
}

// The check's map names the entry that owns each file and folder block, the
// first in list order (folders, then files) where two entries list the same.
TEST_F(BlockUsageTest, OwnersAreTheFirstEntryToListABlock) {
  usage_volume made = make_usage_volume();
  // A second file whose index block also names DATA's second data block.
  entry_place other = made.volume.add_file(made.volume.root(), "OTHER", pattern_bytes(700, 7));
  int other_index = read16(made.volume.block(other.block) + other.offset + 17);
  made.volume.block(other_index)[1] = static_cast<uint8_t>(made.sapling_data);
  call_used_blocks_free(made);
  auto image = load(made.volume, block_lists::kept);
  ASSERT_TRUE(image);
  const block_usage& owners = volume_block_owners(*image);
  struct owner_case {
    int block;
    std::string path;
  };
  const owner_case cases[] = {
      {made.sapling_index, "/VOL/DATA"}, {made.sapling_data, "/VOL/DATA"}, {other_index, "/VOL/OTHER"},
      {made.folder_key, "/VOL/SUB"},     {made.folder_second, "/VOL/SUB"},
  };
  for (const owner_case& c : cases) {
    SCOPED_TRACE(c.block);
    const file_descriptive_entry* entry = owners.owning_entry(c.block);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry_path(*image, *entry), c.path);
  }
  for (int block : {0, 2, 6, made.unknown_key, made.free_block})
    EXPECT_EQ(owners.owning_entry(block), nullptr) << block;
  EXPECT_EQ(owners.refused_claims(), 1);
}

// Allocation hands out a block only when the bitmap calls it free and the map
// finds nothing that uses it: every used block that the bitmap calls free is
// skipped, however the load took the entries' blocks.
TEST_F(BlockUsageTest, AllocationSkipsUsedBlocksThatTheBitmapCallsFree) {
  usage_volume made = make_usage_volume();
  for (int block = 0; block < made.volume.block_count(); ++block) made.volume.set_free(block, false);
  call_used_blocks_free(made);
  made.volume.set_free(made.free_block, true);
  for (block_lists lists : {block_lists::kept, block_lists::marked}) {
    SCOPED_TRACE(lists_name(lists));
    auto image = load(made.volume, lists);
    ASSERT_TRUE(image);
    EXPECT_EQ(allocate_blocks(*image, 1).value_or({}), (std::vector<int>{made.free_block}));
    EXPECT_EQ(volume_block_usage(*image).use_of(made.free_block), block_use::claimed);
  }
}

// A volume directory whose chain ends at its key block still has blocks 3-5
// for its own: the check reports them as the volume directory's, so
// allocation leaves them alone too.
TEST_F(BlockUsageTest, TheFixedVolumeDirectoryBlocksAreNeverHandedOut) {
  volume_builder volume(280);
  volume.block(2)[2] = 0;
  volume.block(2)[3] = 0;
  for (int block = 0; block < volume.block_count(); ++block) volume.set_free(block, block >= 3 && block <= 5);
  volume.set_free(100, true);
  for (block_lists lists : {block_lists::kept, block_lists::marked}) {
    SCOPED_TRACE(lists_name(lists));
    auto image = load(volume, lists);
    ASSERT_TRUE(image);
    EXPECT_EQ(allocate_blocks(*image, 1).value_or({}), (std::vector<int>{100}));
  }
}

// The check's map is built again from the entries as they are: a block this
// run claimed stays used, and once an entry lists it, that entry owns it.
TEST_F(BlockUsageTest, TheCheckSeesWhatThisRunClaimed) {
  usage_volume made = make_usage_volume();
  call_used_blocks_free(made);
  auto image = load(made.volume, block_lists::kept);
  ASSERT_TRUE(image);
  std::vector<int> claimed = allocate_blocks(*image, 2).value_or({});
  ASSERT_EQ(claimed.size(), 2u);
  file_descriptive_entry& data = *image->file_list.get(1);
  ASSERT_EQ(entry_path(*image, data), "/VOL/DATA");
  data.tab_used_block.push_back(claimed[1]);
  const block_usage& owners = volume_block_owners(*image);
  EXPECT_EQ(owners.use_of(claimed[0]), block_use::claimed);
  EXPECT_EQ(owners.owner_of(claimed[0]), block_use::free);
  EXPECT_EQ(owners.owner_of(claimed[1]), block_use::file);
  EXPECT_EQ(owners.owning_entry(claimed[1]), &data);
  EXPECT_EQ(allocate_blocks(*image, 1).value_or({}), (std::vector<int>{claimed[1] + 1}));
}
