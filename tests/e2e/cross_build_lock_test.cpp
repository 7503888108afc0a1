// prodisk and prodisk.exe under wine on one image at once, as when a Linux
// shell and a Windows program share a folder: each build's lock holds the other
// off, a reader's lets the other build's readers in, and no change is lost.
// make test-windows runs it, naming the cross build it has just made in
// PRODISK_WINDOWS_BUILD; elsewhere it says it is skipped.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/host_file.h"
#include "support/lock_holder.h"
#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// Longer than a warm wine takes to start a program, and than the two seconds
// after which a waiting command says so.
constexpr auto hold_time = std::chrono::seconds(6);

struct cross_build {
  std::string wine;  // the wine program
  fs::path folder;   // the cross build: prodisk.exe, prodisk_tests.exe, wine-prefix
};

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The cross build and wine, with the prefix that make test-windows made, and
// a wine server started once for every run of the test; why not, when absent.
std::optional<cross_build> find_cross_build(std::string& missing) {
  // Only make test-windows names the cross build, right after building it: a
  // cross build left from an older checkout would hold other programs.
  const char* chosen = std::getenv("PRODISK_WINDOWS_BUILD");
  if (chosen == nullptr) {
    missing = "PRODISK_WINDOWS_BUILD names no cross build (make test-windows runs this test)";
    return std::nullopt;
  }
  cross_build build{"", fs::path(chosen)};
  build.wine = trimmed(run_program("/bin/sh", {"sh", "-c", "command -v wine"}).output);
  if (build.wine.empty()) missing = "wine is not installed";
  for (const char* needed : {"prodisk.exe", "prodisk_tests.exe", "wine-prefix/system.reg"})
    if (missing.empty() && !fs::exists(build.folder / needed))
      missing = (build.folder / needed).string() + " is absent (make test-windows makes it)";
  if (!missing.empty()) return std::nullopt;
  setenv("WINEPREFIX", (build.folder / "wine-prefix").c_str(), 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", "mscoree=;mshtml=", 1);
  // Started apart, with no stream of ours: wine's own services outlive the
  // program that starts them, and would keep a test's pipe open.
  std::system("wineserver -p </dev/null >/dev/null 2>&1; wine wineboot </dev/null >/dev/null 2>&1");
  return build;
}

// The wine server started above, stopped at the end of the test.
struct wine_server_stop {
  ~wine_server_stop() { std::system("wineserver -k </dev/null >/dev/null 2>&1"); }
};

enum class side { linux_build, wine_build };

struct lock_case {
  const char* name;
  side holder;
  bool exclusive;
  side runner;
  std::vector<std::string> command;  // after the program name; on disk.po in the folder
  bool waits;
  std::set<std::string> files_after;
};

// prodisk of one build, from the test's folder.
run_result run_on(side build, const cross_build& cross, const std::vector<std::string>& words, const fs::path& folder) {
  if (build == side::linux_build) return run_prodisk(words, folder.string());
  std::vector<std::string> wine_words = {"wine", (cross.folder / "prodisk.exe").string()};
  wine_words.insert(wine_words.end(), words.begin(), words.end());
  return run_program(cross.wine, wine_words, folder.string());
}

// The lock of one build, held until `release` is called.
class held_lock {
 public:
  held_lock(side build, const cross_build& cross, const fs::path& image, bool exclusive, const fs::path& signals) {
    if (build == side::linux_build) {
      EXPECT_TRUE(file_.open(image.string(), host_open_mode::lock));
      EXPECT_EQ(file_.try_lock(exclusive ? host_lock_mode::exclusive : host_lock_mode::shared),
                host_lock_result::locked);
      return;
    }
    signals_ = signals;
    std::vector<std::string> words = {"wine", (cross.folder / "prodisk_tests.exe").string()};
    for (const std::string& word : lock_holder_words("Z:" + image.string(), exclusive, "Z:" + signals.string()))
      words.push_back(word);
    holder_ = std::thread([this, words, wine = cross.wine]() { holder_exit_ = run_program(wine, words).exit_code; });
    auto start = std::chrono::steady_clock::now();
    while (!fs::exists(signals / "locked") && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::exists(signals / "locked")) << "the wine holder took no lock";
  }

  void release() {
    if (!holder_.joinable()) {
      EXPECT_TRUE(file_.close());
      return;
    }
    write_file(signals_ / "release", {1});
    holder_.join();
    EXPECT_EQ(holder_exit_, 0);
  }

 private:
  host_file file_;
  fs::path signals_;
  std::thread holder_;
  int holder_exit_ = -1;
};

}  // namespace

TEST(CrossBuildLocks, EachBuildHeedsTheOthersLock) {
  std::string missing;
  std::optional<cross_build> cross = find_cross_build(missing);
  if (!cross) GTEST_SKIP() << "skipped: " << missing;
  wine_server_stop stop_at_end;

  const lock_case cases[] = {
      {"Linux writes: wine's change waits",
       side::linux_build,
       true,
       side::wine_build,
       {"ADDFILE", "disk.po", "/VOL", "NEW"},
       true,
       {"/VOL/KEEP", "/VOL/NEW"}},
      {"Linux reads: wine's change waits",
       side::linux_build,
       false,
       side::wine_build,
       {"DELETEFILE", "disk.po", "/VOL/KEEP"},
       true,
       {}},
      {"Linux reads: wine's listing does not wait",
       side::linux_build,
       false,
       side::wine_build,
       {"CATALOG", "disk.po"},
       false,
       {"/VOL/KEEP"}},
      {"wine writes: Linux's change waits",
       side::wine_build,
       true,
       side::linux_build,
       {"ADDFILE", "disk.po", "/VOL", "NEW"},
       true,
       {"/VOL/KEEP", "/VOL/NEW"}},
      {"wine writes: Linux's listing waits",
       side::wine_build,
       true,
       side::linux_build,
       {"CATALOG", "disk.po"},
       true,
       {"/VOL/KEEP"}},
      {"wine reads: Linux's change waits",
       side::wine_build,
       false,
       side::linux_build,
       {"RENAMEFILE", "disk.po", "/VOL/KEEP", "KEPT"},
       true,
       {"/VOL/KEPT"}},
      {"wine reads: Linux's listing does not wait",
       side::wine_build,
       false,
       side::linux_build,
       {"CATALOG", "disk.po"},
       false,
       {"/VOL/KEEP"}},
  };
  for (const lock_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_folder folder;
    volume_builder volume(280, "VOL");
    volume.add_file(volume.root(), "KEEP", pattern_bytes(1000, 3));
    volume.save(folder.file("disk.po"));
    write_file(folder.path() / "NEW", pattern_bytes(700, 5));
    fs::create_directory(folder.path() / "signals");
    const std::vector<uint8_t> before = read_file(folder.path() / "disk.po");

    held_lock lock(c.holder, *cross, folder.path() / "disk.po", c.exclusive, folder.path() / "signals");
    std::atomic<bool> finished = false;
    run_result result;
    std::thread running([&]() {
      result = run_on(c.runner, *cross, c.command, folder.path());
      finished = true;
    });
    auto start = std::chrono::steady_clock::now();
    while (!finished && std::chrono::steady_clock::now() - start < hold_time)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(finished.load(), !c.waits) << "the command ran while the other build held the image";
    EXPECT_EQ(read_file(folder.path() / "disk.po"), before);
    lock.release();
    running.join();

    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output.find("Waiting for another command") != std::string::npos, c.waits) << result.output;
    volume_snapshot after = read_volume(folder.path() / "disk.po");
    EXPECT_TRUE(after.problems.empty());
    // The change arrived whole.
    std::set<std::string> names;
    for (const auto& [path, file] : after.files) names.insert(path);
    EXPECT_EQ(names, c.files_after);
    if (names.count("/VOL/NEW") != 0) {
      EXPECT_EQ(after.files.at("/VOL/NEW").data, pattern_bytes(700, 5));
    }
  }
}

#endif
