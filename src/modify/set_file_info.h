// SETFILEINFO: the type, auxiliary type, access, dates or letter case of a
// file, a folder (its entry and its own header) or the volume (its header),
// changed in place. The last name of the path may hold '*' wildcards: then the
// change applies to every file of that folder the pattern matches. Every entry
// is checked before any changes: a change refused for one changes none, and
// the image is written once.
#pragma once

#include <string>

struct prodos_image;
struct file_info_change;

// False after the messages of a refusal or a failed write.
bool set_file_info(prodos_image& image, const std::string& path, const file_info_change& change);
