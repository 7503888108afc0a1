// The exit codes of prodisk, as scripts see them.
#pragma once

inline constexpr int exit_ok = 0;
inline constexpr int exit_too_few_words = 1;
inline constexpr int exit_bad_command_line = 2;
inline constexpr int exit_image_failure = 3;
inline constexpr int exit_folder_not_found = 4;
// The command ran to its end and reported at least one error (an "  Error"
// line, or an inconsistency found by CHECKVOLUME).
inline constexpr int exit_reported_error = 5;
