// The form in which a name read from an image may become part of a host path.
// Image bytes are untrusted: a name holding a separator, a NUL or a control
// byte, or one that reads as "." or "..", must never name another folder.
#pragma once

#include <string>
#include <string_view>

// Letters, digits and '.' stay; every other byte becomes '_'. A name made only
// of dots, or an empty one, gets a '_' in front. Valid ProDOS names are unchanged
// on POSIX hosts; on Windows a device name (CON, NUL...) or a name that ends in a
// dot is changed further (host_usable_name).
std::string safe_host_name(std::string_view name);
