#include "prodos/drive_volumes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "disk/block_slice_device.h"
#include "prodos/entry_codec.h"
#include "prodos/image.h"
#include "prodos/volume_signature.h"
#include "support/text_compare.h"

namespace {

constexpr int volume_directory_block = 2;

std::optional<volume_directory_header> volume_header_at(const block_device& device, int first, int count) {
  if (count <= volume_directory_block) return std::nullopt;
  block_bytes bytes{};
  device.read_blocks(first + volume_directory_block, 1, bytes.data());
  volume_directory_header header = decode_volume_header(bytes);
  if (!holds_prodos_volume_header(header, count, volume_use::read)) return std::nullopt;
  return header;
}

bool holds_any_volume(std::span<const uint8_t, device_block_size> block_2) {
  return holds_prodos_volume_header(decode_volume_header(block_2), cffa_volume_blocks, volume_use::read);
}

// The free blocks of the volume whose header is `header`, in the `count`
// blocks from `first`: the bits of its bitmap for the blocks it counts, as far
// as the partition holds them.
int free_blocks_of(const block_device& device, int first, int count, const volume_directory_header& header) {
  int blocks = std::min(header.total_blocks, count);
  int free_count = 0;
  for (int k = 0; k * blocks_per_bitmap_block < blocks; ++k) {
    int bitmap = header.bitmap_block + k;
    if (bitmap >= count) break;
    block_bytes bits{};
    device.read_blocks(first + bitmap, 1, bits.data());
    int in_this = std::min(blocks - k * blocks_per_bitmap_block, blocks_per_bitmap_block);
    for (int byte = 0; byte < in_this / 8; ++byte) free_count += std::popcount(bits[static_cast<size_t>(byte)]);
    for (int bit = 0; bit < in_this % 8; ++bit) free_count += (bits[static_cast<size_t>(in_this / 8)] >> (7 - bit)) & 1;
  }
  return free_count;
}

// "1 GAMES, 2 WORK, 3 Apple_HFS, 4 no volume": the partitions as a refusal names them.
std::string partition_names(const drive_listing& listing) {
  std::string text;
  for (const partition_volume& entry : listing.partitions) {
    if (!text.empty()) text += ", ";
    text += std::to_string(entry.partition.number) + " ";
    if (entry.holds_volume && entry.partition.may_hold_volume)
      text += entry.volume_name;
    else if (!entry.partition.type.empty())
      text += entry.partition.type;
    else
      text += "no volume";
  }
  return text;
}

// The number to show in an example: the first partition that holds a volume.
int example_number(const drive_listing& listing) {
  for (const partition_volume& entry : listing.partitions)
    if (entry.holds_volume && entry.partition.may_hold_volume) return entry.partition.number;
  return listing.partitions.empty() ? 1 : listing.partitions.front().partition.number;
}

volume_choice refused(std::string message) {
  volume_choice choice;
  choice.refusal = std::move(message);
  return choice;
}

bool is_number(const std::string& text) {
  return !text.empty() && text.size() <= 6 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The partition that `wanted` names: its number, or the name of the one
// volume of that name. An error line when there is none.
std::optional<size_t> find_partition(const drive_listing& listing, const std::string& wanted, const std::string& file,
                                     std::string* refusal) {
  if (is_number(wanted)) {
    int number = std::stoi(wanted);
    for (size_t i = 0; i < listing.partitions.size(); ++i)
      if (listing.partitions[i].partition.number == number) return i;
  } else {
    const std::string& name = wanted;
    std::vector<size_t> found;
    for (size_t i = 0; i < listing.partitions.size(); ++i) {
      const partition_volume& entry = listing.partitions[i];
      if (entry.holds_volume && entry.partition.may_hold_volume && equals_nocase(entry.volume_name, name))
        found.push_back(i);
    }
    if (found.size() == 1) return found[0];
    if (found.size() > 1) {
      std::string numbers;
      for (size_t i : found)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(listing.partitions[i].partition.number);
      *refusal = "  Error : Several partitions of image '" + file + "' hold a volume named '" + name + "' (" + numbers +
                 ") : name one by its number.\n";
      return std::nullopt;
    }
  }
  *refusal = "  Error : Image '" + file + "' has no partition '" + wanted +
             "' (partitions : " + partition_names(listing) + ").\n";
  return std::nullopt;
}

}  // namespace

drive_listing describe_drive(const block_device& drive, const partition_map& map) {
  drive_listing listing;
  listing.scheme = map.scheme;
  for (const drive_partition& partition : map.partitions) {
    partition_volume entry;
    entry.partition = partition;
    std::optional<volume_directory_header> header = volume_header_at(drive, partition.first_block,
                                                                     partition.block_count);
    if (header) {
      entry.holds_volume = true;
      entry.volume_name = header->volume_name_case;
      entry.volume_blocks = header->total_blocks;
      entry.free_blocks = free_blocks_of(drive, partition.first_block, partition.block_count, *header);
    }
    listing.partitions.push_back(std::move(entry));
  }
  return listing;
}

volume_choice choose_volume(std::unique_ptr<block_device> drive, const image_argument& argument,
                            const std::string& shown, drive_listing* listing) {
  partition_map map = read_partition_map(*drive, holds_any_volume);
  const std::string& file = argument.file;
  if (!map.damage.empty()) return refused("  Error : Damaged partition map (" + map.damage + ") : '" + file + "'.\n");
  if (map.scheme == partition_scheme::none) {
    if (!argument.partition.empty())
      return refused("  Error : Image '" + file + "' is not partitioned : no partition '" + argument.partition +
                     "' in '" + shown + "'.\n");
    return {std::move(drive), {}};
  }
  drive_listing described = describe_drive(*drive, map);
  if (argument.partition.empty()) {
    if (listing != nullptr) {
      *listing = std::move(described);
      return {};
    }
    return refused("  Error : Image '" + file + "' is a drive of " + std::to_string(described.partitions.size()) +
                   " partitions : name one, as in '" + file + "@" + std::to_string(example_number(described)) +
                   "' (partitions : " + partition_names(described) + ").\n");
  }
  std::string refusal;
  std::optional<size_t> found = find_partition(described, argument.partition, file, &refusal);
  if (!found) return refused(refusal);
  const drive_partition& partition = described.partitions[*found].partition;
  if (!partition.may_hold_volume)
    return refused("  Error : Partition " + std::to_string(partition.number) + " of image '" + file + "' is of type '" +
                   partition.type + "', which holds no ProDOS volume.\n");
  auto slice = std::make_unique<block_slice_device>(std::move(drive), partition.first_block, partition.block_count);
  return {std::move(slice), {}};
}
