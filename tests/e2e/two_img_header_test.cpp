// .2mg images read as their header says: the blocks from the data offset, as
// many as the data length holds, and the comment and creator chunks after them
// kept byte for byte by every command. A header that does not fit its file is
// refused, and the file is left as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

using namespace test_support;

namespace {

constexpr size_t header_bytes = 64;
constexpr size_t disk_bytes = 280 * 512;

// Writes the value low byte first, as the 2MG header stores its numbers. The vector must already
// reach four bytes past `at`; nothing here grows it.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A 140 KB volume with two files, its 2MG header, then a comment and creator
// data: 2,700 bytes of chunks, more than five blocks.
std::vector<uint8_t> two_img_with_chunks(const temp_folder& folder) {
  volume_builder volume(280, "CHUNKS");
  volume.add_file(volume.root(), "README", pattern_bytes(999, 7));
  volume.add_file(volume.root(), "DATA", pattern_bytes(3000, 11));
  volume.save_2mg(folder.file("plain.2mg"));
  std::vector<uint8_t> file = read_file(folder.file("plain.2mg"));
  std::string comment(2000, 'c');
  // The alphabet repeats every 26 bytes, so a comment displaced by one block would show different
  // letters: 512 % 26 is 18.
  for (size_t i = 0; i < comment.size(); ++i) comment[i] = static_cast<char>('A' + i % 26);
  std::vector<uint8_t> creator = pattern_bytes(700, 3);
  // An offset is the file's size just before its chunk is appended, so it must be written before
  // the insert. The comment lands at 64 + 143360 = 143424 and the creator data at 145424, giving
  // 146124 bytes in all.
  put32(file, 32, static_cast<uint32_t>(file.size()));
  put32(file, 36, static_cast<uint32_t>(comment.size()));
  file.insert(file.end(), comment.begin(), comment.end());
  put32(file, 40, static_cast<uint32_t>(file.size()));
  put32(file, 44, static_cast<uint32_t>(creator.size()));
  file.insert(file.end(), creator.begin(), creator.end());
  return file;
}

// Gives the raw blocks without header or chunks. The file must hold at least 143424 bytes, or the
// iterators run past its end; the tests compare sizes before they slice a changed file.
std::vector<uint8_t> disk_of(const std::vector<uint8_t>& file) {
  return std::vector<uint8_t>(file.begin() + header_bytes, file.begin() + header_bytes + disk_bytes);
}

std::vector<uint8_t> after_disk(const std::vector<uint8_t>& file) {
  return std::vector<uint8_t>(file.begin() + header_bytes + disk_bytes, file.end());
}

}  // namespace

TEST(TwoImgHeader, ChunksAfterTheDataAreNoBlocks) {
  temp_folder folder;
  std::vector<uint8_t> file = two_img_with_chunks(folder);
  write_file(folder.path() / "disk.2mg", file);
  std::string where = folder.path().string();

  run_result check = run_prodisk({"CHECKVOLUME", "disk.2mg"}, where);
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_EQ(check.output, banner() + "  - Check volume 'disk.2mg'\n");
  run_result catalog = run_prodisk({"CATALOG", "disk.2mg"}, where);
  // Taking the chunks for blocks would add five, as 2700 / 512 rounds down to 5, and the listing
  // would show 285.
  EXPECT_NE(catalog.output.find("Block : 280     Free : "), std::string::npos) << catalog.output;
  EXPECT_EQ(read_file(folder.path() / "disk.2mg"), file);
}

TEST(TwoImgHeader, EveryChangingCommandKeepsTheChunks) {
  struct change_case {
    const char* what;
    std::vector<std::string> arguments;
  };
  // Between them these commands free blocks, allocate blocks and rewrite the volume header. SUB is
  // not on the volume beforehand, so CREATEFOLDER has to make two levels.
  const change_case cases[] = {
      {"delete volume", {"DELETEVOLUME", "disk.2mg"}},
      {"delete file", {"DELETEFILE", "disk.2mg", "/CHUNKS/README"}},
      {"add file", {"ADDFILE", "disk.2mg", "/CHUNKS", "new.txt"}},
      {"create folder", {"CREATEFOLDER", "disk.2mg", "/CHUNKS/SUB/DEEPER"}},
      {"rename volume", {"RENAMEVOLUME", "disk.2mg", "KEPT"}},
  };
  for (const change_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_folder folder;
    std::vector<uint8_t> file = two_img_with_chunks(folder);
    write_file(folder.path() / "disk.2mg", file);
    // 20000 bytes need 40 data blocks and an index block, so ADDFILE has a good number of blocks
    // to write.
    write_file(folder.path() / "new.txt", pattern_bytes(20000, 5));
    run_result result = run_prodisk(c.arguments, folder.path().string());
    EXPECT_EQ(result.exit_code, 0) << result.output;
    std::vector<uint8_t> changed = read_file(folder.path() / "disk.2mg");
    ASSERT_EQ(changed.size(), file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + header_bytes, changed.begin()));
    EXPECT_EQ(after_disk(changed), after_disk(file));
    // Shows that the command did write to the disk; on an untouched file the two checks above
    // would pass without proving anything.
    EXPECT_NE(disk_of(changed), disk_of(file));
    volume_snapshot volume = read_volume_bytes(disk_of(changed));
    // front() is evaluated just on failure, when the list has an entry; gtest skips the streamed
    // part on success.
    EXPECT_TRUE(volume.problems.empty()) << volume.problems.front();
    // The volume still counts the 280 blocks of the disk, not the chunks.
    std::vector<uint8_t> disk = disk_of(changed);
    // Bytes 0x29 and 0x2A of block 2 should hold 0x18 and 0x01: 24 + 256 = 280.
    EXPECT_EQ(disk[2 * 512 + 0x29] | disk[2 * 512 + 0x2A] << 8, 280);
  }
}

TEST(TwoImgHeader, HeadersThatDoNotFitTheFileAreRefused) {
  struct refusal_case {
    const char* what;
    size_t field;  // a 32-bit field set to `value`; the magic when 0
    uint32_t value;
    std::string cause;
  };
  const uint32_t end_of_disk = static_cast<uint32_t>(header_bytes + disk_bytes);
  // Each row spoils one field of an otherwise valid file, so the cause reported can come from that
  // field alone. A comment of 2765 bytes from 143424, for example, ends at 146189, which is 65
  // bytes past the end at 146124.
  const refusal_case cases[] = {
      {"magic", 0, 0, "the file does not begin with \"2IMG\""},
      {"header length", 8, 0x00010030, "its header length (48) is less than 64"},
      {"format", 12, 7, "its image format (7) is unknown"},
      {"data offset in the header", 24, 16, "its data offset (16) lies inside the header"},
      {"data past the end", 28, static_cast<uint32_t>(disk_bytes + 4096),
       "its data (147456 bytes at offset 64) runs past the end of the file (146124 bytes)"},
      {"data offset past the end", 24, 0x00100000,
       "its data (143360 bytes at offset 1048576) runs past the end of the file (146124 bytes)"},
      {"comment past the end", 36, 2765, "its comment (2765 bytes at offset 143424) runs past the end of the file"},
      {"comment over the disk", 32, end_of_disk - 512,
       "its comment (2000 bytes at offset 142912) overlaps the disk data"},
      {"creator data in the header", 40, 32, "its creator data (at offset 32) lies inside the header"},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_folder folder;
    std::vector<uint8_t> file = two_img_with_chunks(folder);
    // The messages in the table quote this size, 64 + 143360 + 2000 + 700, so a change to the
    // helper's chunks must be carried over there.
    ASSERT_EQ(file.size(), 146124u);
    // The header length is a 16-bit field with the version number right after it. Changing its low
    // byte from 64 to 48 leaves the version alone, which a 32-bit write would not.
    if (c.field == 0)
      file[0] = 'X';
    else if (c.field == 8)
      file[8] = 48;
    else
      put32(file, c.field, c.value);
    write_file(folder.path() / "disk.2mg", file);
    // One command reads and the other changes the volume. The refusal must come before any write,
    // so the same file serves both runs.
    for (const char* command : {"CATALOG", "DELETEVOLUME"}) {
      run_result result = run_prodisk({command, "disk.2mg"}, folder.path().string());
      EXPECT_EQ(result.exit_code, 3) << command;
      std::string cause =
          "  Error, Impossible to load Image file : 'disk.2mg'\n"
          "  Error, Its 2MG header cannot be used : " +
          c.cause + ".\n";
      EXPECT_NE(result.output.find(cause), std::string::npos) << result.output;
      EXPECT_EQ(read_file(folder.path() / "disk.2mg"), file);
    }
  }
  // Too short for a header at all.
  temp_folder folder;
  // The magic is right here, so the length alone causes the refusal.
  write_file(folder.path() / "tiny.2mg", std::vector<uint8_t>{'2', 'I', 'M', 'G'});
  run_result tiny = run_prodisk({"CHECKVOLUME", "tiny.2mg"}, folder.path().string());
  EXPECT_EQ(tiny.exit_code, 3);
  EXPECT_EQ(tiny.output, banner() +
                             "  - Check volume 'tiny.2mg'\n  Error, Impossible to load Image file : 'tiny.2mg'\n"
                             "  Error, Its 2MG header cannot be used : the file (4 bytes) is too short for a "
                             "2MG header.\n");
}

// Real images: the comment of the one made by another tool stays after any change.
TEST(TwoImgHeader, SampleImagesKeepTheirComment) {
  std::filesystem::path sample = shared_fixture("cp2-forked.2mg");
  // shared_fixture gives an empty path when the sample is absent; the test is then skipped, not
  // failed.
  if (sample.empty()) GTEST_SKIP() << "shared sample images are not present";
  temp_folder folder;
  std::vector<uint8_t> file = read_file(sample);
  write_file(folder.path() / "forked.2mg", file);
  run_result result = run_prodisk({"DELETEVOLUME", "forked.2mg"}, folder.path().string());
  EXPECT_EQ(result.exit_code, 0) << result.output;
  std::vector<uint8_t> changed = read_file(folder.path() / "forked.2mg");
  // after_disk takes a 64-byte header and 280 blocks for granted, so the size is settled first.
  ASSERT_EQ(changed.size(), file.size());
  EXPECT_EQ(after_disk(changed), after_disk(file));  // the 91-byte comment
  EXPECT_EQ(run_prodisk({"CHECKVOLUME", "forked.2mg"}, folder.path().string()).exit_code, 0);
}
