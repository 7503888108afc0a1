// CLEARHIGHBIT and SETHIGHBIT: Apple II text (high bit set, CR line ends) to host
// text and back, rewriting the file in place.
#pragma once

#include <string>

int clear_high_bit(const std::string& path);
int set_high_bit(const std::string& path);
