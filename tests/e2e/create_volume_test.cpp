// CREATEVOLUME run end to end: the bytes of new .2MG, .HDV and .PO images of the
// smallest, a middle and the largest size, of DiskCopy images of each size
// they hold, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "modify/boot_block.h"
#include "prodos/name_rules.h"
#include "support/disk_copy_image.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Low byte first, the order ProDOS and the .2MG header use. Bits above the sixteenth are dropped,
// so 65536 would be stored as 0, and the vector must already reach past at + 1.
void put16(std::vector<uint8_t>& bytes, size_t at, int value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The low half goes first, so 819200 (0x000C8000) becomes the bytes 00 80 0C 00.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  put16(bytes, at, static_cast<int>(value & 0xFFFF));
  put16(bytes, at + 2, static_cast<int>(value >> 16));
}

// Reads back what put16 writes. The result is an int from 0 to 65535, so a word with its top bit
// set never turns negative and compares directly with constants such as 0xAE00.
int get16(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

// Offsets of the volume directory key block's date and time words.
constexpr size_t modification_words = 22;
// Both offsets count from the start of the 512-byte block, including its four bytes of links. At
// each one a date word is followed by a time word, four bytes in all.
constexpr size_t creation_words = 28;

// The new image as the layout prescribes it, written out field by field, with
// zero date and time words.
std::vector<uint8_t> expected_image(int size_kb, const std::string& typed_name, bool two_mg) {
  // A block is 512 bytes, so there are two to the KB.
  int blocks = size_kb * 2;
  // One bitmap block has 512 * 8 = 4096 bits, one for each block of the volume, and a part-filled
  // one still takes a whole block. 1600 blocks need 1 bitmap block and 65536 need 16.
  int bitmap_blocks = (blocks + 4095) / 4096;
  size_t header = two_mg ? 64 : 0;
  // Everything starts as zero, so a field not set below is expected to be zero in the new image,
  // and so are the blocks after the bitmap.
  std::vector<uint8_t> bytes(header + static_cast<size_t>(size_kb) * 1024, 0);
  if (two_mg) {
    std::string magic = "2IMGVOXA";
    std::copy(magic.begin(), magic.end(), bytes.begin());
    // The header gives its own length, 64, here and the same number again at 24 as the place where
    // the volume's bytes begin. The word at 20 counts blocks and the one at 28 counts bytes, both
    // without the header.
    put16(bytes, 8, 64);
    put16(bytes, 10, 1);
    put32(bytes, 12, 1);
    put32(bytes, 20, static_cast<uint32_t>(blocks));
    put32(bytes, 24, 64);
    put32(bytes, 28, static_cast<uint32_t>(size_kb) * 1024);
  }
  // These bytes come from the program's own boot_block, so the comparison shows that they land at
  // the start of the volume, not what they ought to be.
  std::copy(boot_block.begin(), boot_block.end(), bytes.begin() + static_cast<long>(header));

  // The volume directory starts at block 2, and all offsets from key are within that block.
  size_t key = header + 2 * 512;
  std::string stored = stored_prodos_name(typed_name);
  // The directory is a doubly linked chain of blocks 2 to 5. This is the link from block 2 to
  // block 3; its link backwards stays 0 because it is the first.
  put16(bytes, key + 2, 3);
  // The high four bits mark a volume directory header and the low four hold the name's length, so
  // "MyDisk" gives 0xF6. A length over 15 would spill into the mark.
  bytes[key + 4] = static_cast<uint8_t>(0xF0 | stored.size());
  std::copy(stored.begin(), stored.end(), bytes.begin() + static_cast<long>(key + 5));
  // The name itself is stored in capitals; this word remembers which letters were typed small.
  put16(bytes, key + 26, encode_name_case(typed_name));
  bytes[key + 32] = 0x05;
  bytes[key + 34] = 0xC3;
  // An entry is 39 bytes and a block holds 13 of them: 13 * 39 = 507, which with the 4 bytes of
  // links fits in 512.
  bytes[key + 35] = 39;
  bytes[key + 36] = 13;
  // The bitmap follows the directory's last block, 5, at once.
  put16(bytes, key + 39, 6);
  // A 32MB volume has 65536 blocks, one more than a word can hold. It is recorded as 0xFFFF, since
  // put16 would otherwise store 0.
  put16(bytes, key + 41, blocks == 65536 ? 0xFFFF : blocks);
  // Each block points back to the one before and on to the one after, and block 5 ends the chain
  // with 0. Block 4, for example, holds 3 and 5.
  for (int block = 3; block <= 5; ++block) {
    put16(bytes, header + static_cast<size_t>(block) * 512, block - 1);
    put16(bytes, header + static_cast<size_t>(block) * 512 + 2, block == 5 ? 0 : block + 1);
  }
  size_t bitmap = header + 6 * 512;
  // A set bit means a free block, and the highest bit of a byte stands for the lowest block
  // number. Blocks 0 to 6 of a small volume are in use, so its first bitmap byte is 0x01. With 290
  // blocks the last byte used, number 36, covers 288 to 295 but gets just 0xC0: bits past the
  // volume's end stay 0.
  for (int block = 6 + bitmap_blocks; block < blocks; ++block)
    bytes[bitmap + static_cast<size_t>(block / 8)] |= static_cast<uint8_t>(0x80 >> (block % 8));
  return bytes;
}

// Works on its own copy, so the caller can still read the dates from the original. The header
// argument is the distance from the start of the bytes to block 0: 64 for a .2MG, 0 for a bare
// volume.
std::vector<uint8_t> without_dates(std::vector<uint8_t> bytes, size_t header) {
  size_t key = header + 2 * 512;
  for (size_t at : {modification_words, creation_words})
    for (size_t i = 0; i < 4; ++i) bytes[key + at + i] = 0;
  return bytes;
}

// The masked byte is converted to bool, so a nonzero bit of whatever weight counts as free. The
// bitmap is taken to start at block 6, as in expected_image.
bool is_free_in_bitmap(const std::vector<uint8_t>& bytes, size_t header, int block) {
  return bytes[header + 6 * 512 + static_cast<size_t>(block / 8)] & (0x80 >> (block % 8));
}

// The present local date and time as ProDOS words, packed here rather than by
// the code under test: years after 2000 are stored less 100.
prodos_date_time now_in_prodos_words() {
  std::time_t now = std::time(nullptr);
  std::tm local = test_support::local_calendar(now);
  // The date word has seven bits for the year, then four for the month and five for the day. 15
  // March 2024 has tm_year 124, stored as 24, and packs to 24 << 9 | 3 << 5 | 15 = 0x306F. tm_mon
  // counts from 0, hence the + 1 below. Seconds have no place in the words.
  int year_value = local.tm_year > 100 ? local.tm_year - 100 : local.tm_year;
  return {static_cast<uint16_t>((year_value << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday),
          static_cast<uint16_t>((local.tm_hour << 8) | local.tm_min)};
}

// For a successful run this is the whole output, so comparing with it also shows that nothing else
// was printed. Refusals made after this point add their message to it.
std::string progress(const std::string& path) { return banner() + "  - Create volume '" + path + "' :\n"; }

const std::string catalog_header =
    "  Name                Type   Aux      Size     Data     Res  Data   Res  Sparse Index  Struct  Access    "
    "Creation Date     Modification Date\n";

}  // namespace

// Each image is checked three ways: against the bytes of expected_image, by single fields whose
// values are written out in the table, and by reading it back with CATALOG and CHECKVOLUME. The
// table values catch an error that expected_image might share with the program.
TEST(CreateVolume, NewImagesToTheByte) {
  // first_free_block is 6 plus the number of bitmap blocks, and free_blocks is what remains: 1600
  // - 7 = 1593, and for 32MB 65536 - 22 = 65514.
  struct size_case {
    std::string path;
    std::string size_word;
    int size_kb;
    int blocks;
    int first_free_block;
    int free_blocks;
    size_t file_length;
  };
  // The mixed capitals in "DISK.Po", "disk.2Mg" and "800kb" show that neither the extension nor
  // the unit depends on letter case.
  const size_case cases[] = {
      {"small.po", "144KB", 144, 288, 7, 281, 147456},
      {"floppy.po", "140KB", 140, 280, 7, 273, 143360},  // the Disk II floppy
      {"DISK.Po", "800KB", 800, 1600, 7, 1593, 819200},
      {"disk.hdv", "800kb", 800, 1600, 7, 1593, 819200},
      {"disk.2Mg", "800KB", 800, 1600, 7, 1593, 819264},
      {"odd.po", "145KB", 145, 290, 7, 283, 148480},  // the last bitmap byte is partly used
      {"big.2mg", "32MB", 32768, 65536, 22, 65514, 33554496},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.path);
    temp_folder folder;
    // The clock is read on both sides of the run, because the minute may change while the program
    // works.
    prodos_date_time before = now_in_prodos_words();
    run_result result = run_prodisk({"CREATEVOLUME", c.path, "MyDisk", c.size_word}, folder.path().string());
    prodos_date_time after = now_in_prodos_words();
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, progress(c.path));

    std::vector<uint8_t> image = read_file(folder.path() / c.path);
    ASSERT_EQ(image.size(), c.file_length);
    // A bare volume is a whole number of KB, so a remainder of 64 gives away the .2MG header:
    // 819264 = 800 * 1024 + 64.
    bool two_mg = c.file_length % 1024 == 64;
    size_t header = two_mg ? 64 : 0;
    EXPECT_TRUE(without_dates(image, header) == expected_image(c.size_kb, "MyDisk", two_mg));

    // The facts that matter most, checked on their own.
    size_t key = header + 2 * 512;
    EXPECT_EQ(get16(image, key + 41), c.blocks == 65536 ? 0xFFFF : c.blocks);
    // The top bit says that the word is in use, and the bits below it stand for the letters in
    // order, 1 for a small one. "MyDisk" gives 1 0101110, then zeros: 0xAE00.
    EXPECT_EQ(get16(image, key + 26), 0xAE00);
    // These three blocks are the edges of the free range: the last bitmap block is in use, the one
    // after it is free, and so is the volume's last block.
    EXPECT_FALSE(is_free_in_bitmap(image, header, c.first_free_block - 1));
    EXPECT_TRUE(is_free_in_bitmap(image, header, c.first_free_block));
    EXPECT_TRUE(is_free_in_bitmap(image, header, c.blocks - 1));
    if (two_mg) {
      // This count has 32 bits, so a 32MB image shows the full 65536 here while its directory word
      // shows 0xFFFF.
      EXPECT_EQ(get16(image, 20) | (get16(image, 22) << 16), c.blocks);
    }

    // Both dates are the moment of creation.
    int date = get16(image, key + creation_words);
    int time = get16(image, key + creation_words + 2);
    EXPECT_EQ(get16(image, key + modification_words), date);
    EXPECT_EQ(get16(image, key + modification_words + 2), time);
    // Date and time must both match the same reading. A mixture, such as the old date with the new
    // time around midnight, does not pass.
    EXPECT_TRUE((date == before.date_word && time == before.time_word) ||
                (date == after.date_word && time == after.time_word));

    run_result catalog = run_prodisk({"CATALOG", c.path}, folder.path().string());
    EXPECT_EQ(catalog.exit_code, 0);
    // The listing gives the name in capitals although it was typed "MyDisk". For the 32MB volume
    // it must say 65536 blocks, not the 65535 that the directory word holds.
    EXPECT_EQ(catalog.output, banner() + "  - Catalog volume '" + c.path + "'\n" + catalog_header + "/MYDISK/\n" +
                                  std::string(12, ' ') + "Block : " + std::to_string(c.blocks) +
                                  "     Free : " + std::to_string(c.free_blocks) + "     File : 0     Directory : 0\n");

    run_result check = run_prodisk({"CHECKVOLUME", c.path}, folder.path().string());
    EXPECT_EQ(check.exit_code, 0);
    // A sound volume gets the heading line and no finding after it.
    EXPECT_EQ(check.output, banner() + "  - Check volume '" + c.path + "'\n");
  }
}

// A DiskCopy 4.2 image of each size the IIgs's drives hold: the header as
// Apple's tools write it for that size (the typed name, no tags, the checksum
// of every block), then the volume as a .po has it.
TEST(CreateVolume, DiskCopyImagesOfThe35InchDisks) {
  struct size_case {
    std::string path;
    std::string size_word;
    int size_kb;
    uint8_t disk_format;
    uint8_t format_byte;
  };
  const size_case cases[] = {
      {"disk.dc", "400KB", 400, 0, 0x12},
      {"disk.DC42", "800KB", 800, 1, 0x24},
      {"disk.Image", "1440KB", 1440, 3, 0x22},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.path);
    temp_folder folder;
    run_result result = run_prodisk({"CREATEVOLUME", c.path, "MyDisk", c.size_word}, folder.path().string());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, progress(c.path));
    std::vector<uint8_t> file = read_file(folder.path() / c.path);
    // The DiskCopy header is 84 bytes, so the 400KB image is 84 + 409600 = 409684 bytes long.
    ASSERT_EQ(file.size(), 84 + static_cast<size_t>(c.size_kb) * 1024);
    std::optional<disk_copy_file> image = read_disk_copy(file);
    // Stops the case here if the file could not be read as DiskCopy, since the lines below
    // dereference the optional.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->disk_name, "MyDisk");
    // The name field is the file's first 64 bytes: a length byte, then the six letters of "MyDisk"
    // in bytes 1 to 6. The rest must be zero filling.
    EXPECT_TRUE(std::all_of(file.begin() + 7, file.begin() + 64, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(image->data_size, static_cast<uint32_t>(c.size_kb) * 1024);
    EXPECT_EQ(image->tag_size, 0u);
    // The sum is worked out again over the data as read, dates included, so the program has to
    // compute it from the final bytes of the volume.
    EXPECT_EQ(image->data_checksum, disk_copy_sum(image->data));
    EXPECT_EQ(image->tag_checksum, 0u);
    EXPECT_EQ(image->disk_format, c.disk_format);
    EXPECT_EQ(image->format_byte, c.format_byte);
    EXPECT_EQ(image->private_word, 0x0100);
    // The data has already been parted from the DiskCopy header, so block 0 is at offset 0.
    EXPECT_TRUE(without_dates(image->data, 0) == expected_image(c.size_kb, "MyDisk", false));

    run_result check = run_prodisk({"CHECKVOLUME", c.path}, folder.path().string());
    EXPECT_EQ(check.exit_code, 0);
    EXPECT_EQ(check.output, banner() + "  - Check volume '" + c.path + "'\n");
  }
}

// Any other size has no 3.5-inch disk to be the image of.
TEST(CreateVolume, DiskCopyImagesOfOtherSizesAreRefused) {
  // 801KB is a near miss of an accepted size, while 140KB, 144KB and 32MB are sizes that a .po
  // file does accept.
  for (const char* size : {"140KB", "144KB", "720KB", "801KB", "1MB", "32MB"}) {
    SCOPED_TRACE(size);
    temp_folder folder;
    run_result result = run_prodisk({"CREATEVOLUME", "disk.dc", "VOL", size}, folder.path().string());
    // A bad size ends with code 2 and its message follows the banner directly, with no progress
    // line. Bad names and extensions end with 3, after that line.
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.output, banner() + "  Error : Invalide volume size : '" + size +
                                 "' (a DiskCopy image holds 400KB, 800KB or 1440KB).\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "disk.dc"));
  }
}

// The name is stored in capitals and its typed form survives in the flag word alone, so the two
// are checked separately: the listing for the name, the word at offset 26 for the case.
TEST(CreateVolume, NamesKeepTheirLetterCase) {
  struct name_case {
    std::string typed;
    std::string listed;  // CATALOG shows the stored name
    int flags;
  };
  // "VOL" has no small letter, which leaves just the top bit. Fifteen small letters fill the word.
  // "Work.2" gives 1 011100, then zeros, or 0xB800: the dot and the digit count as 0 like a
  // capital.
  const name_case cases[] = {
      {"VOL", "/VOL/", 0x8000},
      {"abcdefghijklmno", "/ABCDEFGHIJKLMNO/", 0xFFFF},
      {"Work.2", "/WORK.2/", 0xB800},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.typed);
    temp_folder folder;
    run_result result = run_prodisk({"CREATEVOLUME", "disk.po", c.typed, "144KB"}, folder.path().string());
    EXPECT_EQ(result.exit_code, 0);
    std::vector<uint8_t> image = read_file(folder.path() / "disk.po");
    ASSERT_EQ(image.size(), 147456u);
    EXPECT_TRUE(without_dates(image, 0) == expected_image(144, c.typed, false));
    EXPECT_EQ(get16(image, 2 * 512 + 26), c.flags);
    run_result catalog = run_prodisk({"CATALOG", "disk.po"}, folder.path().string());
    // The line breaks on both sides make the name match as a whole line, not as part of a longer
    // one.
    EXPECT_NE(catalog.output.find("\n" + c.listed + "\n"), std::string::npos) << catalog.output;
  }
}

TEST(CreateVolume, RefusesBadExtensionsAndNamesBeforeTouchingAnyFile) {
  struct refusal {
    std::string path;
    std::string name;
    std::string message;
  };
  // The extension is what follows the last dot of the file name itself, so "disk.po.bak" fails and
  // a dot in the folder "my.po" does not count. The names break one rule each: a digit or a dot in
  // front, 16 characters where 15 is the limit, a hyphen, a space.
  const refusal cases[] = {
      {"disk.img", "VOL", "  Error, Unknown image file format : 'disk.img'.\n"},
      {"disk", "VOL", "  Error, Unknown image file format : 'disk'.\n"},
      {"disk.po.bak", "VOL", "  Error, Unknown image file format : 'disk.po.bak'.\n"},
      {"my.po/disk", "VOL", "  Error, Unknown image file format : 'my.po/disk'.\n"},
      {"disk.po", "1DISK", "  Error : Invalid Prodos name '1DISK'.\n"},
      {"disk.po", ".DISK", "  Error : Invalid Prodos name '.DISK'.\n"},
      {"disk.po", "ABCDEFGHIJKLMNOP", "  Error : Invalid Prodos name 'ABCDEFGHIJKLMNOP'.\n"},
      {"disk.po", "MY-DISK", "  Error : Invalid Prodos name 'MY-DISK'.\n"},
      {"disk.po", "MY DISK", "  Error : Invalid Prodos name 'MY DISK'.\n"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.path + " " + c.name);
    temp_folder folder;
    // With the folder present, "my.po/disk" could be created, so its refusal comes from the
    // extension and not from a missing folder.
    std::filesystem::create_directory(folder.path() / "my.po");
    run_result result = run_prodisk({"CREATEVOLUME", c.path, c.name, "800KB"}, folder.path().string());
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.output, progress(c.path) + c.message);
    int entries = 0;
    // The walk goes into subfolders, so a file left inside my.po would be counted too.
    for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 1) << "only the folder my.po may be there";
  }
}

TEST(CreateVolume, ReplacesAnExistingFile) {
  temp_folder folder;
  // The old file is longer than the new image of 147456 bytes, so the size check below fails if
  // its tail is left behind, and any 0xAA left inside the image spoils the comparison.
  write_file(folder.path() / "disk.po", std::vector<uint8_t>(300000, 0xAA));
  run_result result = run_prodisk({"CREATEVOLUME", "disk.po", "NEW", "144KB"}, folder.path().string());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, progress("disk.po"));
  std::vector<uint8_t> image = read_file(folder.path() / "disk.po");
  ASSERT_EQ(image.size(), 147456u);
  EXPECT_TRUE(without_dates(image, 0) == expected_image(144, "NEW", false));
}

// A build script's disk.po may be a link to an image kept elsewhere: the
// image it leads to gets the new volume, and the link stays.
TEST(CreateVolume, ReplacesTheFileALinkLeadsToAndKeepsTheLink) {
  if (on_windows) GTEST_SKIP() << "symbolic links need privileges on Windows";
  temp_folder folder;
  std::filesystem::create_directory(folder.path() / "store");
  write_file(folder.path() / "store" / "real.po", std::vector<uint8_t>(300000, 0xAA));
  // The target is relative to the folder that holds the link, not to the folder the test runs in.
  std::filesystem::create_symlink("store/real.po", folder.path() / "disk.po");
  run_result result = run_prodisk({"CREATEVOLUME", "disk.po", "NEW", "144KB"}, folder.path().string());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, progress("disk.po"));
  // is_symlink looks at the link itself without following it. A program that put a fresh file in
  // the place of disk.po would fail here.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "disk.po"));
  std::vector<uint8_t> image = read_file(folder.path() / "store" / "real.po");
  ASSERT_EQ(image.size(), 147456u);
  EXPECT_TRUE(without_dates(image, 0) == expected_image(144, "NEW", false));
}

TEST(CreateVolume, ReportsAFileThatCannotBeWritten) {
  temp_folder folder;
  // The folder "nowhere" does not exist, and the command is expected to report that rather than
  // create it.
  run_result missing = run_prodisk({"CREATEVOLUME", "nowhere/disk.po", "VOL", "144KB"}, folder.path().string());
  EXPECT_EQ(missing.exit_code, 3);
  EXPECT_EQ(missing.output,
            progress("nowhere/disk.po") + "  Error : Impossible to create file 'nowhere/disk.po' on disk.\n");

  // A read-only file is left as it was.
  std::vector<uint8_t> old_bytes(1024, 0x55);
  write_file(folder.path() / "locked.po", old_bytes);
  // Replaces all the permission bits, which leaves reading for everyone and writing for no one.
  std::filesystem::permissions(folder.file("locked.po"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
  run_result locked = run_prodisk({"CREATEVOLUME", "locked.po", "VOL", "144KB"}, folder.path().string());
  EXPECT_EQ(locked.exit_code, 3);
  EXPECT_EQ(locked.output, progress("locked.po") + "  Error : Impossible to create file 'locked.po' on disk.\n");
  // Comparing the contents also catches a file that was emptied before the failure was noticed.
  EXPECT_TRUE(read_file(folder.path() / "locked.po") == old_bytes);
}

namespace {

// The Apple Partition Map stores its highest byte first, the reverse of get16. The casts come
// before the shifts because a byte of 0x80 or more moved up 24 places would not fit in an int.
uint32_t big32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// A field is 32 bytes padded with zeros. The text ends at the first zero or after 32 characters,
// so a completely filled field needs no zero at its end.
std::string text_field(const std::vector<uint8_t>& bytes, size_t at) {
  std::string text;
  for (size_t i = 0; i < 32 && bytes[at + i] != 0; ++i) text += static_cast<char>(bytes[at + i]);
  return text;
}

// first counts 512-byte blocks from the start of the drive, not of the file, so a .2MG header is
// not included. The partition covers size_kb * 2 blocks.
struct new_partition {
  uint32_t first;
  int size_kb;
  std::string name;
};

}  // namespace

// Several volume names (and sizes) make a drive: volumes of 32MB one after
// another as a CFFA card keeps them, or with "APM:" an Apple Partition Map in
// blocks 0 to 63 and the partitions after it. Each partition holds the volume
// that CREATEVOLUME makes alone, byte for byte but its dates.
TEST(CreateVolume, DrivesOfSeveralVolumes) {
  struct drive_case {
    std::string path;
    std::string names;
    std::string sizes;
    bool apple_map;
    std::vector<new_partition> partitions;
  };
  // Each start is the one before plus its size in blocks: 64 + 20480 * 2 = 41024, and 64 + 2048 =
  // 2112, then 2112 + 288 = 2400. In "cf.hdv" a single size serves both names.
  const drive_case cases[] = {
      {"cf.po",
       "GAMES,Work,MISC",
       "32MB,32MB,10MB",
       false,
       {{0, 32768, "GAMES"}, {65536, 32768, "Work"}, {131072, 10240, "MISC"}}},
      {"cf.hdv", "ONE,TWO", "32mb", false, {{0, 32768, "ONE"}, {65536, 32768, "TWO"}}},
      {"scsi.hdv", "Games,WORK", "APM:20MB,800KB", true, {{64, 20480, "Games"}, {41024, 800, "WORK"}}},
      {"scsi.2mg", "A,B,C", "apm:1MB,144KB,2MB", true, {{64, 1024, "A"}, {2112, 144, "B"}, {2400, 2048, "C"}}},
  };
  for (const drive_case& c : cases) {
    SCOPED_TRACE(c.path);
    temp_folder folder;
    run_result result = run_prodisk({"CREATEVOLUME", c.path, c.names, c.sizes}, folder.path().string());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, progress(c.path));
    std::vector<uint8_t> image = read_file(folder.path() / c.path);
    size_t header = c.path.ends_with(".2mg") ? 64 : 0;
    const new_partition& last = c.partitions.back();
    // The drive ends where its last partition ends, with no spare blocks: for "cf.po" 131072 +
    // 20480 = 151552.
    uint32_t drive_blocks = last.first + static_cast<uint32_t>(last.size_kb) * 2;
    ASSERT_EQ(image.size(), header + static_cast<size_t>(drive_blocks) * 512);
    if (header != 0) {
      EXPECT_EQ(get16(image, 20) | (get16(image, 22) << 16), static_cast<int>(drive_blocks));
    }

    if (c.apple_map) {
      EXPECT_EQ(image[header], 'E');
      EXPECT_EQ(image[header + 1], 'R');
      // The block size is a 16-bit field at offset 2. big32 reads two bytes more than that, and
      // the shift drops them.
      EXPECT_EQ(big32(image, header + 2) >> 16, 512u);
      EXPECT_EQ(big32(image, header + 4), drive_blocks);
      struct map_entry {
        uint32_t first;
        uint32_t count;
        std::string type;
        std::string name;
      };
      // The map lists itself as its first entry. It covers blocks 1 to 63, as block 0 holds the
      // drive's own record checked above, and so the volumes begin at 64.
      std::vector<map_entry> expected = {{1, 63, "Apple_partition_map", "Apple"}};
      for (const new_partition& p : c.partitions)
        expected.push_back({p.first, static_cast<uint32_t>(p.size_kb) * 2, "Apple_PRODOS", p.name});
      for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("map entry " + std::to_string(k + 1));
        size_t entry = header + (k + 1) * 512;
        EXPECT_EQ(image[entry], 'P');
        EXPECT_EQ(image[entry + 1], 'M');
        // The total number of entries, the map's own included, is repeated in each entry, so a
        // reader can learn it from the first.
        EXPECT_EQ(big32(image, entry + 4), expected.size());
        EXPECT_EQ(big32(image, entry + 8), expected[k].first);
        EXPECT_EQ(big32(image, entry + 12), expected[k].count);
        // The partition keeps the name as typed, for example "Games", unlike the capitals in the
        // volume directory.
        EXPECT_EQ(text_field(image, entry + 16), expected[k].name);
        EXPECT_EQ(text_field(image, entry + 48), expected[k].type);
      }
      EXPECT_EQ(image[header + (expected.size() + 1) * 512], 0) << "no entry after the last one";
    }
    for (const new_partition& p : c.partitions) {
      SCOPED_TRACE(p.name);
      size_t begin = header + static_cast<size_t>(p.first) * 512;
      // Cuts out one partition as if it were a bare volume, so it can be held against the same
      // expected_image as a volume made alone.
      std::vector<uint8_t> volume(image.begin() + static_cast<long>(begin),
                                  image.begin() + static_cast<long>(begin + static_cast<size_t>(p.size_kb) * 1024));
      EXPECT_TRUE(without_dates(volume, 0) == expected_image(p.size_kb, p.name, false));
    }
    // Every command reads it: the listing of its partitions, and each volume.
    run_result catalog = run_prodisk({"CATALOG", c.path}, folder.path().string());
    EXPECT_EQ(catalog.exit_code, 0);
    // With an Apple map the count includes the map's own partition, so the two volumes of
    // "scsi.hdv" are listed as 3.
    EXPECT_NE(catalog.output.find("Partitions : " + std::to_string(c.partitions.size() + (c.apple_map ? 1 : 0))),
              std::string::npos)
        << catalog.output;
    // The name after the @ picks one volume of the drive. The last one is used because its start
    // depends on the sizes of those before it.
    run_result check = run_prodisk({"CHECKVOLUME", c.path + "@" + c.partitions.back().name}, folder.path().string());
    EXPECT_EQ(check.exit_code, 0);
    EXPECT_EQ(check.output, banner() + "  - Check volume '" + c.path + "@" + c.partitions.back().name + "'\n");
  }
}

TEST(CreateVolume, DrivesThatCannotBeMadeAreRefusedBeforeAnyFileIsWritten) {
  std::string many_names = "V1";
  // Builds V1 to V63, one name too many: blocks 1 to 63 have room for 63 map entries, and the
  // map's own entry takes one.
  for (int i = 2; i <= 63; ++i) many_names += ",V" + std::to_string(i);
  struct refusal {
    std::string path;
    std::string names;
    std::string sizes;
    int exit_code;
    std::string message;
  };
  // "A,1B" with the one size "32MB" gets as far as the name check, since a single size may serve
  // several names. Sizes that cannot be read, such as 2XB or the empty one after a final comma,
  // end with code 2 and the message quotes the whole list with its prefix. The others end with 3.
  const refusal cases[] = {
      {"cf.po", "A,B", "10MB,10MB", 3,
       "  Error : Each volume of a CFFA drive but the last holds 32MB, not 10240KB (A).\n"},
      {"cf.po", "A,B", "1MB,2MB,3MB", 3, "  Error : 2 volume names for 3 volume sizes.\n"},
      {"cf.po", "A,1B", "32MB", 3, "  Error : Invalid Prodos name '1B'.\n"},
      {"cf.do", "A,B", "140KB", 3,
       "  Error : A drive of several volumes goes in a .2MG, .HDV or .PO file : 'cf.do'.\n"},
      {"cf.txt", "A,B", "32MB", 3, "  Error, Unknown image file format : 'cf.txt'.\n"},
      {"scsi.po", many_names, "APM:144KB", 3, "  Error : A drive holds 1 to 62 volumes, not 63.\n"},
      {"scsi.po", "A,B", "APM:1MB,2XB", 2, "  Error : Invalide volume size : 'APM:1MB,2XB'.\n"},
      {"scsi.po", "A,B", "APM:1MB,", 2, "  Error : Invalide volume size : 'APM:1MB,'.\n"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.names + " " + c.sizes);
    temp_folder folder;
    run_result result = run_prodisk({"CREATEVOLUME", c.path, c.names, c.sizes}, folder.path().string());
    EXPECT_EQ(result.exit_code, c.exit_code);
    // Looks for the message anywhere in the output, so these cases do not settle whether the
    // progress line comes before it.
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  }
}
