// The console's output code page, UTF-8 while prodisk runs.
#include "host/host_console.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

constexpr size_t console_buffer_size = 16384;

// The code page to give back, 0 when none was changed. One console per
// process, so one value for the whole program.
UINT code_page_to_restore = 0;

void restore_code_page() {
  if (code_page_to_restore != 0) SetConsoleOutputCP(code_page_to_restore);
  code_page_to_restore = 0;
}

// Ctrl+C and the closing of the window end the process without running its
// destructors: the console gets its code page back first, and the event then
// goes on to the default handler, which ends the process.
BOOL WINAPI restore_on_console_event(DWORD) {
  restore_code_page();
  return FALSE;
}

}  // namespace

utf8_console::utf8_console() {
  // Standard output redirected to a file or a pipe takes the bytes as they
  // are, in text mode (CR LF): the console, if any, is left as it is.
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
  // On a console the C run-time's text mode may turn each byte into a
  // character of its own locale before the console sees it (wine's does);
  // in binary mode the console gets the UTF-8 bytes themselves, and starts a
  // new line at a lone line feed all the same. Unbuffered, as the run-time
  // leaves a console, a character's bytes may reach it one write each, which
  // it cannot put together: they go out a buffer at a time (and at every
  // fflush, such as the one after a line that says the command waits).
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  std::setvbuf(stdout, nullptr, _IOFBF, console_buffer_size);
  UINT current = GetConsoleOutputCP();
  if (current == 0 || current == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  code_page_to_restore = current;
  SetConsoleCtrlHandler(restore_on_console_event, TRUE);
}

utf8_console::~utf8_console() {
  std::fflush(stdout);
  restore_code_page();
  SetConsoleCtrlHandler(restore_on_console_event, FALSE);
}
