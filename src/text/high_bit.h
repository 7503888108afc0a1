// CLEARHIGHBIT and SETHIGHBIT: Apple II text (high bit set, CR line ends) to host
// text and back, rewriting the file in place.
#pragma once

#include <string>

// Apple II text to host text: bit 7 cleared from every byte, then every line
// end (CR LF, CR or LF) made one host line end: CR LF on Windows, LF elsewhere.
// 0 done, 1 failed (the message has been printed).
int clear_high_bit(const std::string& path);

// Host text to Apple II text: every line end (CR LF, LF or CR) becomes 0x8D, a
// tab becomes 0xA0, a space stays 0x20, every other byte gets bit 7 set.
// 0 done, 1 failed (the message has been printed).
int set_high_bit(const std::string& path);
