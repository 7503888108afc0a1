// CREATEFOLDER and ADDFOLDER end to end: the folders made (entry and key block
// byte by byte), paths, refusals, the files of a host tree in host order with
// their counters, and folders that grow. Each volume written is checked by
// CHECKVOLUME.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/add_test_support.h"
#include "prodos/block_maps.h"
#include "support/bytes.h"
#include "support/volume_reader.h"

using namespace test_support;
using add_tests::AddTest;

namespace {

class AddFolderTest : public AddTest {
 protected:
  void SetUp() override {
    AddTest::SetUp();
    volume_builder volume(280, "VOL");
    volume.add_file(volume.root(), "README", {1});
    volume.save(image_path());
  }

  run_result create_folder(const std::string& path) const { return run({"CREATEFOLDER", image_path(), path}); }
  std::string create_heading(const std::string& path) const {
    return banner() + "  - Create folder '" + path + "' :\n";
  }
  run_result add_folder(const std::string& host, const std::string& target) const {
    return run({"ADDFOLDER", image_path(), target, host});
  }
  std::string add_heading(const std::string& host) const { return banner() + "  - Add folder '" + host + "' :\n"; }
  static std::string summary(int files, int folders, int errors) {
    return "    => File(s) : " + std::to_string(files) + ",  Folder(s) : " + std::to_string(folders) +
           ",  Error(s) : " + std::to_string(errors) + "\n";
  }
};

}  // namespace

TEST_F(AddFolderTest, CreateFolderMakesEveryMissingFolderOfThePath) {
  run_result result = create_folder("/VOL/X/Docs/Z");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, create_heading("/VOL/X/Docs/Z"));

  auto image = reload();
  file_descriptive_entry* x = find_folder_by_path(*image, "/VOL/X").value_or(nullptr);
  file_descriptive_entry* docs = find_folder_by_path(*image, "/VOL/X/DOCS").value_or(nullptr);
  file_descriptive_entry* z = find_folder_by_path(*image, "/VOL/X/DOCS/Z").value_or(nullptr);
  ASSERT_TRUE(x && docs && z);
  EXPECT_EQ(read_u16(block_view(*image, 2).data(), 37), 2);  // README and X
  for (file_descriptive_entry* folder : {x, docs})
    EXPECT_EQ(read_u16(block_view(*image, folder->key_pointer_block).data(), 37), 1);
  EXPECT_EQ(image->free_block_count, 280 - 7 - 1 - 3);

  // DOCS: the entry in X, then its key block, field by field.
  const uint8_t* entry = raw_entry_bytes(*image, *docs);
  EXPECT_EQ(docs->block_location, x->key_pointer_block);
  EXPECT_EQ(docs->entry_offset, 43);  // slot 2 of an empty folder's key block
  EXPECT_EQ(entry[0], 0xD4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + 1), 4), "DOCS");
  EXPECT_EQ(entry[16], 0x0F);
  EXPECT_EQ(read_u16(entry, 19), 1);
  EXPECT_EQ(read_u24(entry, 21), 512);
  EXPECT_EQ(read_u16(entry, 28), 0xB800);
  EXPECT_EQ(entry[30], 0xE3);
  EXPECT_EQ(read_u16(entry, 31), 0);
  EXPECT_EQ(read_u16(entry, 37), x->key_pointer_block);
  EXPECT_EQ(read_u16(entry, 24), read_u16(entry, 33));  // one moment for creation and modification

  const uint8_t* key = block_view(*image, docs->key_pointer_block).data();
  EXPECT_EQ(read_u16(key, 0), 0);
  EXPECT_EQ(read_u16(key, 2), 0);
  EXPECT_EQ(key[4], 0xE4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(key + 5), 4), "DOCS");
  EXPECT_EQ(key[20], 0x76);
  EXPECT_EQ(read_u16(key, 28), read_u16(entry, 24));
  EXPECT_EQ(read_u16(key, 30), read_u16(entry, 26));
  EXPECT_EQ(read_u16(key, 32), 0xB800);
  EXPECT_EQ(key[34], 0xC3);
  EXPECT_EQ(key[35], 39);
  EXPECT_EQ(key[36], 13);
  EXPECT_EQ(read_u16(key, 39), docs->block_location);
  EXPECT_EQ(key[41], 2);
  EXPECT_EQ(key[42], 39);
  expect_clean_check();
}

TEST_F(AddFolderTest, CreateFolderPathsThatChangeNothing) {
  ASSERT_EQ(create_folder("VOL/A").exit_code, 0);  // without the leading '/'
  std::vector<uint8_t> before = read_file(image_path());
  struct unchanged_case {
    const char* what;
    std::string path;
    std::string message;
  };
  const unchanged_case cases[] = {
      {"an existing folder", "/vol/a/", ""},
      {"the volume itself", "/VOL/", ""},
      {"the volume without slashes", "VOL", ""},
      {"another volume", "/VOLUME/B", "  Error : Invalid Prodos Volume name : VOLUME\n"},
      {"the name of a file", "/VOL/ReadMe",
       "  Error : Invalid Prodos Folder name. The name is already used by a File 'ReadMe'.\n"},
      {"a space", "/VOL/A/My Docs", "  Error : Invalid Prodos Folder name 'My Docs'.\n"},
      {"sixteen letters", "/VOL/ABCDEFGHIJKLMNOP", "  Error : Invalid Prodos Folder name 'ABCDEFGHIJKLMNOP'.\n"},
  };
  for (const unchanged_case& c : cases) {
    SCOPED_TRACE(c.what);
    run_result result = create_folder(c.path);
    EXPECT_EQ(result.output, create_heading(c.path) + c.message);
    EXPECT_EQ(read_file(image_path()), before);
  }
  auto image = reload();
  EXPECT_EQ(image->folder_list.count(), 1);
}

TEST_F(AddFolderTest, AddFolderTakesTheHostTreeInHostOrder) {
  host_file("tree/b.txt#040000", {'b'});
  host_file("tree/A.S#B00000", {'a'});
  host_file("tree/Sub/inner", {'i'});
  host_file("tree/Sub/inner_ResourceFork.bin", {'r'});
  host_file("tree/c", {'c'});
  host_file("tree/_FileInformation.txt",
            std::vector<uint8_t>{'c', '=', 'A', 'c', 'c', 'e', 's', 's', '(', '2', '1', ')'});
  std::filesystem::create_directories(scratch.path() / "tree" / "Empty");
  std::string host = scratch.file("tree");
  run_result result = add_folder(host, "/VOL/Into");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, add_heading(host) +
                               "      + Add Folder : /VOL/Into\n"
                               "      o Add File   : /VOL/Into/A.S#B00000\n"
                               "      o Add File   : /VOL/Into/b.txt#040000\n"
                               "      o Add File   : /VOL/Into/c\n"
                               "      + Add Folder : /VOL/Into/Empty\n"
                               "      o Add File   : /VOL/Into/Sub/inner\n"
                               "      + Add Folder : /VOL/Into/Sub\n" +
                               summary(4, 3, 0));
  auto image = reload();
  file_descriptive_entry* a = find_file_by_path(*image, "/VOL/INTO/A.S").value_or(nullptr);
  file_descriptive_entry* b = find_file_by_path(*image, "/VOL/INTO/B.TXT").value_or(nullptr);
  file_descriptive_entry* c = find_file_by_path(*image, "/VOL/INTO/C").value_or(nullptr);
  file_descriptive_entry* inner = find_file_by_path(*image, "/VOL/INTO/SUB/INNER").value_or(nullptr);
  ASSERT_TRUE(a && b && c && inner);
  EXPECT_EQ(a->file_type, 0xB0);
  EXPECT_EQ(b->file_type, 0x04);
  EXPECT_EQ(c->access, 0x21);
  EXPECT_EQ(inner->storage_type, 5);
  // Host order fixes the place of each entry and block.
  EXPECT_LT(a->key_pointer_block, b->key_pointer_block);
  EXPECT_LT(b->key_pointer_block, c->key_pointer_block);
  EXPECT_NE(find_folder_by_path(*image, "/VOL/INTO/EMPTY").value_or(nullptr), nullptr);
  EXPECT_EQ(image->file_list.count(), 5);
  expect_clean_check();
}

TEST_F(AddFolderTest, FailuresAreCountedAndTheRestIsAdded) {
  host_file("tree/Bad Folder/one", {1});
  host_file("tree/Bad Folder/two", {2});
  host_file("tree/readme", {3});
  host_file("tree/zed", {4});
  std::string host = scratch.file("tree");
  run_result result = add_folder(host, "/VOL");
  EXPECT_EQ(result.output, add_heading(host) +
                               "      o Add File   : /VOL/Bad Folder/one\n"
                               "  Error : Invalid Prodos Folder name 'Bad Folder'.\n"
                               "      o Add File   : /VOL/Bad Folder/two\n"
                               "  Error : Invalid Prodos Folder name 'Bad Folder'.\n"
                               "      o Add File   : /VOL/readme\n"
                               "  Error : Invalid target location. A file already exist with the same name 'README'.\n"
                               "      o Add File   : /VOL/zed\n" +
                               summary(1, 0, 3));
  auto image = reload();
  EXPECT_NE(find_file_by_path(*image, "/VOL/ZED").value_or(nullptr), nullptr);
  expect_clean_check();

  std::string nothing = scratch.file("nothing");
  run_result missing = add_folder(nothing, "/VOL");
  EXPECT_EQ(missing.exit_code, 5);
  EXPECT_EQ(missing.output, add_heading(nothing) + "  Error : Impossible to get files list from location '" + nothing +
                                "'.\n" + summary(0, 0, 1));
  run_result wrong_volume = add_folder(host, "/DISK");
  EXPECT_EQ(wrong_volume.output,
            add_heading(host) + "  Error : Invalid Prodos Volume name : DISK\n" + summary(0, 0, 1));
}

// An ADDFOLDER that fails before its first file counts no folder and writes
// nothing: the target folder is not made for a host folder that cannot be listed.
TEST_F(AddFolderTest, AFailedAddFolderMakesAndCountsNoFolder) {
  host_file("tree/readme", {3});
  std::vector<uint8_t> before = read_file(image_path());
  struct failure_case {
    std::string host;
    std::string target;
    std::string message;
  };
  const failure_case cases[] = {
      {scratch.file("nothing"), "/VOL/NEW",
       "  Error : Impossible to get files list from location '" + scratch.file("nothing") + "'.\n"},
      {scratch.file("nothing"), "/VOL/NEW/DEEPER",
       "  Error : Impossible to get files list from location '" + scratch.file("nothing") + "'.\n"},
      {scratch.file("tree/readme"), "/VOL/NEW",
       "  Error : Impossible to get files list from location '" + scratch.file("tree/readme") + "'.\n"},
      {scratch.file("tree"), "/DISK/NEW", "  Error : Invalid Prodos Volume name : DISK\n"},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.host + " to " + c.target);
    run_result result = add_folder(c.host, c.target);
    EXPECT_EQ(result.exit_code, 5);
    EXPECT_EQ(result.output, add_heading(c.host) + c.message + summary(0, 0, 1));
    EXPECT_EQ(read_file(image_path()), before);
  }
}

// A working tree as a user has it: version control and desktop files are
// hidden and stay out, uncounted; empty folders, and folders that hold only
// hidden entries or a sidecar, arrive empty.
TEST_F(AddFolderTest, HiddenEntriesStayOutAndEmptyFoldersArrive) {
  host_file("tree/.git/objects/ab/cdef", {1});
  host_file("tree/.git/HEAD", {2});
  host_file("tree/.gitignore", {3});
  host_file("tree/.DS_Store", {4});
  host_file("tree/HELLO", {5});
  host_file("tree/Sub/.hidden", {6});
  host_file("tree/Sub/SHOWN", {7});
  host_file("tree/OnlyHidden/.keep", {8});
  host_file("tree/OnlySidecar/_FileInformation.txt", {'X', '=', 'T', 'y', 'p', 'e', '(', '0', '4', ')'});
  std::filesystem::create_directories(scratch.path() / "tree" / "System" / "Fonts");
  std::filesystem::create_directories(scratch.path() / "tree" / "Icons");
  std::string host = scratch.file("tree");
  run_result result = add_folder(host, "/VOL/Tree");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, add_heading(host) +
                               "      + Add Folder : /VOL/Tree\n"
                               "      o Add File   : /VOL/Tree/HELLO\n"
                               "      + Add Folder : /VOL/Tree/Icons\n"
                               "      + Add Folder : /VOL/Tree/OnlyHidden\n"
                               "      + Add Folder : /VOL/Tree/OnlySidecar\n"
                               "      o Add File   : /VOL/Tree/Sub/SHOWN\n"
                               "      + Add Folder : /VOL/Tree/Sub\n"
                               "      + Add Folder : /VOL/Tree/System\n"
                               "      + Add Folder : /VOL/Tree/System/Fonts\n" +
                               summary(2, 7, 0));
  volume_snapshot volume = read_volume(image_path());
  EXPECT_TRUE(volume.problems.empty());
  EXPECT_EQ(volume.folders,
            (std::set<std::string>{"/VOL/TREE", "/VOL/TREE/ICONS", "/VOL/TREE/ONLYHIDDEN", "/VOL/TREE/ONLYSIDECAR",
                                   "/VOL/TREE/SUB", "/VOL/TREE/SYSTEM", "/VOL/TREE/SYSTEM/FONTS"}));
  std::vector<std::string> files;
  for (const auto& [path, file] : volume.files) files.push_back(path);
  EXPECT_EQ(files, (std::vector<std::string>{"/VOL/README", "/VOL/TREE/HELLO", "/VOL/TREE/SUB/SHOWN"}));
  expect_clean_check();
}

// An empty host folder makes the target folder and is no error.
TEST_F(AddFolderTest, AnEmptyHostFolderMakesTheTargetFolder) {
  std::string empty = scratch.file("empty");
  std::filesystem::create_directories(empty);
  run_result result = add_folder(empty, "/VOL/New/Place");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, add_heading(empty) +
                               "      + Add Folder : /VOL/New\n"
                               "      + Add Folder : /VOL/New/Place\n" +
                               summary(0, 2, 0));
  EXPECT_EQ(read_volume(image_path()).folders, (std::set<std::string>{"/VOL/NEW", "/VOL/NEW/PLACE"}));
  // Into the volume directory: nothing to make, nothing to count.
  result = add_folder(empty, "/VOL");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, add_heading(empty) + summary(0, 0, 0));
}

TEST_F(AddFolderTest, AFolderGrowsAtItsThirteenthEntryAndFoldersStayAfterAFailure) {
  for (int i = 1; i <= 14; ++i) host_file("tree/Many/F" + std::to_string(i), {static_cast<uint8_t>(i)});
  // Exactly the 256 free blocks left, until its folder takes one: the folder stays.
  host_file("tree/Zed/BIG", std::vector<uint8_t>(255 * 512, 1));
  std::string host = scratch.file("tree");
  run_result result = add_folder(host, "/VOL");
  EXPECT_NE(result.output.find("  Error : No enough space in the image"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(summary(14, 2, 1)), std::string::npos);

  auto image = reload();
  file_descriptive_entry* many = find_folder_by_path(*image, "/VOL/MANY").value_or(nullptr);
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many->child_files().size(), 14u);
  EXPECT_EQ(many->blocks_used, 2);
  EXPECT_EQ(many->eof_location, 1024);
  file_descriptive_entry* thirteenth =
      find_file_by_path(*image, "/VOL/MANY/F8").value_or(nullptr);  // host order: F1, F10..F14, F2..F9
  ASSERT_NE(thirteenth, nullptr);
  EXPECT_NE(thirteenth->block_location, many->key_pointer_block);
  EXPECT_EQ(thirteenth->entry_offset, 4);
  EXPECT_NE(find_folder_by_path(*image, "/VOL/ZED").value_or(nullptr), nullptr);
  expect_clean_check();
}
