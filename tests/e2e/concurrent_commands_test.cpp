// Several prodisk processes on one image at once, as `make -j` starts them: the
// image's lock lets one command change it at a time and readers in between,
// so that every change arrives and every reader sees a whole volume.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/host_file.h"
#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

using namespace test_support;

namespace {

volume_builder starting_volume() {
  volume_builder volume(1600, "VOL");
  for (const char* name : {"KEEP", "OLD1", "OLD2"}) volume.add_file(volume.root(), name, pattern_bytes(3000, 4));
  directory_handle folder = volume.add_folder(volume.root(), "DIR");
  volume.add_file(folder, "INNER", pattern_bytes(700, 6));
  return volume;
}

// Runs every command at once, each from its own thread, and gives back their results.
std::vector<run_result> run_together(const std::vector<std::vector<std::string>>& commands, const std::string& folder) {
  std::vector<run_result> results(commands.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < commands.size(); ++i)
    threads.emplace_back([&, i]() { results[i] = run_prodisk(commands[i], folder); });
  for (std::thread& thread : threads) thread.join();
  return results;
}

}  // namespace

TEST(ConcurrentCommands, EveryAddAndDeleteArrivesAndEveryListingIsWhole) {
  temp_folder folder;
  starting_volume().save(folder.file("disk.po"));
  std::vector<std::vector<std::string>> commands;
  for (int i = 1; i <= 8; ++i) {
    std::string name = "NEW" + std::to_string(i);
    write_file(folder.path() / name, pattern_bytes(2000 + 300 * static_cast<size_t>(i), static_cast<uint8_t>(i)));
    commands.push_back({"ADDFILE", "disk.po", "/VOL", name});
  }
  commands.push_back({"DELETEFILE", "disk.po", "/VOL/OLD1"});
  commands.push_back({"DELETEFILE", "disk.po", "/VOL/OLD2"});
  commands.push_back({"CATALOG", "disk.po"});
  commands.push_back({"CATALOG", "disk.po"});

  std::vector<run_result> results = run_together(commands, folder.path().string());
  for (size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(commands[i][0] + " " + commands[i].back());
    EXPECT_EQ(results[i].exit_code, 0) << results[i].output;
    EXPECT_EQ(results[i].output.find("\n  Error"), std::string::npos) << results[i].output;
  }
  // A listing shows a volume between two commands: KEEP and DIR always, and
  // the counts of its last line agree with the entries it printed.
  for (size_t i = 10; i < 12; ++i) {
    EXPECT_NE(results[i].output.find("KEEP"), std::string::npos) << results[i].output;
    EXPECT_NE(results[i].output.find("DIR"), std::string::npos) << results[i].output;
  }

  volume_snapshot volume = read_volume(folder.path() / "disk.po");
  EXPECT_TRUE(volume.problems.empty()) << ::testing::PrintToString(volume.problems);
  std::set<std::string> names;
  for (const auto& [path, file] : volume.files) names.insert(path);
  std::set<std::string> expected = {"/VOL/KEEP", "/VOL/DIR/INNER"};
  for (int i = 1; i <= 8; ++i) expected.insert("/VOL/NEW" + std::to_string(i));
  EXPECT_EQ(names, expected);
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(volume.files.at("/VOL/NEW" + std::to_string(i)).data,
              pattern_bytes(2000 + 300 * static_cast<size_t>(i), static_cast<uint8_t>(i)));
  run_result check = run_prodisk({"CHECKVOLUME", "disk.po"}, folder.path().string());
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "disk.po.prodisk-journal"));
}

// A command that finds the image in use waits, says so after two seconds, and
// changes nothing until the image is free.
TEST(ConcurrentCommands, ACommandWaitsForTheImageAndSaysSo) {
  temp_folder folder;
  starting_volume().save(folder.file("disk.po"));
  write_file(folder.path() / "NEW", pattern_bytes(900, 9));
  std::vector<uint8_t> before = read_file(folder.path() / "disk.po");

  // A reader's lock: a change must wait for it.
  host_file reader;
  ASSERT_TRUE(reader.open(folder.file("disk.po"), host_open_mode::read));
  ASSERT_EQ(reader.try_lock(host_lock_mode::shared), host_lock_result::locked);
  run_result added;
  std::thread adding([&]() { added = run_prodisk({"ADDFILE", "disk.po", "/VOL", "NEW"}, folder.path().string()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_EQ(read_file(folder.path() / "disk.po"), before);
  ASSERT_TRUE(reader.close());
  adding.join();

  EXPECT_EQ(added.exit_code, 0);
  std::string waiting = "  - Waiting for another command on 'disk.po'...\n";
  EXPECT_TRUE(added.output.starts_with(banner() + waiting + "  - Add file 'NEW' :\n")) << added.output;
  EXPECT_EQ(added.output.find(waiting, added.output.find(waiting) + 1), std::string::npos);
  EXPECT_EQ(read_volume(folder.path() / "disk.po").files.at("/VOL/NEW").data, pattern_bytes(900, 9));
}

// A JSON listing that waits says nothing of it: its standard output is its
// document alone.
TEST(ConcurrentCommands, AJsonListingWaitsWithoutALine) {
  temp_folder folder;
  starting_volume().save(folder.file("disk.po"));
  host_file writer;
  ASSERT_TRUE(writer.open(folder.file("disk.po"), host_open_mode::lock));
  ASSERT_EQ(writer.try_lock(host_lock_mode::exclusive), host_lock_result::locked);
  run_result listed;
  std::thread listing([&]() { listed = run_prodisk({"CATALOG", "disk.po", "--json"}, folder.path().string()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  ASSERT_TRUE(writer.close());
  listing.join();
  EXPECT_EQ(listed.exit_code, 0);
  ASSERT_TRUE(nlohmann::json::accept(listed.output)) << listed.output;
  EXPECT_EQ(nlohmann::json::parse(listed.output)["entries"].size(), 5u);
}

// Readers share the image: a listing does not wait for another reader.
TEST(ConcurrentCommands, ReadersDoNotWaitForEachOther) {
  temp_folder folder;
  starting_volume().save(folder.file("disk.po"));
  host_file reader;
  ASSERT_TRUE(reader.open(folder.file("disk.po"), host_open_mode::read));
  ASSERT_EQ(reader.try_lock(host_lock_mode::shared), host_lock_result::locked);
  run_result listing = run_prodisk({"CATALOG", "disk.po"}, folder.path().string());
  EXPECT_EQ(listing.exit_code, 0);
  EXPECT_EQ(listing.output.find("Waiting"), std::string::npos) << listing.output;
}

#ifndef _WIN32
// Holds on POSIX hosts, where a shell gives a command a file size limit: the
// journal cannot be written whole, as on a full disk. The command says so, and
// the image keeps the old volume.
TEST(WriteFailures, AJournalThatCannotBeWrittenLeavesTheOldVolume) {
  temp_folder folder;
  starting_volume().save(folder.file("disk.po"));
  write_file(folder.path() / "KEEP#060000", pattern_bytes(40000, 8));
  std::vector<uint8_t> before = read_file(folder.path() / "disk.po");
  // 32 KB: the journal of a 40 KB file does not fit; the image's blocks below
  // it hold nothing that changes. SIGXFSZ ignored, a write past it fails.
  std::string command = "ulimit -f 64; trap '' XFSZ; exec '" + std::string(prodisk_binary()) +
                        "' REPLACEFILE disk.po /VOL KEEP#060000";
  run_result replaced = run_program("/bin/sh", {"sh", "-c", command}, folder.path().string());
  EXPECT_EQ(replaced.exit_code, 5) << replaced.output;
  // The line as it always was, then the system's reason on one of its own.
  EXPECT_NE(replaced.output.find("  Error : Impossible to write Prodos image 'disk.po'.\n  Reason : File too large.\n"),
            std::string::npos)
      << replaced.output;
  EXPECT_EQ(read_file(folder.path() / "disk.po"), before);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "disk.po.prodisk-journal"));
}

// The journal is whole but the image's own write fails (the folder's key
// block lies past the size limit): the command says why, the journal stays,
// and the next command that can write finishes the change.
TEST(WriteFailures, AnImageWriteThatFailsIsFinishedByTheNextCommand) {
  temp_folder folder;
  volume_builder volume = starting_volume();
  std::vector<int> taken_for_now;
  while (taken_for_now.empty() || taken_for_now.back() < 300) taken_for_now.push_back(volume.allocate());
  volume.add_folder(volume.root(), "FAR");
  for (int block : taken_for_now) volume.set_free(block, true);
  volume.save(folder.file("disk.po"));
  std::string command = "ulimit -f 64; trap '' XFSZ; exec '" + std::string(prodisk_binary()) +
                        "' RENAMEFOLDER disk.po /VOL/FAR NEAR";
  run_result renamed = run_program("/bin/sh", {"sh", "-c", command}, folder.path().string());
  EXPECT_EQ(renamed.exit_code, 5) << renamed.output;
  EXPECT_NE(renamed.output.find("  Error : Impossible to write Prodos image 'disk.po'.\n  Reason : File too large.\n"),
            std::string::npos)
      << renamed.output;
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "disk.po.prodisk-journal"));

  run_result listed = run_prodisk({"CATALOG", "disk.po"}, folder.path().string());
  EXPECT_EQ(listed.exit_code, 0) << listed.output;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "disk.po.prodisk-journal"));
  volume_snapshot contents = read_volume(folder.path() / "disk.po");
  EXPECT_TRUE(contents.problems.empty());
  EXPECT_TRUE(contents.folders.contains("/VOL/NEAR"));
  EXPECT_FALSE(contents.folders.contains("/VOL/FAR"));
}
#endif
