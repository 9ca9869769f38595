// giflib, an independent peer, reading the first image of a GIF held in memory: the one way
// the tests, the benchmark and the differential fuzzer ask it. giflib is never linked into
// the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

struct GiflibImage {
  bool ok = false;  // giflib read the whole first image, and every index names a table entry
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<std::uint32_t> table;   // 0xFFRRGGBB (as a QRgb): the local table, else the global
  std::vector<std::uint8_t> indices;  // top row first, `width` bytes a row, de-interlaced
  std::uint32_t At(int x, int y) const { return table[indices[static_cast<std::size_t>(y) * width + x]]; }
};

// Extensions before the image are skipped; nothing after it is read.
GiflibImage DecodeWithGiflib(std::span<const std::uint8_t> file);
GiflibImage DecodeFileWithGiflib(const std::string& path);

// The same reading, DGifGetLine row by row in stored order, straight into `pixels` laid out
// as our image buffer (bottom-up, rows padded to RowStride): the benchmark times this, so it
// copies nothing. False on any giflib error or when `pixels` is too small.
bool DecodeWithGiflibInto(std::span<const std::uint8_t> file, std::span<std::uint8_t> pixels);

}  // namespace testing_support
