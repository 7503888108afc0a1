#include "process_timing.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace bench {

process_measure run_measured(const std::vector<std::string>& arguments, const std::string& working_folder) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  process_measure measure;
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    int null_output = open("/dev/null", O_WRONLY);
    dup2(null_output, STDOUT_FILENO);
    if (!working_folder.empty() && chdir(working_folder.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (child < 0) return measure;
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  measure.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  measure.peak_kb = usage.ru_maxrss;
  measure.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return measure;
}

}  // namespace bench
