// POSIX hosts pass the command line's bytes as they are.
#include "host/host_arguments.h"

std::vector<std::string> host_command_line(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) words.emplace_back(argv[i] != nullptr ? argv[i] : "");
  return words;
}
