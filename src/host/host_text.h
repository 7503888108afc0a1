// Line ends of host text files, as each host's C run-time writes them in text
// mode: CR LF on Windows, a lone LF on POSIX hosts. Reading accepts both.
#pragma once

#ifdef _WIN32
inline constexpr bool host_text_ends_lines_with_crlf = true;
#else
inline constexpr bool host_text_ends_lines_with_crlf = false;
#endif
