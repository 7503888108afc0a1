#include "modify/replace_file.h"

#include "modify/add_file.h"
#include "modify/delete.h"
#include "prodos/image.h"
#include "support/host_path.h"

void replace_file(prodos_image& image, const std::string& folder_path, const std::string& host_file_path) {
  // The host name may carry a "#TTAAAA" suffix; the delete cuts it off, so the
  // old file is found by its name whatever its type.
  std::string old_file = folder_path + "/" + host_file_path.substr(host_name_start(host_file_path));
  (void)remove_file_by_path(image, old_file);  // a missing file is reported, and the add goes on
  if (add_file(image, host_file_path, folder_path, keep_image_in_memory) == 0) (void)write_image(image);
}
