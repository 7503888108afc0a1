// Copies one fork from the volume into a host file without building its bytes:
// runs of consecutive blocks are read in one go and written at their place, and
// the fork's holes (and blocks beyond the image, which read as zeros) stay
// holes of the host file where its file system has them. A hostile volume can
// claim thousands of 16 MB files of nothing but holes.
#pragma once

#include <string>

#include "prodos/file_contents.h"

struct prodos_image;

// Replaces the host file at `path` with the `length` bytes of the mapped fork.
// A result of write_host_file (host_write_ok on success).
[[nodiscard]] int copy_fork_to_host(const prodos_image& image, const fork_map& map, int length,
                                    const std::string& path);
