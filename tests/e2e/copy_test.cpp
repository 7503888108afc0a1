// COPYFILE and COPYFOLDER end to end: files and folder trees copied from a
// volume built by the tests into another image (or the same one), read back
// with the tests' own reader: the same bytes, holes and metadata, the
// destination written whole or not at all, and the source never changed.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "apple2/disk_images.h"
#include "host/host_file.h"
#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace test_support {

// A record that differs is shown field by field.
void PrintTo(const entry_record& record, std::ostream* out) {
  *out << std::hex << "{created " << record.creation_date << "/" << record.creation_time << ", modified "
       << record.modification_date << "/" << record.modification_time << ", lowercase " << record.lowercase
       << ", access " << int{record.access} << ", aux " << record.aux_type << std::dec << ", blocks "
       << record.blocks_used << ", " << record.data_holes.size() << "+" << record.resource_holes.size()
       << " holes, header " << std::hex << record.header_creation_date << "/" << record.header_creation_time << " "
       << record.header_lowercase << " " << int{record.header_access} << std::dec << "}";
}

}  // namespace test_support

namespace {

// Every field of the copied entries differs from the builder's defaults and
// from one file to the next: a field dropped or taken from another file shows.
struct source_file {
  const char* name;  // as stored
  uint16_t lowercase;
  uint8_t file_type;
  uint16_t aux_type;
  uint8_t access;
  uint16_t creation_date;
  uint16_t creation_time;
  uint16_t modification_date;
  uint16_t modification_time;
};

// "Read.Me": lower-case e, a, d and e; VERSIONED: no lower-case flags, so its
// version bytes are $24 (created) and $05 (least); LOCKED: read and backup only.
const source_file read_me{"READ.ME", 0xB900, 0x04, 0x1234, 0xE3, 0x2C45, 0x0A05, 0x3A9C, 0x1131};
const source_file versioned{"VERSIONED", 0x0524, 0xFF, 0x2000, 0xC3, 0x1E21, 0x0102, 0x2F8F, 0x170B};
const source_file locked{"LOCKED", 0x0000, 0x06, 0x0800, 0x21, 0x28A3, 0x0E30, 0x32F4, 0x0F1D};
const source_file forked{"FORKED", 0x8000, 0xC1, 0x0002, 0xE3, 0x26B7, 0x0617, 0x3421, 0x0C2A};
const source_file sparse{"SPARSE", 0x0000, 0x06, 0x4000, 0xE3, 0x2A5E, 0x1309, 0x3165, 0x0526};
const source_file big_sparse{"BIG.SPARSE", 0xA000, 0x06, 0x0000, 0xE3, 0x2461, 0x0001, 0x2E48, 0x163B};
const source_file empty{"EMPTY", 0x0000, 0x04, 0x0000, 0xE3, 0x2012, 0x0200, 0x2D33, 0x0800};

file_options options_of(const source_file& file, bool is_sparse = false) {
  return {.file_type = file.file_type,
          .aux_type = file.aux_type,
          .access = file.access,
          .lowercase = file.lowercase,
          .sparse = is_sparse,
          .creation_date = file.creation_date,
          .creation_time = file.creation_time,
          .modification_date = file.modification_date,
          .modification_time = file.modification_time};
}

// Bytes with no zero byte, then the listed 512-byte pieces cleared: with the
// builder's sparse option those pieces are holes.
std::vector<uint8_t> bytes_with_holes(size_t length, std::initializer_list<int> holes, uint8_t seed) {
  std::vector<uint8_t> bytes = pattern_bytes(length, seed);
  for (uint8_t& byte : bytes)
    if (byte == 0) byte = 0xA5;
  for (int piece : holes)
    for (size_t i = static_cast<size_t>(piece) * 512; i < std::min(length, static_cast<size_t>(piece + 1) * 512); ++i)
      bytes[i] = 0;
  return bytes;
}

std::array<uint8_t, 18> finder_info(uint8_t first) {
  std::array<uint8_t, 18> info{};
  for (size_t i = 0; i < info.size(); ++i) info[i] = static_cast<uint8_t>(first + 3 * i);
  return info;
}

// Gives a folder made by the builder dates, an access byte and version bytes
// of its own, in its entry and in its header.
void set_folder_fields(volume_builder& volume, const directory_handle& folder, uint16_t creation_date,
                       uint16_t modification_date, uint8_t access) {
  uint8_t* entry = volume.block(folder.entry_block) + folder.entry_offset;
  auto put16 = [](uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
  };
  put16(entry + 24, creation_date);
  put16(entry + 26, 0x0B1E);
  put16(entry + 33, modification_date);
  put16(entry + 35, 0x1402);
  entry[30] = access;
  uint8_t* header = volume.block(folder.blocks.front());
  put16(header + 28, creation_date);
  put16(header + 30, 0x0B1E);
  header[34] = static_cast<uint8_t>(access & 0xC3);
}

// /SRC with /SRC/Docs holding one file of each kind (the tree only with
// room for it) and two folders, one of them empty, and LOCKED in the volume
// directory.
volume_builder source_volume(int blocks = 1600, bool with_tree = true) {
  volume_builder volume(blocks, "SRC");
  directory_handle docs = volume.add_folder(volume.root(), "DOCS", 0xB800);  // "Docs"
  set_folder_fields(volume, docs, 0x2B6A, 0x3307, 0xE1);
  volume.add_file(docs, read_me.name, bytes_with_holes(1300, {}, 3), options_of(read_me));
  volume.add_file(docs, versioned.name, bytes_with_holes(90, {}, 5), options_of(versioned));
  volume.add_forked_file(docs, forked.name, bytes_with_holes(1500, {}, 7), bytes_with_holes(700, {}, 9),
                         finder_info(0x11), finder_info(0x52), options_of(forked));
  volume.add_file(docs, sparse.name, bytes_with_holes(20 * 512 + 17, {3, 4, 10}, 11), options_of(sparse, true));
  if (with_tree)
    volume.add_file(docs, big_sparse.name, bytes_with_holes(300 * 512, {1, 2, 200, 255, 256, 257, 299}, 13),
                    options_of(big_sparse, true));
  volume.add_file(docs, empty.name, {}, options_of(empty));
  directory_handle inner = volume.add_folder(docs, "INNER");
  set_folder_fields(volume, inner, 0x2A21, 0x3190, 0xC3);
  volume.add_file(inner, "DEEP", bytes_with_holes(2000, {}, 15));
  volume.add_folder(docs, "HOLLOW");
  volume.add_file(volume.root(), locked.name, bytes_with_holes(600, {}, 17), options_of(locked));
  return volume;
}

class CopyTest : public ::testing::Test {
 protected:
  std::string source_path() const { return scratch.file("src.po"); }
  std::string destination_path() const { return scratch.file("dst.po"); }

  void SetUp() override { source_volume().save(source_path()); }

  void make_destination(int blocks = 1600) {
    volume_builder volume(blocks, "DST");
    volume.save(destination_path());
  }

  run_result copy_file(const std::string& file, const std::string& folder) const {
    return run_prodisk({"COPYFILE", source_path(), file, destination_path(), folder});
  }
  run_result copy_folder(const std::string& folder, const std::string& target) const {
    return run_prodisk({"COPYFOLDER", source_path(), folder, destination_path(), target});
  }

  // Each file and folder below `from` in `source` is in `copy` below `to`,
  // with the same contents and record; `copy` holds nothing else below `to`.
  static void expect_copied(const volume_snapshot& source, const std::string& from, const volume_snapshot& copy,
                            const std::string& to) {
    EXPECT_EQ(copy.problems, std::vector<std::string>{});
    size_t copied = 0;
    for (const auto& [path, record] : source.records) {
      if (!path.starts_with(from + "/")) continue;
      std::string copy_path = to + path.substr(from.size());
      SCOPED_TRACE(path + " as " + copy_path);
      ++copied;
      ASSERT_TRUE(copy.records.contains(copy_path));
      EXPECT_EQ(copy.records.at(copy_path), record);
      EXPECT_EQ(copy.folders.contains(copy_path), source.folders.contains(path));
      if (source.files.contains(path)) {
        EXPECT_EQ(copy.files.at(copy_path), source.files.at(path));
      }
    }
    size_t below = 0;
    for (const auto& entry : copy.records) below += entry.first.starts_with(to + "/") ? 1 : 0;
    EXPECT_EQ(below, copied);
  }

  std::string heading(const std::string& line) const { return banner() + line; }

  temp_folder scratch;
};

}  // namespace

// Each kind of file comes over whole: name and letter case, type, aux type,
// access, both dates, the version bytes, both forks with the Finder
// information, and every hole of a sparse sapling and tree.
TEST_F(CopyTest, CopyFileKeepsEverythingTheEntryHolds) {
  volume_snapshot source = read_volume(source_path());
  ASSERT_EQ(source.problems, std::vector<std::string>{});
  ASSERT_EQ(source.records.at("/SRC/DOCS/SPARSE").data_holes, (std::vector<int>{3, 4, 10}));
  std::vector<uint8_t> source_bytes = read_file(source_path());
  struct copy_case {
    const char* typed_path;  // as the user types it
    const char* stored_path;
  };
  const copy_case cases[] = {
      {"/SRC/Docs/Read.Me", "/SRC/DOCS/READ.ME"},
      {"/SRC/DOCS/VERSIONED", "/SRC/DOCS/VERSIONED"},
      {"/SRC/LOCKED", "/SRC/LOCKED"},
      {"/SRC/DOCS/FORKED", "/SRC/DOCS/FORKED"},
      {"/SRC/DOCS/SPARSE", "/SRC/DOCS/SPARSE"},
      {"/SRC/DOCS/BIG.SPARSE", "/SRC/DOCS/BIG.SPARSE"},
      {"/SRC/DOCS/EMPTY", "/SRC/DOCS/EMPTY"},
  };
  for (const copy_case& c : cases) {
    SCOPED_TRACE(c.typed_path);
    make_destination();
    run_result result = copy_file(c.typed_path, "/DST/In");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, heading("  - Copy file '" + std::string(c.typed_path) + "' to folder '/DST/In' :\n" +
                                     "      + Add Folder : /DST/In\n"));
    volume_snapshot copy = read_volume(destination_path());
    EXPECT_EQ(copy.problems, std::vector<std::string>{});
    std::string name = std::string(c.stored_path).substr(std::string(c.stored_path).rfind('/'));
    ASSERT_TRUE(copy.files.contains("/DST/IN" + name));
    EXPECT_EQ(copy.files.at("/DST/IN" + name), source.files.at(c.stored_path));
    EXPECT_EQ(copy.records.at("/DST/IN" + name), source.records.at(c.stored_path));
    EXPECT_EQ(copy.files.size(), 1u);
  }
  EXPECT_EQ(read_file(source_path()), source_bytes);
}

// A folder comes over with everything below it, its folders with their own
// dates and access, an empty folder as an empty folder; the volume's own path
// copies the whole volume into the target folder.
TEST_F(CopyTest, CopyFolderCopiesTheTreeBelowIt) {
  volume_snapshot source = read_volume(source_path());
  make_destination();
  run_result result = copy_folder("/SRC/Docs", "/DST");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, heading("  - Copy folder '/SRC/Docs' to '/DST' :\n"
                                   "      + Add Folder : /DST/Docs\n"
                                   "      o Copy File  : /DST/Docs/BiG.SPARSE\n"
                                   "      o Copy File  : /DST/Docs/EMPTY\n"
                                   "      o Copy File  : /DST/Docs/FORKED\n"
                                   "      o Copy File  : /DST/Docs/Read.Me\n"
                                   "      o Copy File  : /DST/Docs/SPARSE\n"
                                   "      o Copy File  : /DST/Docs/VERSIONED\n"
                                   "      + Add Folder : /DST/Docs/HOLLOW\n"
                                   "      + Add Folder : /DST/Docs/INNER\n"
                                   "      o Copy File  : /DST/Docs/INNER/DEEP\n"
                                   "    => File(s) : 7,  Folder(s) : 3,  Error(s) : 0\n"));
  volume_snapshot copy = read_volume(destination_path());
  expect_copied(source, "/SRC/DOCS", copy, "/DST/DOCS");
  EXPECT_EQ(copy.records.at("/DST/DOCS"), source.records.at("/SRC/DOCS"));

  result = copy_folder("/SRC", "/DST/WHOLE");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.output.find("    => File(s) : 8,  Folder(s) : 4,  Error(s) : 0\n"), std::string::npos)
      << result.output;
  expect_copied(source, "/SRC", read_volume(destination_path()), "/DST/WHOLE");
}

// A copy that cannot be completed leaves the destination as it was, byte for
// byte, and says why; the source is only read.
TEST_F(CopyTest, ACopyThatCannotCompleteWritesNothing) {
  std::vector<uint8_t> source_bytes = read_file(source_path());
  // 280 blocks, of which two files take all but 12: room for some of DOCS,
  // not for the 19 blocks of SPARSE.
  volume_builder small(280, "DST");
  small.add_file(small.root(), "FILLER", bytes_with_holes(255 * 512, {}, 19));
  small.add_file(small.root(), "FILLER2", bytes_with_holes(4 * 512, {}, 23));
  small.save(destination_path());
  ASSERT_EQ(read_volume(destination_path()).free_blocks, 12);
  std::vector<uint8_t> before = read_file(destination_path());

  run_result file = copy_file("/SRC/DOCS/SPARSE", "/DST");
  EXPECT_EQ(file.exit_code, 5);
  EXPECT_EQ(file.output, heading("  - Copy file '/SRC/DOCS/SPARSE' to folder '/DST' :\n"
                                 "  Error : No enough space in the image : '9728' bytes required ('6144' bytes "
                                 "available).\n"));
  EXPECT_EQ(read_file(destination_path()), before);

  run_result folder = copy_folder("/SRC/DOCS", "/DST");
  EXPECT_EQ(folder.exit_code, 5);
  EXPECT_NE(folder.output.find("      o Copy File  : /DST/Docs/SPARSE\n  Error : No enough space in the image"),
            std::string::npos)
      << folder.output;
  EXPECT_TRUE(folder.output.ends_with("    => Nothing written : '" + destination_path() +
                                      "' is left as it was.\n"
                                      "    => File(s) : 0,  Folder(s) : 0,  Error(s) : 5\n"))
      << folder.output;
  EXPECT_EQ(read_file(destination_path()), before);
  EXPECT_EQ(read_file(source_path()), source_bytes);
}

// A folder that exists on the destination is copied into; a name taken there
// by a file refuses the copy, which then changes nothing.
TEST_F(CopyTest, CopyFolderOntoNamesThatExist) {
  struct clash_case {
    const char* what;
    std::function<void(volume_builder&)> prepare;
    int exit_code;
    const char* expected;  // a part of the output
  };
  const clash_case cases[] = {
      {"a folder of that name, with other files",
       [](volume_builder& volume) {
         directory_handle docs = volume.add_folder(volume.root(), "DOCS");
         volume.add_file(docs, "OTHER", bytes_with_holes(100, {}, 21));
       },
       0, "    => File(s) : 7,  Folder(s) : 2,  Error(s) : 0\n"},
      {"a file of a copied file's name",
       [](volume_builder& volume) {
         directory_handle docs = volume.add_folder(volume.root(), "DOCS");
         volume.add_file(docs, "EMPTY", bytes_with_holes(100, {}, 21));
       },
       5,
       "      o Copy File  : /DST/Docs/EMPTY\n"
       "  Error : Invalid target location. A file already exist with the same name 'EMPTY'.\n"},
      {"a file of the folder's name",
       [](volume_builder& volume) { volume.add_file(volume.root(), "DOCS", bytes_with_holes(100, {}, 21)); }, 5,
       "  Error : Invalid Prodos Folder name. The name is already used by a File 'Docs'.\n"
       "    => Nothing written : '"},
  };
  volume_snapshot source = read_volume(source_path());
  for (const clash_case& c : cases) {
    SCOPED_TRACE(c.what);
    volume_builder volume(1600, "DST");
    c.prepare(volume);
    volume.save(destination_path());
    std::vector<uint8_t> before = read_file(destination_path());
    volume_snapshot existing = read_volume(destination_path());

    run_result result = copy_folder("/SRC/DOCS", "/DST");
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
    volume_snapshot after = read_volume(destination_path());
    if (c.exit_code != 0) {
      EXPECT_EQ(read_file(destination_path()), before);
      continue;
    }
    // Merged: what was there stays as it was, the folder keeps its own fields.
    EXPECT_EQ(after.problems, std::vector<std::string>{});
    EXPECT_EQ(after.files.at("/DST/DOCS/OTHER"), existing.files.at("/DST/DOCS/OTHER"));
    EXPECT_EQ(after.records.at("/DST/DOCS"), existing.records.at("/DST/DOCS"));
    for (const auto& [path, file] : source.files) {
      if (path.starts_with("/SRC/DOCS/")) {
        EXPECT_EQ(after.files.at("/DST" + path.substr(4)), file) << path;
      }
    }
  }
}

// Source and destination the same image: loaded once; a folder copied into
// itself copies what it held before the copy, not its own copies.
TEST_F(CopyTest, CopyWithinOneImage) {
  volume_snapshot source = read_volume(source_path());
  run_result file = run_prodisk({"COPYFILE", source_path(), "/SRC/DOCS/FORKED", source_path(), "/SRC"});
  EXPECT_EQ(file.exit_code, 0);
  EXPECT_EQ(file.output, heading("  - Copy file '/SRC/DOCS/FORKED' to folder '/SRC' :\n"));

  run_result folder = run_prodisk({"COPYFOLDER", source_path(), "/SRC/DOCS", source_path(), "/SRC/DOCS/INNER"});
  EXPECT_EQ(folder.exit_code, 0);
  EXPECT_NE(folder.output.find("      o Copy File  : /SRC/DOCS/INNER/Docs/INNER/DEEP\n"
                               "    => File(s) : 7,  Folder(s) : 3,  Error(s) : 0\n"),
            std::string::npos)
      << folder.output;

  volume_snapshot after = read_volume(source_path());
  EXPECT_EQ(after.problems, std::vector<std::string>{});
  EXPECT_EQ(after.files.at("/SRC/FORKED"), source.files.at("/SRC/DOCS/FORKED"));
  EXPECT_EQ(after.records.at("/SRC/FORKED"), source.records.at("/SRC/DOCS/FORKED"));
  EXPECT_EQ(after.files.at("/SRC/DOCS/INNER/DOCS/INNER/DEEP"), source.files.at("/SRC/DOCS/INNER/DEEP"));
  EXPECT_FALSE(after.folders.contains("/SRC/DOCS/INNER/DOCS/INNER/DOCS"));
  for (const auto& [path, record] : source.records)
    EXPECT_EQ(after.records.at(path).creation_date, record.creation_date) << path;
}

// What is refused before anything is copied.
TEST_F(CopyTest, RefusedCopies) {
  make_destination();
  std::vector<uint8_t> before = read_file(destination_path());
  struct refusal_case {
    std::vector<std::string> words;
    int exit_code;
    std::string ending;
  };
  const refusal_case cases[] = {
      {{"COPYFILE", source_path(), "/SRC/NOTHERE", destination_path(), "/DST"},
       5,
       "  Error : Can't get file from Image, File not found.\n"},
      {{"COPYFILE", source_path(), "/SRC/DOCS", destination_path(), "/DST"},
       5,
       "  Error : Can't get file from Image, File not found.\n"},
      {{"COPYFILE", source_path(), "/SRC/LOCKED", destination_path(), "/OTHER"},
       5,
       "  Error : Invalid Prodos Volume name : OTHER\n"},
      {{"COPYFOLDER", source_path(), "/SRC/NOTHERE", destination_path(), "/DST"},
       5,
       "  Error : Can't get folder from Image, Folder not found.\n"
       "    => File(s) : 0,  Folder(s) : 0,  Error(s) : 1\n"},
      {{"COPYFOLDER", source_path(), "/SRC/DOCS", destination_path(), "/OTHER"},
       5,
       "  Error : Invalid Prodos Volume name : OTHER\n"
       "    => Nothing written : '" +
           destination_path() +
           "' is left as it was.\n"
           "    => File(s) : 0,  Folder(s) : 0,  Error(s) : 1\n"},
      {{"COPYFILE", scratch.file("none.po"), "/SRC/LOCKED", destination_path(), "/DST"}, 3, ""},
      {{"COPYFILE", source_path(), "/SRC/LOCKED", scratch.file("none.po"), "/DST"}, 3, ""},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.words[2] + " " + c.words[3] + " " + c.words[4]);
    run_result result = run_prodisk(c.words);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_TRUE(result.output.ends_with(c.ending)) << result.output;
    EXPECT_EQ(read_file(destination_path()), before);
  }
}

// A file whose blocks lie beyond the end of a cut-off image reads partly as
// zeros: that is not the file, and it is not copied.
TEST_F(CopyTest, AFileBeyondTheEndOfACutImageIsNotCopied) {
  volume_builder volume(1600, "SRC");
  volume.add_file(volume.root(), "WHOLE", bytes_with_holes(1000, {}, 25));
  volume.add_file(volume.root(), "CUT", bytes_with_holes(20 * 512, {}, 27));
  std::vector<uint8_t> bytes = volume.bytes();
  bytes.resize(20 * 512);  // CUT: index block 10, data blocks 11-30, of which 20-30 are gone
  write_file(source_path(), bytes);
  make_destination();
  std::vector<uint8_t> before = read_file(destination_path());

  run_result cut = copy_file("/SRC/CUT", "/DST");
  EXPECT_EQ(cut.exit_code, 5);
  EXPECT_TRUE(
      cut.output.ends_with("  Error : File '/SRC/CUT' lies partly beyond the end of the image : 11 block(s) "
                           "read as zeros.\n"))
      << cut.output;
  EXPECT_EQ(read_file(destination_path()), before);

  run_result whole = copy_file("/SRC/WHOLE", "/DST");
  EXPECT_EQ(whole.exit_code, 0) << whole.output;
  EXPECT_TRUE(read_volume(destination_path()).files.contains("/DST/WHOLE"));
}

// Any container into any other: the volume is read and written through each
// image's own form, and read back here with the tests' own converters.
TEST(CopyContainers, FilesCrossBetweenContainers) {
  struct form {
    const char* extension;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> from_po;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> to_po;
  };
  auto same = [](const std::vector<uint8_t>& bytes) { return bytes; };
  auto with_2mg_header = [](const std::vector<uint8_t>& po) {
    std::vector<uint8_t> file(64 + po.size(), 0);
    std::copy_n("2IMGTEST", 8, file.begin());
    file[8] = 64;
    file[10] = 1;
    file[12] = 1;  // ProDOS order
    file[20] = 280 & 0xFF;
    file[21] = 280 >> 8;
    file[24] = 64;
    file[29] = 0x30;
    file[30] = 0x02;  // 143,360 bytes
    std::copy(po.begin(), po.end(), file.begin() + 64);
    return file;
  };
  auto without_2mg_header = [](const std::vector<uint8_t>& file) {
    return std::vector<uint8_t>(file.begin() + 64, file.end());
  };
  auto to_woz = [](const std::vector<uint8_t>& po) { return apple2::po_to_woz(po, 2); };
  const form forms[] = {
      {".po", same, same},
      {".do", apple2::po_to_do, apple2::do_to_po},
      {".2mg", with_2mg_header, without_2mg_header},
      {".nib", apple2::po_to_nib, apple2::nib_to_po},
      {".woz", to_woz, apple2::woz_to_po},
  };
  std::vector<uint8_t> source_po = source_volume(280, false).bytes();
  volume_snapshot source = read_volume_bytes(source_po);
  std::vector<uint8_t> destination_po = volume_builder(280, "DST").bytes();
  for (size_t i = 0; i < std::size(forms); ++i) {
    const form& from = forms[i];
    const form& to = forms[(i + 1) % std::size(forms)];
    SCOPED_TRACE(std::string(from.extension) + " into " + to.extension);
    temp_folder folder;
    std::string source_path = folder.file(std::string("src") + from.extension);
    std::string destination_path = folder.file(std::string("dst") + to.extension);
    write_file(source_path, from.from_po(source_po));
    write_file(destination_path, to.from_po(destination_po));
    run_result result = run_prodisk({"COPYFOLDER", source_path, "/SRC/DOCS", destination_path, "/DST"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    volume_snapshot copy = read_volume_bytes(to.to_po(read_file(destination_path)));
    EXPECT_EQ(copy.problems, std::vector<std::string>{});
    for (const auto& [path, file] : source.files)
      if (path.starts_with("/SRC/DOCS/")) {
        ASSERT_TRUE(copy.files.contains("/DST" + path.substr(4))) << path;
        EXPECT_EQ(copy.files.at("/DST" + path.substr(4)), file) << path;
        EXPECT_EQ(copy.records.at("/DST" + path.substr(4)), source.records.at(path)) << path;
      }
    EXPECT_EQ(read_volume_bytes(from.to_po(read_file(source_path))).files, source.files);
  }
}

#ifndef _WIN32
namespace {

// prodisk under a time limit: a copy that waits for a lock it will never get
// ends with 124 instead of hanging the suite.
run_result run_prodisk_limited(const std::vector<std::string>& arguments, int seconds = 30) {
  std::vector<std::string> words = {"timeout", std::to_string(seconds), prodisk_binary()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return run_program("/usr/bin/timeout", words);
}

}  // namespace

// One image named by two paths, a symbolic link or a second hard link, is one
// image: two loads of it would each lock it, and the second would wait for
// the first for ever.
TEST_F(CopyTest, OneImageByTwoPathsIsLoadedOnce) {
  fs::create_symlink(source_path(), scratch.file("link.po"));
  fs::create_hard_link(source_path(), scratch.file("hard.po"));
  for (const char* other : {"link.po", "hard.po"}) {
    SCOPED_TRACE(other);
    run_result result = run_prodisk_limited({"COPYFILE", source_path(), "/SRC/LOCKED", scratch.file(other),
                                             "/SRC/AGAIN." + std::string(other).substr(0, 4)});
    EXPECT_EQ(result.exit_code, 0) << result.output;
  }
  volume_snapshot after = read_volume(source_path());
  EXPECT_EQ(after.problems, std::vector<std::string>{});
  EXPECT_TRUE(after.files.contains("/SRC/AGAIN.LINK/LOCKED"));
  EXPECT_TRUE(after.files.contains("/SRC/AGAIN.HARD/LOCKED"));
}

// The copy shares the source with other readers and holds the destination
// alone: it runs while another program reads the source, and waits while
// another program reads the destination.
TEST_F(CopyTest, TheSourceIsSharedTheDestinationHeldAlone) {
  make_destination();
  std::vector<uint8_t> before = read_file(destination_path());
  {
    host_file reader;
    ASSERT_TRUE(reader.open(source_path(), host_open_mode::lock));
    ASSERT_EQ(reader.try_lock(host_lock_mode::shared), host_lock_result::locked);
    EXPECT_EQ(run_prodisk_limited({"COPYFILE", source_path(), "/SRC/LOCKED", destination_path(), "/DST"}).exit_code, 0);
  }
  EXPECT_TRUE(read_volume(destination_path()).files.contains("/DST/LOCKED"));
  write_file(destination_path(), before);
  {
    host_file reader;
    ASSERT_TRUE(reader.open(destination_path(), host_open_mode::lock));
    ASSERT_EQ(reader.try_lock(host_lock_mode::shared), host_lock_result::locked);
    EXPECT_EQ(run_prodisk_limited({"COPYFILE", source_path(), "/SRC/LOCKED", destination_path(), "/DST"}, 3).exit_code,
              124);
  }
  EXPECT_EQ(read_file(destination_path()), before);
}

// Copies between two images in both directions at once: each locks both, in
// one order, so none waits for another that waits for it.
TEST_F(CopyTest, CrossedCopiesAtOnceAllFinish) {
  make_destination();
  std::vector<std::vector<std::string>> commands;
  for (int i = 1; i <= 6; ++i) {
    std::string n = std::to_string(i);
    commands.push_back({"COPYFILE", source_path(), "/SRC/LOCKED", destination_path(), "/DST/FROM" + n});
    commands.push_back({"COPYFILE", destination_path(), "/DST/FROM" + n + "/LOCKED", source_path(), "/SRC/BACK" + n});
  }
  std::vector<run_result> results(commands.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < commands.size(); ++i)
    threads.emplace_back([&, i]() { results[i] = run_prodisk_limited(commands[i]); });
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(commands[i][2] + " to " + commands[i][4]);
    EXPECT_NE(results[i].exit_code, 124) << "waited for ever";
  }
  volume_snapshot source = read_volume(source_path());
  volume_snapshot destination = read_volume(destination_path());
  EXPECT_EQ(source.problems, std::vector<std::string>{});
  EXPECT_EQ(destination.problems, std::vector<std::string>{});
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(destination.files.contains("/DST/FROM" + std::to_string(i) + "/LOCKED"));
}
#endif

// Each shared sample volume copied whole into a new image: every file and
// folder with the same bytes and record through the tests' reader. A hole
// stays a hole; a real disk's hole at a sapling's or tree's first block is
// stored as a block of zeros, as every new file's first block is.
TEST(CopyFixtures, EachSampleVolumeCopiesWhole) {
  std::vector<fs::path> images = shared_fixture_images();
  if (images.empty()) GTEST_SKIP() << "shared sample images are not present";
  for (const fs::path& image : images) {
    std::string name = image.filename().string();
    if (name.starts_with("dos33")) continue;  // holds no ProDOS volume
    SCOPED_TRACE(name);
    std::string extension = image.extension().string();
    std::vector<uint8_t> bytes = read_file(image);
    std::vector<uint8_t> po = extension == ".2mg"
                                  ? std::vector<uint8_t>(bytes.begin() + 64,
                                                         bytes.begin() + 64 +
                                                             (static_cast<long>(bytes.size()) - 64) / 512 * 512)
                              : extension == ".do" || extension == ".dsk" ? apple2::do_to_po(bytes)
                              : extension == ".woz"                       ? apple2::woz_to_po(bytes)
                                                                          : bytes;
    volume_snapshot source = read_volume_bytes(po);
    temp_folder folder;
    std::string copy_path = folder.file("copy.po");
    volume_builder(16384, "COPY").save(copy_path);
    run_result result = run_prodisk({"COPYFOLDER", image.string(), "/" + source.volume_name, copy_path, "/COPY"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    volume_snapshot copy = read_volume(copy_path);
    const std::string from = "/" + source.volume_name;
    // The copy brings no problem of its own. What it keeps as stored, it
    // keeps with a real disk's quirks (a folder whose header gives another
    // creation moment than its entry); a file it writes anew may lose one (a
    // sapling whose EOF its blocks cannot reach comes out a tree).
    std::set<std::string> source_problems;
    for (const std::string& problem : source.problems) source_problems.insert("/COPY" + problem.substr(from.size()));
    for (const std::string& problem : copy.problems) EXPECT_TRUE(source_problems.contains(problem)) << problem;
    EXPECT_EQ(copy.records.size(), source.records.size());
    for (const auto& [path, record] : source.records) {
      std::string copied = "/COPY" + path.substr(from.size());
      SCOPED_TRACE(path);
      ASSERT_TRUE(copy.records.contains(copied));
      const entry_record& got = copy.records.at(copied);
      EXPECT_EQ(got.creation_date, record.creation_date);
      EXPECT_EQ(got.creation_time, record.creation_time);
      EXPECT_EQ(got.modification_date, record.modification_date);
      EXPECT_EQ(got.modification_time, record.modification_time);
      EXPECT_EQ(got.lowercase, record.lowercase);
      EXPECT_EQ(got.access, record.access);
      EXPECT_EQ(got.aux_type, record.aux_type);
      EXPECT_EQ(got.finder_info, record.finder_info);
      EXPECT_EQ(got.header_creation_date, record.header_creation_date);
      EXPECT_EQ(got.header_creation_time, record.header_creation_time);
      EXPECT_EQ(got.header_lowercase, record.header_lowercase);
      EXPECT_EQ(got.header_access, record.header_access);
      if (!source.files.contains(path)) continue;
      const file_snapshot& file = source.files.at(path);
      const file_snapshot& got_file = copy.files.at(copied);
      EXPECT_EQ(got_file.name_case, file.name_case);
      EXPECT_EQ(got_file.file_type, file.file_type);
      EXPECT_EQ(got_file.has_resource, file.has_resource);
      EXPECT_TRUE(got_file.data == file.data) << "data differs";
      EXPECT_TRUE(got_file.resource == file.resource) << "resource fork differs";
      for (const auto& [holes, got_holes] :
           {std::pair{&record.data_holes, &got.data_holes}, std::pair{&record.resource_holes, &got.resource_holes}})
        for (int hole : *holes) {
          if (hole != 0) {
            EXPECT_TRUE(std::binary_search(got_holes->begin(), got_holes->end(), hole)) << "hole " << hole;
          }
        }
    }
  }
}
