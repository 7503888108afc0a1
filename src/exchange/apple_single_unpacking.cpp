#include "exchange/apple_single_unpacking.h"

#include <optional>
#include <vector>

#include "exchange/apple_single.h"
#include "exchange/host_file_dates.h"
#include "support/text_compare.h"

namespace {

constexpr std::string_view apple_single_extension = ".as";
// 2000-01-01 00:00 UTC, the origin of AppleSingle dates, in POSIX seconds.
constexpr std::time_t apple_single_epoch = 946684800;

std::time_t host_time_of(std::optional<int32_t> seconds, std::time_t host_time) {
  return seconds ? apple_single_epoch + *seconds : host_time;
}

}  // namespace

status unpack_apple_single(const std::string& host_path, std::time_t host_creation, std::time_t host_last_write,
                           file_contents& contents) {
  std::optional<apple_single_file> file = parse_apple_single(contents.data_fork);
  if (!file) return status::failure(status_code::damaged, "  Error : Damaged AppleSingle file '" + host_path + "'.\n");
  if (file->prodos) {
    contents.access = file->prodos->access;
    contents.file_type = file->prodos->file_type;
    contents.file_aux_type = file->prodos->aux_type;
  }
  set_dates_from_host_times(host_time_of(file->creation_seconds, host_creation),
                            host_time_of(file->modification_seconds, host_last_write), contents);
  // A version 1 file's own ProDOS words stand where entry 8 gives no date.
  if (file->prodos_words && !file->creation_seconds) {
    contents.creation_date_word = file->prodos_words->creation_date;
    contents.creation_time_word = file->prodos_words->creation_time;
  }
  if (file->prodos_words && !file->modification_seconds) {
    contents.modification_date_word = file->prodos_words->modification_date;
    contents.modification_time_word = file->prodos_words->modification_time;
  }
  if (file->resource_fork) {
    contents.resource_fork.assign(file->resource_fork->begin(), file->resource_fork->end());
    contents.has_resource_fork = 1;
  }
  // The data fork is a view into the bytes it replaces.
  std::vector<uint8_t> data(file->data_fork.begin(), file->data_fork.end());
  contents.data_fork = std::move(data);
  return {};
}

std::string_view name_without_apple_single_extension(std::string_view name) {
  size_t length = apple_single_extension.size();
  if (name.size() > length && equals_nocase(name.substr(name.size() - length), apple_single_extension))
    return name.substr(0, name.size() - length);
  return name;
}
