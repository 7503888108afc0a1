// Expanding ShrinkIt's compressed threads: LZW/1 (P8 ShrinkIt: the table of
// strings starts afresh in every 4096-byte chunk, a CRC-16 of the expanded
// chunks leads the data) and LZW/2 (GS/ShrinkIt: the table lives on from chunk
// to chunk until a clear code or a chunk stored without LZW). Each chunk is
// run-length encoded before LZW; a chunk that neither made smaller is stored
// as it is.
//
// The expansion never grows past the length it is asked for, and every code,
// run and chunk is checked before use: a damaged or hostile thread fails with
// the reason, it never reads outside its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class lzw_variant { lzw1, lzw2 };

struct lzw_expansion {
  std::vector<uint8_t> bytes;  // `expanded_length` of them when `problem` is empty
  std::string problem;         // why the thread could not be expanded, a phrase ("an undefined LZW code")
};

// The first `expanded_length` bytes that `compressed` (a whole thread's
// stored bytes) expands to.
lzw_expansion expand_lzw(std::span<const uint8_t> compressed, lzw_variant variant, size_t expanded_length);
