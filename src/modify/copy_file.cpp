#include "modify/copy_file.h"

#include "modify/add_file.h"
#include "modify/write_back.h"
#include "prodos/block_maps.h"
#include "prodos/entry_codec.h"
#include "prodos/entry_path.h"
#include "prodos/file_contents.h"
#include "prodos/image.h"
#include "prodos/name_rules.h"
#include "prodos/path_lookup.h"
#include "prodos/reads_past_end.h"
#include "support/error_report.h"

namespace {

// The entry's fields as its directory block stores them: the dates and the
// version bytes come over bit for bit, not through their decoded forms.
stored_entry stored_fields_of(const prodos_image& image, const file_descriptive_entry& file) {
  return decode_stored_entry(entry_bytes_at(block_view(image, file.block_location), file.entry_offset));
}

void take_entry_fields(const stored_entry& stored, file_contents& contents) {
  contents.file_name = std::string(stored.file_name);
  contents.file_type = stored.file_type;
  contents.file_aux_type = stored.file_aux_type;
  contents.access = stored.access;
  // The lower-case flags, or the version bytes of a name that has none.
  contents.lowercase = stored.lowercase;
  contents.creation_date_word = stored.file_creation.date_word;
  contents.creation_time_word = stored.file_creation.time_word;
  contents.modification_date_word = stored.file_modification.date_word;
  contents.modification_time_word = stored.file_modification.time_word;
}

// The file as it travels: both forks read in full, the entry's fields, and
// the extended file's Finder information. 0, or 1 after one message.
int read_copied_file(const prodos_image& source, const file_descriptive_entry& file, file_contents& contents) {
  if (!is_fork_storage(file.storage_type) && file.storage_type != storage_extended) {
    report_error("  Error : File '%s' has storage type %d, which cannot be copied.\n", entry_path(source, file).c_str(),
                 static_cast<int>(file.storage_type));
    return 1;
  }
  const int64_t reads_before = source.blocks_read_past_end;
  take_entry_fields(stored_fields_of(source, file), contents);
  if (is_valid_prodos_name(contents.file_name) == 0) {
    report_error("  Error : Invalid Prodos File name '%s'.\n", contents.file_name.c_str());
    return 1;
  }
  if (get_file_contents(source, file, contents) != 0) {
    report_error("  Error : Can't get file from Image : Memory Allocation impossible.\n");
    return 1;
  }
  contents.has_resource_fork = file.storage_type == storage_extended ? 1 : 0;
  return report_unless_ok(reads_past_end_since(source, file, reads_before)) ? 0 : 1;
}

}  // namespace

int copy_file_entry(const prodos_image& source, const file_descriptive_entry& file, prodos_image& destination,
                    const std::string& destination_folder_path, transfer_counts& counts) {
  file_contents contents;
  if (read_copied_file(source, file, contents) != 0 ||
      add_file_contents(destination, contents, destination_folder_path, counts) != 0) {
    ++counts.errors;
    return 1;
  }
  ++counts.files;
  return 0;
}

int copy_file(const prodos_image& source, const std::string& source_file_path, prodos_image& destination,
              const std::string& destination_folder_path) {
  result<file_descriptive_entry*> found = find_file_by_path(source, source_file_path.c_str());
  if (!found.ok()) {
    report_error(found.error());
    return 1;
  }
  transfer_counts counts;  // COPYFILE prints no summary
  if (copy_file_entry(source, *found.value(), destination, destination_folder_path, counts) != 0) return 1;
  return write_back(destination) ? 0 : 1;
}
