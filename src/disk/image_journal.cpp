#include "disk/image_journal.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "disk/crc32.h"
#include "disk/image_file.h"
#include "host/host_entries.h"
#include "host/host_file.h"

namespace {

// The last character is the version.
constexpr std::array<uint8_t, 16> signature = {'P', 'R', 'O', 'D', 'I', 'S', 'K', ' ',
                                               'J', 'O', 'U', 'R', 'N', 'A', 'L', '2'};
constexpr size_t head_size = signature.size() + 8 + 4;  // signature, image length, record count
constexpr size_t record_head_size = 8 + 4;              // offset, length
constexpr size_t crc_size = 4;

uint64_t get_number(std::span<const uint8_t> bytes, size_t at, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<size_t>(i)];
  return value;
}

std::array<uint8_t, 16> signature_of(journal_version version) {
  std::array<uint8_t, 16> versioned = signature;
  versioned.back() = static_cast<uint8_t>('0' + static_cast<int>(version));
  return versioned;
}

std::optional<journal_version> version_of(std::span<const uint8_t> bytes) {
  for (journal_version version : {journal_version::record_pieces, journal_version::file_pieces}) {
    std::array<uint8_t, 16> expected = signature_of(version);
    if (std::equal(expected.begin(), expected.end(), bytes.begin())) return version;
  }
  return std::nullopt;
}

// The CRC32 of each piece of `bytes`, which lie at file offset `offset`.
std::vector<uint32_t> piece_crcs(std::span<const uint8_t> bytes, uint64_t offset, uint64_t origin) {
  std::vector<uint32_t> crcs;
  for (size_t at = 0; at < bytes.size();) {
    size_t length = journal_piece_length(offset, bytes.size(), origin, at);
    crcs.push_back(crc32_of(bytes.subspan(at, length)));
    at += length;
  }
  return crcs;
}

std::vector<uint8_t> file_bytes_at(const image_file& image, uint64_t offset, size_t length) {
  std::vector<uint8_t> bytes(length);
  image.read_at(offset, bytes.data(), length);
  return bytes;
}

// A journal is at most the changed bytes, their checksums and its headings: one
// much larger than twice its image is no journal of it, and is not read.
std::optional<std::vector<uint8_t>> read_journal(const std::string& path, uint64_t image_length) {
  std::unique_ptr<image_file> file = image_file::open_for_reading(path);
  if (!file) return std::nullopt;
  if (file->size() > 2 * image_length + 65536) return std::vector<uint8_t>{};
  std::vector<uint8_t> bytes(static_cast<size_t>(file->size()));
  if (file->read_at(0, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
  return bytes;
}

// Changes held whole in memory: those of a small image, or read back from a journal.
class held_changes final : public image_change_source {
 public:
  // Holds the change that `change_of` picks from each of `items`, which must outlive this.
  template <typename Item, typename ChangeOf>
  held_changes(const std::vector<Item>& items, ChangeOf change_of) {
    changes_.reserve(items.size());
    for (const Item& item : items) changes_.push_back(&change_of(item));
  }
  size_t count() const override { return changes_.size(); }
  uint64_t offset(size_t index) const override { return changes_[index]->offset; }
  size_t length(size_t index) const override { return changes_[index]->bytes.size(); }
  void copy_bytes(size_t index, uint8_t* destination) const override {
    std::copy(changes_[index]->bytes.begin(), changes_[index]->bytes.end(), destination);
  }

 private:
  std::vector<const image_change*> changes_;
};

held_changes changes_of(const std::vector<journal_record>& records) {
  return held_changes(records, [](const journal_record& record) -> const image_change& { return record.change; });
}

// Puts the bytes of change `index` into `bytes`, which keeps its capacity from one change to the next.
void fetch_change(const image_change_source& changes, size_t index, std::vector<uint8_t>& bytes) {
  bytes.resize(changes.length(index));
  changes.copy_bytes(index, bytes.data());
}

// The journal's bytes, made in order and handed on in pieces of about 64 KB,
// so that a large change is never encoded whole in memory. The CRC32 of
// everything before it comes last.
class journal_encoder {
 public:
  using sink = std::function<bool(std::span<const uint8_t>)>;

  journal_encoder(sink out, uint64_t image_length, size_t record_count, journal_version version)
      : out_(std::move(out)) {
    put(signature_of(version));
    put_number(image_length, 8);
    put_number(record_count, 4);
  }

  void add_record(uint64_t offset, std::span<const uint32_t> old_piece_crcs, std::span<const uint8_t> bytes) {
    put_number(offset, 8);
    put_number(bytes.size(), 4);
    for (uint32_t crc : old_piece_crcs) put_number(crc, 4);
    put(bytes);
  }

  // false when the sink refused a piece.
  [[nodiscard]] bool finish() {
    uint32_t crc = crc_;
    put_number(crc, 4);
    flush();
    return good_;
  }

 private:
  static constexpr size_t piece_bytes = 65536;

  void put(std::span<const uint8_t> bytes) {
    crc_ = crc32_continue(crc_, bytes);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= piece_bytes) flush();
  }
  void put_number(uint64_t value, int bytes) {
    std::array<uint8_t, 8> little{};
    for (int i = 0; i < bytes; ++i) little[static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    put(std::span<const uint8_t>(little).first(static_cast<size_t>(bytes)));
  }
  void flush() {
    if (good_ && !buffer_.empty()) good_ = out_(buffer_);
    buffer_.clear();
  }

  sink out_;
  std::vector<uint8_t> buffer_;
  uint32_t crc_ = 0;
  bool good_ = true;
};

// Writes the journal of `changes` to `file`, with the CRCs of the bytes the
// image holds now where they go.
bool write_journal(host_file& file, const image_file& image, const image_change_source& changes) {
  uint64_t at = 0;
  journal_encoder encoder(
      [&file, &at](std::span<const uint8_t> piece) {
        bool written = file.write_at(at, piece.data(), piece.size());
        at += piece.size();
        return written;
      },
      image.size(), changes.count(), journal_version::file_pieces);
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < changes.count(); ++i) {
    fetch_change(changes, i, bytes);
    uint64_t offset = changes.offset(i);
    std::vector<uint32_t> old_crcs = piece_crcs(file_bytes_at(image, offset, bytes.size()), offset, 0);
    encoder.add_record(changes.offset(i), old_crcs, bytes);
  }
  return encoder.finish();
}

bool remove_journal(const std::string& journal_path) {
  if (host_path_status(journal_path).kind == host_entry_kind::missing) return true;
  return host_remove_file(journal_path) && host_sync_folder_of(journal_path);
}

// Every piece of every record holds its old bytes or its new ones: the journal
// was written for this image as it is.
bool belongs_to(const image_file& image, const std::vector<journal_record>& records) {
  for (const journal_record& record : records) {
    const image_change& change = record.change;
    std::vector<uint8_t> now = file_bytes_at(image, change.offset, change.bytes.size());
    size_t at = 0;
    for (uint32_t old_crc : record.old_piece_crcs) {
      size_t length = journal_piece_length(change.offset, now.size(), record.piece_origin, at);
      std::span<const uint8_t> held = std::span<const uint8_t>(now).subspan(at, length);
      bool is_new = std::equal(held.begin(), held.end(), change.bytes.begin() + static_cast<long>(at));
      if (!is_new && crc32_of(held) != old_crc) return false;
      at += length;
    }
  }
  return true;
}

}  // namespace

bool write_changes(image_file& image, const image_change_source& changes) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < changes.count(); ++i) {
    fetch_change(changes, i, bytes);
    if (!image.write_at(changes.offset(i), bytes.data(), bytes.size())) return false;
  }
  return image.sync();
}

std::string journal_path_of(const std::string& image_path) {
  // Beside the file itself, whatever link the command was given: a command
  // through a link and one on the real path find the same journal.
  return host_real_path(image_path).value_or(image_path) + ".prodisk-journal";
}

size_t journal_piece_count(uint64_t offset, size_t length, uint64_t origin) {
  if (length == 0) return 0;
  size_t into_first = static_cast<size_t>((offset - origin) % journal_piece_size);
  return (into_first + length + journal_piece_size - 1) / journal_piece_size;
}

size_t journal_piece_length(uint64_t offset, size_t length, uint64_t origin, size_t at) {
  size_t to_boundary = journal_piece_size - static_cast<size_t>((offset + at - origin) % journal_piece_size);
  return std::min(to_boundary, length - at);
}

std::vector<uint8_t> encode_journal(uint64_t image_length, const std::vector<journal_record>& records,
                                    journal_version version) {
  std::vector<uint8_t> out;
  journal_encoder encoder(
      [&out](std::span<const uint8_t> piece) {
        out.insert(out.end(), piece.begin(), piece.end());
        return true;
      },
      image_length, records.size(), version);
  for (const journal_record& record : records)
    encoder.add_record(record.change.offset, record.old_piece_crcs, record.change.bytes);
  (void)encoder.finish();
  return out;
}

std::optional<std::vector<journal_record>> decode_journal(std::span<const uint8_t> bytes, uint64_t image_length) {
  if (bytes.size() < head_size + crc_size) return std::nullopt;
  size_t body = bytes.size() - crc_size;
  std::optional<journal_version> version = version_of(bytes);
  if (!version) return std::nullopt;
  if (get_number(bytes, body, 4) != crc32_of(bytes.first(body))) return std::nullopt;
  if (get_number(bytes, signature.size(), 8) != image_length) return std::nullopt;
  uint64_t count = get_number(bytes, signature.size() + 8, 4);
  std::vector<journal_record> records;
  size_t at = head_size;
  for (uint64_t n = 0; n < count; ++n) {
    if (body - at < record_head_size) return std::nullopt;
    uint64_t offset = get_number(bytes, at, 8);
    size_t length = static_cast<size_t>(get_number(bytes, at + 8, 4));
    at += record_head_size;
    if (offset > image_length || image_length - offset < length) return std::nullopt;
    journal_record record;
    record.piece_origin = *version == journal_version::record_pieces ? offset : 0;
    size_t pieces = journal_piece_count(offset, length, record.piece_origin);
    size_t crcs_size = pieces * crc_size;
    if (body - at < crcs_size || body - at - crcs_size < length) return std::nullopt;
    for (size_t i = 0; i < pieces; ++i, at += crc_size)
      record.old_piece_crcs.push_back(static_cast<uint32_t>(get_number(bytes, at, 4)));
    record.change = {offset, std::vector<uint8_t>(bytes.begin() + static_cast<long>(at),
                                                  bytes.begin() + static_cast<long>(at + length))};
    records.push_back(std::move(record));
    at += length;
  }
  if (at != body) return std::nullopt;
  return records;
}

bool commit_through_journal(image_file& image, const std::string& image_path, const image_change_source& changes) {
  if (changes.count() == 0) return true;
  // Until the journal and its name are on the disk, the image is not touched.
  std::string journal_path = journal_path_of(image_path);
  if (!remove_journal(journal_path)) return false;
  host_file file;
  bool whole = file.open(journal_path, host_open_mode::create_new) && write_journal(file, image, changes) &&
               file.sync() && file.close() && host_sync_folder_of(journal_path);
  if (!whole) {
    (void)file.close();
    (void)remove_journal(journal_path);
    return false;
  }
  if (!write_changes(image, changes)) return false;  // the journal finishes it next time
  return remove_journal(journal_path);
}

bool commit_through_journal(image_file& image, const std::string& image_path,
                            const std::vector<image_change>& changes) {
  return commit_through_journal(image, image_path,
                                held_changes(changes,
                                             [](const image_change& change) -> const image_change& { return change; }));
}

journal_recovery recover_from_journal(const std::string& image_path, std::vector<image_change>* unapplied) {
  std::string journal_path = journal_path_of(image_path);
  if (host_path_status(journal_path).kind == host_entry_kind::missing) return journal_recovery::none;
  std::unique_ptr<image_file> image = image_file::open_for_update(image_path);
  bool writable = image != nullptr;
  // An image that cannot be written is still read through its journal.
  if (!image) image = image_file::open_for_reading(image_path);
  if (!image) return journal_recovery::failed;
  std::optional<std::vector<uint8_t>> journal = read_journal(journal_path, image->size());
  if (!journal) return journal_recovery::failed;
  std::optional<std::vector<journal_record>> records = decode_journal(*journal, image->size());
  journal->clear();
  bool replays = records && belongs_to(*image, *records);
  bool done = writable && (!replays || write_changes(*image, changes_of(*records))) && image->close() &&
              remove_journal(journal_path);
  if (done) return replays ? journal_recovery::replayed : journal_recovery::discarded;
  if (unapplied != nullptr && replays)
    for (journal_record& record : *records) unapplied->push_back(std::move(record.change));
  return journal_recovery::left;
}
