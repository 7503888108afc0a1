// Why the host refused: the system's own message for the last call of the host
// layer that failed, for the lines that report a failed write ("No space left
// on device", "Read-only file system"). Each host has its own messages
// (strerror, FormatMessage).
#pragma once

#include <string>

// The message for the last failure noted since host_forget_failure, without a
// final period or line end; empty when none was noted.
std::string host_failure_reason();
void host_forget_failure();

// For the host implementations: the system's code of a call that failed
// (errno, GetLastError).
void host_note_failure(int system_code);
// The system's message for such a code; each host has its own.
std::string host_system_message(int system_code);
// The same without a final period or line end; empty for 0.
std::string host_failure_text(int system_code);

// A hook for the tests of what a command does when the host refuses, which a
// test cannot bring about for real (its files are its own, and root writes
// read-only files): from the moment it is set, every write and length change
// fails as on a full disk, or every change to files (opening for writing,
// creating, writing, removing, renaming) fails as on a read-only file system.
// Reading goes on. none outside the tests.
enum class host_refusal { none, full_disk, read_only_file_system };
void set_host_refusal(host_refusal refusal);
host_refusal host_refusal_in_force();
