// Placeholder until the adaptive quantiser lands: exact for <= 256 colours, else 3-3-2.
#include "platform/colour_quantiser.h"

#include <unordered_map>

namespace platform {

// Numbers colours in order of first appearance, row by row, ignoring alpha; a 257th colour
// abandons that pass, and a second one overwrites every index using a fixed palette. Indices come
// back tightly packed, width per row, whatever the source stride.
QuantisedImage QuantiseColours(const std::uint32_t* pixels, int width, int height,
                               std::ptrdiff_t stride_in_pixels) {
  QuantisedImage result;
  result.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::unordered_map<std::uint32_t, std::uint8_t> seen;
  bool exact = true;
  for (int y = 0; y < height && exact; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = pixels[y * stride_in_pixels + x] | 0xFF000000u;
      // The size is read before the insertion, so the first colour gets 0. A 257th would wrap to
      // 0, but the check below leaves before it is used.
      auto [it, added] = seen.try_emplace(colour, static_cast<std::uint8_t>(seen.size()));
      if (added && seen.size() > 256) {
        exact = false;
        break;
      }
      if (added) result.palette.push_back(colour);
      result.indices[static_cast<std::size_t>(y) * width + x] = it->second;
    }
  }
  if (exact) {
    // An empty picture still gets one palette entry.
    if (result.palette.empty()) result.palette.push_back(0xFF000000u);
    return result;
  }
  result.palette.clear();
  for (int i = 0; i < 256; ++i) {
    // Entry 185 (101 110 01) gives 182, 218, 85.
    const std::uint32_t r = (i >> 5) * 255 / 7, g = ((i >> 2) & 7) * 255 / 7, b = (i & 3) * 255 / 3;
    result.palette.push_back(0xFF000000u | r << 16 | g << 8 | b);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pixels[y * stride_in_pixels + x];
      // Must pack bits as the palette loop unpacks them: red 200 keeps 6, shown as 218.
      result.indices[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>(((c >> 21) & 7) << 5 | ((c >> 13) & 7) << 2 | ((c >> 6) & 3));
    }
  }
  return result;
}

}  // namespace platform
