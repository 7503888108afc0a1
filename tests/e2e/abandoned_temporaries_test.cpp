// Temporary files that a killed prodisk leaves beside the file it was
// replacing: the next command on that image, or writing in that folder, removes
// them; one that a running prodisk holds stays, and so does every other name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/host_file.h"
#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

using namespace test_support;

namespace {

// The names in the folder, files and folders.
std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Left as mkstemp and Windows name them, and names of no temporary file.
const char* const left_behind[] = {".prodisk-a1B2c3", ".prodisk-zzzzzz", ".prodisk-000000"};
const char* const not_temporaries[] = {".prodisk-abcde", ".prodisk-abcdefg", "x.prodisk-abcdef", ".prodisk-ab_cde",
                                       "prodisk-abcdef"};

}  // namespace

TEST(AbandonedTemporaries, TheNextCommandInTheFolderRemovesThem) {
  struct command_case {
    const char* what;
    std::vector<std::string> words;
  };
  const command_case cases[] = {
      {"a listing of the image", {"CATALOG", "disk.po"}},
      {"a change to the image", {"CREATEFOLDER", "disk.po", "/VOL/NEW"}},
      {"a new volume in the folder", {"CREATEVOLUME", "other.po", "OTHER", "140KB"}},
      {"a text file rewritten in the folder", {"SETHIGHBIT", "NOTES.TXT"}},
  };
  for (const command_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_folder folder;
    volume_builder(280, "VOL").save(folder.file("disk.po"));
    write_text(folder.path() / "NOTES.TXT", "HELLO\n");
    for (const char* name : left_behind) write_file(folder.path() / name, pattern_bytes(70000, 3));
    for (const char* name : not_temporaries) write_file(folder.path() / name, {1, 2, 3});
    std::filesystem::create_directory(folder.path() / ".prodisk-folder");
    std::set<std::string> expected = names_in(folder.path());
    for (const char* name : left_behind) expected.erase(name);
    if (c.words[0] == "CREATEVOLUME") expected.insert("other.po");

    run_result result = run_prodisk(c.words, folder.path().string());
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output.find("Error"), std::string::npos) << result.output;
    EXPECT_EQ(names_in(folder.path()), expected);
  }
}

// A prodisk writing its temporary file holds it under an exclusive lock, as
// this test does: neither a command on the image beside it nor a new volume in
// its folder removes it.
TEST(AbandonedTemporaries, ATemporaryFileThatARunningCommandHoldsStays) {
  temp_folder folder;
  volume_builder(280, "VOL").save(folder.file("disk.po"));
  std::string held_path = folder.file(".prodisk-Held01");
  host_file held;
  ASSERT_TRUE(held.open(held_path, host_open_mode::create_new));
  ASSERT_EQ(held.try_lock(host_lock_mode::exclusive), host_lock_result::locked);
  ASSERT_TRUE(held.write_at(0, pattern_bytes(5000, 2).data(), 5000));

  EXPECT_EQ(run_prodisk({"CATALOG", "disk.po"}, folder.path().string()).exit_code, 0);
  EXPECT_EQ(run_prodisk({"CREATEVOLUME", "disk.po", "NEW", "140KB"}, folder.path().string()).exit_code, 0);
  EXPECT_EQ(read_file(held_path), pattern_bytes(5000, 2));
  EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"disk.po", ".prodisk-Held01"}));
  // Let go, it is nobody's: the next command removes it.
  ASSERT_TRUE(held.close());
  EXPECT_EQ(run_prodisk({"CATALOG", "disk.po"}, folder.path().string()).exit_code, 0);
  EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"disk.po"}));
}

#ifndef _WIN32
// A CREATEVOLUME killed while it writes the new 32 MB image beside the old one
// (the shell kills it as soon as its temporary file is there): after the next
// command on the image nothing but the image is in the folder.
TEST(AbandonedTemporaries, AKilledCreateVolumeLeavesNothingAfterTheNextCommand) {
  temp_folder folder;
  volume_builder(280, "VOL").save(folder.file("disk.po"));
  int leftovers_seen = 0;
  for (int attempt = 0; attempt < 20 && leftovers_seen < 3; ++attempt) {
    std::string command = "'" + std::string(prodisk_binary()) +
                          "' CREATEVOLUME disk.po BIG 32MB >/dev/null & i=0; "
                          "while [ $i -lt 100000 ]; do set -- .prodisk-*; [ -e \"$1\" ] && break; i=$((i+1)); done; "
                          "kill -9 $! 2>/dev/null; wait";
    run_program("/bin/sh", {"sh", "-c", command}, folder.path().string());
    if (names_in(folder.path()).size() > 1) ++leftovers_seen;
    run_result listing = run_prodisk({"CATALOG", "disk.po"}, folder.path().string());
    EXPECT_EQ(listing.exit_code, 0) << listing.output;
    ASSERT_EQ(names_in(folder.path()), (std::set<std::string>{"disk.po"}));
  }
  EXPECT_GT(leftovers_seen, 0);
}
#endif
