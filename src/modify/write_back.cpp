#include "modify/write_back.h"

#include "prodos/image.h"
#include "support/error_report.h"

bool write_back(prodos_image& image) {
  status written = write_image(image);
  report_error(written);
  return written.ok();
}
