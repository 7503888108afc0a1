// The entry codec against the ProDOS layout written out by hand, byte by byte,
// and decode-then-encode against arbitrary bytes: every field lands where the
// format puts it, and rewriting a structure keeps the bytes it does not change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "prodos/entry_codec.h"

namespace {

template <size_t size>
std::array<uint8_t, size> random_bytes(std::mt19937& random) {
  std::array<uint8_t, size> bytes{};
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

// The bytes of a name field that encoding leaves alone: those past the name as
// decoded (its length, or up to its first NUL).
bool past_stored_name(size_t position, size_t name_field, size_t name_size) {
  return position >= name_field + name_size && position < name_field + 15;
}

}  // namespace

TEST(EntryCodec, FileEntryFieldsLandWhereTheFormatPutsThem) {
  std::array<uint8_t, entry_size> bytes;
  bytes.fill(0xAA);  // what the slot held before
  const std::string name = "HELLO";
  encode_stored_entry({.storage_type = storage_sapling,
                       .name_length = 5,
                       .file_name = name,
                       .file_type = 0x04,
                       .key_pointer_block = 0x1234,
                       .blocks_used = 0x0056,
                       .eof_location = 0x0789AB,
                       .file_creation = {0x3C4D, 0x0B17},
                       .lowercase = 0xB800,
                       .access = 0xE3,
                       .file_aux_type = 0x2000,
                       .file_modification = {0x5E6F, 0x1702},
                       .header_pointer_block = 0x0102},
                      bytes);
  const std::array<uint8_t, entry_size> expected = {
      0x25, 'H',  'E',  'L',  'L',  'O',  0xAA, 0xAA, 0xAA, 0xAA,  // kind and length, name
      0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,                          // the rest of the name field stays
      0x04,                                                        // 16 file type
      0x34, 0x12,                                                  // 17 key block
      0x56, 0x00,                                                  // 19 blocks used
      0xAB, 0x89, 0x07,                                            // 21 end of file, 24 bits
      0x4D, 0x3C, 0x17, 0x0B,                                      // 24 creation date, time
      0x00, 0xB8,                                                  // 28 version bytes: lower-case flags
      0xE3,                                                        // 30 access
      0x00, 0x20,                                                  // 31 aux type
      0x6F, 0x5E, 0x02, 0x17,                                      // 33 modification date, time
      0x02, 0x01,                                                  // 37 header pointer
  };
  EXPECT_EQ(bytes, expected);

  stored_entry decoded = decode_stored_entry(bytes);
  EXPECT_EQ(decoded.storage_type, storage_sapling);
  EXPECT_EQ(decoded.name_length, 5);
  EXPECT_EQ(decoded.file_name, "HELLO");
  EXPECT_EQ(decoded.key_pointer_block, 0x1234);
  EXPECT_EQ(decoded.eof_location, 0x0789ABu);
  EXPECT_EQ(decoded.file_creation.time_word, 0x0B17);
  EXPECT_EQ(decoded.file_modification.date_word, 0x5E6F);
  EXPECT_EQ(decoded.header_pointer_block, 0x0102);
}

TEST(EntryCodec, DecodedRecordKeepsTheNumbersAndTheDates) {
  std::array<uint8_t, entry_size> bytes{};
  const std::string name = "READ.ME";
  encode_stored_entry({.storage_type = storage_tree,
                       .name_length = 7,
                       .file_name = name,
                       .file_type = 0xFC,
                       .key_pointer_block = 700,
                       .blocks_used = 300,
                       .eof_location = 0xFFFFFF,
                       .file_creation = {static_cast<uint16_t>((90 << 9) | (1 << 5) | 2), (13 << 8) | 45},
                       .lowercase = 0xFF80,
                       .access = 0x21,
                       .file_aux_type = 0x0801,
                       .file_modification = {static_cast<uint16_t>((23 << 9) | (12 << 5) | 31), (23 << 8) | 59},
                       .header_pointer_block = 2},
                      bytes);
  auto entry = decode_entry_record(bytes);
  EXPECT_EQ(entry->storage_type, static_cast<uint32_t>(storage_tree));
  EXPECT_EQ(entry->file_name, "READ.ME");
  EXPECT_EQ(entry->file_name_case(), "read.me");
  EXPECT_EQ(entry->file_type, 0xFC);
  EXPECT_EQ(entry->key_pointer_block, 700);
  EXPECT_EQ(entry->blocks_used, 300);
  EXPECT_EQ(entry->eof_location, 0xFFFFFFu);
  EXPECT_EQ(entry->file_creation_date.year, 90);
  EXPECT_EQ(entry->file_creation_date.day, 2);
  EXPECT_EQ(entry->file_creation_time.hour, 13);
  EXPECT_EQ(entry->file_modification_date.month, 12);
  EXPECT_EQ(entry->file_modification_time.minute, 59);
  EXPECT_EQ(entry->access, 0x21);
  EXPECT_EQ(entry->file_aux_type, 0x0801);
  EXPECT_EQ(entry->header_pointer_block, 2);
}

TEST(EntryCodec, DecodeThenEncodeKeepsEveryByteOfAnyEntry) {
  std::mt19937 random(20250102);
  for (int round = 0; round < 2000; ++round) {
    auto original = random_bytes<entry_size>(random);
    if (round % 3 == 0) original[1 + static_cast<size_t>(random() % 15)] = 0;  // a NUL inside the name
    stored_entry decoded = decode_stored_entry(original);
    // Into bytes that differ everywhere: only the name field's tail may keep them.
    std::array<uint8_t, entry_size> written;
    for (size_t i = 0; i < entry_size; ++i) written[i] = static_cast<uint8_t>(~original[i]);
    encode_stored_entry(decoded, written);
    for (size_t i = 0; i < entry_size; ++i) {
      uint8_t expected = past_stored_name(i, 1, decoded.file_name.size()) ? static_cast<uint8_t>(~original[i])
                                                                          : original[i];
      ASSERT_EQ(written[i], expected) << "round " << round << " byte " << i;
    }
    // And onto itself, as a change to a few fields does.
    auto again = original;
    encode_stored_entry(decode_stored_entry(again), again);
    ASSERT_EQ(again, original) << "round " << round;
  }
}

TEST(EntryCodec, VolumeHeaderFieldsLandWhereTheFormatPutsThem) {
  std::array<uint8_t, 512> block{};
  const std::string name = "DISK";
  encode_stored_volume_header({.previous_block = 0,
                               .next_block = 3,
                               .storage_type = storage_volume_header,
                               .name_length = 4,
                               .volume_name = name,
                               .volume_modification = {0x1112, 0x1314},
                               .lowercase = 0xA000,
                               .volume_creation = {0x2122, 0x2324},
                               .version_created = 5,
                               .min_version = 1,
                               .access = 0xC3,
                               .entry_length = 39,
                               .entries_per_block = 13,
                               .file_count = 0x0207,
                               .bitmap_block = 6,
                               .total_blocks = 0xFFFF},
                              block);
  const std::array<uint8_t, 43> expected = {
      0x00, 0x00, 0x03, 0x00,                       // links
      0xF4, 'D',  'I',  'S',  'K',  0, 0, 0, 0, 0,  // kind and length, name
      0,    0,    0,    0,    0,    0,              // the rest of the name field
      0,    0,                                      // 20: not written
      0x12, 0x11, 0x14, 0x13,                       // 22 modification date, time
      0x00, 0xA0,                                   // 26 lower-case flags
      0x22, 0x21, 0x24, 0x23,                       // 28 creation date, time
      0x05, 0x01, 0xC3, 0x27, 0x0D,                 // 32 versions, access, entry length, per block
      0x07, 0x02,                                   // 37 file count
      0x06, 0x00,                                   // 39 bitmap block
      0xFF, 0xFF,                                   // 41 total blocks
  };
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin()));
  EXPECT_TRUE(std::all_of(block.begin() + 43, block.end(), [](uint8_t byte) { return byte == 0; }));

  volume_directory_header header = decode_volume_header(block);
  EXPECT_EQ(header.volume_name, "DISK");
  EXPECT_EQ(header.volume_name_case, "DiSK");
  EXPECT_EQ(header.storage_type, storage_volume_header);
  EXPECT_EQ(header.volume_creation_date.year, 0x2122 >> 9);
  EXPECT_EQ(header.version_created, 5);
  EXPECT_EQ(header.min_version, 1);
  EXPECT_EQ(header.file_count, 0x0207);
  EXPECT_EQ(header.bitmap_block, 6);
  EXPECT_EQ(header.total_blocks, 0xFFFF);
}

TEST(EntryCodec, SubdirectoryHeaderFieldsLandWhereTheFormatPutsThem) {
  std::array<uint8_t, 512> block{};
  const std::string name = "GAMES";
  encode_stored_subdirectory_header({.storage_type = storage_subdirectory_header,
                                     .name_length = 5,
                                     .folder_name = name,
                                     .reserved_byte = 0x76,
                                     .folder_creation = {0x3132, 0x0334},
                                     .lowercase = 0xB000,
                                     .access = 0xC3,
                                     .entry_length = 39,
                                     .entries_per_block = 13,
                                     .file_count = 9,
                                     .parent_pointer_block = 0x0405,
                                     .parent_entry_number = 7,
                                     .parent_entry_length = 39},
                                    block);
  const std::array<uint8_t, 43> expected = {
      0x00, 0x00, 0x00, 0x00,                        // links
      0xE5, 'G',  'A',  'M',  'E', 'S', 0, 0, 0, 0,  // kind and length, name
      0,    0,    0,    0,    0,   0,                // the rest of the name field
      0x76, 0,    0,    0,    0,   0,   0, 0,        // 20 reserved byte, then not written
      0x32, 0x31, 0x34, 0x03,                        // 28 creation date, time
      0x00, 0xB0,                                    // 32 lower-case flags over the versions
      0xC3, 0x27, 0x0D,                              // 34 access, entry length, per block
      0x09, 0x00,                                    // 37 file count
      0x05, 0x04, 0x07, 0x27,                        // 39 parent block, entry number, length
  };
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin()));

  subdirectory_header header = decode_subdirectory_header(block);
  EXPECT_EQ(header.entry_length, 39);
  EXPECT_EQ(header.entries_per_block, 13);
  EXPECT_EQ(header.file_count, 9);
  stored_subdirectory_header stored = decode_stored_subdirectory_header(block);
  EXPECT_EQ(stored.folder_name, "GAMES");
  EXPECT_EQ(stored.parent_pointer_block, 0x0405);
  EXPECT_EQ(stored.parent_entry_number, 7);
  EXPECT_EQ(stored_file_count(block), 9);
  store_file_count(block, 0x0A0B);
  EXPECT_EQ(block[37], 0x0B);
  EXPECT_EQ(block[38], 0x0A);
}

TEST(EntryCodec, DecodeThenEncodeKeepsEveryByteOfAnyHeader) {
  // The bytes that neither header holds a field for.
  auto volume_leaves = [](size_t i) { return i == 20 || i == 21 || i >= 43; };
  auto folder_leaves = [](size_t i) { return (i >= 21 && i < 28) || i >= 43; };
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    auto original = random_bytes<512>(random);
    if (round % 3 == 0) original[5 + static_cast<size_t>(random() % 15)] = 0;  // a NUL inside the name
    std::array<uint8_t, 512> inverted;
    for (size_t i = 0; i < 512; ++i) inverted[i] = static_cast<uint8_t>(~original[i]);

    stored_volume_header volume = decode_stored_volume_header(original);
    auto volume_written = inverted;
    encode_stored_volume_header(volume, volume_written);
    stored_subdirectory_header folder = decode_stored_subdirectory_header(original);
    auto folder_written = inverted;
    encode_stored_subdirectory_header(folder, folder_written);
    for (size_t i = 0; i < 512; ++i) {
      bool volume_kept = volume_leaves(i) || past_stored_name(i, 5, volume.volume_name.size());
      ASSERT_EQ(volume_written[i], volume_kept ? inverted[i] : original[i]) << "round " << round << " byte " << i;
      bool folder_kept = folder_leaves(i) || past_stored_name(i, 5, folder.folder_name.size());
      ASSERT_EQ(folder_written[i], folder_kept ? inverted[i] : original[i]) << "round " << round << " byte " << i;
    }
  }
}

TEST(EntryCodec, ForkEntriesOfAnExtendedKeyBlock) {
  std::array<uint8_t, 512> block{};
  write_mini_entry({storage_sapling, 0x0A0B, 0x0003, 0x012345}, block, data_fork_mini_entry);
  write_mini_entry({storage_seedling, 0x0C0D, 0x0001, 0x000200}, block, resource_fork_mini_entry);
  const std::array<uint8_t, 8> data = {0x02, 0x0B, 0x0A, 0x03, 0x00, 0x45, 0x23, 0x01};
  const std::array<uint8_t, 8> resource = {0x01, 0x0D, 0x0C, 0x01, 0x00, 0x00, 0x02, 0x00};
  EXPECT_TRUE(std::equal(data.begin(), data.end(), block.begin()));
  EXPECT_TRUE(std::equal(resource.begin(), resource.end(), block.begin() + 256));

  block[256] = 0x21;  // only the low four bits are the storage type
  mini_entry fork = read_mini_entry(block, resource_fork_mini_entry);
  EXPECT_EQ(fork.storage_type, storage_seedling);
  EXPECT_EQ(fork.key_block, 0x0C0D);
  EXPECT_EQ(fork.blocks_used, 1);
  EXPECT_EQ(fork.eof, 0x200);
}
