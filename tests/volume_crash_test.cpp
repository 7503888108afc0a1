// A command's write-back cut short. Every change that reaches the host's file
// system goes through the host layer, which reports it to an observer as the
// command runs. The changes are then replayed onto the files as they were, up
// to each point in turn (a kill), or up to a random point with some of the
// changes that no sync covers lost (a power cut). Whatever the point, the next
// command to open the image must find the old volume or the new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/host_write_observer.h"
#include "main/driver.h"
#include "prodos/image.h"
#include "prodos/image_journal.h"
#include "support/bytes.h"
#include "support/object_registry.h"
#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

using namespace test_support;

namespace {

struct host_change {
  enum kind_of { created, written, resized, synced, removed, renamed, folder_synced };
  host_change(kind_of what, std::string file, std::string new_name = "", uint64_t at = 0,
              std::vector<uint8_t> written_bytes = {})
      : kind(what), name(std::move(file)), to(std::move(new_name)), offset(at), bytes(std::move(written_bytes)) {}
  kind_of kind;
  std::string name;  // the file's name in its folder
  std::string to;    // a rename's new name
  uint64_t offset;   // of a write; a resize's new length
  std::vector<uint8_t> bytes;
  bool changes_names() const { return kind == created || kind == removed || kind == renamed; }
  bool changes_bytes() const { return kind == written || kind == resized; }
};

std::string name_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

class change_recorder : public host_write_observer {
 public:
  std::vector<host_change> changes;

  void created(const std::string& path) override { add({host_change::created, name_of(path)}); }
  void written(const std::string& path, uint64_t offset, std::span<const uint8_t> bytes) override {
    add({host_change::written, name_of(path), "", offset, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
  void resized(const std::string& path, uint64_t length) override {
    add({host_change::resized, name_of(path), "", length});
  }
  void synced(const std::string& path) override { add({host_change::synced, name_of(path)}); }
  void removed(const std::string& path) override { add({host_change::removed, name_of(path)}); }
  void renamed(const std::string& from, const std::string& to) override {
    add({host_change::renamed, name_of(from), name_of(to)});
  }
  void folder_synced(const std::string& path) override { add({host_change::folder_synced, name_of(path)}); }

 private:
  void add(host_change change) { changes.push_back(std::move(change)); }
};

using file_system = std::map<std::string, std::vector<uint8_t>>;

// The files and their names as the program saw them after each change, and
// as the disk holds them: a lost change reached the first but not the second.
class replayed_disk {
 public:
  explicit replayed_disk(const file_system& files) {
    for (const auto& [name, bytes] : files) names_on_disk_[name] = seen_names_[name] = add_file(bytes);
  }

  void apply(const host_change& change, bool lost) {
    switch (change.kind) {
      case host_change::created: {
        int file = add_file({});
        seen_names_[change.name] = file;
        if (!lost) names_on_disk_[change.name] = file;
        break;
      }
      case host_change::removed:
        seen_names_.erase(change.name);
        if (!lost) names_on_disk_.erase(change.name);
        break;
      case host_change::renamed: {
        int file = seen_names_.at(change.name);
        seen_names_.erase(change.name);
        seen_names_[change.to] = file;
        if (!lost) {
          names_on_disk_.erase(change.name);
          names_on_disk_[change.to] = file;
        }
        break;
      }
      case host_change::written:
        if (!lost) write(contents_[static_cast<size_t>(seen_names_.at(change.name))], change);
        break;
      case host_change::resized:
        if (!lost) contents_[static_cast<size_t>(seen_names_.at(change.name))].resize(change.offset);
        break;
      default: break;
    }
  }

  // The file a change is about, as the program saw it then: a sync covers it.
  int file_of(const std::string& name) const {
    auto found = seen_names_.find(name);
    return found == seen_names_.end() ? -1 : found->second;
  }

  file_system on_disk() const {
    file_system files;
    for (const auto& [name, file] : names_on_disk_) files[name] = contents_[static_cast<size_t>(file)];
    return files;
  }

 private:
  int add_file(std::vector<uint8_t> bytes) {
    contents_.push_back(std::move(bytes));
    return static_cast<int>(contents_.size() - 1);
  }
  static void write(std::vector<uint8_t>& file, const host_change& change) {
    size_t end = change.offset + change.bytes.size();
    if (file.size() < end) file.resize(end);
    std::copy(change.bytes.begin(), change.bytes.end(), file.begin() + static_cast<long>(change.offset));
  }

  std::vector<std::vector<uint8_t>> contents_;
  std::map<std::string, int> seen_names_;
  std::map<std::string, int> names_on_disk_;
};

// What the disk holds after the first `count` changes, less those in `lost`.
file_system replay(const file_system& before, const std::vector<host_change>& changes, size_t count,
                   const std::set<size_t>& lost) {
  replayed_disk disk(before);
  for (size_t i = 0; i < count; ++i) disk.apply(changes[i], lost.contains(i));
  return disk.on_disk();
}

// The changes before `count` that a power cut may lose: bytes written to a
// file since its last sync, and names changed since the last sync of the folder.
std::vector<size_t> unsynced_changes(const file_system& before, const std::vector<host_change>& changes,
                                     size_t count) {
  replayed_disk disk(before);
  std::vector<size_t> open_changes;
  std::map<size_t, int> file_written;
  for (size_t i = 0; i < count; ++i) {
    const host_change& change = changes[i];
    if (change.changes_bytes()) {
      open_changes.push_back(i);
      file_written[i] = disk.file_of(change.name);
    } else if (change.changes_names()) {
      open_changes.push_back(i);
    } else if (change.kind == host_change::synced) {
      int file = disk.file_of(change.name);
      std::erase_if(open_changes, [&](size_t c) { return changes[c].changes_bytes() && file_written[c] == file; });
    } else if (change.kind == host_change::folder_synced) {
      std::erase_if(open_changes, [&](size_t c) { return changes[c].changes_names(); });
    }
    disk.apply(change, false);
  }
  return open_changes;
}

// The bitmap of a volume whose bitmap fits in one block (up to 4,096 blocks).
bool in_use_in_bitmap(const std::vector<uint8_t>& image, int block) {
  size_t bitmap = static_cast<size_t>(read_u16(image.data(), 2 * 512 + 4 + 0x23)) * 512;
  return !((image[bitmap + static_cast<size_t>(block / 8)] >> (7 - block % 8)) & 1);
}

// The old volume: every block it uses as it was. Free blocks may hold a new
// file's bytes written ahead of an entry that never came.
bool is_old_volume(const std::vector<uint8_t>& image, const std::vector<uint8_t>& old) {
  if (image.size() != old.size()) return false;
  for (int block = 0; block < static_cast<int>(old.size() / 512); ++block) {
    auto at = static_cast<long>(block) * 512;
    if (in_use_in_bitmap(old, block) && !std::equal(old.begin() + at, old.begin() + at + 512, image.begin() + at))
      return false;
  }
  return true;
}

const char* const image_name = "disk.po";

class VolumeCrashTest : public ::testing::Test {
 protected:
  // A volume whose writes lie far apart and on both sides of the bitmap (block
  // 6): folder GROWN has grown to 14 entries in two blocks, its key block in
  // block 1 (as real data disks have it) and the next one after the bitmap;
  // HIGH and TREE lie past the middle of the volume.
  static volume_builder make_volume() {
    volume_builder volume(1600, "VOL");
    volume.set_free(1, true);
    directory_handle grown = volume.add_folder(volume.root(), "GROWN");
    for (int i = 0; i < 14; ++i)
      volume.add_file(grown, "G" + std::to_string(i), pattern_bytes(700, static_cast<uint8_t>(i)));
    volume.add_file(volume.root(), "LOW", pattern_bytes(3000, 1));
    for (int b = 60; b < volume.block_count() / 2 + 400; ++b) volume.set_free(b, false);
    volume.add_file(volume.root(), "HIGH", pattern_bytes(20000, 2));
    directory_handle tree = volume.add_folder(volume.root(), "TREE");
    volume.add_folder(tree, "LEAF");
    volume.add_file(tree, "T1", pattern_bytes(1500, 3));
    for (int b = 60; b < volume.block_count() / 2 + 400; ++b) volume.set_free(b, true);
    return volume;
  }

  void SetUp() override {
    write_file(folder.path() / "NEWFILE#060000", pattern_bytes(9000, 9));
    write_file(folder.path() / "LOW#040000", pattern_bytes(5000, 7));
    std::filesystem::create_directories(folder.path() / "HOSTTREE" / "SUB");
    write_file(folder.path() / "HOSTTREE" / "A#060000", pattern_bytes(2000, 4));
    write_file(folder.path() / "HOSTTREE" / "SUB" / "B#060000", pattern_bytes(600, 5));
  }

  // Runs the command in this process with every change recorded.
  std::vector<host_change> run_recorded(const std::vector<std::string>& words) {
    change_recorder recorder;
    std::vector<std::string> argv{"prodisk"};
    for (const std::string& word : words) argv.push_back(word == image_name ? folder.file(image_name) : word);
    std::vector<const char*> pointers;
    for (const std::string& word : argv) pointers.push_back(word.c_str());
    set_host_write_observer(&recorder);
    testing::internal::CaptureStdout();
    int code = ::run_prodisk(static_cast<int>(pointers.size()), pointers.data());
    std::string output = testing::internal::GetCapturedStdout();
    set_host_write_observer(nullptr);
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(output.find("\n  Error"), std::string::npos) << output;
    return recorder.changes;
  }

  // Lays the files out as the disk holds them, opens the image as the next
  // command would, and gives back the image that command finds.
  static std::vector<uint8_t> open_after(const file_system& files) {
    temp_folder after;
    for (const auto& [name, bytes] : files) write_file(after.path() / name, bytes);
    registry_init();
    std::unique_ptr<prodos_image> image = load_image(after.file(image_name));
    EXPECT_TRUE(image);
    image.reset();
    registry_release_all();
    EXPECT_FALSE(std::filesystem::exists(after.path() / journal_path_of(image_name)));
    return read_file(after.path() / image_name);
  }

  static void expect_old_or_new(const file_system& files, const std::vector<uint8_t>& old,
                                const std::vector<uint8_t>& fresh, const std::string& where) {
    std::vector<uint8_t> found = open_after(files);
    if (found == fresh) return;
    EXPECT_TRUE(is_old_volume(found, old)) << where << ": neither the old volume nor the new one";
  }

  void check_command(const std::vector<std::string>& words) {
    SCOPED_TRACE(words[0]);
    make_volume().save(folder.file(image_name));
    std::vector<uint8_t> old = read_file(folder.path() / image_name);
    std::vector<host_change> changes = run_recorded(words);
    std::vector<uint8_t> fresh = read_file(folder.path() / image_name);
    ASSERT_NE(fresh, old);
    ASSERT_FALSE(std::filesystem::exists(folder.path() / journal_path_of(image_name)));
    EXPECT_TRUE(read_volume_bytes(fresh).problems.empty());
    file_system before{{image_name, old}};

    // Killed after each number of changes in turn.
    for (size_t count = 0; count <= changes.size(); ++count)
      expect_old_or_new(replay(before, changes, count, {}), old, fresh, "killed after " + std::to_string(count));

    // Cut after a random number of changes, some of those no sync covers lost.
    std::mt19937 random(7);
    for (int trial = 0; trial < 200 && !HasFailure(); ++trial) {
      size_t count = std::uniform_int_distribution<size_t>(0, changes.size())(random);
      std::set<size_t> lost;
      for (size_t change : unsynced_changes(before, changes, count))
        if (random() % 2 == 0) lost.insert(change);
      expect_old_or_new(replay(before, changes, count, lost), old, fresh, "cut after " + std::to_string(count));
    }
  }

  temp_folder folder;
};

}  // namespace

TEST_F(VolumeCrashTest, AddFile) { check_command({"ADDFILE", image_name, "/VOL", folder.file("NEWFILE#060000")}); }
TEST_F(VolumeCrashTest, AddFolder) { check_command({"ADDFOLDER", image_name, "/VOL/GROWN", folder.file("HOSTTREE")}); }
TEST_F(VolumeCrashTest, ReplaceFile) { check_command({"REPLACEFILE", image_name, "/VOL", folder.file("LOW#040000")}); }
TEST_F(VolumeCrashTest, DeleteFile) { check_command({"DELETEFILE", image_name, "/VOL/HIGH"}); }
TEST_F(VolumeCrashTest, DeleteFolder) { check_command({"DELETEFOLDER", image_name, "/VOL/GROWN"}); }
TEST_F(VolumeCrashTest, RenameFolder) { check_command({"RENAMEFOLDER", image_name, "/VOL/GROWN", "Bigger"}); }
TEST_F(VolumeCrashTest, MoveFolder) { check_command({"MOVEFOLDER", image_name, "/VOL/TREE", "/VOL/GROWN"}); }
TEST_F(VolumeCrashTest, CreateVolumeOverAnImage) { check_command({"CREATEVOLUME", image_name, "NEWVOL", "400KB"}); }

// The same cut points tear a volume whose changes go straight into the image:
// the test sees a torn volume when there is one.
TEST_F(VolumeCrashTest, AWriteBackStraightIntoTheImageIsSeenTorn) {
  make_volume().save(folder.file(image_name));
  std::vector<uint8_t> old = read_file(folder.path() / image_name);
  std::vector<host_change> changes = run_recorded({"MOVEFOLDER", image_name, "/VOL/TREE", "/VOL/GROWN"});
  std::vector<uint8_t> fresh = read_file(folder.path() / image_name);
  // The image's own writes alone, as a write-back without a journal does them.
  std::erase_if(changes, [](const host_change& change) { return change.name != image_name; });
  int torn = 0;
  for (size_t count = 0; count <= changes.size(); ++count) {
    std::vector<uint8_t> found = replay({{image_name, old}}, changes, count, {})[image_name];
    if (found != fresh && !is_old_volume(found, old)) ++torn;
  }
  EXPECT_GT(torn, 0);
}
