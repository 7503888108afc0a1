#include "inspect/volume_check.h"

#include <cstdio>
#include <string>
#include <vector>

#include "prodos/entry_path.h"
#include "prodos/image.h"
#include "support/bytes.h"
#include "support/object_registry.h"
#include "support/text_compare.h"

namespace {

// The check takes the fixed layout of a volume as given: boot blocks 0-1, the
// volume directory 2-5 and the bitmap from block 6, whatever the header says.
constexpr int first_boot_block = 0;
constexpr int last_boot_block = 1;
constexpr int first_volume_directory_block = 2;
constexpr int last_volume_directory_block = 5;
constexpr int first_bitmap_block = 6;

const char* const boot_heading = "; ---------------------  Boot  ----------------------\n";
const char* const volume_heading = "; ---------------  Volume Directory  ----------------\n";
const char* const bitmap_heading = "; --------------------  Bitmap  ---------------------\n";
const char* const folder_heading = "; ------------------  Folder List  ------------------\n";
const char* const file_heading = "; -------------------  File List  -------------------\n";
const char* const block_heading = "; ------------------  Block List  -------------------\n";
const char* const error_heading = "; ------------------  Error List  -------------------\n";

// printf into a std::string of whatever length the texts need (paths can be long).
template <typename... Values>
std::string format_text(const char* pattern, Values... values) {
  int length = std::snprintf(nullptr, 0, pattern, values...);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, values...);
  text.resize(static_cast<size_t>(length));
  return text;
}

// A claim that the error list reports: a block that an entry lists although it
// already has an owner or lies beyond the end of the volume. Kept as numbers and
// worded when the list is printed (an owner never changes once a block has one),
// so a hostile volume's hundreds of thousands of claims cost little memory.
struct claim_finding {
  int block;
  const file_descriptive_entry* claimant;
};

struct check_run {
  prodos_image& image;
  bool verbose;
  std::vector<claim_finding> findings;
  int inconsistencies = 0;  // lines of the error list printed

  template <typename... Values>
  void print(const char* pattern, Values... values) const {
    if (verbose) std::printf(pattern, values...);
  }

  // Blocks of the fixed layout take their owner whatever held them before;
  // a volume too small for the layout keeps the blocks it has.
  void mark_fixed(int block, int kind) {
    if (block_in_image(image, block)) image.block_owner_kind[static_cast<size_t>(block)] = kind;
  }
};

const char* claimant_noun(const file_descriptive_entry& entry) {
  return entry.storage_type == storage_subdirectory ? "Folder" : "File";
}

void mark_boot_blocks(check_run& run) {
  run.print("%s", boot_heading);
  for (int block = first_boot_block; block <= last_boot_block; ++block) {
    run.print("Boot;%04X\n", block);
    run.mark_fixed(block, owner_boot);
  }
}

void mark_volume_directory(check_run& run) {
  run.print("%s", volume_heading);
  for (int block = first_volume_directory_block; block <= last_volume_directory_block; ++block) {
    run.print("Volume;%04X\n", block);
    run.mark_fixed(block, owner_volume_directory);
  }
}

void mark_bitmap(check_run& run) {
  run.print("%s", bitmap_heading);
  int bitmap_blocks = round_up_divide(run.image.block_count, blocks_per_bitmap_block);
  for (int k = 0; k < bitmap_blocks; ++k) {
    run.print("Bitmap;%04X;\n", first_bitmap_block + k);
    run.mark_fixed(first_bitmap_block + k, owner_bitmap);
  }
}

// One "Folder;" or "File;" line: every block the entry lists is shown; a block
// already owned keeps its first owner and a block past the end is not marked,
// each noted for the error list.
void claim_entry_blocks(check_run& run, file_descriptive_entry& entry, int kind) {
  if (run.verbose) std::printf("%s;%s", claimant_noun(entry), entry_path(run.image, entry).c_str());
  for (int block : entry.tab_used_block) {
    if (block == 0) continue;
    if (!block_in_image(run.image, block) ||
        run.image.block_owner_kind[static_cast<size_t>(block)] != owner_free) {
      run.findings.push_back({block, &entry});
    } else {
      run.image.block_owner_kind[static_cast<size_t>(block)] = kind;
      run.image.block_owner_entry[static_cast<size_t>(block)] = &entry;
    }
    run.print(";%04X", block);
  }
  run.print("%s", "\n");
}

void claim_folder_blocks(check_run& run) {
  run.print("%s", folder_heading);
  for (int position = 1; position <= folder_list_count(); ++position)
    claim_entry_blocks(run, *folder_list_get(position), owner_folder);
}

void claim_file_blocks(check_run& run) {
  run.print("%s", file_heading);
  for (int position = 1; position <= file_list_count(); ++position)
    claim_entry_blocks(run, *file_list_get(position), owner_file);
}

void print_run(const check_run& run, int first, int last, const std::string& description) {
  if (first == last)
    run.print("%04X     ;%s\n", first, description.c_str());
  else
    run.print("%04X-%04X;%s\n", first, last, description.c_str());
}

// The description of each block's owner in block order, made again only where
// the owner changes (neighbouring blocks mostly share theirs).
struct owner_descriptions {
  explicit owner_descriptions(const prodos_image& volume) : image(volume) {}

  const prodos_image& image;
  int previous_kind = -1;
  const file_descriptive_entry* previous_entry = nullptr;
  std::string description;

  const std::string& of(int block) {
    int kind = image.block_owner_kind[static_cast<size_t>(block)];
    const file_descriptive_entry* entry = image.block_owner_entry[static_cast<size_t>(block)];
    if (kind != previous_kind || entry != previous_entry) {
      description = describe_block_owner(image, kind, entry);
      previous_kind = kind;
      previous_entry = entry;
    }
    return description;
  }
};

// Prints the blocks as runs of equal descriptions (compared without regard to case).
void list_blocks(check_run& run) {
  run.print("%s", block_heading);
  if (!run.verbose) return;
  const prodos_image& image = run.image;
  owner_descriptions owners(image);
  int run_start = 0;
  std::string run_description;
  for (int block = 0; block < image.block_count; ++block) {
    const std::string& description = owners.of(block);
    if (block == 0) {
      run_description = description;
    } else if (!equals_nocase(description, run_description)) {
      print_run(run, run_start, block - 1, run_description);
      run_start = block;
      run_description = description;
    }
  }
  if (image.block_count > 0) print_run(run, run_start, image.block_count - 1, run_description);
}

void print_error(check_run& run, const std::string& text) {
  std::printf("    => %s\n", text.c_str());
  ++run.inconsistencies;
}

void print_claim_findings(check_run& run) {
  const prodos_image& image = run.image;
  for (const claim_finding& finding : run.findings) {
    std::string claimant = entry_path(image, *finding.claimant);
    const char* noun = claimant_noun(*finding.claimant);
    if (!block_in_image(image, finding.block)) {
      print_error(run, format_text("Block %04X is claimed by %s %s but it lies beyond the end of the volume",
                              finding.block, noun, claimant.c_str()));
      continue;
    }
    size_t slot = static_cast<size_t>(finding.block);
    std::string owner = describe_block_owner(image, image.block_owner_kind[slot], image.block_owner_entry[slot]);
    print_error(run, format_text("Block %04X is claimed by %s %s but it is already used by %s", finding.block, noun,
                            claimant.c_str(), owner.c_str()));
  }
}

// Every block whose owner disagrees with its bit in the volume bitmap, in block order.
void print_bitmap_disagreements(check_run& run) {
  const prodos_image& image = run.image;
  owner_descriptions owners(image);
  for (int block = 0; block < image.block_count; ++block) {
    size_t slot = static_cast<size_t>(block);
    bool owned = image.block_owner_kind[slot] != owner_free;
    bool bitmap_free = image.free_map[slot] == 1;
    if (bitmap_free && owned)
      print_error(run, format_text("Block %04X is declared FREE in the Bitmap, but used by %s", block,
                              owners.of(block).c_str()));
    else if (!bitmap_free && !owned)
      print_error(run, format_text("Block %04X is declared IN USE in the Bitmap, but it not referenced by any object",
                              block));
  }
}

void print_errors(check_run& run) {
  run.print("%s", error_heading);
  print_claim_findings(run);
  print_bitmap_disagreements(run);
}

}  // namespace

std::string describe_block_owner(const prodos_image& image, int kind, const file_descriptive_entry* entry) {
  switch (kind) {
    case owner_free: return "Free";
    case owner_boot: return "Boot";
    case owner_volume_directory: return "Volume";
    case owner_bitmap: return "Bitmap";
    case owner_file: return "File;" + (entry ? entry_path(image, *entry) : std::string());
    case owner_folder: return "Folder;" + (entry ? entry_path(image, *entry) : std::string());
    default: return "Unknown";
  }
}

int check_volume(prodos_image& image, int verbose) {
  size_t count = static_cast<size_t>(image.block_count);
  image.block_owner_kind.assign(count, owner_free);
  image.block_owner_entry.assign(count, nullptr);
  check_run run{image, verbose != 0, {}};
  mark_boot_blocks(run);
  mark_volume_directory(run);
  mark_bitmap(run);
  claim_folder_blocks(run);
  claim_file_blocks(run);
  list_blocks(run);
  print_errors(run);
  return run.inconsistencies;
}
