// 5.25-inch disks as they are shared: a volume in DOS order (.do, .dsk, a 2MG
// of format 0), in a nibble image (.nib) or in a WOZ image (.woz, versions 1
// and 2) lists, extracts and changes exactly as the same volume in a .po.
// The tests make those files from a .po with converters of their own
// (apple2/disk_images.h) and convert the results back to compare them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "apple2/disk_images.h"
#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// One way to store the same 143,360-byte volume. `to_po` must undo `from_po` exactly, because the
// tests compare volumes only after turning them back into ProDOS order.
struct container_form {
  const char* name;
  // The mixed case in names such as disk.DSK and disk.Woz also checks that the extension is
  // recognised whatever its case.
  const char* file_name;
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> from_po;
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> to_po;
};

// Builds a 64-byte 2MG header and appends the sectors in DOS order. Numbers in the header are
// little-endian, so 280 blocks is stored as 0x18, 0x01, and the data length 0x00023000 as 0x00,
// 0x30, 0x02. Other tests patch byte 12, the format, to get the other kinds of 2MG.
std::vector<uint8_t> po_to_2mg_dos_order(const std::vector<uint8_t>& po) {
  std::vector<uint8_t> file(64, 0);
  std::copy_n(
      "2IMG"
      "TEST",
      8, file.begin());
  file[8] = 64;
  file[10] = 1;
  file[12] = 0;  // DOS 3.3 order
  file[20] = 280 & 0xFF;
  file[21] = 280 >> 8;
  file[24] = 64;
  file[28] = 0x00;
  file[29] = 0x30;
  file[30] = 0x02;  // 143,360 bytes
  std::vector<uint8_t> dos = apple2::po_to_do(po);
  file.insert(file.end(), dos.begin(), dos.end());
  return file;
}

// Skips the header without reading it, so it fits only files laid out as above: data at byte 64
// and at least 143,424 bytes in all.
std::vector<uint8_t> po_of_2mg_dos_order(const std::vector<uint8_t>& file) {
  return apple2::do_to_po(std::vector<uint8_t>(file.begin() + 64, file.begin() + 64 + 143360));
}

// The list is static and returned by reference, so its elements keep their addresses. The round
// trip test relies on that when it computes an element's index from its address.
const std::vector<container_form>& forms() {
  static const std::vector<container_form> all = {
      {"DOS order", "disk.do", apple2::po_to_do, apple2::do_to_po},
      {"DOS order .dsk", "disk.DSK", apple2::po_to_do, apple2::do_to_po},
      {"2MG of DOS order", "disk.2mg", po_to_2mg_dos_order, po_of_2mg_dos_order},
      {"nibbles", "disk.nib", apple2::po_to_nib, apple2::nib_to_po},
      {"WOZ 1", "disk.woz", [](const std::vector<uint8_t>& po) { return apple2::po_to_woz(po, 1); }, apple2::woz_to_po},
      {"WOZ 2", "disk.Woz", [](const std::vector<uint8_t>& po) { return apple2::po_to_woz(po, 2); }, apple2::woz_to_po},
  };
  return all;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty: an empty string matches everywhere and the loop
  // would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Every file under `root` by its path relative to it, with its bytes; every
// folder by its path and a "/".
std::map<std::string, std::vector<uint8_t>> host_tree(const fs::path& root) {
  // The directory iterator gives no fixed order. The sorted map makes two trees comparable with
  // ==.
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_regular_file()) files[name] = read_file(entry.path());
    // Folders get an entry of their own so that an empty folder missing from one tree still shows
    // as a difference.
    if (entry.is_directory()) files[name + "/"] = {};
  }
  return files;
}

// An ASSERT here leaves only this helper: the calling test is marked as failed but goes on with
// its next line.
void run_ok(const temp_folder& folder, const std::vector<std::string>& arguments) {
  run_result result = run_prodisk(arguments, folder.path().string());
  ASSERT_EQ(result.exit_code, 0) << result.output;
  // The program words its errors in two ways, "Error :" and "Error,", so both are searched for, in
  // addition to the exit code.
  ASSERT_EQ(result.output.find("Error :"), std::string::npos) << result.output;
  ASSERT_EQ(result.output.find("Error,"), std::string::npos) << result.output;
}

// A 140 KB volume with folders, a seedling, a sapling and a tree, made with
// the commands themselves.
std::vector<uint8_t> sample_volume(const temp_folder& folder) {
  // Leaves base.po and the three source files in `folder`. By ProDOS layout the volume then uses
  // 219 of its 280 blocks: 7 for boot, directory and bitmap, 3 for the folders, 197 for tree.bin,
  // 11 for sapling.bin and 1 for seed.txt.
  run_ok(folder, {"CREATEVOLUME", "base.po", "Floppy", "140KB"});
  for (const char* path : {"/FLOPPY/ALPHA", "/FLOPPY/ALPHA/INNER", "/FLOPPY/BETA"})
    run_ok(folder, {"CREATEFOLDER", "base.po", path});
  std::vector<uint8_t> bytes(100000);
  // i * 31 alone would repeat every 256 bytes and make all sectors alike. The i / 251 term shifts
  // each one: byte 0 is 0 and byte 256 is 1, so sectors put in the wrong order show up in the
  // comparisons.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 251);
  write_file(folder.path() / "tree.bin", bytes);
  write_file(folder.path() / "sapling.bin", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5000));
  // 293 bytes, which fit in a single block.
  write_file(folder.path() / "seed.txt", std::vector<uint8_t>(bytes.begin() + 7, bytes.begin() + 300));
  run_ok(folder, {"ADDFILE", "base.po", "/FLOPPY", "tree.bin"});
  run_ok(folder, {"ADDFILE", "base.po", "/FLOPPY/ALPHA", "sapling.bin"});
  run_ok(folder, {"ADDFILE", "base.po", "/FLOPPY/ALPHA/INNER", "seed.txt"});
  return read_file(folder.path() / "base.po");
}

// The commands of the round trip on `image`; their output with the image's
// name written as disk.po.
std::string change_volume(const temp_folder& folder, const std::string& image) {
  // Expects added.bin in `folder` and the volume as sample_volume made it. The order matters: the
  // 20,000 bytes of added.bin take 41 blocks with their index, and 61 are free, so the second copy
  // fits only once TREE.BIN is deleted. Its target path exists only after the folder has moved.
  std::string output;
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"ADDFILE", image, "/FLOPPY/BETA", "added.bin"},
           {"DELETEFILE", image, "/FLOPPY/TREE.BIN"},
           {"MOVEFOLDER", image, "/FLOPPY/ALPHA", "/FLOPPY/BETA"},
           {"ADDFILE", image, "/FLOPPY/BETA/ALPHA/INNER", "added.bin"},
       }) {
    run_result result = run_prodisk(arguments, folder.path().string());
    // EXPECT rather than ASSERT, since this function returns a value and ASSERT needs a void one.
    EXPECT_EQ(result.exit_code, 0) << result.output;
    output += replaced(result.output, image, "disk.po");
  }
  return output;
}

}  // namespace

TEST(FloppyImages, EveryFormListsExtractsAndChangesAsTheProdosOrderVolume) {
  temp_folder folder;
  // Every form starts from these same bytes, so any difference later comes from the container and
  // not from the volume.
  const std::vector<uint8_t> base = sample_volume(folder);
  std::vector<uint8_t> added(20000);
  for (size_t i = 0; i < added.size(); ++i) added[i] = static_cast<uint8_t>(i ^ (i >> 7));
  write_file(folder.path() / "added.bin", added);

  // The same commands on the .po itself.
  write_file(folder.path() / "disk.po", base);
  // The catalog and the extracted tree must be taken before change_volume alters disk.po, as they
  // describe the base volume.
  const std::string catalog = run_prodisk({"CATALOG", "disk.po"}, folder.path().string()).output;
  run_ok(folder, {"EXTRACTVOLUME", "disk.po", "out.po"});
  const auto extracted = host_tree(folder.path() / "out.po");
  // Guards against a comparison of empty trees, which would succeed without showing anything.
  ASSERT_GT(extracted.size(), 3u);
  const std::string change_output = change_volume(folder, "disk.po");
  const std::vector<uint8_t> changed = read_file(folder.path() / "disk.po");
  // Likewise, the commands must have changed something for the comparison of the results to mean
  // anything.
  ASSERT_NE(changed, base);

  for (const container_form& form : forms()) {
    SCOPED_TRACE(form.name);
    const std::string image = form.file_name;
    write_file(folder.path() / image, form.from_po(base));
    // Checked before the program runs, so that a converter which loses data is not mistaken for an
    // error of the program.
    ASSERT_EQ(form.to_po(read_file(folder.path() / image)), base) << "the test's converters";
    run_result listing = run_prodisk({"CATALOG", image}, folder.path().string());
    EXPECT_EQ(listing.exit_code, 0);
    EXPECT_EQ(replaced(listing.output, image, "disk.po"), catalog);
    // The index keeps the folders apart where three letters do not: the two DOS order forms give
    // out.DOS0 and out.DOS1.
    std::string out = "out." + std::string(form.name).substr(0, 3) + std::to_string(&form - forms().data());
    run_ok(folder, {"EXTRACTVOLUME", image, out});
    EXPECT_EQ(host_tree(folder.path() / out), extracted);
    EXPECT_EQ(change_volume(folder, image), change_output);
    // Compares whole volumes, so free blocks and the bitmap must match too, not just the files
    // that can be listed.
    EXPECT_EQ(form.to_po(read_file(folder.path() / image)), changed);
    run_result check = run_prodisk({"CHECKVOLUME", image}, folder.path().string());
    // The output must be the title line and nothing more, so any problem reported by the check
    // fails the test.
    EXPECT_EQ(check.output, banner() + "  - Check volume '" + image + "'\n");
    // Where the file system ignores case, disk.woz and disk.Woz are one file; removing it gives
    // the next form a fresh start.
    fs::remove(folder.path() / image);
  }
}

TEST(FloppyImages, DskInProdosOrderIsProbedAndDosOrderWinsWhenBothHoldAVolume) {
  temp_folder folder;
  const std::vector<uint8_t> base = sample_volume(folder);
  // Plain ProDOS order under a .dsk name: here the extension does not settle the order, the
  // content must.
  write_file(folder.path() / "prodos.dsk", base);
  run_result listing = run_prodisk({"CATALOG", "prodos.dsk"}, folder.path().string());
  EXPECT_EQ(listing.exit_code, 0);
  EXPECT_NE(listing.output.find("/FLOPPY/"), std::string::npos) << listing.output;
  run_ok(folder, {"DELETEFILE", "prodos.dsk", "/FLOPPY/TREE.BIN"});
  write_file(folder.path() / "disk.po", base);
  run_ok(folder, {"DELETEFILE", "disk.po", "/FLOPPY/TREE.BIN"});
  // Equal bytes show that the order found on reading was also used for writing.
  EXPECT_EQ(read_file(folder.path() / "prodos.dsk"), read_file(folder.path() / "disk.po")) << "written in ProDOS order";

  // Block 2 of ProDOS order (bytes 1024-1535) is DOS sectors 4 and 5 of track 0,
  // where DOS order keeps block 5, the empty last block of the volume
  // directory: put a second volume's header there.
  std::vector<uint8_t> both = apple2::po_to_do(base);
  std::copy_n(base.begin() + 1024, 512, both.begin() + 1024);
  // The name starts at byte 5 of the header block, after two 2-byte block pointers and the byte at
  // 4.
  both[1024 + 5] = 'O';
  both[1024 + 6] = 'T';
  both[1024 + 7] = 'H';
  both[1024 + 8] = 'E';
  both[1024 + 9] = 'R';
  // The high half, 0xF, marks a volume header and the low half is the name length, 5. The Y left
  // over from FLOPPY therefore lies past the end of the name.
  both[1024 + 4] = 0xF5;
  write_file(folder.path() / "both.dsk", both);
  // The same bytes under two names: .po must show the header at byte 1024, while .dsk must prefer
  // the volume found in DOS order.
  write_file(folder.path() / "both.po", both);
  EXPECT_NE(run_prodisk({"CATALOG", "both.po"}, folder.path().string()).output.find("/OTHER/"), std::string::npos);
  EXPECT_NE(run_prodisk({"CATALOG", "both.dsk"}, folder.path().string()).output.find("/FLOPPY/"), std::string::npos);
}

TEST(FloppyImages, WrongSizesAndUnsupported2mgFormatsAreRefused) {
  temp_folder folder;
  const std::vector<uint8_t> base = sample_volume(folder);
  struct refusal_case {
    const char* file;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  std::vector<uint8_t> long_do = apple2::po_to_do(base);
  // One byte too many is enough for a refusal: 143,360 + 1 = 143,361.
  long_do.push_back(0);
  std::vector<uint8_t> nibble_2mg = po_to_2mg_dos_order(base);
  // Format 2 in the header means nibble data; the rest of the file stays as built.
  nibble_2mg[12] = 2;
  const refusal_case cases[] = {
      {"long.do", long_do,
       "  Error, Impossible to load Image file : 'long.do'\n"
       "  Error, A 5.25-inch disk image in sectors holds 143360 bytes, this one holds 143361.\n"},
      {"short.dsk", std::vector<uint8_t>(base.begin(), base.end() - 512),
       "  Error, Impossible to load Image file : 'short.dsk'\n"
       "  Error, A 5.25-inch disk image in sectors holds 143360 bytes, this one holds 142848.\n"},
      {"short.nib", std::vector<uint8_t>(232959, 0xFF),
       "  Error, Impossible to load Image file : 'short.nib'\n"
       "  Error, A nibble image holds 232960 bytes, this one holds 232959.\n"},
      {"nibbles.2mg", nibble_2mg, "  Error : 2MG images of nibbles are not supported : 'nibbles.2mg'.\n"},
      {"empty.woz", {}, "  Error : Damaged WOZ image (no WOZ1 or WOZ2 header) : 'empty.woz'.\n"},
  };
  for (const refusal_case& c : cases) {
    write_file(folder.path() / c.file, c.bytes);
    run_result result = run_prodisk({"CHECKVOLUME", c.file}, folder.path().string());
    EXPECT_EQ(result.exit_code, 3) << c.file;
    EXPECT_EQ(result.output, banner() + "  - Check volume '" + c.file + "'\n" + c.message);
    // A refused image must be left byte for byte as it was.
    EXPECT_EQ(read_file(folder.path() / c.file), c.bytes);
  }
  // A 2MG in ProDOS order (format 1) is read as before.
  std::vector<uint8_t> prodos_2mg = po_to_2mg_dos_order(base);
  prodos_2mg[12] = 1;
  // The header needs no other change, since both orders hold the same number of bytes at the same
  // offset.
  std::copy(base.begin(), base.end(), prodos_2mg.begin() + 64);
  write_file(folder.path() / "prodos.2mg", prodos_2mg);
  EXPECT_NE(run_prodisk({"CATALOG", "prodos.2mg"}, folder.path().string()).output.find("/FLOPPY/"), std::string::npos);
}

TEST(FloppyImages, UnreadableNibbleSectorsReadAsZerosAndNothingIsWritten) {
  temp_folder folder;
  const std::vector<uint8_t> base = sample_volume(folder);
  std::vector<uint8_t> nib = apple2::po_to_nib(base);
  // With 8 blocks to a track, track 30 holds blocks 240 to 247, well away from the volume
  // directory that starts at block 2, so the catalog can still be read.
  apple2::break_first_data_field(nib, 30);  // physical sector 0 of track 30
  write_file(folder.path() / "bad.nib", nib);
  const std::string message = "  Error : Unreadable sector 0 of track 30 in 'bad.nib'.\n";
  run_result listing = run_prodisk({"CATALOG", "bad.nib"}, folder.path().string());
  EXPECT_EQ(listing.exit_code, 5) << "an error was reported";
  // rfind with position 0 tests for a prefix: the message must come right after the title, and
  // more output may follow.
  EXPECT_EQ(listing.output.rfind(banner() + "  - Catalog volume 'bad.nib'\n" + message, 0), 0u) << listing.output;
  write_file(folder.path() / "added.bin", std::vector<uint8_t>(100, 7));
  run_result add = run_prodisk({"ADDFILE", "bad.nib", "/FLOPPY", "added.bin"}, folder.path().string());
  EXPECT_EQ(add.exit_code, 5);
  EXPECT_NE(add.output.find(message), std::string::npos) << add.output;
  // A bad sector anywhere stops the write, even if the command did not need that sector. Otherwise
  // the zeros read in its place could be saved as if they were data.
  EXPECT_NE(add.output.find("  Error : Image 'bad.nib' has unreadable sectors : nothing written.\n"), std::string::npos)
      << add.output;
  EXPECT_EQ(read_file(folder.path() / "bad.nib"), nib);
}

TEST(FloppyImages, AddfileIntoWozChangesOnlyDataFieldsOfChangedSectorsAndTheCrc) {
  temp_folder folder;
  const std::vector<uint8_t> base = sample_volume(folder);
  const std::vector<uint8_t> before = apple2::po_to_woz(base, 2);
  write_file(folder.path() / "disk.woz", before);
  write_file(folder.path() / "added.bin", std::vector<uint8_t>(1500, 0x42));
  run_ok(folder, {"ADDFILE", "disk.woz", "/FLOPPY/BETA", "added.bin"});
  const std::vector<uint8_t> after = read_file(folder.path() / "disk.woz");
  ASSERT_EQ(after.size(), before.size());
  const std::vector<uint8_t> po_after = apple2::woz_to_po(after);

  // Bits allowed to differ: those of the data fields of sectors whose 256
  // bytes differ.
  std::vector<bool> may_change(before.size() * 8, false);
  int changed_sectors = 0;
  for (int track = 0; track < 35; ++track) {
    apple2::woz_track_bits place = apple2::woz_track(before, track);
    auto fields = apple2::data_field_bits(before.data() + place.offset, place.bit_count, track);
    for (int block_in_track = 0; block_in_track < 8; ++block_in_track)
      for (int half = 0; half < 2; ++half) {
        // Offset of a 256-byte half block in the .po. Track 1, block 2, second half gives (8 + 2)
        // * 512 + 256 = 5376.
        size_t at = static_cast<size_t>((track * 8 + block_in_track) * 512 + half * 256);
        if (std::equal(base.begin() + static_cast<ptrdiff_t>(at), base.begin() + static_cast<ptrdiff_t>(at + 256),
                       po_after.begin() + static_cast<ptrdiff_t>(at)))
          continue;
        ++changed_sectors;
        // Each start is the first bit of an 8-bit disk byte. A track is a ring, so a field may run
        // past its last bit and go on at the first, hence the modulo.
        for (uint32_t start : fields[static_cast<size_t>(apple2::physical_sector_of_block(block_in_track, half))])
          for (uint32_t b = 0; b < 8; ++b) may_change[place.offset * 8 + (start + b) % place.bit_count] = true;
      }
  }
  // 1,500 bytes fill three blocks, which already makes six sectors.
  EXPECT_GE(changed_sectors, 6) << "three data blocks, an index block, the directory and the bitmap";
  // Bytes 8 to 11 of the header.
  for (size_t bit = 64; bit < 96; ++bit) may_change[bit] = true;  // the CRC32
  int wrong = 0;
  for (size_t bit = 0; bit < may_change.size(); ++bit) {
    bool differs = ((before[bit / 8] ^ after[bit / 8]) >> (7 - bit % 8)) & 1;
    // Every bad bit is counted, but only the first four are printed, to keep a broken run
    // readable.
    if (differs && !may_change[bit] && ++wrong < 5) ADD_FAILURE() << "bit " << bit << " changed";
  }
  EXPECT_EQ(wrong, 0);
  // The checksum covers everything after itself, from byte 12 to the end, and is stored low byte
  // first.
  EXPECT_EQ(apple2::crc32(after.data() + 12, after.size() - 12),
            static_cast<uint32_t>(after[8] | after[9] << 8 | after[10] << 16 | after[11] << 24));
}

TEST(FloppyImages, CreatevolumeMakes140KbDisksInEveryForm) {
  temp_folder folder;
  run_ok(folder, {"CREATEVOLUME", "new.po", "NEW.DISK", "140KB"});
  const std::vector<uint8_t> po = read_file(folder.path() / "new.po");
  struct create_case {
    const char* file;
    size_t size;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> to_po;
  };
  // The nibble size is 35 tracks of 6,656 bytes. The WOZ size is the same 232,960 bytes plus 1,536
  // ahead of the tracks.
  const create_case cases[] = {
      {"new.do", 143360, apple2::do_to_po},
      {"new.dsk", 143360, apple2::do_to_po},
      {"new.nib", 232960, apple2::nib_to_po},
      {"new.woz", 234496, apple2::woz_to_po},
  };
  for (const create_case& c : cases) {
    run_result result = run_prodisk({"CREATEVOLUME", c.file, "NEW.DISK", "140KB"}, folder.path().string());
    EXPECT_EQ(result.output, banner() + "  - Create volume '" + c.file + "' :\n");
    std::vector<uint8_t> bytes = read_file(folder.path() / c.file);
    EXPECT_EQ(bytes.size(), c.size) << c.file;
    // Compared as blocks, so that one .po serves as the reference for every form.
    std::vector<uint8_t> blocks = c.to_po(bytes);
    // Only the dates of the volume header may differ (a minute may have passed).
    for (size_t at : {2 * 512 + 22, 2 * 512 + 24, 2 * 512 + 28, 2 * 512 + 30})
      std::copy_n(po.begin() + static_cast<ptrdiff_t>(at), 2, blocks.begin() + static_cast<ptrdiff_t>(at));
    EXPECT_EQ(blocks, po) << c.file;
    // These forms hold 140 KB only. The name is that of the disk just made, and the refusal must
    // leave it in place: new.nib is read again below.
    run_result wrong_size = run_prodisk({"CREATEVOLUME", c.file, "NEW.DISK", "800KB"}, folder.path().string());
    EXPECT_EQ(wrong_size.exit_code, 2) << c.file;
    EXPECT_EQ(wrong_size.output, banner() + "  Error : Invalide volume size : '800KB'.\n");
  }
  // The address fields of a new nibble disk carry volume 254.
  std::vector<uint8_t> nib = read_file(folder.path() / "new.nib");
  for (size_t i = 0; i + 4 < nib.size(); ++i)
    if (nib[i] == 0xD5 && nib[i + 1] == 0xAA && nib[i + 2] == 0x96) {
      // Address fields split a value over two bytes, odd bits first. 254 is stored as 0xFF, 0xFE:
      // (0xFF << 1 | 1) & 0xFE gives 254 again.
      EXPECT_EQ(((nib[i + 3] << 1) | 1) & nib[i + 4], 254);
      break;
    }
}

TEST(FloppyImages, SharedSamplesListAndExtractAsTheirProdosOrderCopies) {
  struct sample_case {
    const char* file;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> to_po;
  };
  const sample_case cases[] = {
      {"prodos-smallfiles.do", apple2::do_to_po},
      {"prodos-mkdir.dsk", apple2::do_to_po},
      {"prodos-bigfiles.woz", apple2::woz_to_po},
  };
  for (const sample_case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::path sample = shared_fixture(c.file);
    // Skipping leaves the whole test, including the DOS 3.3 check after the loop.
    if (sample.empty()) GTEST_SKIP() << "shared sample images are not present";
    temp_folder folder;
    // Works on a copy, so the shared sample itself is not touched.
    fs::copy_file(sample, folder.path() / c.file);
    write_file(folder.path() / "same.po", c.to_po(read_file(sample)));
    run_result listing = run_prodisk({"CATALOG", c.file, "-V"}, folder.path().string());
    EXPECT_EQ(listing.exit_code, 0);
    EXPECT_EQ(listing.output.find("Error :"), std::string::npos) << listing.output;
    EXPECT_EQ(replaced(listing.output, c.file, "same.po"),
              run_prodisk({"CATALOG", "same.po", "-V"}, folder.path().string()).output);
    run_ok(folder, {"EXTRACTVOLUME", c.file, "out.sample"});
    run_ok(folder, {"EXTRACTVOLUME", "same.po", "out.po"});
    auto extracted = host_tree(folder.path() / "out.sample");
    EXPECT_GT(extracted.size(), 3u);
    EXPECT_EQ(extracted, host_tree(folder.path() / "out.po"));
  }
  // A .dsk with no ProDOS volume in it must be refused, not listed in whichever order was tried
  // last.
  fs::path dos33 = shared_fixture("dos33-smallfiles.dsk");
  run_result refused = run_prodisk({"CATALOG", dos33.string()});
  EXPECT_EQ(refused.exit_code, 3);
  EXPECT_EQ(refused.output, banner() + "  - Catalog volume '" + dos33.string() +
                                "'\n  Error : Not a ProDOS volume : '" + dos33.string() + "'.\n");
}
