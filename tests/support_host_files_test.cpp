// Whole-file host access: reads, replace-by-rename writes, text mode, folders.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/host_files.h"
#include "support/test_support.h"

using namespace test_support;

TEST(HostFiles, ReadsWholeFilesAndFailsOnMissingOnes) {
  temp_folder folder;
  write_file(folder.file("empty"), {});
  auto empty = read_host_file(folder.file("empty"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(read_host_file(folder.file("missing")));
  EXPECT_FALSE(read_host_file(folder.path().string()));  // a folder is no file
}

// Reading turns CR LF into LF on every host; writing gives the host's own line
// ends, CR LF on Windows and LF on POSIX hosts.
TEST(HostFiles, TextModeReadsCrLfAsLfAndWritesHostLineEnds) {
  temp_folder folder;
  write_text(folder.file("t"), "a\r\nb\rc\n\r\n");
  auto text = read_host_text_file(folder.file("t"));
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->begin(), text->end()), "a\nb\rc\n\n");
  std::string lines = "x\ny\n";
  ASSERT_EQ(write_host_text_file(folder.file("u"), std::vector<uint8_t>(lines.begin(), lines.end())), 0);
  EXPECT_EQ(read_text(folder.file("u")), "x" + host_line_end + "y" + host_line_end);
}

TEST(HostFiles, WriteReplacesTheFileAndLeavesNoTemporaryBehind) {
  temp_folder folder;
  write_text(folder.file("f"), "old content");
  ASSERT_EQ(write_host_file(folder.file("f"), std::vector<uint8_t>{1, 2, 3}), 0);
  EXPECT_EQ(read_file(folder.file("f")), (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_EQ(write_host_file(folder.file("new"), std::vector<uint8_t>{}), 0);
  EXPECT_TRUE(read_file(folder.file("new")).empty());
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST(HostFiles, ReadOnlyFileIsRefusedAndKept) {
  temp_folder folder;
  write_text(folder.file("ro"), "keep me");
  std::filesystem::permissions(folder.file("ro"), std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
  EXPECT_EQ(write_host_file(folder.file("ro"), std::vector<uint8_t>{1}), host_write_cannot_create);
  EXPECT_EQ(read_text(folder.file("ro")), "keep me");
  EXPECT_EQ(write_host_file(folder.file("no/such/folder/f"), std::vector<uint8_t>{1}), host_write_cannot_create);
}

TEST(HostFiles, MakeFolderPathCreatesEveryMissingFolder) {
  temp_folder folder;
  std::string deep = folder.file("OUT/A/B");
  EXPECT_EQ(make_host_folder_path(deep), 0);
  EXPECT_TRUE(host_path_is_folder(deep));
  EXPECT_EQ(make_host_folder_path(deep + "/"), 0);  // exists already: nothing to do
  EXPECT_EQ(make_host_folder_path(folder.file("OUT//A///C")), 0);
  EXPECT_TRUE(host_path_is_folder(folder.file("OUT/A/C")));
  write_text(folder.file("OUT/file"), "x");
  EXPECT_NE(make_host_folder_path(folder.file("OUT/file")), 0);
  EXPECT_NE(make_host_folder_path(folder.file("OUT/file/below")), 0);
}

// The reader that adding uses: one open gives the size, the last-write time
// and the bytes; a folder, a missing file and a named pipe are refused at
// once (opening a pipe for reading must not wait for a writer).
TEST(HostFiles, ReaderTakesSizeTimesAndBytesFromOneOpenFile) {
  temp_folder folder;
  std::string path = folder.file("data");
  write_file(path, {1, 2, 3, 4, 5});
  ASSERT_TRUE(host_set_file_times(path, std::nullopt, 1700000000));  // 14-Nov-2023

  host_file_reader reader;
  ASSERT_TRUE(reader.open(path));
  EXPECT_EQ(reader.size(), 5u);
  EXPECT_EQ(reader.last_write_time(), 1700000000);
  auto bytes = reader.read_all();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (byte_buffer{1, 2, 3, 4, 5}));

  EXPECT_FALSE(host_file_reader().open(folder.file("missing")));
  EXPECT_FALSE(host_file_reader().open(folder.path().string()));
}

#ifndef _WIN32
// Holds on POSIX hosts, where a named pipe lives in a folder like a file.
TEST(HostFiles, ReaderRefusesANamedPipeWithoutWaiting) {
  temp_folder folder;
  std::string pipe = folder.file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(host_file_reader().open(pipe));
}
#endif
