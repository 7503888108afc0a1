// The two volumes of a copy between images: the source, only read, and the
// destination, changed. Both stay locked from before their loads to after the
// destination's write.
#pragma once

#include <memory>
#include <string>

struct prodos_image;

struct copy_volumes {
  // When both paths name one image file it is loaded once, for changing, and
  // `source` and `destination` are the same volume.
  // Declared first, so let go last: a source in another partition of the
  // destination's drive reads under the destination's lock.
  std::unique_ptr<prodos_image> destination_load;  // always set
  std::unique_ptr<prodos_image> source_load;       // null for one image
  prodos_image* source = nullptr;
  prodos_image* destination = nullptr;
  bool same_image() const { return source == destination; }
};

// Loads both volumes: the source under a shared lock, the destination under an
// exclusive one. Two copies between the same two images in opposite directions
// must not each hold one lock and wait for the other, so the two files are
// locked in the order of their host identities (host_file_identity_of), the
// same in every process. One file named by two paths (a link) is one image:
// two loads of it would lock it apart and wait for themselves. Each volume
// passes the checks that the driver makes of a volume it reads or changes.
// nullptr after the message of the image that failed.
std::unique_ptr<copy_volumes> open_copy_volumes(const std::string& source_path, const std::string& destination_path);
