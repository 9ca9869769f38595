// Reducing a true-colour picture to a palette of at most 256 colours, for saving as GIF.
// Pure algorithm in plain C++: the platform's Qt pictures hand it rows of 32-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quantiser {

struct QuantisedImage {
  std::vector<std::uint32_t> palette;  // 0xFFRRGGBB, 1..256 entries
  std::vector<std::uint8_t> indices;   // width * height, top row first, no padding
};

// Where the indices of a picture go: its top row's first index, and the distance in bytes
// from one picture row to the next (negative for rows stored bottom-up).
struct IndexRows {
  std::uint8_t* top;
  std::ptrdiff_t step;
  std::uint8_t* Row(int y) const { return top + y * step; }
};

// `pixels` holds `height` rows of `width` pixels, 0xAARRGGBB as QImage::Format_RGB32 and
// Format_ARGB32 hold them (alpha ignored), rows `stride_in_pixels` apart. A picture of at
// most 256 distinct colours comes back without loss: exactly its colours, in the order they
// first appear. Any other gets an adaptive palette, without dithering. The work is shared by
// up to `threads` threads (the caller's among them); the result is the same for every count.
QuantisedImage QuantiseColours(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride_in_pixels,
                               int threads = 1);

// The same, with the indices written straight into `rows` (`width` bytes each, nothing else
// touched) instead of a buffer of their own; returns the palette.
std::vector<std::uint32_t> QuantiseColoursInto(const std::uint32_t* pixels, int width, int height,
                                               std::ptrdiff_t stride_in_pixels, IndexRows rows, int threads = 1);

}  // namespace quantiser
