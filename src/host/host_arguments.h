// The words of the command line as UTF-8 text on every host. On Windows they
// are read as wide characters, so names outside ASCII arrive whole whatever the
// code page; POSIX hosts pass the bytes given.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> host_command_line(int argc, char** argv);
