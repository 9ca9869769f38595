// A reading of a corpus file against its row of expected.tsv, named by the first pixel or
// palette byte that differs rather than by two hashes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/support/corpus.h"

namespace testing_support {

// The first image of a GIF read plainly, apart from the codec: its framing here, its pixels
// by the plain LZW decoder. Its bytes are what a row's hashes stand for.
struct PlainReading {
  bool ok = false;  // false: no first image to decode
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // top row first, `width` bytes a row
  std::vector<std::uint8_t> palette;  // 256 RGB triples: zeros, the global table, the local one over it
};
PlainReading ReadPlainly(std::span<const std::uint8_t> file);

// Empty when `indices` (top row first, `row.width` bytes a row) and `palette` (256 RGB
// triples) hash as the row says. Otherwise where they first differ from the plain reading of
// the file, as "indices: byte 412 of 1024 (row 12, column 28) and 3 more differ: got ...,
// want ..."; or, should that reading not give the row either, the hashes.
std::string CorpusDifference(const ExpectedRow& row, std::span<const std::uint8_t> indices,
                             std::span<const std::uint8_t> palette);

}  // namespace testing_support
