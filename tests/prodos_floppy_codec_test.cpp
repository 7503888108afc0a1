// The encodings of 5.25-inch disks, checked against the test harness's own
// converters: sector order, 6-and-2 data fields, tracks as loops of bits, WOZ
// chunks, and damaged images of each kind.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "apple2/disk_images.h"
#include "apple2/nibble_disk.h"
#include "disk/crc32.h"
#include "disk/disk_track.h"
#include "disk/floppy_image.h"
#include "disk/floppy_sectors.h"
#include "disk/six_and_two.h"
#include "disk/standard_track.h"
#include "disk/woz_layout.h"

namespace {

// 280 blocks whose every sector differs from every other.
std::vector<uint8_t> patterned_disk() {
  std::vector<uint8_t> po(floppy_image_bytes);
  for (size_t i = 0; i < po.size(); ++i) po[i] = static_cast<uint8_t>(i * 7 + i / 256 * 13 + i / 65536);
  return po;
}

std::vector<uint8_t> decoded(floppy_encoding encoding, const std::vector<uint8_t>& file) {
  floppy_decoding result = decode_floppy(encoding, file);
  EXPECT_EQ(result.refusal, "");
  EXPECT_TRUE(result.unreadable.empty());
  return result.blocks;
}

void set_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void refresh_crc(std::vector<uint8_t>& woz) { set_u32(woz, 8, apple2::crc32(woz.data() + 12, woz.size() - 12)); }

size_t chunk_at(const std::vector<uint8_t>& woz, const char* id) {
  for (size_t at = 12; at + 8 <= woz.size();) {
    if (std::memcmp(woz.data() + at, id, 4) == 0) return at;
    at += 8 + (woz[at + 4] | woz[at + 5] << 8 | woz[at + 6] << 16 | static_cast<size_t>(woz[at + 7]) << 24);
  }
  return 0;
}

}  // namespace

TEST(FloppySectors, DosOrderPlacesBlocksAsTheDocumentSays) {
  // Block 0 is DOS sectors 0 and 14 of track 0; block 2 sectors 11 and 10;
  // block 9 (track 1, second block) sectors 13 and 12.
  EXPECT_EQ(dos_order_offset(0, 0), 0u);
  EXPECT_EQ(dos_order_offset(0, 1), 14u * 256);
  EXPECT_EQ(dos_order_offset(2, 0), 11u * 256);
  EXPECT_EQ(dos_order_offset(2, 1), 10u * 256);
  EXPECT_EQ(dos_order_offset(9, 0), 4096u + 13 * 256);
  EXPECT_EQ(dos_order_offset(279, 1), 34u * 4096 + 15 * 256);
  std::vector<uint8_t> po = patterned_disk();
  std::vector<uint8_t> dos(floppy_image_bytes);
  blocks_to_dos_order(po.data(), dos.data());
  EXPECT_EQ(dos, apple2::po_to_do(po));
  EXPECT_EQ(decoded(floppy_encoding::dos_order, dos), po);
}

TEST(FloppySectors, PhysicalSectorsFollowTheProdosInterleave) {
  const int physical[16] = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};
  for (int logical = 0; logical < 16; ++logical) {
    EXPECT_EQ(physical_sector_of_prodos_sector(logical), physical[logical]);
    EXPECT_EQ(prodos_sector_of_physical_sector(physical[logical]), logical);
    EXPECT_EQ(physical_sector_of_prodos_sector(prodos_sector_of_block(logical / 2, logical % 2)),
              apple2::physical_sector_of_block(logical / 2, logical % 2));
  }
}

TEST(SixAndTwo, EncodesAsTheHarnessAndDecodesBack) {
  for (int seed = 0; seed < 4; ++seed) {
    apple2::sector_bytes data{};
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * (seed * 2 + 1) + seed * 91);
    uint8_t nibbles[data_field_nibbles];
    encode_data_field(data.data(), nibbles);
    std::vector<uint8_t> expected = apple2::encode_6_and_2(data);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), nibbles)) << seed;
    uint8_t back[256];
    ASSERT_TRUE(decode_data_field(nibbles, back));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back));
  }
}

TEST(SixAndTwo, RefusesAWrongChecksumAndInvalidDiskBytes) {
  uint8_t data[256] = {1, 2, 3};
  uint8_t nibbles[data_field_nibbles];
  encode_data_field(data, nibbles);
  uint8_t back[256];
  uint8_t damaged[data_field_nibbles];
  std::memcpy(damaged, nibbles, sizeof damaged);
  damaged[342] = damaged[342] == 0x96 ? 0x97 : 0x96;  // the checksum
  EXPECT_FALSE(decode_data_field(damaged, back));
  std::memcpy(damaged, nibbles, sizeof damaged);
  damaged[100] = 0xAA;  // not a valid disk byte
  EXPECT_FALSE(decode_data_field(damaged, back));
}

TEST(DiskTrack, ReadsTheHarnessTracksAndNewTracks) {
  std::vector<uint8_t> po = patterned_disk();
  std::vector<uint8_t> nib = apple2::po_to_nib(po);
  EXPECT_EQ(decoded(floppy_encoding::nibbles, nib), po);
  EXPECT_EQ(apple2::nib_to_po(encode_floppy(floppy_encoding::nibbles, po)), po);
  EXPECT_EQ(apple2::woz_to_po(encode_floppy(floppy_encoding::woz, po)), po);
  // A track of the wrong number gives nothing: its address fields name another.
  track_bits_out track_5 = standard_track(5, 254, po.data() + 5 * 4096, 2);
  track_reading wrong = read_track(track_5.bits, track_5.bit_count, 6);
  for (const sector_reading& sector : wrong.sectors) EXPECT_FALSE(sector.address_found);
}

TEST(DiskTrack, FindsASectorThatRunsOverTheEndOfTheLoop) {
  std::vector<uint8_t> po = patterned_disk();
  for (uint32_t rotation : {0u, 1u, 7u, 1237u, 25000u, 50000u}) {
    std::vector<uint8_t> woz = apple2::po_to_woz(po, 2, rotation);
    EXPECT_EQ(decoded(floppy_encoding::woz, woz), po) << rotation;
  }
}

TEST(DiskTrack, RewriteChangesOnlyTheDataFieldOfTheSector) {
  std::vector<uint8_t> po = patterned_disk();
  std::vector<uint8_t> woz = apple2::po_to_woz(po, 2, 3001);
  const int track = 3, physical = 9;
  apple2::woz_track_bits place = apple2::woz_track(woz, track);
  std::vector<uint32_t> field = apple2::data_field_bits(woz.data() + place.offset, place.bit_count, track)[physical];
  ASSERT_EQ(field.size(), 343u);
  std::vector<uint8_t> before = woz;
  uint8_t data[256];
  std::iota(data, data + 256, 40);
  std::span<uint8_t> bits(woz.data() + place.offset, (place.bit_count + 7) / 8);
  ASSERT_TRUE(rewrite_sector(bits, place.bit_count, track, physical, data));
  std::vector<bool> in_field(place.bit_count, false);
  for (uint32_t start : field)
    for (uint32_t b = 0; b < 8; ++b) in_field[(start + b) % place.bit_count] = true;
  int changed_bits = 0;
  for (uint32_t bit = 0; bit < place.bit_count; ++bit) {
    auto value = [&](const std::vector<uint8_t>& file) { return (file[place.offset + bit / 8] >> (7 - bit % 8)) & 1; };
    if (value(before) != value(woz)) {
      ++changed_bits;
      EXPECT_TRUE(in_field[bit]) << bit;
    }
  }
  EXPECT_GT(changed_bits, 0);
  std::vector<uint8_t> back = apple2::woz_to_po(woz);
  size_t logical = static_cast<size_t>(prodos_sector_of_physical_sector(physical));
  EXPECT_TRUE(std::equal(data, data + 256, back.begin() + track * 4096 + static_cast<ptrdiff_t>(logical * 256)));
  EXPECT_FALSE(rewrite_sector(bits, place.bit_count, track + 1, physical, data)) << "no sector of track 4 there";
}

TEST(NibbleImage, DamagedSectorsReadAsZerosAndAreReported) {
  std::vector<uint8_t> po = patterned_disk();
  std::vector<uint8_t> nib = apple2::po_to_nib(po);
  // Track 2: the checksum of physical sector 4 broken; on track 7 the address
  // prologue of physical sector 0 wiped out (the sector is missing).
  std::vector<uint8_t> harness_track = apple2::nibblize_prodos_image(po)[2];
  size_t track_2 = 2 * apple2::nib_track_size;
  size_t sector_4 = 0;
  int seen = 0;
  for (size_t i = 0; i + 2 < harness_track.size(); ++i)
    if (nib[track_2 + i] == 0xD5 && nib[track_2 + i + 1] == 0xAA && nib[track_2 + i + 2] == 0xAD && seen++ == 4)
      sector_4 = i;
  ASSERT_GT(sector_4, 0u);
  uint8_t& checksum = nib[track_2 + sector_4 + 3 + 342];
  checksum = checksum == 0x96 ? 0x97 : 0x96;
  size_t track_7 = 7 * apple2::nib_track_size;
  for (size_t i = 0; i < apple2::nib_track_size; ++i)
    if (nib[track_7 + i] == 0xD5 && nib[track_7 + i + 1] == 0xAA && nib[track_7 + i + 2] == 0x96) {
      nib[track_7 + i] = 0xFF;
      break;
    }
  floppy_decoding result = decode_floppy(floppy_encoding::nibbles, nib);
  ASSERT_EQ(result.refusal, "");
  ASSERT_EQ(result.unreadable.size(), 2u);
  EXPECT_EQ(result.unreadable[0].track, 2);
  EXPECT_EQ(result.unreadable[0].sector, 4);
  EXPECT_EQ(result.unreadable[1].track, 7);
  EXPECT_EQ(result.unreadable[1].sector, 0);
  std::vector<uint8_t> expected = po;
  std::fill_n(expected.begin() + 2 * 4096 + prodos_sector_of_physical_sector(4) * 256, 256, 0);
  std::fill_n(expected.begin() + 7 * 4096, 256, 0);
  EXPECT_EQ(result.blocks, expected);
}

TEST(NibbleImage, OnlyTheWholeSizeLoads) {
  std::vector<uint8_t> nib = apple2::po_to_nib(patterned_disk());
  nib.pop_back();
  EXPECT_NE(decode_floppy(floppy_encoding::nibbles, nib).refusal, "");
  EXPECT_FALSE(decode_floppy(floppy_encoding::nibbles, nib).not_standard_disk);
  std::vector<uint8_t> dos(floppy_image_bytes + 256);
  EXPECT_NE(decode_floppy(floppy_encoding::dos_order, dos).refusal, "");
}

TEST(WozImage, ReadsVersionOneAndTwo) {
  std::vector<uint8_t> po = patterned_disk();
  for (int version : {1, 2}) {
    std::vector<uint8_t> woz = apple2::po_to_woz(po, version);
    woz_parse parsed = parse_woz(woz);
    ASSERT_TRUE(parsed.layout) << parsed.problem;
    EXPECT_EQ(parsed.layout->version, version);
    EXPECT_EQ(decoded(floppy_encoding::woz, woz), po) << version;
  }
}

TEST(WozImage, NewFileHasInfoTmapAndTrks) {
  std::vector<uint8_t> woz = encode_floppy(floppy_encoding::woz, patterned_disk());
  ASSERT_EQ(std::string(woz.begin(), woz.begin() + 4), "WOZ2");
  EXPECT_EQ(apple2::crc32(woz.data() + 12, woz.size() - 12),
            static_cast<uint32_t>(woz[8] | woz[9] << 8 | woz[10] << 16 | woz[11] << 24));
  size_t info = chunk_at(woz, "INFO");
  ASSERT_EQ(info, 12u);
  EXPECT_EQ(woz[info + 8 + 1], 1) << "5.25-inch";
  EXPECT_EQ(std::string(woz.begin() + static_cast<ptrdiff_t>(info + 8 + 5),
                        woz.begin() + static_cast<ptrdiff_t>(info + 8 + 37)),
            "prodisk" + std::string(25, ' '));
  EXPECT_EQ(woz[info + 8 + 39], 32);
  size_t tmap = chunk_at(woz, "TMAP");
  ASSERT_NE(tmap, 0u);
  EXPECT_EQ(woz[tmap + 8 + 0], 0);
  EXPECT_EQ(woz[tmap + 8 + 68], 17);
  EXPECT_EQ(woz[tmap + 8 + 2], 0xFF) << "half tracks are not mapped";
  EXPECT_NE(chunk_at(woz, "TRKS"), 0u);
  // The tracks of a new disk fit one turn at 4 microseconds a bit.
  for (int track = 0; track < 35; ++track) EXPECT_LE(apple2::woz_track(woz, track).bit_count, 51200u);
}

TEST(WozImage, DamagedFilesAreRefusedWithTheReason) {
  const std::vector<uint8_t> good = apple2::po_to_woz(patterned_disk(), 2);
  const std::vector<uint8_t> good_1 = apple2::po_to_woz(patterned_disk(), 1);
  struct damage_case {
    const char* problem;
    std::vector<uint8_t> file;
  };
  std::vector<damage_case> cases;
  {
    std::vector<uint8_t> file = good;
    file[5000] ^= 0x10;
    cases.push_back({"CRC32 does not match", file});
  }
  {
    std::vector<uint8_t> file(good.begin(), good.begin() + 100000);  // TRKS cut short
    refresh_crc(file);
    cases.push_back({"truncated chunk", file});
  }
  {
    std::vector<uint8_t> file = good;
    file[chunk_at(file, "TMAP") + 8 + 4 * 3] = 200;  // past the 160 entries
    refresh_crc(file);
    cases.push_back({"TMAP names a track past TRKS", file});
  }
  {
    std::vector<uint8_t> file = good_1;
    file[chunk_at(file, "TMAP") + 8 + 4 * 3] = 35;  // WOZ 1: past the 35 records
    refresh_crc(file);
    cases.push_back({"TMAP names a track past TRKS", file});
  }
  {
    std::vector<uint8_t> file = good;
    set_u32(file, chunk_at(file, "TRKS") + 8 + 8 * 4 + 4, 13 * 512 * 8 + 1);
    refresh_crc(file);
    cases.push_back({"bit count past the track data", file});
  }
  {
    std::vector<uint8_t> file = good_1;
    size_t record = chunk_at(file, "TRKS") + 8 + 6656 * 2;
    file[record + 6648] = 0xFF;
    file[record + 6649] = 0xFF;
    refresh_crc(file);
    cases.push_back({"bit count past the track data", file});
  }
  {
    std::vector<uint8_t> file = good;
    size_t entry = chunk_at(file, "TRKS") + 8 + 8 * 6;
    file[entry] = 0xFF;  // starting block far past the end
    file[entry + 1] = 0x7F;
    refresh_crc(file);
    cases.push_back({"track data outside TRKS", file});
  }
  {
    std::vector<uint8_t> file = good;
    size_t entry = chunk_at(file, "TRKS") + 8 + 8 * 6;
    file[entry] = 0;  // the bits over the header and the chunks before TRKS
    file[entry + 1] = 0;
    refresh_crc(file);
    cases.push_back({"track data outside TRKS", file});
  }
  {
    std::vector<uint8_t> file = good;
    std::memcpy(file.data() + chunk_at(file, "TMAP"), "XMAP", 4);
    refresh_crc(file);
    cases.push_back({"no TMAP chunk", file});
  }
  cases.push_back({"no WOZ1 or WOZ2 header", std::vector<uint8_t>(good.begin(), good.begin() + 11)});
  for (const damage_case& c : cases) {
    floppy_decoding result = decode_floppy(floppy_encoding::woz, c.file);
    EXPECT_EQ(result.refusal, c.problem);
    EXPECT_FALSE(result.not_standard_disk) << c.problem;
    EXPECT_TRUE(result.blocks.empty()) << c.problem;
  }
}

TEST(WozImage, DisksOtherThanStandard16SectorOnesAreRefused) {
  const std::vector<uint8_t> good = apple2::po_to_woz(patterned_disk(), 2);
  size_t info = chunk_at(good, "INFO") + 8;
  std::vector<uint8_t> three_inch = good;
  three_inch[info + 1] = 2;
  refresh_crc(three_inch);
  std::vector<uint8_t> thirteen = good;
  thirteen[info + 38] = 2;
  refresh_crc(thirteen);
  // A track whose address fields use the 13-sector prologue D5 AA B5 (track 5
  // of a disk not turned, so every disk byte starts where it was written).
  std::vector<uint8_t> thirteen_fields = apple2::po_to_woz(patterned_disk(), 2, 0);
  {
    apple2::woz_track_bits t5 = apple2::woz_track(thirteen_fields, 5);
    uint8_t* bits = thirteen_fields.data() + t5.offset;
    uint32_t start = 0;
    uint8_t shift = 0;
    std::vector<uint8_t> recent;
    for (uint32_t i = 0; i < t5.bit_count; ++i) {
      if (shift == 0) start = i;
      shift = static_cast<uint8_t>(shift << 1 | ((bits[i / 8] >> (7 - i % 8)) & 1));
      if (!(shift & 0x80)) continue;
      recent.push_back(shift);
      size_t n = recent.size();
      if (n >= 3 && recent[n - 3] == 0xD5 && recent[n - 2] == 0xAA && shift == 0x96)
        for (uint32_t b = 0; b < 8; ++b) {
          uint32_t at = start + b;
          uint8_t mask = static_cast<uint8_t>(0x80 >> (at % 8));
          bits[at / 8] = (0xB5 & (0x80 >> b)) ? (bits[at / 8] | mask) : (bits[at / 8] & ~mask);
        }
      shift = 0;
    }
    refresh_crc(thirteen_fields);
  }
  // Copy protection: track 9's data fields all broken.
  std::vector<uint8_t> unreadable_track = good;
  apple2::woz_track_bits t9 = apple2::woz_track(good, 9);
  for (const std::vector<uint32_t>& field : apple2::data_field_bits(good.data() + t9.offset, t9.bit_count, 9)) {
    uint32_t at = field[10] + 1;  // a one bit of a disk byte cleared: an invalid disk byte or a shifted stream
    unreadable_track[t9.offset + at / 8] &= static_cast<uint8_t>(~(0x80 >> (at % 8)));
    at = field[11] + 1;
    unreadable_track[t9.offset + at / 8] &= static_cast<uint8_t>(~(0x80 >> (at % 8)));
  }
  refresh_crc(unreadable_track);
  // A track left out of TMAP.
  std::vector<uint8_t> unmapped = good;
  unmapped[chunk_at(good, "TMAP") + 8 + 4 * 20] = 0xFF;
  refresh_crc(unmapped);

  // A track of more bits than eight turns of a disk hold.
  std::vector<uint8_t> long_track = good;
  {
    size_t entry = chunk_at(long_track, "TRKS") + 8 + 8 * 34;
    long_track.resize(long_track.size() + 65 * 1024, 0xFF);
    long_track[entry + 2] = 13 + 130;  // blocks of the last track
    set_u32(long_track, entry + 4, 8 * 65536 + 1);
    set_u32(long_track, chunk_at(long_track, "TRKS") + 4,
            static_cast<uint32_t>(long_track.size() - chunk_at(long_track, "TRKS") - 8));
    refresh_crc(long_track);
  }

  struct refusal_case {
    const char* reason;
    const std::vector<uint8_t>* file;
  };
  const refusal_case cases[] = {
      {"3.5-inch disk", &three_inch},
      {"13-sector disk", &thirteen},
      {"13-sector disk", &thirteen_fields},
      {"track 9 has no readable 16-sector sector", &unreadable_track},
      {"track 20 has no readable 16-sector sector", &unmapped},
      {"track longer than a 5.25-inch track", &long_track},
  };
  for (const refusal_case& c : cases) {
    floppy_decoding result = decode_floppy(floppy_encoding::woz, *c.file);
    EXPECT_EQ(result.refusal, c.reason);
    EXPECT_TRUE(result.not_standard_disk) << c.reason;
  }
}

TEST(FloppyImage, StoringABlockChangesOnlyItsSectorsInEveryEncoding) {
  std::vector<uint8_t> po = patterned_disk();
  uint8_t block[512];
  std::iota(block, block + 512, 3);
  std::vector<uint8_t> expected = po;
  std::copy(block, block + 512, expected.begin() + 203 * 512);
  struct encoding_case {
    floppy_encoding encoding;
    std::vector<uint8_t> file;
  };
  encoding_case cases[] = {{floppy_encoding::dos_order, apple2::po_to_do(po)},
                           {floppy_encoding::prodos_order, po},
                           {floppy_encoding::nibbles, apple2::po_to_nib(po)},
                           {floppy_encoding::woz, apple2::po_to_woz(po, 1)},
                           {floppy_encoding::woz, apple2::po_to_woz(po, 2)}};
  for (encoding_case& c : cases) {
    ASSERT_TRUE(store_floppy_block(c.encoding, c.file, 203, block));
    finish_floppy_changes(c.encoding, c.file);
    EXPECT_EQ(decoded(c.encoding, c.file), expected);
    EXPECT_FALSE(store_floppy_block(c.encoding, c.file, 280, block));
  }
}

TEST(Crc32, KnownValue) {
  const char* text = "123456789";
  EXPECT_EQ(crc32_of(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text), 9)), 0xCBF43926u);
}

TEST(Crc32, WorkedOutPieceByPieceItIsTheWholeOnes) {
  std::vector<uint8_t> bytes(1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  std::span<const uint8_t> all(bytes);
  uint32_t crc = crc32_continue(0, all.first(1));
  crc = crc32_continue(crc, all.subspan(1, 600));
  crc = crc32_continue(crc, all.subspan(601));
  EXPECT_EQ(crc, crc32_of(all));
}
