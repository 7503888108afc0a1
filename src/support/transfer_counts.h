// What a command that copies files between the host and a volume counts for
// its summary line: the files and folders it made, and the errors it reported.
// The command run owns it; each copy it passes through adds its own.
#pragma once

struct transfer_counts {
  int files = 0;
  int folders = 0;
  int errors = 0;

  friend bool operator==(const transfer_counts&, const transfer_counts&) = default;
};
