#include "support/volume_reader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace test_support {

namespace {

int u16(const uint8_t* at) { return at[0] | (at[1] << 8); }
int u24(const uint8_t* at) { return at[0] | (at[1] << 8) | (at[2] << 16); }

std::string with_case(std::string name, int word) {
  if (!(word & 0x8000)) return name;
  for (size_t i = 0; i < name.size(); ++i)
    if ((word >> (14 - i)) & 1) name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class reader {
 public:
  explicit reader(const std::vector<uint8_t>& blocks)
      : bytes_(blocks), block_count_(static_cast<int>(blocks.size() / 512)),
        owner_(static_cast<size_t>(block_count_), -1) {}

  volume_snapshot read() {
    if (block_count_ < 7) {
      snapshot_.problems.push_back("image too small");
      return snapshot_;
    }
    const uint8_t* key = block(2);
    snapshot_.volume_name = std::string(reinterpret_cast<const char*>(key + 5), key[4] & 0x0F);
    bitmap_block_ = u16(key + 39);
    own(0, "boot");
    // Blocks 2-5 belong to the volume directory on every volume, whether its
    // chain runs through them or not.
    for (int b = 2; b <= 5; ++b) own(b, "volume directory");
    // ProDOS reads as many bitmap blocks as the header's block count needs,
    // even where the file holds fewer blocks: none of them may hold a file.
    int total_blocks = u16(key + 41);
    int bitmap_blocks = (std::max(block_count_, total_blocks) + 4095) / 4096;
    for (int k = 0; k < bitmap_blocks; ++k)
      if (bitmap_block_ + k < block_count_) own(bitmap_block_ + k, "bitmap");
    read_directory(2, "/" + snapshot_.volume_name, 0, 0, true);
    // Block 1 is part of the boot area unless a folder keeps its directory
    // there, as some real disks do.
    if (owner_[1] < 0) own(1, "boot");
    check_bitmap();
    return snapshot_;
  }

 private:
  const uint8_t* block(int number) const { return bytes_.data() + static_cast<size_t>(number) * 512; }

  void problem(const std::string& text) { snapshot_.problems.push_back(text); }

  bool own(int number, const std::string& who) {
    if (number <= 0 && who != "boot") {
      problem(who + " names block 0");
      return false;
    }
    if (number >= block_count_) {
      problem(who + " names block " + std::to_string(number) + " beyond the image");
      return false;
    }
    int& owner = owner_[static_cast<size_t>(number)];
    if (owner >= 0) {
      problem("block " + std::to_string(number) + " owned by " + owners_[static_cast<size_t>(owner)] + " and " + who);
      return false;
    }
    if (owners_.empty() || owners_.back() != who) owners_.push_back(who);
    owner = static_cast<int>(owners_.size()) - 1;
    return true;
  }

  bool bitmap_free(int number) const {
    const uint8_t* bitmap = block(bitmap_block_ + number / 4096);
    return (bitmap[(number % 4096) / 8] >> (7 - number % 8)) & 1;
  }

  void check_bitmap() {
    for (int b = 0; b < block_count_; ++b) {
      int owner = owner_[static_cast<size_t>(b)];
      bool used = owner >= 0;
      bool free = bitmap_free(b);
      if (free) ++snapshot_.free_blocks;
      if (used && free)
        problem("block " + std::to_string(b) + " of " + owners_[static_cast<size_t>(owner)] + " is free in the bitmap");
      if (!used && !free) problem("block " + std::to_string(b) + " is used in the bitmap but owned by nothing");
    }
  }

  // Data of one fork; claims its blocks and lists the positions that none
  // holds. Returns the number of blocks it uses.
  int read_fork(int storage, int key, int eof, const std::string& who, std::vector<uint8_t>& data,
                std::vector<int>& holes) {
    data.assign(static_cast<size_t>(eof), 0);
    size_t positions = (static_cast<size_t>(eof) + 511) / 512;
    std::vector<bool> held(positions, false);
    int used = read_fork_blocks(storage, key, who, data, held);
    holes.clear();
    for (size_t p = 0; p < positions; ++p)
      if (!held[p]) holes.push_back(static_cast<int>(p));
    return used;
  }

  int read_fork_blocks(int storage, int key, const std::string& who, std::vector<uint8_t>& data,
                       std::vector<bool>& held) {
    auto copy_block = [&](int number, size_t position) {
      if (number == 0) return 0;
      if (position < held.size()) held[position] = true;
      if (!own(number, who)) return 1;
      size_t start = position * 512;
      if (start < data.size())
        std::copy_n(block(number), std::min<size_t>(512, data.size() - start), data.begin() + static_cast<long>(start));
      return 1;
    };
    size_t positions = held.size();
    if (storage == 1) return copy_block(key, 0);
    if (storage == 2) {
      if (!own(key, who)) return 1;
      int used = 1;
      if (positions > 256) problem(who + ": sapling EOF too large");
      for (size_t p = 0; p < std::min<size_t>(positions, 256); ++p)
        used += copy_block(block(key)[p] | (block(key)[256 + p] << 8), p);
      return used;
    }
    if (storage == 3) {
      if (!own(key, who)) return 1;
      int used = 1;
      size_t index_count = (positions + 255) / 256;
      for (size_t j = 0; j < index_count && j < 128; ++j) {
        int index = block(key)[j] | (block(key)[256 + j] << 8);
        if (index == 0) continue;
        if (!own(index, who)) continue;
        ++used;
        for (size_t i = 0; i < 256 && j * 256 + i < positions; ++i)
          used += copy_block(block(index)[i] | (block(index)[256 + i] << 8), j * 256 + i);
      }
      return used;
    }
    problem(who + ": fork storage type " + std::to_string(storage));
    return 0;
  }

  static entry_record record_of(const uint8_t* entry) {
    entry_record record;
    record.creation_date = static_cast<uint16_t>(u16(entry + 24));
    record.creation_time = static_cast<uint16_t>(u16(entry + 26));
    record.lowercase = static_cast<uint16_t>(u16(entry + 28));
    record.access = entry[30];
    record.aux_type = static_cast<uint16_t>(u16(entry + 31));
    record.modification_date = static_cast<uint16_t>(u16(entry + 33));
    record.modification_time = static_cast<uint16_t>(u16(entry + 35));
    record.blocks_used = u16(entry + 19);
    return record;
  }

  void read_folder_record(const uint8_t* entry, const std::string& path) {
    entry_record record = record_of(entry);
    int key = u16(entry + 17);
    if (key > 0 && key < block_count_) {
      const uint8_t* header = block(key);
      record.header_creation_date = static_cast<uint16_t>(u16(header + 28));
      record.header_creation_time = static_cast<uint16_t>(u16(header + 30));
      record.header_lowercase = static_cast<uint16_t>(u16(header + 32));
      record.header_access = header[34];
    }
    snapshot_.records[path] = record;
  }

  void read_file(const uint8_t* entry, const std::string& path) {
    entry_record& record = snapshot_.records[path] = record_of(entry);
    file_snapshot file;
    int length = entry[0] & 0x0F;
    file.storage_type = entry[0] >> 4;
    file.name_case = with_case(std::string(reinterpret_cast<const char*>(entry + 1), static_cast<size_t>(length)),
                               u16(entry + 28));
    file.file_type = entry[16];
    file.aux_type = static_cast<uint16_t>(u16(entry + 31));
    file.access = entry[30];
    int key = u16(entry + 17);
    int blocks_used = u16(entry + 19);
    int eof = u24(entry + 21);
    int counted = 0;
    if (file.storage_type == 5) {
      file.has_resource = true;
      if (own(key, path)) {
        const uint8_t* ext = block(key);
        counted = 1 + read_fork(ext[0] & 0x0F, u16(ext + 1), u24(ext + 5), path, file.data, record.data_holes);
        counted += read_fork(ext[256] & 0x0F, u16(ext + 257), u24(ext + 261), path, file.resource,
                             record.resource_holes);
        std::copy_n(ext + 8, record.finder_info.size(), record.finder_info.begin());
      }
    } else {
      counted = read_fork(file.storage_type, key, eof, path, file.data, record.data_holes);
    }
    if (counted != blocks_used)
      problem(path + ": blocks used " + std::to_string(blocks_used) + ", owns " + std::to_string(counted));
    snapshot_.files[path] = file;
  }

  // A directory's chain from its key block; returns the number of blocks.
  int read_directory(int key_block, const std::string& path, int parent_block, int parent_slot, bool is_volume) {
    if (!is_volume && !own(key_block, path)) return 0;
    const uint8_t* header = block(key_block);
    if (!is_volume) {
      if ((header[4] >> 4) != 14) problem(path + ": key block holds no folder header");
      if (u16(header + 39) != parent_block || header[41] != parent_slot || header[42] != 39)
        problem(path + ": header names parent " + std::to_string(u16(header + 39)) + "/" + std::to_string(header[41]) +
                ", entry is at " + std::to_string(parent_block) + "/" + std::to_string(parent_slot));
      std::string header_name(reinterpret_cast<const char*>(header + 5), header[4] & 0x0F);
      if (path.substr(path.rfind('/') + 1) != header_name) problem(path + ": header name " + header_name);
    }
    int file_count = u16(header + 37);
    int live = 0;
    std::set<std::string> names;
    int chain = 0;
    int previous = 0;
    for (int number = key_block; number != 0;) {
      bool fixed = is_volume && number >= 2 && number <= 5;
      if (chain > 0 && !fixed && !own(number, is_volume ? "volume directory" : path)) break;
      if (chain > 0 && fixed && number <= previous) break;  // a loop back into 2-5
      ++chain;
      const uint8_t* bytes = block(number);
      if (u16(bytes) != previous)
        problem(path + ": block " + std::to_string(number) + " links back to " + std::to_string(u16(bytes)));
      for (int slot = number == key_block ? 2 : 1; slot <= 13; ++slot) {
        const uint8_t* entry = bytes + 4 + (slot - 1) * 39;
        if (entry[0] == 0) continue;
        ++live;
        std::string name(reinterpret_cast<const char*>(entry + 1), entry[0] & 0x0F);
        if (!names.insert(upper(name)).second) problem(path + ": two entries named " + name);
        if (u16(entry + 37) != key_block)
          problem(path + "/" + name + ": header pointer " + std::to_string(u16(entry + 37)));
        std::string child = path + "/" + name;
        snapshot_.dates[child] = {static_cast<uint16_t>(u16(entry + 24)), static_cast<uint16_t>(u16(entry + 26)),
                                  static_cast<uint16_t>(u16(entry + 33)), static_cast<uint16_t>(u16(entry + 35))};
        if ((entry[0] >> 4) == 13) {
          const uint8_t* key = block(u16(entry + 17));
          if (u16(entry + 17) < block_count_ && (u16(key + 28) != u16(entry + 24) || u16(key + 30) != u16(entry + 26)))
            problem(child + ": header created at another moment than its entry");
          snapshot_.folders.insert(child);
          read_folder_record(entry, child);
          int blocks = read_directory(u16(entry + 17), child, number, slot, false);
          if (u16(entry + 19) != blocks || u24(entry + 21) != blocks * 512)
            problem(child + ": folder entry says " + std::to_string(u16(entry + 19)) + " blocks, has " +
                    std::to_string(blocks));
        } else {
          read_file(entry, child);
        }
      }
      previous = number;
      number = u16(bytes + 2);
      if (number >= block_count_) {
        problem(path + ": chain runs beyond the image");
        break;
      }
    }
    if (file_count != live)
      problem(path + ": file count " + std::to_string(file_count) + ", holds " + std::to_string(live));
    return chain;
  }

  const std::vector<uint8_t>& bytes_;
  int block_count_;
  int bitmap_block_ = 6;
  std::vector<int> owner_;  // per block: its owner in owners_, -1 for none
  std::vector<std::string> owners_;
  volume_snapshot snapshot_;
};

}  // namespace

volume_snapshot read_volume_bytes(const std::vector<uint8_t>& blocks) { return reader(blocks).read(); }

volume_snapshot read_volume(const std::filesystem::path& image) {
  std::ifstream in(image, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::string extension = upper(image.extension().string());
  if (extension == ".2MG")
    bytes.erase(bytes.begin(), bytes.begin() + std::min<long>(64, static_cast<long>(bytes.size())));
  return read_volume_bytes(bytes);
}

}  // namespace test_support
