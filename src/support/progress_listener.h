// What a long operation of the volume model tells while it works (that it
// waits for another command, that a journal is read through), for a caller
// that shows it: one whole line, line feed included. The commands pass one
// that prints it; an empty listener hears nothing.
#pragma once

#include <functional>
#include <string>

using progress_listener = std::function<void(const std::string& line)>;
