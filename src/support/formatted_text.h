// Text formatted as printf would print it, into a string of the right length.
#pragma once

#include <cstdarg>
#include <string>

std::string formatted_text(const char* format, std::va_list values);

// The same with the values given here, checked against the format as printf's are.
[[gnu::format(printf, 1, 2)]] std::string printf_text(const char* format, ...);
