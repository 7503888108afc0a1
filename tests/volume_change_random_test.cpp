// A seeded random sequence of adds, replaces, deletes, renames, moves and folder
// changes on one volume, each run as the program runs a command (load, change,
// write back, release). After every step the volume must pass the independent
// reader with no problem and CHECKVOLUME with no error, and hold exactly the
// files and folders that a model of the sequence expects, byte for byte.
//
// PRODISK_RANDOM_STEPS sets the number of steps (default 3000),
// PRODISK_RANDOM_SECONDS a time after which the run stops early (default none)
// and PRODISK_RANDOM_SEED the seed (default 1), for longer runs by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "inspect/volume_check.h"
#include "modify/add_file.h"
#include "modify/create_volume.h"
#include "modify/delete.h"
#include "modify/folder_creation.h"
#include "modify/move.h"
#include "modify/rename.h"
#include "modify/replace_file.h"
#include "prodos/image.h"
#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

using namespace test_support;

namespace {

long environment_number(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::strtol(text, nullptr, 10) : fallback;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct model_file {
  std::string name_case;
  uint8_t file_type;
  uint16_t aux_type;
  std::vector<uint8_t> data;
};

// What the volume must hold: files by upper-case path, folders by upper-case path.
struct volume_model {
  std::map<std::string, model_file> files;
  std::set<std::string> folders;

  bool name_taken(const std::string& directory, const std::string& name) const {
    std::string path = directory + "/" + upper(name);
    return files.count(path) || folders.count(path);
  }
  size_t entries_in(const std::string& directory) const {
    size_t count = 0;
    auto in = [&](const std::string& path) {
      return path.rfind('/') == directory.size() && path.compare(0, directory.size(), directory) == 0;
    };
    for (const auto& file : files) count += in(file.first);
    for (const auto& folder : folders) count += in(folder);
    return count;
  }
  // Moves or removes everything below `from` (and `from` itself).
  template <typename change>
  void rebase(const std::string& from, change each) {
    std::string prefix = from + "/";
    std::map<std::string, model_file> kept_files;
    for (auto& [path, file] : files) {
      if (path == from || path.compare(0, prefix.size(), prefix) == 0) {
        std::string moved = each(path);
        if (!moved.empty()) kept_files[moved] = file;
      } else {
        kept_files[path] = file;
      }
    }
    files = std::move(kept_files);
    std::set<std::string> kept_folders;
    for (const std::string& path : folders) {
      if (path == from || path.compare(0, prefix.size(), prefix) == 0) {
        std::string moved = each(path);
        if (!moved.empty()) kept_folders.insert(moved);
      } else {
        kept_folders.insert(path);
      }
    }
    folders = std::move(kept_folders);
  }
};

class random_session {
 public:
  random_session(unsigned seed) : random_(seed) {
    image_path_ = folder_.file("disk.po");
    auto created = create_volume(image_path_, "Rand", 800);
    EXPECT_TRUE(created);
  }

  void step(int number) {
    step_ = number;
    // A volume short of space only loses files and folders, so that no change
    // fails for want of blocks and every outcome is known in advance; a tree
    // of many folders loses some too.
    int choice = pick(100);
    bool short_of_space = free_blocks_ < 400 || model_.folders.size() > 120;
    if (short_of_space) choice = pick(4) == 0 ? 80 : 40;
    // Loaded as the program loads it for the command: adding keeps no block
    // lists and writes a new file's blocks ahead.
    bool adding = choice < 30 || (choice >= 72 && choice < 80);
    std::unique_ptr<prodos_image> image =
        load_image(image_path_, adding ? block_lists::marked : block_lists::kept).value_or(nullptr);
    ASSERT_TRUE(image);
    if (choice < 30) allow_write_ahead(*image);
    if (choice < 30)
      add(*image);
    else if (choice < 40)
      replace(*image);
    else if (choice < 55)
      remove_file(*image);
    else if (choice < 62)
      rename(*image);
    else if (choice < 72)
      move(*image);
    else if (choice < 80)
      make_folder(*image);
    else if (choice < 85)
      remove_folder(*image, short_of_space);
    else if (choice < 90)
      rename_folder_step(*image);
    else
      move_folder_step(*image);
    image.reset();
    verify();
  }

  int adds = 0, refused_adds = 0, folder_moves = 0, folder_deletes = 0;
  size_t most_files = 0, most_folders = 0;

 private:
  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

  template <typename T>
  const T& pick_from(const std::vector<T>& items) {
    return items[static_cast<size_t>(pick(static_cast<int>(items.size())))];
  }

  std::string typed(const std::string& name) {
    std::string text = name;
    for (size_t i = 1; i < text.size(); ++i)
      if (pick(2)) text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    return text;
  }

  std::string new_name() { return typed("N" + std::to_string(pick(40)) + (pick(3) ? "" : ".X")); }

  std::vector<std::string> directories() const {
    std::vector<std::string> all{"/RAND"};
    all.insert(all.end(), model_.folders.begin(), model_.folders.end());
    return all;
  }

  // A directory for a new or moved entry: often the fullest one, so that
  // entries land in later blocks of a directory and folders grow, where a link
  // that names the wrong block shows.
  std::string target_directory() {
    std::vector<std::string> all = directories();
    if (pick(3) != 0) return pick_from(all);
    return *std::max_element(all.begin(), all.end(), [&](const std::string& a, const std::string& b) {
      return model_.entries_in(a) < model_.entries_in(b);
    });
  }

  std::vector<std::string> file_paths() const {
    std::vector<std::string> paths;
    for (const auto& file : model_.files) paths.push_back(file.first);
    return paths;
  }

  std::vector<uint8_t> contents() {
    static const int sizes[] = {0, 1, 100, 512, 513, 1500, 4000, 9000, 30000, 70000};
    int size = sizes[pick(10)];
    if (pick(60) == 0 && free_blocks_ > 700) size = 131073 + pick(3000);  // a tree now and then
    std::vector<uint8_t> data = pattern_bytes(static_cast<size_t>(size), static_cast<uint8_t>(pick(256)));
    if (size > 2048 && pick(3) == 0)  // holes: a zero run of whole blocks
      std::fill(data.begin() + 512, data.begin() + 1536 + (size > 9000 ? 4096 : 0), 0);
    return data;
  }

  // A host file named `name#TTAAAA`; returns its path.
  std::string host_file(const std::string& name, const model_file& file) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "#%02X%04X", file.file_type, file.aux_type);
    std::string path = folder_.file(name + suffix);
    write_file(path, file.data);
    return path;
  }

  model_file random_file(const std::string& name) {
    return {name, static_cast<uint8_t>(pick(256)), static_cast<uint16_t>(pick(65536)), contents()};
  }

  void add(prodos_image& image) {
    std::string directory = target_directory();
    std::string name = new_name();
    model_file file = random_file(name);
    std::string host = host_file(name, file);
    bool taken = model_.name_taken(directory, name);
    transfer_counts counts;
    int result = add_file(image, host, directory, write_back_image, counts);
    std::filesystem::remove(host);
    ++adds;
    if (taken || !has_room(directory)) {
      EXPECT_NE(result, 0) << "step " << step_ << ": added " << directory << "/" << name;
      ++refused_adds;
    } else {
      EXPECT_EQ(result, 0) << "step " << step_ << ": could not add " << directory << "/" << name;
      model_.files[directory + "/" + upper(name)] = file;
    }
  }

  // The volume directory holds 51 entries; a folder grows.
  bool has_room(const std::string& directory) const {
    return directory != "/RAND" || model_.entries_in(directory) < 51;
  }

  void replace(prodos_image& image) {
    if (model_.files.empty()) return;
    std::string path = pick_from(file_paths());
    std::string directory = path.substr(0, path.rfind('/'));
    std::string name = typed(path.substr(path.rfind('/') + 1));
    model_file file = random_file(name);
    std::string host = host_file(name, file);
    replace_file(image, directory, host);
    std::filesystem::remove(host);
    model_.files[path] = file;
  }

  void remove_file(prodos_image& image) {
    if (model_.files.empty()) return;
    std::string path = pick_from(file_paths());
    delete_file(image, path);
    model_.files.erase(path);
  }

  void rename(prodos_image& image) {
    if (model_.files.empty()) return;
    std::string path = pick_from(file_paths());
    std::string directory = path.substr(0, path.rfind('/'));
    std::string name = new_name();
    rename_file(image, path, name);
    std::string renamed = directory + "/" + upper(name);
    if (renamed == path) {
      model_.files[path].name_case = name;
    } else if (!model_.name_taken(directory, name)) {
      model_file file = model_.files[path];
      file.name_case = name;
      model_.files.erase(path);
      model_.files[renamed] = file;
    }
  }

  void move(prodos_image& image) {
    if (model_.files.empty()) return;
    std::string path = pick_from(file_paths());
    std::string target = target_directory();
    std::string name = path.substr(path.rfind('/') + 1);
    move_file(image, path, target);
    if (!model_.name_taken(target, name) && has_room(target)) {
      model_file file = model_.files[path];
      model_.files.erase(path);
      model_.files[target + "/" + name] = file;
    }
  }

  void make_folder(prodos_image& image) {
    std::string directory = target_directory();
    std::string name = new_name();
    create_folder(image, directory + "/" + name);
    std::string path = directory + "/" + upper(name);
    if (!model_.files.count(path) && (model_.folders.count(path) || has_room(directory))) model_.folders.insert(path);
  }

  void remove_folder(prodos_image& image, bool needed) {
    if (model_.folders.empty() || (!needed && pick(3))) return;  // keep the tree growing
    std::string path = pick_from(std::vector<std::string>(model_.folders.begin(), model_.folders.end()));
    delete_folder(image, path);
    model_.rebase(path, [](const std::string&) { return std::string(); });
    ++folder_deletes;
  }

  void rename_folder_step(prodos_image& image) {
    if (model_.folders.empty()) return;
    std::string path = pick_from(std::vector<std::string>(model_.folders.begin(), model_.folders.end()));
    std::string directory = path.substr(0, path.rfind('/'));
    std::string name = new_name();
    rename_folder(image, path, name);
    std::string renamed = directory + "/" + upper(name);
    if (renamed != path && !model_.name_taken(directory, name))
      model_.rebase(path, [&](const std::string& p) { return renamed + p.substr(path.size()); });
  }

  void move_folder_step(prodos_image& image) {
    if (model_.folders.empty()) return;
    std::string path = pick_from(std::vector<std::string>(model_.folders.begin(), model_.folders.end()));
    std::string target = target_directory();
    std::string name = path.substr(path.rfind('/') + 1);
    move_folder(image, path, target);
    bool same_place = path.substr(0, path.rfind('/')) == target;
    bool under_itself = target == path || target.compare(0, path.size() + 1, path + "/") == 0;
    if (!same_place && !under_itself && !model_.name_taken(target, name) && has_room(target)) {
      std::string moved = target + "/" + name;
      model_.rebase(path, [&](const std::string& p) { return moved + p.substr(path.size()); });
      ++folder_moves;
    }
  }

  void verify() {
    volume_snapshot volume = read_volume(image_path_);
    ASSERT_TRUE(volume.problems.empty()) << "step " << step_ << ": " << ::testing::PrintToString(volume.problems);
    free_blocks_ = volume.free_blocks;
    most_files = std::max(most_files, model_.files.size());
    most_folders = std::max(most_folders, model_.folders.size());
    ASSERT_EQ(volume.folders, model_.folders) << "step " << step_;
    ASSERT_EQ(volume.files.size(), model_.files.size()) << "step " << step_;
    for (const auto& [path, file] : model_.files) {
      auto found = volume.files.find(path);
      ASSERT_NE(found, volume.files.end()) << "step " << step_ << ": lost " << path;
      ASSERT_EQ(found->second.name_case, file.name_case) << "step " << step_ << " " << path;
      ASSERT_EQ(found->second.file_type, file.file_type) << "step " << step_ << " " << path;
      ASSERT_EQ(found->second.aux_type, file.aux_type) << "step " << step_ << " " << path;
      ASSERT_TRUE(found->second.data == file.data) << "step " << step_ << ": contents of " << path;
    }
    std::unique_ptr<prodos_image> image = load_image(image_path_).value_or(nullptr);
    ASSERT_TRUE(image);
    // The check prints what it finds on standard output, above the failure.
    ASSERT_EQ(check_volume(*image, 0), 0) << "step " << step_ << ": CHECKVOLUME found the inconsistencies above";
    image.reset();
  }

  std::mt19937 random_;
  temp_folder folder_;
  std::string image_path_;
  volume_model model_;
  int step_ = 0;
  int free_blocks_ = 1600;  // as the last reading found; a new volume is nearly empty
};

}  // namespace

TEST(VolumeChangeRandom, EveryStepLeavesAConsistentVolumeAndLosesNoFile) {
  long steps = environment_number("PRODISK_RANDOM_STEPS", 3000);
  unsigned seed = static_cast<unsigned>(environment_number("PRODISK_RANDOM_SEED", 1));
  long seconds = environment_number("PRODISK_RANDOM_SECONDS", 0);
  auto start = std::chrono::steady_clock::now();
  random_session session(seed);
  long step = 1;
  for (; step <= steps && !::testing::Test::HasFatalFailure(); ++step) {
    session.step(static_cast<int>(step));
    if (seconds > 0 && std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) break;
  }
  steps = std::min(step, steps);
  // The sequence must have done real work, not refused everything.
  EXPECT_GT(session.adds - session.refused_adds, session.adds / 2);
  EXPECT_GT(session.folder_moves, 0);
  EXPECT_GT(session.folder_deletes, 0);
  EXPECT_GT(session.most_files, 30u);
  std::fprintf(stderr,
               "%ld steps, seed %u: %d adds (%d refused), %d folder moves, %d folder deletes, "
               "at most %zu files and %zu folders\n",
               steps, seed, session.adds, session.refused_adds, session.folder_moves, session.folder_deletes,
               session.most_files, session.most_folders);
}
