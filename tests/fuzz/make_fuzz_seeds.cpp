// Writes the starting corpus of the fuzz targets into the folder named on the
// command line: small volumes (at most 128 blocks, the targets' input limit)
// that reach every storage kind, nested and multi-block folders, and the damage
// and hostile names that the readers must survive.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/volume_builder.h"

using namespace test_support;

namespace {

constexpr int seed_blocks = 128;

void put16(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// Every storage kind a file can have, with lower-case names, a hidden file and
// a sparse tree.
volume_builder files_volume() {
  volume_builder volume(seed_blocks, "FILES");
  volume.add_file(volume.root(), "EMPTY", {});
  volume.add_file(volume.root(), "SEED", pattern_bytes(100), {.file_type = 0x04});
  volume.add_file(volume.root(), "SAPLING", pattern_bytes(3000), {.file_type = 0xFC, .aux_type = 0x0801});
  volume.add_file(volume.root(), "LOWER.CASE", pattern_bytes(600), {.lowercase = 0xBE00});
  volume.add_file(volume.root(), "HIDDEN", pattern_bytes(10), {.access = 0xE7});
  std::vector<uint8_t> sparse_tree(131585, 0);
  sparse_tree.front() = 1;
  sparse_tree.back() = 2;
  volume.add_file(volume.root(), "TREE", sparse_tree, {.sparse = true});
  std::vector<uint8_t> holes(4096, 0);
  holes[2048] = 7;
  volume.add_file(volume.root(), "HOLES", holes, {.sparse = true});
  return volume;
}

volume_builder forked_volume() {
  volume_builder volume(seed_blocks, "FORKED");
  std::array<uint8_t, 18> info1{};
  std::array<uint8_t, 18> info2{};
  info1[0] = 18;
  info1[1] = 1;
  info2[0] = 18;
  info2[1] = 2;
  volume.add_forked_file(volume.root(), "BOTH", pattern_bytes(700), pattern_bytes(1500, 9), info1, info2);
  volume.add_forked_file(volume.root(), "NO.RESOURCE", pattern_bytes(20), {});
  volume.add_forked_file(volume.root(), "NO.DATA", {}, pattern_bytes(30));
  return volume;
}

// Folders three deep, one of them over two directory blocks, and a deleted slot.
volume_builder folders_volume() {
  volume_builder volume(seed_blocks, "TREE.OF.DIRS", 0xA000);
  directory_handle outer = volume.add_folder(volume.root(), "OUTER", 0x8400);
  directory_handle middle = volume.add_folder(outer, "MIDDLE");
  directory_handle inner = volume.add_folder(middle, "INNER");
  volume.add_file(inner, "DEEP", pattern_bytes(40));
  volume.add_folder(outer, "EMPTY.DIR");
  directory_handle big = volume.add_folder(volume.root(), "BIG");
  for (int i = 0; i < 16; ++i) volume.add_file(big, "F" + std::to_string(i), pattern_bytes(static_cast<size_t>(i)));
  entry_place gone = volume.add_file(volume.root(), "GONE", pattern_bytes(5));
  volume.delete_entry(gone);
  volume.add_file(volume.root(), "KEPT", pattern_bytes(5));
  return volume;
}

// Blocks claimed twice, loops, pointers beyond the image, eofs far beyond the
// blocks a storage type addresses, and a bitmap that disagrees with the files.
volume_builder damaged_volume() {
  volume_builder volume(seed_blocks, "DAMAGED");
  entry_place first = volume.add_file(volume.root(), "FIRST", pattern_bytes(1000));
  const uint8_t* first_entry = volume.block(first.block) + first.offset;
  int first_key = first_entry[17] | (first_entry[18] << 8);
  volume.place_entry(volume.root(),
                     {.storage_type = 2, .name = "TWIN", .key_block = first_key, .blocks_used = 3, .eof = 1000});
  volume.place_entry(volume.root(),
                     {.storage_type = 1, .name = "ON.DIR", .key_block = 2, .blocks_used = 1, .eof = 512});
  volume.place_entry(volume.root(),
                     {.storage_type = 2, .name = "AWAY", .key_block = 9000, .blocks_used = 2, .eof = 900});
  volume.place_entry(volume.root(),
                     {.storage_type = 1, .name = "HUGE.EOF", .key_block = 7, .blocks_used = 1, .eof = 0xFFFFFF});
  volume.place_entry(volume.root(),
                     {.storage_type = 3, .name = "HUGE.TREE", .key_block = 2, .blocks_used = 5, .eof = 0xFFFFFF});
  volume.place_entry(volume.root(),
                     {.storage_type = 5, .name = "BAD.FORKS", .key_block = 3, .blocks_used = 3, .eof = 512});
  volume.place_entry(volume.root(),
                     {.storage_type = 9, .name = "ODD.KIND", .key_block = 8, .blocks_used = 1, .eof = 10});
  directory_handle loop = volume.add_folder(volume.root(), "LOOP");
  volume.add_file(loop, "INSIDE", pattern_bytes(50));
  put16(volume.block(loop.blocks[0]) + 2, loop.blocks[0]);  // its chain comes back to itself
  volume.place_entry(loop, {.storage_type = 13, .name = "BACK.UP", .key_block = 2, .blocks_used = 4, .eof = 2048});
  volume.set_free(first.block, true);
  volume.set_free(100, false);
  return volume;
}

// Names a host must not take as paths: "..", ".", separators, control bytes.
volume_builder hostile_names_volume() {
  volume_builder volume(seed_blocks, "NAMES");
  directory_handle up = volume.add_folder(volume.root(), "..");
  volume.add_file(up, "ESCAPED", pattern_bytes(10));
  directory_handle upper = volume.add_folder(up, "../..");
  volume.add_file(upper, "FAR", pattern_bytes(10));
  volume.add_folder(volume.root(), ".");
  volume.add_file(volume.root(), "../OUT", pattern_bytes(10));
  volume.add_file(volume.root(), "A/B", pattern_bytes(10));
  volume.add_file(volume.root(), "/ROOTED", pattern_bytes(10));
  volume.add_file(volume.root(), "BACK\\SLASH", pattern_bytes(10));
  volume.add_file(volume.root(), std::string("CTL\x01\x1F\x7F", 6), pattern_bytes(10));
  volume.add_file(volume.root(), "", pattern_bytes(10));
  return volume;
}

volume_builder hostile_volume_name() {
  volume_builder volume(seed_blocks, "../../ESCAPE");
  volume.add_file(volume.root(), "FILE", pattern_bytes(10));
  return volume;
}

void save(const std::filesystem::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen((folder / name).string().c_str(), "wb");
  if (file == nullptr) {
    std::perror(name.c_str());
    std::exit(1);
  }
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  save(folder, "files.po", files_volume().bytes());
  save(folder, "forked.po", forked_volume().bytes());
  save(folder, "folders.po", folders_volume().bytes());
  save(folder, "damaged.po", damaged_volume().bytes());
  save(folder, "hostile_names.po", hostile_names_volume().bytes());
  save(folder, "hostile_volume_name.po", hostile_volume_name().bytes());

  // Images too short for their own structures.
  std::vector<uint8_t> whole = files_volume().bytes();
  save(folder, "empty.po", {});
  save(folder, "one_block.po", std::vector<uint8_t>(whole.begin(), whole.begin() + 512));
  save(folder, "header_only.po", std::vector<uint8_t>(whole.begin(), whole.begin() + 3 * 512));
  save(folder, "partial_block.po", std::vector<uint8_t>(whole.begin(), whole.begin() + 20 * 512 + 100));

  // A volume header whose entry length and count run entries past the block.
  volume_builder odd_header(seed_blocks, "ODD");
  odd_header.add_file(odd_header.root(), "A", pattern_bytes(10));
  odd_header.block(2)[4 + 31] = 0xFF;        // entry length
  odd_header.block(2)[4 + 32] = 0xFF;        // entries per block
  put16(odd_header.block(2) + 4 + 35, 200);  // bitmap block beyond the image
  save(folder, "odd_header.po", odd_header.bytes());
  return 0;
}
