// UTF-8 inside the program, UTF-16 at the Win32 calls: names outside ASCII
// reach the file system whole whatever the code page.
#pragma once

#include <string>

std::wstring wide_from_utf8(const std::string& text);
std::string utf8_from_wide(const wchar_t* text, size_t length);
