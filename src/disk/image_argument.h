// The image a command line names: a file, or one partition of a partitioned
// drive file, as "drive.hdv@2" (by its number) or "drive.hdv@GAMES" (by the
// name of the volume it holds). An '@' means nothing to sh, make, cmd.exe or
// PowerShell inside a word, and a colon would clash with Windows drive
// letters. A path that names an existing file is that file, '@' and all.
#pragma once

#include <string>

struct image_argument {
  std::string file;       // the host file
  std::string partition;  // what follows the '@'; empty when no partition is named
};

image_argument split_image_argument(const std::string& argument);
