// Runs a command as a whole process, its standard output thrown away, and
// measures what a user would see: wall time and the peak memory of the process.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct process_measure {
  double wall_ms = 0;
  double cpu_ms = 0;  // user and system time of the child: steadier than wall time on a busy machine
  long peak_kb = 0;   // maximum resident set size of the child
  int exit_code = -1;
};

// `arguments[0]` is the program (looked up in PATH); runs in `working_folder`.
process_measure run_measured(const std::vector<std::string>& arguments, const std::string& working_folder);

}  // namespace bench
