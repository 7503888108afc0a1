#include "host/host_console.h"

utf8_console::utf8_console() = default;

utf8_console::~utf8_console() = default;
