// What the end-to-end tests of the commands that change a volume share: a run
// of prodisk on a volume built by the test, the image bytes before and after,
// and the two checks every changed volume must pass: CHECKVOLUME reports no
// inconsistency, and the independent reader finds a consistent volume.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

namespace test_support {

struct change_run {
  run_result result;
  std::vector<uint8_t> before;
  std::vector<uint8_t> after;
  volume_snapshot volume;  // the independent reading of the image after the run
};

inline void put_u16(std::vector<uint8_t>& bytes, size_t at, int value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline int get_u16(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

// CHECKVOLUME prints only its progress line for a consistent volume.
inline void expect_check_volume_clean(const temp_folder& folder, const std::string& image = "disk.po") {
  run_result check = run_prodisk({"CHECKVOLUME", image}, folder.path().string());
  EXPECT_EQ(check.output, banner() + "  - Check volume '" + image + "'\n");
}

inline void expect_consistent(const volume_snapshot& volume) {
  EXPECT_TRUE(volume.problems.empty()) << ::testing::PrintToString(volume.problems);
}

// Saves the volume as disk.po in the folder, runs `arguments` (the image named
// disk.po) there, and reads the image back.
inline change_run run_change(const temp_folder& folder, const volume_builder& volume,
                             const std::vector<std::string>& arguments) {
  volume.save(folder.file("disk.po"));
  change_run run;
  run.before = read_file(folder.path() / "disk.po");
  run.result = run_prodisk(arguments, folder.path().string());
  run.after = read_file(folder.path() / "disk.po");
  run.volume = read_volume(folder.path() / "disk.po");
  return run;
}

// The output of a run: banner, the progress line, then the messages.
inline std::string output_of(const std::string& progress, const std::string& messages = "") {
  return banner() + progress + messages;
}

}  // namespace test_support
