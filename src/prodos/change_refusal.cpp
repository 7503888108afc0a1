#include "prodos/change_refusal.h"

#include "prodos/volume_signature.h"
#include "prodos/write_protection.h"

status refuse_change(const prodos_image& image) {
  for (status (*refusal)(const prodos_image&) : {refuse_shrinkit_archive_change, refuse_write_protected,
                                                 refuse_checksum_mismatch, refuse_bitmap_on_volume_directory}) {
    status refused = refusal(image);
    if (!refused.ok()) return refused;
  }
  return {};
}
