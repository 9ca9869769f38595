// The steps of the adaptive palette, in the order QuantiseColours runs them: gather the
// picture's colours with their pixel counts, cut the colour set into boxes, refine the box
// means with Lloyd passes, then map every pixel to its nearest palette colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quantiser/colour_quantiser.h"

namespace quantiser {

constexpr int kMaxColours = 256;

inline std::uint32_t Rgb(std::uint32_t pixel) { return pixel & 0xFFFFFFu; }
inline int Red(std::uint32_t rgb) { return static_cast<int>(rgb >> 16 & 0xFF); }
inline int Green(std::uint32_t rgb) { return static_cast<int>(rgb >> 8 & 0xFF); }
inline int Blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// The rows of the caller's picture.
struct Pixels {
  const std::uint32_t* first;
  int width;
  int height;
  std::ptrdiff_t stride;
  const std::uint32_t* Row(int y) const { return first + y * stride; }
};

// One colour of the picture, or the pixels of one grid cell: weight and sums run over those
// pixels, so a group's mean is the total of its members' sums over the total of their weights.
struct WeightedColour {
  double weight, red, green, blue;
  std::array<std::uint8_t, 3> key;  // the mean, rounded; box cuts sort on it
};

// At most this many distinct colours are kept exactly; a picture with more is gathered on a
// 64-level grid per channel instead (at most 262144 cells), which bounds the work. Exact colours
// let the Lloyd passes split what a grid cell would keep together: about 0.1 to 0.2 dB on
// small photographs, for a few tenths of a second at the limit.
constexpr std::size_t kMaxExactColours = 1 << 17;

// The picture's colours, one entry per distinct colour or per occupied grid cell.
std::vector<WeightedColour> CollectColours(const Pixels& pixels);

// Splits the colours into at most `wanted` groups by cuts along one channel, each time the
// cut that lowers the summed squared error most. Reorders `colours`; returns each one's group.
std::vector<std::uint8_t> CutBoxes(std::vector<WeightedColour>& colours, int wanted, int& group_count);

struct Centre {
  double red, green, blue;
};

// Lloyd passes from the given grouping: every colour moves to its nearest group mean and the
// means are recomputed, until nothing moves or the error stops falling (24 passes at most).
// Returns the means.
std::vector<Centre> RefineGroups(const std::vector<WeightedColour>& colours, std::vector<std::uint8_t>& groups,
                                 int group_count);

// Writes, for every pixel, the index of the nearest palette colour (squared RGB distance,
// the lowest index on a tie).
void MapToPalette(const Pixels& pixels, const std::vector<std::uint32_t>& palette, IndexRows indices);

}  // namespace quantiser
