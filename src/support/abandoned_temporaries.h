// Temporary files that a killed prodisk left behind. A replacement is written
// to a file named ".prodisk-" and six letters or digits beside the file it
// replaces, and renamed over it once whole; a process killed before the rename
// leaves that file (32 MB for a new volume) where no command would remove it.
// A running prodisk holds its temporary file under an exclusive lock from the
// moment it is made until after the rename (host_file_writer), so a temporary
// file that can be locked is nobody's.
#pragma once

#include <string>
#include <string_view>

// Whether a host file name has the pattern of prodisk's temporary files.
bool is_prodisk_temporary_name(std::string_view name);

// Removes, from the folder that holds `path`, the temporary files that no
// running prodisk holds. Only names of the pattern are opened; each folder is
// looked at once per run. Fails silently.
void remove_abandoned_temporaries_beside(const std::string& path);
