// What stat, fstat or statx say about a host file, as a host_entry_status.
#pragma once

#include <string>

#include "host/host_entries.h"

// Of an open file descriptor; kind missing when the host cannot say.
host_entry_status descriptor_status(int descriptor);
// Of the file at the path, following links.
host_entry_status path_status(const std::string& path);
