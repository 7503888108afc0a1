// Text formatted as printf would print it, into a string of the right length.
#pragma once

#include <cstdarg>
#include <string>

std::string formatted_text(const char* format, std::va_list values);
