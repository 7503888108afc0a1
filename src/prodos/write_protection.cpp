#include "prodos/write_protection.h"

#include "disk/device_opening.h"
#include "support/error_report.h"

void report_write_protected(const std::string& path) {
  report_error("  Error : Image '%s' is write-protected : nothing written (clear its write protection first).\n",
               path.c_str());
}

int refuse_write_protected(const prodos_image& image) {
  if (!image.blocks->device().write_protected()) return 0;
  report_write_protected(image.image_file_path);
  return 1;
}

bool refuse_replacing_write_protected(const std::string& path) {
  if (!woz_file_write_protected(path)) return false;
  report_write_protected(path);
  return true;
}

void report_checksum_mismatch_refusal(const std::string& path) {
  report_error("  Error : Image '%s' does not match its checksum : nothing written (copy its files to a new image).\n",
               path.c_str());
}

int refuse_checksum_mismatch(const prodos_image& image) {
  if (!image.blocks->device().checksum_mismatch()) return 0;
  report_checksum_mismatch_refusal(image.image_file_path);
  return 1;
}
