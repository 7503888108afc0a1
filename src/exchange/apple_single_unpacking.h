// Adding a cc65 program or any AppleSingle file: the forks and the ProDOS
// metadata come out of its header instead of landing in the volume with it.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "prodos/file_contents.h"
#include "support/status.h"

// Replaces the record's forks with those of the AppleSingle file that its data
// fork holds, and takes the access, file type and auxiliary type (entry 11, else
// a version 1 ProDOS File Info entry 7) and the creation and modification dates
// (entry 8, else entry 7, else the host file's times). The resource fork entry
// wins over a resource fork companion; the companion stays when the file has no
// resource fork entry.
// Fails with damaged and "  Error : Damaged AppleSingle file '%s'.\n".
status unpack_apple_single(const std::string& host_path, std::time_t host_creation, std::time_t host_last_write,
                           file_contents& contents);

// The host name less a trailing ".as" in any letter case: the ProDOS name of
// an unpacked file.
std::string_view name_without_apple_single_extension(std::string_view name);
