#include "modify/replace_file.h"

#include "exchange/host_file_loading.h"
#include "exchange/sidecar_cache.h"
#include "modify/add_file.h"
#include "modify/delete.h"
#include "modify/write_back.h"
#include "prodos/image.h"
#include "support/error_report.h"

void replace_file(prodos_image& image, const std::string& folder_path, const std::string& host_file_path,
                  const file_settings& settings) {
  sidecar_cache sidecars;
  file_contents contents;
  if (!read_host_file(host_file_path, contents, sidecars, settings)) return;
  // The file to replace is the one of the name the host file will have: its
  // host name without a "#TTAAAA" suffix (so it may have any type), and
  // without ".as" when it is an AppleSingle file to unpack.
  std::string old_file = folder_path + "/" + contents.file_name_case;
  // A file that is not there yet is reported, and the add goes on: the run
  // then did what was asked, so only the add's errors count against it.
  int errors_before = reported_error_count();
  (void)remove_file_by_path(image, old_file);
  forgive_reported_errors_since(errors_before);
  transfer_counts counts;  // REPLACEFILE prints no summary
  if (add_file_contents(image, contents, folder_path, counts) == 0) write_back(image);
}
