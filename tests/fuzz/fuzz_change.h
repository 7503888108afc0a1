// What the targets of the commands that change a volume share. Each input is
// loaded as a ".po" image; an image the commands refuse (not a ProDOS volume)
// is left alone, as the program does. The command runs inside a write fence
// (write_guard.h) whose only openings are the image file and its journal: it
// may rewrite the image and nothing else. Afterwards the written image must load again.
//
// The folders and files the commands work on are chosen from the image's own
// entries by a few bytes of the input, so that the fuzzer steers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "disk/image_journal.h"
#include "fuzz/fuzz_session.h"
#include "fuzz/write_guard.h"
#include "prodos/entry_path.h"
#include "prodos/volume_signature.h"

namespace fuzz_change {

// A few bytes of the input that pick targets; the image itself starts at 0.
struct choices {
  const uint8_t* data;
  size_t size;
  int byte(size_t from_end) const { return size > from_end ? data[size - 1 - from_end] : 0; }
};

// One of the loaded folders, or nullptr (the volume directory) now and then.
inline file_descriptive_entry* pick_folder(const prodos_image& image, const choices& input, size_t from_end) {
  int count = image.folder_list.count();
  int value = input.byte(from_end);
  if (count == 0 || value % 8 == 7) return nullptr;
  return image.folder_list.get(value % count + 1);
}

inline std::string path_of(const prodos_image& image, const file_descriptive_entry* folder) {
  return folder == nullptr ? "/" + image.volume_header.volume_name_case : entry_path(image, *folder);
}

inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz_change: %s\n", what);
  std::abort();
}

// Loads the input; runs `command` on it inside the fence when it is a volume
// that the commands change; then loads the result again.
// `lists` and `write_ahead` as the program sets them for the command.
template <typename command_type>
void run(const uint8_t* data, size_t size, command_type command, block_lists lists = block_lists::kept,
         bool write_ahead = false) {
  auto image = fuzz_session::load_input(data, size, lists);
  if (image && holds_prodos_volume(*image)) {
    write_guard::raise(fuzz_session::the_scratch().image_path);
    write_guard::raise(journal_path_of(fuzz_session::the_scratch().image_path));
    if (write_ahead) allow_write_ahead(*image);
    command(*image, choices{data, size});
    write_guard::lower();
    image.reset();
    if (!load_image(fuzz_session::the_scratch().image_path).value_or(nullptr))
      fail("the changed image no longer loads");
  }
  image.reset();
}

}  // namespace fuzz_change
