// DiskCopy 4.2 images (.dc, .dc42, .image) of 400 KB, 800 KB and 1440 KB
// ProDOS volumes list, extract and change exactly as the same volume in a .po:
// after every change the header's data checksum matches the blocks, and the
// tag bytes, their checksum and the rest of the header are as they were. An
// image whose checksum does not match is read with an error line and never
// written; a header whose sizes lie is refused, and the file left as it is.
// The images are written and read with the tests' own DiskCopy code
// (support/disk_copy_image.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/disk_copy_image.h"
#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

using namespace test_support;

namespace {

// A volume of `block_count` blocks with files at both ends of the disk and a
// folder, and 12 tag bytes a block that differ from block to block.
struct sample_disk {
  std::vector<uint8_t> po;
  std::vector<uint8_t> tags;
  std::vector<uint8_t> dc;
};

sample_disk make_sample(int block_count) {
  volume_builder volume(block_count, "RESCUE");
  volume.add_file(volume.root(), "README", pattern_bytes(999, 7));
  directory_handle docs = volume.add_folder(volume.root(), "DOCS");
  volume.add_file(docs, "NOTE", pattern_bytes(3000, 11));
  for (int b = 40; b < block_count - 80; ++b) volume.set_free(b, false);
  volume.add_file(volume.root(), "HIGH", pattern_bytes(30000, 3));
  for (int b = 40; b < block_count - 80; ++b) volume.set_free(b, true);
  sample_disk disk;
  disk.po = volume.bytes();
  disk.tags = pattern_bytes(static_cast<size_t>(block_count) * 12, 5);
  disk.dc = make_disk_copy(disk.po, disk.tags, "Rescue disk");
  return disk;
}

struct disk_size {
  const char* what;
  int block_count;
};
const disk_size disk_sizes[] = {{"400 KB", 800}, {"720 KB", 1440}, {"800 KB", 1600}, {"1440 KB", 2880}};

// What a header that was read says once its data checksum is left out.
std::vector<uint8_t> header_less_checksum(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> header(file.begin(), file.begin() + 84);
  std::fill(header.begin() + 0x48, header.begin() + 0x4C, 0);
  return header;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST(DiskCopyImage, ReadingCommandsSeeTheVolumeAsAPoHasIt) {
  for (const disk_size& size : disk_sizes) {
    SCOPED_TRACE(size.what);
    temp_folder folder;
    sample_disk disk = make_sample(size.block_count);
    write_file(folder.path() / "disk.dc", disk.dc);
    write_file(folder.path() / "disk.po", disk.po);
    std::string where = folder.path().string();
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"CATALOG", "IMAGE"}, {"CHECKVOLUME", "IMAGE"}, {"CATALOG", "IMAGE", "--json"}}) {
      std::vector<std::string> on_dc = words, on_po = words;
      on_dc[1] = "disk.dc";
      on_po[1] = "disk.po";
      run_result dc = run_prodisk(on_dc, where);
      run_result po = run_prodisk(on_po, where);
      EXPECT_EQ(dc.exit_code, 0) << dc.output;
      std::string expected = replaced(po.output, "disk.po", "disk.dc");
      if (words.size() == 3) expected = replaced(expected, "\"container\":\"po\"", "\"container\":\"dc42\"");
      EXPECT_EQ(dc.output, expected);
    }
    run_result extract = run_prodisk({"EXTRACTFILE", "disk.dc", "/RESCUE/DOCS/NOTE", "out"}, where);
    EXPECT_EQ(extract.exit_code, 0) << extract.output;
    EXPECT_EQ(read_file(folder.path() / "out" / "NOTE#060000"), pattern_bytes(3000, 11));
    EXPECT_EQ(read_file(folder.path() / "disk.dc"), disk.dc);
  }
}

TEST(DiskCopyImage, EveryExtensionInAnyLetterCase) {
  temp_folder folder;
  sample_disk disk = make_sample(1600);
  for (const char* name : {"a.dc", "b.DC", "c.dc42", "d.Dc42", "e.image", "f.IMAGE"}) {
    SCOPED_TRACE(name);
    write_file(folder.path() / name, disk.dc);
    run_result catalog = run_prodisk({"CATALOG", name}, folder.path().string());
    EXPECT_EQ(catalog.exit_code, 0) << catalog.output;
    EXPECT_NE(catalog.output.find("/RESCUE/\n"), std::string::npos) << catalog.output;
  }
}

// The same command on the .dc and on the .po leaves the same blocks; the
// header changes in its data checksum alone, and the tags not at all.
TEST(DiskCopyImage, ChangingCommandsKeepTheChecksumAndTheTags) {
  const std::vector<std::vector<std::string>> commands = {
      {"ADDFILE", "IMAGE", "/RESCUE", "new.bin#060000"},
      {"ADDFILE", "IMAGE", "/RESCUE/DOCS", "big.bin#060000"},
      {"DELETEFILE", "IMAGE", "/RESCUE/HIGH"},
      {"DELETEFILE", "IMAGE", "/RESCUE/DOCS/NOTE"},
      {"RENAMEFILE", "IMAGE", "/RESCUE/README", "Read.Me"},
      {"MOVEFILE", "IMAGE", "/RESCUE/HIGH", "/RESCUE/DOCS"},
  };
  for (const disk_size& size : disk_sizes) {
    for (const std::vector<std::string>& words : commands) {
      SCOPED_TRACE(std::string(size.what) + " " + words[0] + " " + words[2]);
      temp_folder folder;
      sample_disk disk = make_sample(size.block_count);
      write_file(folder.path() / "disk.dc", disk.dc);
      write_file(folder.path() / "disk.po", disk.po);
      write_file(folder.path() / "new.bin#060000", pattern_bytes(5000, 21));
      write_file(folder.path() / "big.bin#060000", pattern_bytes(150000, 23));
      for (const char* image : {"disk.dc", "disk.po"}) {
        std::vector<std::string> on_image = words;
        on_image[1] = image;
        run_result result = run_prodisk(on_image, folder.path().string());
        EXPECT_EQ(result.exit_code, 0) << result.output;
      }
      std::vector<uint8_t> changed = read_file(folder.path() / "disk.dc");
      std::vector<uint8_t> po = read_file(folder.path() / "disk.po");
      ASSERT_NE(po, disk.po);
      std::optional<disk_copy_file> image = read_disk_copy(changed);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->data_checksum, disk_copy_sum(image->data));
      EXPECT_TRUE(image->data == po) << "the blocks differ from the .po's";
      EXPECT_TRUE(image->tags == disk.tags);
      EXPECT_EQ(image->tag_checksum, disk_copy_tag_sum(disk.tags));
      EXPECT_TRUE(image->after.empty());
      EXPECT_EQ(header_less_checksum(changed), header_less_checksum(disk.dc));
      EXPECT_TRUE(read_volume_bytes(image->data).problems.empty());
    }
  }
}

// A checksum that does not match: the volume is read as it is, with a line
// that says so (and an exit code that tells a script), and nothing is written.
TEST(DiskCopyImage, ABadChecksumIsReadAsItIsAndNeverWritten) {
  struct damage_case {
    const char* what;
    size_t at;  // the byte of the file that is changed
    std::string mismatch;
  };
  sample_disk disk = make_sample(1600);
  const uint32_t data_sum = disk_copy_sum(disk.po);
  const uint32_t tag_sum = disk_copy_tag_sum(disk.tags);
  auto hex = [](uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", value);
    return std::string(text);
  };
  // A changed byte of the data's last block (free, zeros) and of the last tag.
  std::vector<uint8_t> data_damaged = disk.po;
  data_damaged[data_damaged.size() - 2] = 0x01;
  std::vector<uint8_t> tags_damaged = disk.tags;
  tags_damaged[tags_damaged.size() - 2] ^= 0x01;
  const damage_case cases[] = {
      {"data", 84 + disk.po.size() - 2,
       "the data sums to " + hex(disk_copy_sum(data_damaged)) + ", the header says " + hex(data_sum)},
      {"tags", 84 + disk.po.size() + disk.tags.size() - 2,
       "the tags sum to " + hex(disk_copy_tag_sum(tags_damaged)) + ", the header says " + hex(tag_sum)},
      {"data checksum", 0x4B, "the data sums to " + hex(data_sum) + ", the header says " + hex(data_sum ^ 0x01)},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_folder folder;
    std::vector<uint8_t> file = disk.dc;
    file[c.at] ^= 0x01;
    write_file(folder.path() / "disk.dc", file);
    write_file(folder.path() / "new.bin", pattern_bytes(100, 1));
    std::string where = folder.path().string();
    std::string line = "  Error : Checksum mismatch in 'disk.dc' (" + c.mismatch +
                       ") : the volume is read as it is, and never written.\n";

    run_result catalog = run_prodisk({"CATALOG", "disk.dc"}, where);
    EXPECT_EQ(catalog.exit_code, 5);
    EXPECT_EQ(catalog.output.substr(0, (banner() + "  - Catalog volume 'disk.dc'\n" + line).size()),
              banner() + "  - Catalog volume 'disk.dc'\n" + line);
    EXPECT_NE(catalog.output.find("  HIGH "), std::string::npos) << catalog.output;
    run_result extract = run_prodisk({"EXTRACTFILE", "disk.dc", "/RESCUE/DOCS/NOTE", "out"}, where);
    EXPECT_EQ(extract.exit_code, 5);
    EXPECT_NE(extract.output.find(line), std::string::npos) << extract.output;
    EXPECT_EQ(read_file(folder.path() / "out" / "NOTE#060000"), pattern_bytes(3000, 11));

    for (const std::vector<std::string>& words : {std::vector<std::string>{"ADDFILE", "disk.dc", "/RESCUE", "new.bin"},
                                                  {"DELETEFILE", "disk.dc", "/RESCUE/HIGH"},
                                                  {"RENAMEVOLUME", "disk.dc", "OTHER"}}) {
      run_result change = run_prodisk(words, where);
      EXPECT_EQ(change.exit_code, 3) << words[0];
      EXPECT_EQ(change.output,
                banner() + line +
                    "  Error : Image 'disk.dc' does not match its checksum : nothing written (copy its files to a new "
                    "image).\n")
          << words[0];
    }
    EXPECT_EQ(read_file(folder.path() / "disk.dc"), file);
  }
}

// Headers whose sizes do not fit the file or no real disk: refused with what
// is wrong, nothing written, by a reading command and a changing one alike.
TEST(DiskCopyImage, HeadersThatLieAreRefused) {
  struct refusal_case {
    const char* what;
    size_t field;  // a big-endian 32-bit field set to `value`
    uint32_t value;
    std::string cause;
    size_t cut = 0;  // bytes cut off the end of the file
  };
  sample_disk disk = make_sample(1600);
  const size_t length = disk.dc.size();  // 84 + 819200 + 19200
  const refusal_case cases[] = {
      {"data size not whole blocks", 0x40, 819200 + 100,
       "its data size (819300 bytes) is not a whole number of blocks"},
      {"data size of no disk", 0x40, 143360,
       "its data size (143360 bytes) is none of a 400 KB, 720 KB, 800 KB or 1440 KB disk"},
      {"data past the end", 0x40, 1474560,
       "its data (1474560 bytes at offset 84) runs past the end of the file (838484 bytes)"},
      {"data size past 4 GB", 0x40, 0xFFFFFE00,
       "its data size (4294966784 bytes) is none of a 400 KB, 720 KB, 800 KB or 1440 KB disk"},
      {"tags past the end", 0x44, 19200,
       "its tags (19200 bytes at offset 819284) run past the end of the file "
       "(838472 bytes)",
       12},
      {"tag size not a multiple of 12", 0x44, 19202, "its tag size (19202 bytes) is not a multiple of 12"},
      {"more tags than blocks", 0x44, 19212,
       "its tag size (19212 bytes) is more than 12 bytes for each of its 1600 blocks"},
      {"tag size near 4 GB", 0x44, 0xFFFFFFFC,
       "its tag size (4294967292 bytes) is more than 12 bytes for each of its 1600 blocks"},
      {"private word", 0x50, 0x01240200, "its private word is $0200, not $0100"},
      {"a file shorter than a header", 0x40, 819200, "the file (50 bytes) is too short for a DiskCopy 4.2 header",
       length - 50},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_folder folder;
    std::vector<uint8_t> file = disk.dc;
    put_be32(file, c.field, c.value);
    file.resize(file.size() - c.cut);
    write_file(folder.path() / "disk.dc", file);
    write_file(folder.path() / "new.bin", pattern_bytes(100, 1));
    std::string refusal =
        "  Error, Impossible to load Image file : 'disk.dc'\n  Error, Its DiskCopy 4.2 header "
        "cannot be used : " +
        c.cause + ".\n";
    run_result catalog = run_prodisk({"CATALOG", "disk.dc"}, folder.path().string());
    EXPECT_EQ(catalog.exit_code, 3);
    EXPECT_EQ(catalog.output, banner() + "  - Catalog volume 'disk.dc'\n" + refusal);
    run_result add = run_prodisk({"ADDFILE", "disk.dc", "/RESCUE", "new.bin"}, folder.path().string());
    EXPECT_EQ(add.exit_code, 3);
    EXPECT_EQ(add.output, banner() + refusal);
    EXPECT_EQ(read_file(folder.path() / "disk.dc"), file);
  }
}

// Bytes after the tags (a copy tool's padding) belong to no area: they are
// kept, and the image reads and changes as without them.
TEST(DiskCopyImage, BytesAfterTheTagsAreKept) {
  temp_folder folder;
  sample_disk disk = make_sample(1600);
  std::vector<uint8_t> trailer = pattern_bytes(300, 9);
  std::vector<uint8_t> file = disk.dc;
  file.insert(file.end(), trailer.begin(), trailer.end());
  write_file(folder.path() / "disk.dc", file);
  run_result result = run_prodisk({"DELETEFILE", "disk.dc", "/RESCUE/README"}, folder.path().string());
  EXPECT_EQ(result.exit_code, 0) << result.output;
  std::optional<disk_copy_file> image = read_disk_copy(read_file(folder.path() / "disk.dc"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->after, trailer);
  EXPECT_TRUE(image->tags == disk.tags);
  EXPECT_EQ(image->data_checksum, disk_copy_sum(image->data));
  EXPECT_EQ(read_volume_bytes(image->data).files.count("/RESCUE/README"), 0u);
}
