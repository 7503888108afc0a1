// The NuFX reader against archives that NuLib2, an independent
// implementation, makes: every fork it stores, uncompressed or with LZW/2,
// reads back byte for byte with its attributes. Skipped when NuLib2 is not
// installed (tools/install-deps.sh installs it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/nufx_layout.h"
#include "archive/nufx_reader.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Contents that LZW/2 meets in practice: runs (RLE), text (long strings, a
// table that fills and is cleared), noise (chunks stored without LZW).
std::vector<uint8_t> sample_contents(int kind, size_t length) {
  std::vector<uint8_t> bytes(length);
  uint32_t seed = 12345u + static_cast<uint32_t>(kind);
  for (size_t at = 0; at < length; ++at) {
    seed = seed * 1103515245u + 12345u;
    switch (kind) {
      case 0: bytes[at] = (at / 300) % 2 ? 0xDB : 0x00; break;
      case 1: bytes[at] = static_cast<uint8_t>("THE QUICK BROWN FOX JUMPS "[(seed >> 16) % 26]); break;
      case 2: bytes[at] = static_cast<uint8_t>(seed >> 16); break;
      default: bytes[at] = static_cast<uint8_t>((at * at) >> 7); break;
    }
  }
  return bytes;
}

struct stored_file {
  const char* name;
  int kind;
  size_t length;
};

const stored_file samples[] = {
    {"EMPTY", 0, 0},     {"RUNS", 0, 9000},        {"TEXT.SHORT", 1, 100}, {"TEXT.LONG", 1, 150000},
    {"NOISE", 2, 20000}, {"CHUNK.EXACT", 3, 8192}, {"MIXED", 3, 70001},
};

}  // namespace

TEST(NufxReader, ReadsWhatNuLib2Stores) {
  if (!nulib2_available()) GTEST_SKIP() << "nulib2 is not installed";
  // "-a0": stored as they are; "-a": NuLib2's default, LZW/2.
  for (const char* add : {"-a0", "-a"}) {
    SCOPED_TRACE(std::string("nulib2 ") + add);
    temp_folder folder;
    for (const stored_file& sample : samples)
      write_file(folder.file(sample.name), sample_contents(sample.kind, sample.length));
    std::string archive = folder.file("ARCHIVE.SHK");
    std::string command = "cd '" + folder.path().string() + "' && nulib2 " + add + " ARCHIVE.SHK";
    for (const stored_file& sample : samples) command += std::string(" ") + sample.name;
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
    result<nufx_archive> read = read_nufx_archive(read_file(archive), archive);
    ASSERT_TRUE(read.ok()) << read.error().messages()[0];
    const nufx_archive& shk = read.value();
    ASSERT_EQ(shk.records.size(), std::size(samples));
    for (size_t n = 0; n < shk.records.size(); ++n) {
      const nufx_record& record = shk.records[n];
      EXPECT_EQ(record.name, samples[n].name);
      const nufx_thread* fork = record.data_thread(nufx::kind_data_fork);
      ASSERT_NE(fork, nullptr);
      result<std::vector<uint8_t>> data = expand_thread(shk, record, *fork, fork->expanded_length, archive);
      ASSERT_TRUE(data.ok()) << record.name << ": " << data.error().messages()[0];
      EXPECT_EQ(data.value(), sample_contents(samples[n].kind, samples[n].length)) << record.name;
    }
  }
}

namespace {

bool plain_ascii(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// What `nulib2 -x` makes of a record's name: its separators become the host's.
std::string host_path_of(const nufx_record& record) {
  std::string path = record.name;
  std::replace(path.begin(), path.end(), record.separator, '/');
  return path;
}

}  // namespace

// Archives made by P8 ShrinkIt (LZW/1), GS/ShrinkIt (LZW/2, resource forks)
// and wrapped in Binary II: every fork reads as NuLib2 extracts it.
TEST(NufxReader, ReadsArchivesOfShrinkItAsNuLib2Does) {
  if (!nulib2_available()) GTEST_SKIP() << "nulib2 is not installed";
  struct fixture {
    const char* file;
    size_t records;
  };
  const fixture fixtures[] = {
      {"PatchHFS.shk", 5}, {"old-archive.shk", 3}, {"gshk-empty-forks.shk", 6}, {"Samples.BXY", 6}};
  for (const fixture& sample : fixtures) {
    SCOPED_TRACE(sample.file);
    std::string archive = std::string(PRODISK_SOURCE_DIR) + "/tests/fixtures/nufx/" + sample.file;
    temp_folder folder;
    ASSERT_EQ(
        std::system(("cd '" + folder.path().string() + "' && nulib2 -x '" + archive + "' >/dev/null 2>&1").c_str()), 0);
    result<nufx_archive> read = read_nufx_archive(read_file(archive), archive);
    ASSERT_TRUE(read.ok()) << read.error().messages()[0];
    ASSERT_EQ(read.value().records.size(), sample.records);
    int compared = 0;
    for (const nufx_record& record : read.value().records) {
      if (!plain_ascii(record.name)) continue;
      for (uint16_t kind : {nufx::kind_data_fork, nufx::kind_resource_fork}) {
        const nufx_thread* fork = record.data_thread(kind);
        if (fork == nullptr) continue;
        std::string extracted = folder.file(host_path_of(record) + (kind == nufx::kind_resource_fork ? "_rsrc_" : ""));
        result<std::vector<uint8_t>> bytes = expand_thread(read.value(), record, *fork, fork->expanded_length, archive);
        ASSERT_TRUE(bytes.ok()) << record.name << ": " << bytes.error().messages()[0];
        EXPECT_EQ(bytes.value(), read_file(extracted)) << extracted;
        ++compared;
      }
    }
    EXPECT_GT(compared, 0);
  }
}

// A disk archive of P8 ShrinkIt: the disk expands, LZW/1 chunk CRC checked,
// to the bytes NuLib2 extracts.
TEST(NufxReader, ExpandsTheDiskOfADiskArchive) {
  if (!nulib2_available()) GTEST_SKIP() << "nulib2 is not installed";
  std::string archive = std::string(PRODISK_SOURCE_DIR) + "/tests/fixtures/nufx/SIMPLE.DOS.SDK";
  temp_folder folder;
  ASSERT_EQ(std::system(("cd '" + folder.path().string() + "' && nulib2 -x '" + archive + "' >/dev/null 2>&1").c_str()),
            0);
  result<nufx_archive> read = read_nufx_archive(read_file(archive), archive);
  ASSERT_TRUE(read.ok()) << read.error().messages()[0];
  const nufx_record& record = read.value().records.at(0);
  ASSERT_TRUE(record.is_disk());
  EXPECT_EQ(disk_image_length(record), size_t{143360});
  result<std::vector<uint8_t>> disk = expand_thread(read.value(), record, *record.data_thread(nufx::kind_disk_image),
                                                    disk_image_length(record), archive);
  ASSERT_TRUE(disk.ok()) << disk.error().messages()[0];
  EXPECT_EQ(disk.value(), read_file(folder.file(record.name)));
}
