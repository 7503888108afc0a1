#include "modify/copy_volumes.h"

#include <optional>

#include "host/host_entries.h"
#include "prodos/image.h"
#include "prodos/volume_signature.h"
#include "prodos/write_protection.h"

namespace {

// What the driver checks of the one image of a command before it runs.
bool is_usable_source(const prodos_image& image) { return require_prodos_volume(image, volume_use::read) == 0; }

bool is_usable_destination(const prodos_image& image) {
  return require_prodos_volume(image, volume_use::change) == 0 && refuse_write_protected(image) == 0 &&
         refuse_bitmap_on_volume_directory(image) == 0;
}

std::unique_ptr<prodos_image> load_source(const std::string& path) {
  std::unique_ptr<prodos_image> image = load_image(path, block_lists::dropped, host_lock_mode::shared);
  return image && is_usable_source(*image) ? std::move(image) : nullptr;
}

// The destination's scan marks the blocks in use, as ADDFILE's does.
std::unique_ptr<prodos_image> load_destination(const std::string& path) {
  std::unique_ptr<prodos_image> image = load_image(path, block_lists::marked, host_lock_mode::exclusive);
  return image && is_usable_destination(*image) ? std::move(image) : nullptr;
}

// Two paths to one file have one identity. Where the host cannot tell an
// existing file's identity, the real paths tell the same of a link.
bool names_one_file(const std::string& a, const std::string& b, const std::optional<host_file_identity>& a_identity,
                    const std::optional<host_file_identity>& b_identity) {
  if (a_identity && b_identity) return *a_identity == *b_identity;
  std::optional<std::string> a_real = host_real_path(a);
  return a_real && a_real == host_real_path(b);
}

}  // namespace

std::unique_ptr<copy_volumes> open_copy_volumes(const std::string& source_path, const std::string& destination_path) {
  auto volumes = std::make_unique<copy_volumes>();
  std::optional<host_file_identity> source_identity = host_file_identity_of(source_path);
  std::optional<host_file_identity> destination_identity = host_file_identity_of(destination_path);
  if (names_one_file(source_path, destination_path, source_identity, destination_identity)) {
    volumes->destination_load = load_destination(destination_path);
    if (!volumes->destination_load) return nullptr;
    volumes->source = volumes->destination = volumes->destination_load.get();
    return volumes;
  }
  // A path where no file is yet fails its load before it could be locked:
  // the source goes first then, so that its message comes first.
  bool destination_first = source_identity && destination_identity && *destination_identity < *source_identity;
  if (destination_first) {
    volumes->destination_load = load_destination(destination_path);
    if (!volumes->destination_load) return nullptr;
  }
  volumes->source_load = load_source(source_path);
  if (!volumes->source_load) return nullptr;
  if (!destination_first) {
    volumes->destination_load = load_destination(destination_path);
    if (!volumes->destination_load) return nullptr;
  }
  volumes->source = volumes->source_load.get();
  volumes->destination = volumes->destination_load.get();
  return volumes;
}
