// Choosing the palette: the picture's own colours when it has at most 256, else variance-
// minimising box cuts refined by Lloyd passes (see steps.h).
#include "quantiser/colour_quantiser.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "quantiser/steps.h"

namespace quantiser {
namespace {

// The picture's colours in order of first appearance with every pixel's index, or false at
// the 257th distinct colour. A GIF we loaded thus saves with its colours unchanged.
bool TryExactPalette(const Pixels& pixels, IndexRows rows, std::vector<std::uint32_t>& palette) {
  constexpr std::uint32_t kSlots = 1024;  // a quarter full at most: probes stay short
  constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  std::array<std::uint32_t, kSlots> keys;
  std::array<std::uint8_t, kSlots> values{};
  keys.fill(kEmpty);
  std::uint32_t last = kEmpty;
  std::uint8_t last_index = 0;
  for (int y = 0; y < pixels.height; ++y) {
    const std::uint32_t* row = pixels.Row(y);
    std::uint8_t* out = rows.Row(y);
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint32_t colour = Rgb(row[x]);
      if (colour != last) {
        std::uint32_t slot = (colour * 0x9E3779B1u) >> 22;
        while (keys[slot] != colour && keys[slot] != kEmpty) slot = (slot + 1) % kSlots;
        if (keys[slot] == kEmpty) {
          if (palette.size() == kMaxColours) return false;
          keys[slot] = colour;
          values[slot] = static_cast<std::uint8_t>(palette.size());
          palette.push_back(0xFF000000u | colour);
        }
        last = colour;
        last_index = values[slot];
      }
      *out++ = last_index;
    }
  }
  return true;
}

std::uint32_t Level(double value) {
  return static_cast<std::uint32_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

QuantisedImage QuantiseColours(const std::uint32_t* pixels, int width, int height,
                               std::ptrdiff_t stride_in_pixels) {
  QuantisedImage result;
  if (width > 0 && height > 0) {
    result.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  }
  result.palette = QuantiseColoursInto(pixels, width, height, stride_in_pixels, {result.indices.data(), width});
  return result;
}

std::vector<std::uint32_t> QuantiseColoursInto(const std::uint32_t* pixels, int width, int height,
                                               std::ptrdiff_t stride_in_pixels, IndexRows rows) {
  std::vector<std::uint32_t> palette;
  if (width <= 0 || height <= 0) {
    palette.push_back(0xFF000000u);
    return palette;
  }
  const Pixels picture{pixels, width, height, stride_in_pixels};
  if (TryExactPalette(picture, rows, palette)) return palette;

  std::vector<WeightedColour> colours = CollectColours(picture);
  int group_count = 0;
  std::vector<std::uint8_t> groups = CutBoxes(colours, kMaxColours, group_count);
  const std::vector<Centre> centres = RefineGroups(colours, groups, group_count);
  palette.clear();
  for (const Centre& c : centres) {
    palette.push_back(0xFF000000u | Level(c.red) << 16 | Level(c.green) << 8 | Level(c.blue));
  }
  MapToPalette(picture, palette, rows);
  return palette;
}

}  // namespace quantiser
