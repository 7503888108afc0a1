// Shared helpers of the test suite: running the built binary, temporary folders
// and whole-file access without going through the code under test.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct run_result {
  int exit_code = -1;
  std::string output;  // everything the run printed on standard output
};

// Runs the built prodisk with `arguments` in `working_folder` (the current
// folder when empty). The program name is passed as `program_name`.
run_result run_prodisk(const std::vector<std::string>& arguments,
                       const std::string& working_folder = "",
                       const std::string& program_name = "prodisk");

struct measured_run {
  int exit_code = -1;
  long peak_kilobytes = 0;  // the child's peak resident memory (getrusage)
};

// Runs the built prodisk with its standard output thrown away and measures the
// peak memory of the process.
measured_run run_prodisk_measured(const std::vector<std::string>& arguments, const std::string& working_folder = "");

// The first line of every run for the program name "prodisk".
std::string banner();

// A fresh folder under the system's temporary folder, removed with its content.
class temp_folder {
 public:
  temp_folder();
  ~temp_folder();
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::vector<uint8_t> read_file(const std::filesystem::path& path);
std::string read_text(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void write_text(const std::filesystem::path& path, const std::string& text);

// The local time zone of every test and of the binaries they run: US Eastern
// rules written out in full (no time zone database needed). UTC-5 in winter,
// UTC-4 from the second Sunday of March, 2:00, to the first Sunday of November, 2:00.
inline constexpr const char* test_time_zone = "EST5EDT,M3.2.0,M11.1.0";

// The host's local time for a calendar date and clock time (mktime, DST chosen by the host).
std::time_t local_time(int year, int month, int day, int hour, int minute, int second = 0);

// A shared sample image by file name, or an empty path when the folder is absent.
std::filesystem::path shared_fixture(const std::string& name);

// Every sample image of the shared folder (its README aside), in name order;
// empty when the folder is absent.
std::vector<std::filesystem::path> shared_fixture_images();

}  // namespace test_support
