// Writing a command's changes into its image so that a kill or a power cut at
// any moment leaves the old volume or the new one.
//
// A redo journal beside the image file (its links followed),
// "<image>.prodisk-journal", carries every byte the command changes, a
// checksum of what each 512-byte piece held before, and a CRC32 over all of it. The image is written only once the
// journal and its name are on the disk, and the journal is removed once the
// image is. The next command to open the image, holding its lock, finds any
// journal left behind: a whole one that belongs to the image is written into
// it again (writing the same bytes twice changes nothing); a torn one, from a
// command killed before it touched the image, is thrown away, and so is one
// that does not belong: written for a file of another length, or where a piece
// holds neither its old bytes nor its new ones (the image was replaced or
// changed since). The cost follows the size of the change.
//
// A power cut keeps or loses the write-back's bytes a disk sector or a memory
// page at a time, and both begin at file offsets that are multiples of 512:
// the pieces are cut there, so that each piece of a write-back cut short holds
// its old bytes or its new ones whatever the record's offset (a .2mg's blocks
// lie at 64 + 512 n, an encoded disk's changes are runs of bytes anywhere).
// Journals of the first version cut their pieces from each record's start;
// they are still read and judged that way.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "disk/image_file.h"

inline constexpr size_t journal_piece_size = 512;

// A change as the journal keeps it: with the CRC32 of each piece of the bytes
// it replaces. Pieces end at the file offsets piece_origin + 512 k, so the
// first and the last may be shorter: piece_origin is 0 in the journals written
// now, the change's offset in those of the first version.
struct journal_record {
  image_change change;
  std::vector<uint32_t> old_piece_crcs;
  uint64_t piece_origin = 0;
  bool operator==(const journal_record&) const = default;
};

enum class journal_version {
  record_pieces = 1,  // "PRODISK JOURNAL1": pieces from each record's start
  file_pieces = 2,    // "PRODISK JOURNAL2": pieces at file offsets 512 k
};

// The number of pieces of `length` bytes at `offset`, cut at `origin` + 512 k.
size_t journal_piece_count(uint64_t offset, size_t length, uint64_t origin);
// The length of the piece that begins `at` bytes into such a run.
size_t journal_piece_length(uint64_t offset, size_t length, uint64_t origin, size_t at);

// "<image>.prodisk-journal" beside the file that `image_path` leads to, its
// symbolic links followed; beside `image_path` itself when no file is there.
std::string journal_path_of(const std::string& image_path);

// The journal's bytes: a signature, the image file's length, the records, the
// CRC32. The records' pieces must be cut as `version` cuts them.
std::vector<uint8_t> encode_journal(uint64_t image_length, const std::vector<journal_record>& records,
                                    journal_version version = journal_version::file_pieces);

// The records of a whole journal written for an image file of `image_length`
// bytes; nothing for a torn or foreign one (signature, CRC, length, or a record
// that would reach past the image).
std::optional<std::vector<journal_record>> decode_journal(std::span<const uint8_t> bytes, uint64_t image_length);

// Changes whose bytes are fetched one change at a time, as the journal and
// then the image are written: deleting a large tree changes tens of thousands
// of directory blocks, and the cache already holds them; a copy of them all
// would double what the command needs.
class image_change_source {
 public:
  virtual ~image_change_source() = default;
  virtual size_t count() const = 0;
  virtual uint64_t offset(size_t index) const = 0;
  virtual size_t length(size_t index) const = 0;
  // Puts the `length(index)` bytes of change `index` at `destination`.
  virtual void copy_bytes(size_t index, uint8_t* destination) const = 0;
};

// Writes the changes into `image` (the file at `image_path`, opened for update)
// through the journal, and puts them on the disk. false when it could not:
// before the journal was whole, the image is untouched and the journal gone;
// after, the journal stays and the next open finishes the work.
[[nodiscard]] bool commit_through_journal(image_file& image, const std::string& image_path,
                                          const image_change_source& changes);
[[nodiscard]] bool commit_through_journal(image_file& image, const std::string& image_path,
                                          const std::vector<image_change>& changes);

// Writes the changes straight into `image` and puts them on the disk, without
// a journal: for blocks that nothing in the old volume reaches. false when it
// could not.
[[nodiscard]] bool write_changes(image_file& image, const image_change_source& changes);

enum class journal_recovery {
  none,       // no journal: the image is as the last command left it
  replayed,   // a whole journal was written into the image, then removed
  discarded,  // a torn or foreign journal was removed; the image is as it was
  // A journal is there that the image or its folder would not take (a
  // read-only file system, a full disk): the volume is the image read through
  // the changes given back (none for a torn or foreign journal).
  left,
  failed,  // a journal is there but could not be read, or the image opened
};

// What a command does first when a journal is beside the image, holding the
// image's exclusive lock. When the journal is left, `unapplied` (when given)
// gets its changes; host_failure_reason says why it was left.
journal_recovery recover_from_journal(const std::string& image_path, std::vector<image_change>* unapplied = nullptr);
