// Commands on one partition of a hard-disk image, named on the command line
// as "drive.hdv@5" or "drive.hdv@WORK": each gives the output and leaves the
// bytes that it gives and leaves on the same volume in a file of its own, and
// leaves the drive's other partitions and its map as they were, byte for byte.
// The drives are laid out by the tests' own writers (support/drive_builder.h).
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/drive_builder.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

// Builds partitioned drives in memory, one kind with an Apple partition map and one in the CFFA
// layout, and runs prodisk on them. The main test crosses the command table with the drive table
// and runs each pair twice in separate folders, on the partition and on the same volume in its own
// file, then compares exit code, output, extracted files and image bytes. The other tests cover
// arguments that name no single volume, '@' signs that belong to a path, and the partition list
// that CATALOG prints.
constexpr size_t block = 512;

// The catalog test expects 1582 free blocks here: 7 go to the boot blocks, volume directory and
// bitmap, 7 to HELLO (6 of data and an index), 1 to DOCS and 3 to README, so 1600 - 18. Changing a
// file changes that number.
std::vector<uint8_t> games_volume() {
  volume_builder volume(1600, "GAMES");
  volume.add_file(volume.root(), "HELLO", pattern_bytes(3000, 5));
  directory_handle docs = volume.add_folder(volume.root(), "DOCS");
  volume.add_file(docs, "README", pattern_bytes(700, 9));
  return volume.bytes();
}

// Of the 800 blocks, 7 go to the system areas, 4 to NOTES and 1 to OLD, which leaves the 788 free
// blocks that the catalog test expects.
std::vector<uint8_t> work_volume() {
  volume_builder volume(800, "WORK");
  volume.add_file(volume.root(), "NOTES", pattern_bytes(1500, 3));
  volume.add_file(volume.root(), "OLD", pattern_bytes(200, 4));
  return volume.bytes();
}

// A drive of two ProDOS volumes, with the driver, HFS and free partitions
// that drive tools leave around them.
constexpr uint32_t work_first = 1796;
std::vector<uint8_t> apm_test_drive() {
  // The partitions follow one another without a gap, as in 96 + 1600 = 1696 and 1796 + 800 = 2596,
  // up to the drive's 2600 blocks. Their order in this list sets their numbers, so GAMES is 3 and
  // WORK is 5.
  std::vector<uint8_t> drive = apm_drive(2600, {apm_map_entry(),
                                                {64, 32, "Apple_Driver43", "Macintosh"},
                                                {96, 1600, "Apple_PRODOS", "GAMES"},
                                                {1696, 100, "Apple_HFS", "MacStuff"},
                                                {work_first, 800, "Apple_PRODOS", "WORK"},
                                                {2596, 4, "Apple_Free", ""}});
  put_volume(drive, 96, games_volume());
  put_volume(drive, work_first, work_volume());
  // Bytes of their own in the driver and HFS partitions, which nothing may touch.
  std::vector<uint8_t> other = pattern_bytes(132 * block, 77);
  // The 132 blocks are cut in two: the first 32 fill the driver partition at block 64, and the
  // other 100 fill the HFS partition at block 1696.
  std::copy(other.begin(), other.begin() + 32 * block, drive.begin() + 64 * block);
  std::copy(other.begin() + 32 * block, other.end(), drive.begin() + 1696 * block);
  return drive;
}

// The search goes on after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, since an empty text is found at every position and the loop
// would not end.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The range counts in blocks and has to lie inside `bytes`, as nothing checks it here.
std::vector<uint8_t> bytes_of(const std::vector<uint8_t>& bytes, size_t first_block, size_t blocks) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<long>(first_block * block),
                              bytes.begin() + static_cast<long>((first_block + blocks) * block));
}

// Every file under `folder`, by its path inside it, with its bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> files_under(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  // Commands that extract nothing leave no folder, which gives an empty list on both sides of the
  // comparison.
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files.emplace_back(std::filesystem::relative(entry.path(), folder).generic_string(), read_file(entry.path()));
  // The order of a directory iteration is unspecified, so without sorting two equal folders could
  // compare as different.
  std::sort(files.begin(), files.end());
  return files;
}

struct command_case {
  const char* name;
  std::vector<std::string> words;  // "IMAGE" stands for the image argument
};

// Each row runs unchanged on the partition and on the volume alone, so the paths name WORK and not
// the drive. Extracted files have to go to "out", the folder that run_in collects.
const command_case command_cases[] = {
    {"CATALOG", {"CATALOG", "IMAGE"}},
    {"CATALOG -V", {"CATALOG", "IMAGE", "-V"}},
    {"CHECKVOLUME -V", {"CHECKVOLUME", "IMAGE", "-V"}},
    {"EXTRACTFILE", {"EXTRACTFILE", "IMAGE", "/WORK/NOTES", "out"}},
    {"EXTRACTVOLUME", {"EXTRACTVOLUME", "IMAGE", "out"}},
    {"ADDFILE", {"ADDFILE", "IMAGE", "/WORK", "ADDED.TXT"}},
    {"DELETEFILE", {"DELETEFILE", "IMAGE", "/WORK/OLD"}},
    {"CREATEFOLDER", {"CREATEFOLDER", "IMAGE", "/WORK/NEW.DIR"}},
    {"RENAMEVOLUME", {"RENAMEVOLUME", "IMAGE", "WORKED"}},
};

// The text of `argument` before the '@' is also the name under which the drive is written.
// `first_block` has to be where `drive` puts WORK, since the byte comparison starts there.
struct drive_case {
  const char* name;
  std::vector<uint8_t> (*drive)();
  std::string argument;  // the partition of WORK
  size_t first_block;
};

// In this layout the second partition starts at block 65536, however small the first volume is:
// GAMES fills just 1600 of the blocks before it.
std::vector<uint8_t> cffa_test_drive() { return cffa_drive({games_volume(), work_volume()}); }

const drive_case drive_cases[] = {
    {"Apple partition map, by number", apm_test_drive, "drive.hdv@5", work_first},
    {"Apple partition map, by volume name", apm_test_drive, "drive.hdv@work", work_first},
    {"CFFA drive, by number", cffa_test_drive, "drive.po@2", 65536},
    {"CFFA drive, by volume name in mixed case", cffa_test_drive, "drive.po@Work", 65536},
};

struct outcome {
  run_result result;
  std::vector<uint8_t> image;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> extracted;
};

// `image` is what the command line gets, such as "drive.hdv@5", while `image_file` is the file to
// read back, "drive.hdv". For a volume alone the two are the same.
outcome run_in(const temp_folder& folder, const command_case& command, const std::string& image,
               const std::string& image_file) {
  std::vector<std::string> words;
  for (const std::string& word : command.words) words.push_back(word == "IMAGE" ? image : word);
  outcome got;
  got.result = run_prodisk(words, folder.path().string());
  got.image = read_file(folder.path() / image_file);
  got.extracted = files_under(folder.path() / "out");
  return got;
}

}  // namespace

TEST(PartitionedDrive, APartitionGivesWhatTheSameVolumeAloneGives) {
  for (const drive_case& drive_c : drive_cases) {
    for (const command_case& command : command_cases) {
      SCOPED_TRACE(std::string(drive_c.name) + ", " + command.name);
      std::string drive_file = drive_c.argument.substr(0, drive_c.argument.find('@'));
      // This copy stays as it was and serves as the reference for the bytes outside the partition.
      std::vector<uint8_t> drive = drive_c.drive();
      // What the commands make carries the minute it was made: a pair of runs
      // that straddles a minute is run again, so that both stamp the same one.
      outcome partition;
      outcome single;
      // Each attempt starts from new folders and unchanged images, so a repeated run does not meet
      // the changes of the one before. After a third attempt the results are compared as they are.
      for (int attempt = 0; attempt < 3; ++attempt) {
        temp_folder on_drive;
        temp_folder alone;
        write_file(on_drive.path() / drive_file, drive);
        write_file(alone.path() / "work.po", work_volume());
        for (const temp_folder* folder : {&on_drive, &alone})
          write_text(folder->path() / "ADDED.TXT", "Added to one volume of the drive\n");
        // Whole minutes are enough, because ProDOS dates carry no seconds. The same number after
        // both runs means that no minute began between them.
        std::time_t minute = std::time(nullptr) / 60;
        partition = run_in(on_drive, command, drive_c.argument, drive_file);
        single = run_in(alone, command, "work.po", "work.po");
        if (std::time(nullptr) / 60 == minute) break;
      }
      std::string output = partition.result.output;
      // The output repeats the image argument as typed, so the partition's name has to become that
      // of the single file before the two can be equal.
      replace_all(output, drive_c.argument, "work.po");
      EXPECT_EQ(partition.result.exit_code, single.result.exit_code);
      EXPECT_EQ(output, single.result.output);
      EXPECT_EQ(partition.extracted, single.extracted);
      // The partition holds what the volume alone holds; every other byte of
      // the drive is as it was.
      size_t blocks = single.image.size() / block;
      EXPECT_EQ(bytes_of(partition.image, drive_c.first_block, blocks), single.image);
      std::vector<uint8_t> others = partition.image;
      // Putting the original partition back over the result leaves only changes outside it, so the
      // comparison with the whole drive shows nothing else.
      std::copy(drive.begin() + static_cast<long>(drive_c.first_block * block),
                drive.begin() + static_cast<long>((drive_c.first_block + blocks) * block),
                others.begin() + static_cast<long>(drive_c.first_block * block));
      EXPECT_TRUE(others == drive) << "a byte outside the partition changed";
    }
  }
}

// What cannot name one volume is refused (exit code 3) before anything is
// read or written, with the partitions named.
TEST(PartitionedDrive, ImagesThatNameNoOneVolumeAreRefused) {
  // The map calls the partitions A and B, but both volumes are named WORK. The clash arises
  // because '@' looks for the name of the volume, not for the name in the map.
  std::vector<uint8_t> same_names =
      apm_drive(3000, {apm_map_entry(), {100, 800, "Apple_PRODOS", "A"}, {900, 800, "Apple_PRODOS", "B"}});
  put_volume(same_names, 100, work_volume());
  put_volume(same_names, 900, work_volume());
  std::vector<uint8_t> overlapping = apm_test_drive();
  // Entry 5 of the map lies in block 5 and keeps its start as a big-endian number at byte 8. 1796
  // is 0x0704, so the new value 0x0604 is 1540, inside GAMES, which covers blocks 96 to 1695.
  overlapping[5 * block + 8 + 2] = 0x06;  // WORK from block 0x0604, over GAMES
  overlapping[5 * block + 8 + 3] = 0x04;
  std::vector<uint8_t> past_end = apm_test_drive();
  // The block count at byte 12 is big-endian too. Its third byte goes from 0x03 to 0x10, which
  // turns 800 (0x0320) into 4128 (0x1020), and 1796 + 4128 lies well past block 2600.
  past_end[5 * block + 12 + 2] = 0x10;  // WORK of 0x1000 blocks
  // A partition with a ProDOS volume is listed by the volume's name, the others by their type.
  const std::string all_partitions =
      "(partitions : 1 Apple_partition_map, 2 Apple_Driver43, 3 GAMES, 4 Apple_HFS, 5 WORK, 6 Apple_Free)";
  struct refusal_case {
    const char* name;
    std::vector<uint8_t> drive;
    std::string argument;
    std::string error;
  };
  // The last two rows ask for partition 3, whose own volume is intact: damage anywhere in the map
  // refuses the whole drive.
  const refusal_case cases[] = {
      {"a drive without a partition", apm_test_drive(), "drive.hdv",
       "  Error : Image 'drive.hdv' is a drive of 6 partitions : name one, as in 'drive.hdv@3' " + all_partitions +
           ".\n"},
      {"a number of no partition", apm_test_drive(), "drive.hdv@7",
       "  Error : Image 'drive.hdv' has no partition '7' " + all_partitions + ".\n"},
      {"a name of no volume", apm_test_drive(), "drive.hdv@MacStuff",
       "  Error : Image 'drive.hdv' has no partition 'MacStuff' " + all_partitions + ".\n"},
      {"a partition of another system", apm_test_drive(), "drive.hdv@4",
       "  Error : Partition 4 of image 'drive.hdv' is of type 'Apple_HFS', which holds no ProDOS volume.\n"},
      {"a name two volumes hold", same_names, "drive.hdv@work",
       "  Error : Several partitions of image 'drive.hdv' hold a volume named 'work' (2, 3) : name one by its "
       "number.\n"},
      {"a partition of an image of one volume", work_volume(), "drive.hdv@1",
       "  Error : Image 'drive.hdv' is not partitioned : no partition '1' in 'drive.hdv@1'.\n"},
      {"partitions that overlap", overlapping, "drive.hdv@3",
       "  Error : Damaged partition map (partitions 3 and 5 overlap) : 'drive.hdv'.\n"},
      {"a partition past the end of the drive", past_end, "drive.hdv@3",
       "  Error : Damaged partition map (partition 5 reaches past the end of the drive, at block 2600) : "
       "'drive.hdv'.\n"},
  };
  struct command {
    std::vector<std::string> words;
  };
  // CATALOG is left out because it accepts a drive without a partition and lists what the drive
  // holds.
  const command commands[] = {
      {{"EXTRACTVOLUME", "IMAGE", "out"}},
      {{"DELETEFILE", "IMAGE", "/WORK/OLD"}},
      {{"CHECKVOLUME", "IMAGE"}},
  };
  for (const refusal_case& c : cases) {
    for (const command& words : commands) {
      SCOPED_TRACE(std::string(c.name) + ", " + words.words[0]);
      temp_folder folder;
      write_file(folder.path() / "drive.hdv", c.drive);
      std::vector<std::string> arguments = words.words;
      // The image is the second word of each command above, and a new row has to keep it there.
      arguments[1] = c.argument;
      run_result result = run_prodisk(arguments, folder.path().string());
      EXPECT_EQ(result.exit_code, 3);
      // Only the error is searched for, since the lines before it differ from command to command.
      EXPECT_NE(result.output.find(c.error), std::string::npos) << result.output;
      EXPECT_TRUE(read_file(folder.path() / "drive.hdv") == c.drive);
      EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
    }
  }
}

// A path that names an existing file is that file, '@' and all; an '@' in a
// folder's name is part of the path.
TEST(PartitionedDrive, AtSignsInPathsOfFilesAreTheirs) {
  temp_folder folder;
  std::filesystem::create_directories(folder.path() / "a@b");
  write_file(folder.path() / "a@b" / "work.po", work_volume());
  // Beside a drive that the text before the '@' names.
  write_file(folder.path() / "drive.hdv", apm_test_drive());
  // Cut at the '@', this name would ask for partition "2.po" of the drive written above, so a
  // success shows that the existing file is tried first.
  write_file(folder.path() / "drive.hdv@2.po", work_volume());
  for (const std::string& path : {std::string("a@b/work.po"), std::string("drive.hdv@2.po")}) {
    SCOPED_TRACE(path);
    run_result result = run_prodisk({"CATALOG", path}, folder.path().string());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.output.find("/WORK/\n"), std::string::npos) << result.output;
  }
}

// CATALOG of a drive named without a partition lists the partitions, with
// the volume each one holds and its free blocks, in text and in JSON.
TEST(PartitionedDrive, CatalogOfADriveListsItsPartitions) {
  temp_folder folder;
  write_file(folder.path() / "drive.hdv", apm_test_drive());
  write_file(folder.path() / "drive.po", cffa_test_drive());
  run_result apm = run_prodisk({"CATALOG", "drive.hdv"}, folder.path().string());
  EXPECT_EQ(apm.exit_code, 0);
  EXPECT_EQ(apm.output, banner() +
                            "  - Catalog volume 'drive.hdv'\n"
                            "  Part  First Block   Blocks  Type                  Volume              Free\n"
                            "     1            1       63  Apple_partition_map   -                      -\n"
                            "     2           64       32  Apple_Driver43        -                      -\n"
                            "     3           96     1600  Apple_PRODOS          /GAMES/             1582\n"
                            "     4         1696      100  Apple_HFS             -                      -\n"
                            "     5         1796      800  Apple_PRODOS          /WORK/               788\n"
                            "     6         2596        4  Apple_Free            -                      -\n"
                            "            Drive : Apple partition map     Partitions : 6\n");
  run_result cffa = run_prodisk({"CATALOG", "drive.po", "-V"}, folder.path().string());
  EXPECT_EQ(cffa.exit_code, 0);
  // A CFFA drive stores no partition types, so that column holds a dash, and the first block
  // follows from the partition's place.
  EXPECT_EQ(cffa.output, banner() +
                             "  - Catalog volume 'drive.po'\n"
                             "  Part  First Block   Blocks  Type                  Volume              Free\n"
                             "     1            0    65536  -                     /GAMES/             1582\n"
                             "     2        65536      800  -                     /WORK/               788\n"
                             "            Drive : CFFA     Partitions : 2\n");

  // JSON gives the name from the map apart from the volume: "MacStuff" appears although its volume
  // is null. The free partition's empty name becomes null.
  run_result json = run_prodisk({"CATALOG", "drive.hdv", "--json"}, folder.path().string());
  EXPECT_EQ(json.exit_code, 0);
  EXPECT_EQ(
      json.output,
      "{\"format\":1,\"command\":\"CATALOG\",\"image\":\"drive.hdv\",\"drive\":{\"scheme\":\"apple_partition_map\","
      "\"partitions\":["
      "{\"number\":1,\"first_block\":1,\"block_count\":63,\"type\":\"Apple_partition_map\",\"name\":\"Apple\","
      "\"volume\":null},"
      "{\"number\":2,\"first_block\":64,\"block_count\":32,\"type\":\"Apple_Driver43\",\"name\":\"Macintosh\","
      "\"volume\":null},"
      "{\"number\":3,\"first_block\":96,\"block_count\":1600,\"type\":\"Apple_PRODOS\",\"name\":\"GAMES\","
      "\"volume\":{\"name\":\"GAMES\",\"total_blocks\":1600,\"free_blocks\":1582}},"
      "{\"number\":4,\"first_block\":1696,\"block_count\":100,\"type\":\"Apple_HFS\",\"name\":\"MacStuff\","
      "\"volume\":null},"
      "{\"number\":5,\"first_block\":1796,\"block_count\":800,\"type\":\"Apple_PRODOS\",\"name\":\"WORK\","
      "\"volume\":{\"name\":\"WORK\",\"total_blocks\":800,\"free_blocks\":788}},"
      "{\"number\":6,\"first_block\":2596,\"block_count\":4,\"type\":\"Apple_Free\",\"name\":null,"
      "\"volume\":null}]},\"errors\":[]}\n");
}
