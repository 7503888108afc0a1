// The console that standard output shows on. prodisk writes UTF-8 on every
// host; a Windows console shows bytes in its output code page, which is seldom
// UTF-8 (850, 1252...), and would show "CafÃ©" for "Café". While a
// utf8_console lives, the console of standard output shows UTF-8; the code
// page it had comes back when it ends. POSIX terminals take the bytes as the
// user's locale says: nothing to do there.
#pragma once

class utf8_console {
 public:
  utf8_console();
  ~utf8_console();
  utf8_console(const utf8_console&) = delete;
  utf8_console& operator=(const utf8_console&) = delete;
};
