// Damaged and hostile NuFX archives, made here byte by byte: each fails with
// its reason, never reads outside the file and never takes more memory than
// the length it is allowed to expand to.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/lzw_decoder.h"
#include "archive/nufx_reader.h"

namespace {

// The CRC-16 of NuFX, bit by bit (the tests' own).
uint16_t test_crc(const std::vector<uint8_t>& bytes, size_t from, size_t to, uint16_t crc = 0) {
  for (size_t at = from; at < to; ++at) {
    crc = static_cast<uint16_t>(crc ^ (bytes[at] << 8));
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

void put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  put16(bytes, at, value);
  put16(bytes, at + 2, value >> 16);
}

struct test_thread {
  uint16_t thread_class = 2;
  uint16_t format = 0;
  uint16_t kind = 0;
  std::vector<uint8_t> stored;
  uint32_t expanded_length = 0;
  uint16_t crc = 0;
};

// An archive of one version-3 record named "F" holding `threads`; the CRCs
// are right unless a case spoils them afterwards.
struct test_archive {
  std::vector<uint8_t> bytes;
  size_t record = 48;         // where the record header starts
  size_t thread_headers = 0;  // where its thread headers start
};

test_archive make_archive(const std::vector<test_thread>& threads, uint32_t record_count = 1) {
  test_archive archive;
  std::vector<uint8_t>& bytes = archive.bytes;
  bytes = {0x4E, 0xF5, 0x46, 0xE9, 0x6C, 0xE5};
  bytes.resize(48);
  put32(bytes, 8, record_count);
  put16(bytes, 0x1C, 2);
  const size_t attrib_count = 0x3A;
  size_t record = bytes.size();
  bytes.resize(record + attrib_count + 1);
  const uint8_t signature[4] = {0x4E, 0xF5, 0x46, 0xD8};
  std::copy(std::begin(signature), std::end(signature), bytes.begin() + static_cast<ptrdiff_t>(record));
  put16(bytes, record + 6, attrib_count);
  put16(bytes, record + 8, 3);
  put32(bytes, record + 0x0A, static_cast<uint32_t>(threads.size()));
  put16(bytes, record + 0x0E, 1);
  bytes[record + 0x10] = '/';
  bytes[record + 0x12] = 0xC3;
  put32(bytes, record + 0x16, 0x06);
  put16(bytes, record + 0x1E, 1);
  put16(bytes, record + attrib_count - 2, 1);
  bytes[record + attrib_count] = 'F';
  archive.thread_headers = bytes.size();
  for (const test_thread& thread : threads) {
    size_t at = bytes.size();
    bytes.resize(at + 16);
    put16(bytes, at, thread.thread_class);
    put16(bytes, at + 2, thread.format);
    put16(bytes, at + 4, thread.kind);
    put16(bytes, at + 6, thread.crc);
    put32(bytes, at + 8, thread.expanded_length);
    put32(bytes, at + 12, static_cast<uint32_t>(thread.stored.size()));
  }
  put16(bytes, record + 4, test_crc(bytes, record + 6, bytes.size()));
  for (const test_thread& thread : threads) bytes.insert(bytes.end(), thread.stored.begin(), thread.stored.end());
  put32(bytes, 0x26, static_cast<uint32_t>(bytes.size()));
  put16(bytes, 6, test_crc(bytes, 8, 48));
  return archive;
}

test_thread plain_fork(const std::string& text) {
  test_thread thread;
  thread.stored.assign(text.begin(), text.end());
  thread.expanded_length = static_cast<uint32_t>(text.size());
  thread.crc = test_crc(thread.stored, 0, thread.stored.size(), 0xFFFF);
  return thread;
}

}  // namespace

TEST(NufxHostile, DamagedArchivesFailWithTheirReason) {
  struct hostile_case {
    const char* name;
    void (*spoil)(test_archive&);
    const char* reason;
  };
  const hostile_case cases[] = {
      {"master header CRC", [](test_archive& a) { a.bytes[0x0C] ^= 1; }, "a master header CRC that does not match"},
      {"record header CRC", [](test_archive& a) { a.bytes[a.record + 0x16] ^= 1; },
       "record 1 has a header CRC that does not match"},
      {"master header cut short", [](test_archive& a) { a.bytes.resize(30); }, "a master header cut short"},
      {"no signature", [](test_archive& a) { a.bytes[1] = 0; }, "no NuFX master header"},
      {"more records than the file holds",
       [](test_archive& a) {
         put32(a.bytes, 8, 0x7FFFFFFF);
         put16(a.bytes, 6, test_crc(a.bytes, 8, 48));
       },
       "record 2 is missing"},
      {"more threads than the file holds",
       [](test_archive& a) {
         put32(a.bytes, a.record + 0x0A, 0x10000000);
         put16(a.bytes, a.record + 4, test_crc(a.bytes, a.record + 6, a.thread_headers + 16));
       },
       "record 1 has more threads than the file holds"},
      {"a thread past the end",
       [](test_archive& a) {
         put32(a.bytes, a.thread_headers + 12, 0xFFFFFFF0);
         put16(a.bytes, a.record + 4, test_crc(a.bytes, a.record + 6, a.thread_headers + 16));
       },
       "record 1 has a thread that runs past the file"},
      {"a header longer than the file", [](test_archive& a) { put16(a.bytes, a.record + 6, 0xFFFF); },
       "record 1 has a header length that does not fit"},
      {"a name past the end", [](test_archive& a) { put16(a.bytes, a.record + 0x38, 0xFFFF); },
       "record 1 has a name that runs past the file"},
  };
  for (const hostile_case& test : cases) {
    SCOPED_TRACE(test.name);
    test_archive archive = make_archive({plain_fork("HELLO")});
    test.spoil(archive);
    result<nufx_archive> read = read_nufx_archive(archive.bytes, "X.SHK");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code(), status_code::damaged);
    EXPECT_EQ(read.error().messages().at(0),
              std::string("  Error : Damaged ShrinkIt archive 'X.SHK' (") + test.reason + ").\n");
  }
}

TEST(NufxHostile, ThreadsThatCannotBeExpandedFailWithTheirReason) {
  auto lzw2 = [](std::vector<uint8_t> stored, uint32_t length) {
    test_thread thread;
    thread.format = 3;
    thread.stored = std::move(stored);
    thread.expanded_length = length;
    return thread;
  };
  struct expansion_case {
    const char* name;
    test_thread thread;
    uint32_t asked;
    status_code code;
    const char* reason;
  };
  test_thread bad_crc = plain_fork("HELLO");
  bad_crc.crc ^= 0x0100;
  test_thread deflated = plain_fork("HELLO");
  deflated.format = 6;
  test_thread squeezed = plain_fork("HELLO");
  squeezed.format = 1;
  const expansion_case cases[] = {
      {"thread CRC", bad_crc, 5, status_code::damaged, "a thread CRC that does not match"},
      {"deflate", deflated, 5, status_code::unsupported, "compressed with deflate, which is not supported"},
      {"squeeze", squeezed, 5, status_code::unsupported, "compressed with Huffman squeeze, which is not supported"},
      {"stored thread shorter than its length", plain_fork("HI"), 5, status_code::damaged, "a thread cut short"},
      {"a fork longer than ProDOS allows", plain_fork("HI"), 0x1000000, status_code::damaged,
       "a thread longer than ProDOS allows"},
      // Chunk of 4096 bytes stored with LZW whose first code (0x1FF) names no string.
      {"an undefined first LZW code", lzw2({0x00, 0xDB, 0x00, 0x90, 0x08, 0x00, 0xFF, 0x01}, 4096), 4096,
       status_code::damaged, "an undefined LZW code"},
      // A code past the next free entry after one literal.
      {"a code past the table", lzw2({0x00, 0xDB, 0x00, 0x90, 0x08, 0x00, 0x41, 0xFE, 0x03}, 4096), 4096,
       status_code::damaged, "an undefined LZW code"},
      {"LZW codes that end too soon", lzw2({0x00, 0xDB, 0x00, 0x90, 0x08, 0x00, 0x41}, 4096), 4096,
       status_code::damaged, "LZW data that ends too soon"},
      // 16 MB claimed by two bytes: fails without taking the 16 MB.
      {"no chunk for the length claimed", lzw2({0x00, 0xDB}, 0xFFFFFF), 0xFFFFFF, status_code::damaged,
       "LZW data that ends too soon"},
      {"a stored chunk cut short", lzw2({0x00, 0xDB, 0x00, 0x10, 0x41}, 4096), 4096, status_code::damaged,
       "LZW data that ends too soon"},
      {"runs that make more than a chunk", lzw2({0x00, 0xDB, 0x06, 0x00, 0xDB, 0x41, 0xFF, 0xDB, 0x41, 0xFF}, 4096),
       4096, status_code::damaged, "a run-length chunk that does not make 4096 bytes"},
  };
  for (const expansion_case& test : cases) {
    SCOPED_TRACE(test.name);
    test_archive made = make_archive({test.thread});
    result<nufx_archive> read = read_nufx_archive(made.bytes, "X.SHK");
    ASSERT_TRUE(read.ok()) << read.error().messages().at(0);
    const nufx_record& record = read.value().records.at(0);
    result<std::vector<uint8_t>> expanded = expand_thread(read.value(), record, record.threads.at(0), test.asked,
                                                          "X.SHK");
    ASSERT_FALSE(expanded.ok());
    EXPECT_EQ(expanded.error().code(), test.code);
    EXPECT_EQ(expanded.error().messages().at(0),
              std::string("  Error : Record 'F' of ShrinkIt archive 'X.SHK' cannot be read (") + test.reason + ").\n");
  }
}

TEST(NufxHostile, SoundArchiveOfTheTableReads) {
  // The archive the cases above spoil reads as made: the cases fail for their own reason.
  test_archive made = make_archive({plain_fork("HELLO")});
  result<nufx_archive> read = read_nufx_archive(made.bytes, "X.SHK");
  ASSERT_TRUE(read.ok());
  const nufx_record& record = read.value().records.at(0);
  EXPECT_EQ(record.name, "F");
  EXPECT_EQ(record.access, 0xC3u);
  result<std::vector<uint8_t>> data = expand_thread(read.value(), record, record.threads.at(0), 5, "X.SHK");
  ASSERT_TRUE(data.ok());
  EXPECT_EQ(std::string(data.value().begin(), data.value().end()), "HELLO");
}

// A .bxy: the archive behind a Binary II header, padded to 128 bytes; the
// header's length is believed only as far as the file goes.
TEST(NufxHostile, BinaryIIWrapperIsTakenOff) {
  std::vector<uint8_t> archive = make_archive({plain_fork("HELLO")}).bytes;
  struct wrapper_case {
    const char* name;
    uint32_t declared_length;
    bool reads;
  };
  const wrapper_case cases[] = {
      {"exact length", static_cast<uint32_t>(archive.size()), true},
      {"length past the file", 0xFFFFFF, true},
      {"length that cuts the archive", 40, false},
  };
  for (const wrapper_case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<uint8_t> wrapped(128);
    wrapped[0] = 0x0A, wrapped[1] = 0x47, wrapped[2] = 0x4C, wrapped[0x12] = 0x02;
    wrapped[4] = 0xE0, wrapped[5] = 0x02, wrapped[6] = 0x80;
    wrapped[0x14] = static_cast<uint8_t>(test.declared_length);
    wrapped[0x15] = static_cast<uint8_t>(test.declared_length >> 8);
    wrapped[0x16] = static_cast<uint8_t>(test.declared_length >> 16);
    wrapped.insert(wrapped.end(), archive.begin(), archive.end());
    wrapped.resize((wrapped.size() + 127) / 128 * 128);
    result<nufx_archive> read = read_nufx_archive(wrapped, "X.BXY");
    EXPECT_EQ(read.ok(), test.reads);
    if (read.ok()) {
      EXPECT_EQ(read.value().records.at(0).name, "F");
    }
  }
}
