// Whether two paths name one host file, whatever links lead to it: a command
// that reads one image and changes another must know when they are one.
#pragma once

#include <optional>
#include <string>

#include "host/host_entries.h"

// One file when both have the same identity (device and file number). Where
// the host cannot tell an existing file's identity, the real paths tell the
// same of a symbolic link. The identities may be given when the caller has
// them already.
bool names_one_file(const std::string& a, const std::string& b, const std::optional<host_file_identity>& a_identity,
                    const std::optional<host_file_identity>& b_identity);
bool names_one_file(const std::string& a, const std::string& b);
