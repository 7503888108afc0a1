#include "support/host_files.h"

#include <algorithm>

#include "host/host_entries.h"
#include "host/host_text.h"
#include "support/abandoned_temporaries.h"
#include "support/host_path.h"

namespace {

// Tries at making a temporary file that a cleaner took from under us.
constexpr int temporary_attempts = 8;

byte_buffer crlf_to_lf(const byte_buffer& raw) {
  byte_buffer text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  return text;
}

byte_buffer lf_to_crlf(std::span<const uint8_t> text) {
  byte_buffer raw;
  raw.reserve(text.size() + text.size() / 16);
  for (uint8_t c : text) {
    if (c == '\n') raw.push_back('\r');
    raw.push_back(c);
  }
  return raw;
}

}  // namespace

std::optional<byte_buffer> read_host_file(const std::string& path) {
  host_file_reader file;
  if (!file.open(path)) return std::nullopt;
  return file.read_all();
}

bool host_file_reader::open(const std::string& path) {
  bool opened = file_.open(path, host_open_mode::read);
  missing_ = !opened && file_.failure() == host_open_failure::missing;
  if (!opened) return false;
  host_entry_status status = file_.status();
  size_ = status.size;
  last_write_ = status.last_write;
  creation_ = status.creation;
  if (status.kind != host_entry_kind::regular_file) {
    (void)file_.close();
    return false;
  }
  return true;
}

std::optional<byte_buffer> host_file_reader::read_all() {
  if (!file_.is_open()) return std::nullopt;
  byte_buffer data(static_cast<size_t>(size_));
  // Fewer bytes than the size: an error, or the file shrank meanwhile.
  if (file_.read_at(0, data.data(), data.size()) != static_cast<long long>(data.size())) return std::nullopt;
  return data;
}

std::optional<byte_buffer> read_host_text_file(const std::string& path) {
  auto raw = read_host_file(path);
  if (!raw) return std::nullopt;
  return crlf_to_lf(*raw);
}

host_file_writer::~host_file_writer() { abandon(); }

void host_file_writer::abandon() {
  if (!file_.is_open()) return;
  (void)file_.close();
  host_remove_file(temporary_.empty() ? path_ : temporary_);
  (void)holder_.close();
}

// The lock is taken just after the file is made: a cleaner that locked it in
// between removes it, and another one is made. A file system that keeps no
// locks lets no cleaner lock it either.
bool host_file_writer::create_held_temporary() {
  for (int attempt = 0; attempt < temporary_attempts; ++attempt) {
    if (!file_.create_temporary_beside(path_, temporary_)) return false;
    if (holder_.open(temporary_, host_open_mode::read)) {
      if (holder_.try_lock(host_lock_mode::exclusive) != host_lock_result::busy && holder_.is_file_at(temporary_))
        return true;
      (void)holder_.close();
    }
    (void)file_.close();  // the cleaner that holds it removes it
  }
  return false;
}

int host_file_writer::open(const std::string& path) {
  abandon();
  path_ = path;
  temporary_.clear();
  written_end_ = 0;
  remove_abandoned_temporaries_beside(path);
  set_host_file_hidden(path, host_file_visible);
  // A new file is written where it belongs: there is nothing to lose.
  if (file_.open(path, host_open_mode::create_new)) return host_write_ok;
  if (file_.failure() != host_open_failure::already_exists) return host_write_cannot_create;

  host_entry_status existing = host_path_status(path);
  if (existing.kind != host_entry_kind::regular_file || existing.read_only) return host_write_cannot_create;
  if (!create_held_temporary()) {
    temporary_.clear();
    return host_write_cannot_create;
  }
  if (!file_.copy_permissions(existing)) {
    abandon();
    return host_write_cannot_create;
  }
  return host_write_ok;
}

bool host_file_writer::write_at(uint64_t offset, std::span<const uint8_t> bytes) {
  if (!file_.write_at(offset, bytes.data(), bytes.size())) return false;
  written_end_ = std::max(written_end_, offset + bytes.size());
  return true;
}

int host_file_writer::finish(uint64_t length) {
  if (!file_.is_open()) return host_write_cannot_create;
  // Setting the length past the last piece written leaves the tail a hole.
  bool sized = written_end_ == length || file_.set_length(length);
  if (durable_ && !file_.sync()) sized = false;
  bool closed = file_.close();
  const std::string& written = temporary_.empty() ? path_ : temporary_;
  if (!sized || !closed) {
    host_remove_file(written);
    (void)holder_.close();
    return host_write_short;
  }
  bool renamed = temporary_.empty() || host_rename_replacing(temporary_, path_);
  if (!renamed) host_remove_file(temporary_);
  (void)holder_.close();
  if (!renamed) return host_write_cannot_create;
  if (durable_ && !host_sync_folder_of(path_)) return host_write_short;
  return host_write_ok;
}

int write_host_file(const std::string& path, std::span<const uint8_t> data) {
  host_file_writer writer;
  int opened = writer.open(path);
  if (opened != host_write_ok) return opened;
  if (!writer.write_at(0, data)) return host_write_short;  // the writer removes what it made
  return writer.finish(data.size());
}

int write_host_text_file(const std::string& path, std::span<const uint8_t> data) {
  if (!host_text_ends_lines_with_crlf) return write_host_file(path, data);
  byte_buffer raw = lf_to_crlf(data);
  return write_host_file(path, raw);
}

int make_host_folder(const std::string& path) { return host_make_folder(path) ? 0 : -1; }

bool host_path_is_folder(const std::string& path) { return host_path_status(path).kind == host_entry_kind::folder; }

int make_host_folder_path(const std::string& path) {
  // The root ("/", a drive, a share) is kept as it is, so absolute paths stay
  // absolute; only the folders after it are made.
  size_t root = host_root_length(path);
  std::string working = path.substr(0, root);
  size_t start = root;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !is_host_separator(path[end])) ++end;
    if (end > start) {
      working.append(path, start, end - start);
      if (!host_path_is_folder(working) && make_host_folder(working) != 0) return -1;
      working += host_separator;
    }
    start = end + 1;
  }
  return 0;
}

void set_host_file_hidden(const std::string& path, int mode) {
  if (mode == host_file_visible) host_set_hidden(path, false);
  if (mode == host_file_hidden) host_set_hidden(path, true);
}
