// Refusing to change a disk marked write-protected (a WOZ whose INFO chunk
// says so): the user clears the mark in the emulator that keeps it. Reading
// such an image is allowed. So is reading a DiskCopy image whose checksum does
// not match its data, which is never changed either.
#pragma once

#include <string>

#include "prodos/image.h"

// For a command that would change the image: 1 after a message when its disk
// is write-protected, else 0.
int refuse_write_protected(const prodos_image& image);

// The same for a file about to be replaced whole (CREATEVOLUME): true after a
// message when the file at `path` is a WOZ marked write-protected.
bool refuse_replacing_write_protected(const std::string& path);

// The same for an image whose checksum did not match its data when it was
// read (a DiskCopy image): 1 after a message, else 0.
int refuse_checksum_mismatch(const prodos_image& image);

// "  Error : Image '<path>' does not match its checksum : nothing written
// (...)", also when a commit is refused.
void report_checksum_mismatch_refusal(const std::string& path);

// "  Error : Image '<path>' is write-protected : nothing written (clear its
// write protection first).", also when a commit is refused.
void report_write_protected(const std::string& path);
