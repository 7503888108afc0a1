// The journal of a write-back: its encoding, the refusal of every torn or
// foreign journal, and what the next open does with one left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "disk/crc32.h"
#include "disk/image_file.h"
#include "disk/image_journal.h"
#include "host/host_write_observer.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

constexpr uint64_t image_length = 16 * 512;

// What blocks 2 and 7-9 of an 8 KB image become: one piece, then three.
const std::vector<image_change> sample_changes = {
    {1024, pattern_bytes(512, 3)},
    {7 * 512, pattern_bytes(1536, 200)},
};

std::vector<journal_record> records_over(const std::vector<uint8_t>& old) {
  std::vector<journal_record> records;
  for (const image_change& change : sample_changes) {
    journal_record record{change, {}};
    for (size_t at = 0; at < change.bytes.size(); at += journal_piece_size)
      record.old_piece_crcs.push_back(crc32_of(std::span(old).subspan(change.offset + at, journal_piece_size)));
    records.push_back(record);
  }
  return records;
}

std::vector<uint8_t> with_changes(std::vector<uint8_t> image, const std::vector<image_change>& changes) {
  for (const image_change& change : changes)
    std::copy(change.bytes.begin(), change.bytes.end(), image.begin() + static_cast<long>(change.offset));
  return image;
}

const std::vector<uint8_t> old_image = pattern_bytes(image_length, 1);

}  // namespace

TEST(ImageJournal, RecordsComeBackAsWritten) {
  std::vector<journal_record> records = records_over(old_image);
  EXPECT_EQ(decode_journal(encode_journal(image_length, records), image_length), records);
}

// A change larger than the pieces the journal is made in (deleting a large
// tree changes tens of thousands of directory blocks) comes back whole, and
// the journal ends with the CRC32 of all that comes before it.
TEST(ImageJournal, ALargeChangeIsEncodedAcrossPieces) {
  const uint64_t large_image = 1024 * 512;
  const std::vector<uint8_t> old = pattern_bytes(large_image, 2);
  std::vector<journal_record> records;
  for (const image_change& change :
       {image_change{512, pattern_bytes(300 * 512, 9)}, image_change{400 * 512, pattern_bytes(512 + 100, 4)}}) {
    journal_record record{change, {}};
    for (size_t at = 0; at < change.bytes.size(); at += journal_piece_size)
      record.old_piece_crcs.push_back(
          crc32_of(std::span(old).subspan(change.offset + at, std::min(journal_piece_size, change.bytes.size() - at))));
    records.push_back(record);
  }
  std::vector<uint8_t> journal = encode_journal(large_image, records);
  EXPECT_EQ(journal.size(), 16 + 12 + 2 * 12 + (300 + 2) * 4 + 300 * 512 + 612 + 4);
  std::span<const uint8_t> body = std::span(journal).first(journal.size() - 4);
  const uint8_t* last = journal.data() + journal.size() - 4;
  EXPECT_EQ(crc32_of(body), static_cast<uint32_t>(last[0] | last[1] << 8 | last[2] << 16 | last[3] << 24));
  EXPECT_EQ(decode_journal(journal, large_image), records);
}

// Written through the journal: the image gets every change and the journal goes.
TEST(ImageJournal, ACommitWritesEveryChangeAndLeavesNoJournal) {
  temp_folder folder;
  const std::string path = folder.file("disk.po");
  const std::vector<uint8_t> before = pattern_bytes(1024 * 512, 1);
  const std::vector<image_change> changes = {{512, pattern_bytes(300 * 512, 9)}, {400 * 512, pattern_bytes(512, 4)}};
  write_file(path, before);
  std::unique_ptr<image_file> file = image_file::open_for_update(path);
  ASSERT_TRUE(file);
  ASSERT_TRUE(commit_through_journal(*file, path, changes));
  ASSERT_TRUE(file->close());
  EXPECT_EQ(read_file(path), with_changes(before, changes));
  EXPECT_FALSE(std::filesystem::exists(journal_path_of(path)));
}

TEST(ImageJournal, TornDamagedOrForeignJournalsAreRefused) {
  std::vector<uint8_t> journal = encode_journal(image_length, records_over(old_image));
  for (size_t length = 0; length < journal.size(); ++length)
    ASSERT_FALSE(decode_journal(std::span(journal).first(length), image_length)) << "cut at " << length;
  for (size_t at = 0; at < journal.size(); at += 37) {
    std::vector<uint8_t> damaged = journal;
    damaged[at] ^= 0x10;
    ASSERT_FALSE(decode_journal(damaged, image_length)) << "byte " << at;
  }
  EXPECT_FALSE(decode_journal(journal, image_length + 512));  // written for another image
  // A record that would reach past the image, even with a good CRC.
  EXPECT_FALSE(decode_journal(encode_journal(4096, records_over(old_image)), 4096));
}

class JournalRecovery : public ::testing::Test {
 protected:
  void leave(const std::vector<uint8_t>& image, const std::vector<uint8_t>& journal_bytes) {
    write_file(image_path, image);
    write_file(journal_path_of(image_path), journal_bytes);
  }

  temp_folder folder;
  std::string image_path = folder.file("disk.po");
  std::vector<uint8_t> journal = encode_journal(image_length, records_over(old_image));
  std::vector<uint8_t> new_image = with_changes(old_image, sample_changes);
};

TEST_F(JournalRecovery, NothingToDoWithoutAJournal) {
  write_file(image_path, old_image);
  EXPECT_EQ(recover_from_journal(image_path), journal_recovery::none);
  EXPECT_EQ(read_file(image_path), old_image);
}

// Killed before the image was touched, halfway through, or after the last
// write but before the journal was removed: the same new image each time.
TEST_F(JournalRecovery, AWholeJournalFinishesTheWriteBackFromAnyPoint) {
  std::vector<uint8_t> halfway = with_changes(old_image, {sample_changes[1]});
  // The run's middle block not written yet.
  std::copy_n(old_image.begin() + 8 * 512, 512, halfway.begin() + 8 * 512);
  for (const std::vector<uint8_t>& found : {old_image, halfway, new_image}) {
    leave(found, journal);
    EXPECT_EQ(recover_from_journal(image_path), journal_recovery::replayed);
    EXPECT_EQ(read_file(image_path), new_image);
    EXPECT_FALSE(std::filesystem::exists(journal_path_of(image_path)));
  }
}

TEST_F(JournalRecovery, ATornJournalIsThrownAwayAndTheImageKept) {
  leave(old_image, std::vector<uint8_t>(journal.begin(), journal.end() - 1));
  EXPECT_EQ(recover_from_journal(image_path), journal_recovery::discarded);
  EXPECT_EQ(read_file(image_path), old_image);
  EXPECT_FALSE(std::filesystem::exists(journal_path_of(image_path)));
}

// An image replaced or changed since its journal was written, where a piece
// holds neither its old bytes nor its new ones: the journal is not its own.
TEST_F(JournalRecovery, AJournalOfAnotherImageIsThrownAway) {
  std::vector<uint8_t> other = pattern_bytes(image_length, 5);
  std::vector<uint8_t> changed_since = new_image;
  changed_since[8 * 512 + 3] ^= 0xFF;
  for (const std::vector<uint8_t>& found : {other, changed_since}) {
    leave(found, journal);
    EXPECT_EQ(recover_from_journal(image_path), journal_recovery::discarded);
    EXPECT_EQ(read_file(image_path), found);
    EXPECT_FALSE(std::filesystem::exists(journal_path_of(image_path)));
  }
}

// A record that is not aligned on the file's sectors, as a .2mg's blocks (at
// 64 + 512 n) and an encoded disk's runs of bytes are: its pieces end at file
// offsets that are multiples of 512, where a power cut may keep one sector or
// page of the write-back and lose the next.
TEST(ImageJournalPieces, PiecesEndAtTheFileSectors) {
  struct piece_case {
    uint64_t offset;
    size_t length;
    uint64_t origin;
    std::vector<size_t> lengths;
  };
  const piece_case cases[] = {
      {64, 1024, 0, {448, 512, 64}},
      {1024, 1024, 0, {512, 512}},
      {700, 100, 0, {100}},
      {1000, 30, 0, {24, 6}},
      {64, 1024, 64, {512, 512}},  // the first version: from the record's start
      {64, 0, 0, {}},
  };
  for (const piece_case& c : cases) {
    std::vector<size_t> lengths;
    for (size_t at = 0; at < c.length; at += lengths.back())
      lengths.push_back(journal_piece_length(c.offset, c.length, c.origin, at));
    EXPECT_EQ(lengths, c.lengths) << c.offset << "+" << c.length;
    EXPECT_EQ(journal_piece_count(c.offset, c.length, c.origin), c.lengths.size());
  }
}

class UnalignedJournalRecovery : public ::testing::Test {
 protected:
  // Blocks 0 and 1 of a .2mg: 1,024 bytes at file offset 64.
  static constexpr uint64_t offset = 64;
  static constexpr size_t length = 1024;

  journal_record record_from(uint64_t origin) const {
    journal_record record{{offset, pattern_bytes(length, 40)}, {}, origin};
    for (size_t at = 0; at < length;) {
      size_t piece = journal_piece_length(offset, length, origin, at);
      record.old_piece_crcs.push_back(crc32_of(std::span(old_image).subspan(offset + at, piece)));
      at += piece;
    }
    return record;
  }
  // The image with the new bytes in file bytes [from, to) alone.
  std::vector<uint8_t> written_between(size_t from, size_t to) const {
    std::vector<uint8_t> image = old_image;
    for (size_t at = from; at < to; ++at) image[at] = new_image[at];
    return image;
  }

  temp_folder folder;
  std::string image_path = folder.file("disk.2mg");
  std::vector<uint8_t> new_image = with_changes(old_image, {record_from(0).change});
};

// A power cut kept the write-back's second file sector (bytes 512-1023) and
// lost the rest: the journal is still the image's own and finishes the work.
TEST_F(UnalignedJournalRecovery, AWriteBackCutAtAFileSectorIsFinished) {
  for (const std::vector<uint8_t>& found :
       {written_between(512, 1024), written_between(offset, 512), written_between(1024, offset + length)}) {
    write_file(image_path, found);
    write_file(journal_path_of(image_path), encode_journal(image_length, {record_from(0)}));
    EXPECT_EQ(recover_from_journal(image_path), journal_recovery::replayed);
    EXPECT_EQ(read_file(image_path), new_image);
  }
}

// A journal left by the first version, whose pieces begin at the record's
// start, is judged as that version judged it: written from the record's start
// on, a piece at a time, it belongs; a byte changed since, it does not.
TEST_F(UnalignedJournalRecovery, AJournalOfTheFirstVersionIsJudgedByItsOwnPieces) {
  std::vector<uint8_t> journal = encode_journal(image_length, {record_from(offset)}, journal_version::record_pieces);
  ASSERT_EQ(std::string(journal.begin(), journal.begin() + 16), "PRODISK JOURNAL1");
  ASSERT_EQ(decode_journal(journal, image_length), std::vector<journal_record>{record_from(offset)});
  write_file(image_path, written_between(offset, offset + 512));
  write_file(journal_path_of(image_path), journal);
  EXPECT_EQ(recover_from_journal(image_path), journal_recovery::replayed);
  EXPECT_EQ(read_file(image_path), new_image);

  std::vector<uint8_t> changed_since = old_image;
  changed_since[offset + 600] ^= 0xFF;
  write_file(image_path, changed_since);
  write_file(journal_path_of(image_path), journal);
  EXPECT_EQ(recover_from_journal(image_path), journal_recovery::discarded);
  EXPECT_EQ(read_file(image_path), changed_since);
}

#ifndef _WIN32
// The journal belongs to the file, not to the path a command was given: a
// command killed while it worked through a symbolic link leaves its journal
// where a command on the real path (or through another link) looks for it.
class LinkedImageJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path() / "images");
    write_file(real_path, old_image);
    std::filesystem::create_symlink("images/disk.po", link_path);
    std::filesystem::create_symlink(folder.path() / "images", folder.path() / "also");
  }

  temp_folder folder;
  std::string real_path = folder.file("images/disk.po");
  std::string link_path = folder.file("link.po");
  std::string through_linked_folder = folder.file("also/disk.po");
  std::vector<uint8_t> new_image = with_changes(old_image, sample_changes);
};

TEST_F(LinkedImageJournal, EveryPathToTheImageFindsOneJournal) {
  for (const std::string& path : {link_path, through_linked_folder, real_path})
    EXPECT_EQ(journal_path_of(path), std::filesystem::canonical(real_path).string() + ".prodisk-journal") << path;
}

struct journal_name_keeper : host_write_observer {
  std::vector<std::string> made;
  void created(const std::string& path) override { made.push_back(path); }
  void written(const std::string&, uint64_t, std::span<const uint8_t>) override {}
  void resized(const std::string&, uint64_t) override {}
  void synced(const std::string&) override {}
  void removed(const std::string&) override {}
  void renamed(const std::string&, const std::string&) override {}
  void folder_synced(const std::string&) override {}
};

// A write-back through the link makes its journal beside the real file.
TEST_F(LinkedImageJournal, AWriteBackThroughALinkMakesItsJournalBesideTheFile) {
  std::unique_ptr<image_file> file = image_file::open_for_update(link_path);
  ASSERT_TRUE(file);
  journal_name_keeper keeper;
  set_host_write_observer(&keeper);
  bool committed = commit_through_journal(*file, link_path, sample_changes);
  set_host_write_observer(nullptr);
  ASSERT_TRUE(committed);
  ASSERT_TRUE(file->close());
  EXPECT_EQ(keeper.made, std::vector<std::string>{std::filesystem::canonical(real_path).string() + ".prodisk-journal"});
  EXPECT_EQ(read_file(real_path), new_image);
}

// A journal that such a write-back left is replayed whichever path opens the image.
TEST_F(LinkedImageJournal, AJournalBesideTheFileIsReplayedThroughEveryPath) {
  for (const std::string& path : {link_path, through_linked_folder, real_path}) {
    write_file(real_path, old_image);
    write_file(real_path + ".prodisk-journal", encode_journal(image_length, records_over(old_image)));
    EXPECT_EQ(recover_from_journal(path), journal_recovery::replayed) << path;
    EXPECT_EQ(read_file(real_path), new_image);
    EXPECT_FALSE(std::filesystem::exists(real_path + ".prodisk-journal"));
  }
}
#endif
