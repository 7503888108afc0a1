// Writing the sidecar: the hidden text file "_FileInformation.txt" of a host
// folder, one line per extracted file with what the host cannot keep:
//   Name=Type(04),AuxType(0000),VersionCreate(00),MinVersion(00),Access(E3),
//        FolderInfo1(<36 digits>),FolderInfo2(<36 digits>)     (one line)
#pragma once

#include <string>

#include "prodos/file_contents.h"

inline constexpr const char* sidecar_file_name = "_FileInformation.txt";

// The sidecar of a host folder ("" for the current folder).
std::string sidecar_path(const std::string& host_folder);

// The key of a file's line: the name its data file has on the host, before the
// type suffix, so that the line is found again from the host file's name.
std::string sidecar_key(const file_descriptive_entry& entry);

// The line of the record's source entry, without a line end.
std::string sidecar_line(const file_contents& contents);

// Writes or replaces the line of the record's source entry. A new sidecar holds
// just the line, without a line end; an existing one is rewritten in text mode
// with every other file's line first and this one last, each ending in a line
// end, and lines without '=' dropped. A sidecar that cannot be rewritten stays
// as it was. Prints nothing.
void update_sidecar(const std::string& sidecar, const file_contents& contents);
