// The steps of the adaptive palette, in the order QuantiseColours runs them: gather the
// picture's colours with their pixel counts, cut the colour set into boxes, refine the box
// means with Lloyd passes, then map every pixel to its nearest palette colour.
//
// Gathering, refining and mapping share their work out over a WorkerPool, and give the same
// result for every thread count: each part of a job works on its own rows or colours, and
// what the parts add up is either integers or doubles that hold integers (pixel counts and
// channel sums, below 2^53 for any picture memory can hold), which add up exactly in any
// order; where an order matters, the parts are joined in the order of their rows.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quantiser/colour_quantiser.h"
#include "quantiser/worker_pool.h"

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
  // Rows `begin` up to `end`.
  Pixels Rows(int begin, int end) const { return {Row(begin), width, end - begin, stride}; }
};

// The rows of a picture cut into `count` parts of `rows` rows each (the last may have fewer),
// for a job of the pool.
struct RowParts {
  int rows;
  std::size_t count;
  int Begin(std::size_t part) const { return static_cast<int>(part) * rows; }
  int End(std::size_t part, int height) const { return std::min(height, Begin(part) + rows); }
};

// `wanted` parts, fewer when there are fewer rows.
inline RowParts CutRows(const Pixels& pixels, std::size_t wanted) {
  const std::int64_t height = pixels.height;
  const auto parts = static_cast<std::int64_t>(std::max<std::size_t>(wanted, 1));
  const std::int64_t rows = std::max<std::int64_t>(1, (height + parts - 1) / parts);
  return {static_cast<int>(rows), static_cast<std::size_t>((height + rows - 1) / rows)};
}

// One colour of the picture, or the pixels of one grid cell: weight and sums run over those
// pixels, so a group's mean is the total of its members' sums over the total of their weights.
struct WeightedColour {
  double weight, red, green, blue;
  std::array<std::uint8_t, 3> key;  // the mean, rounded; box cuts sort on it
};

// The weight and channel sums of a group of colours. They hold integers (pixel counts and
// sums of channel values), so they add up, and come apart, exactly in any order.
struct Moments {
  double weight = 0, red = 0, green = 0, blue = 0;

  void Add(const Moments& m) {
    weight += m.weight;
    red += m.red;
    green += m.green;
    blue += m.blue;
  }
  void Add(const WeightedColour& c) { Add(Moments{c.weight, c.red, c.green, c.blue}); }
  void Remove(const WeightedColour& c) { Add(Moments{-c.weight, -c.red, -c.green, -c.blue}); }
  Moments Minus(const Moments& m) const { return {weight - m.weight, red - m.red, green - m.green, blue - m.blue}; }
};

// At most this many distinct colours are kept exactly; a picture with more is gathered on a
// 64-level grid per channel instead (at most 262144 cells), which bounds the work. Exact colours
// let the Lloyd passes split what a grid cell would keep together: about 0.1 to 0.2 dB on
// small photographs, for a few tenths of a second at the limit.
constexpr std::size_t kMaxExactColours = 1 << 17;

// The picture's colours, one entry per distinct colour or per occupied grid cell.
std::vector<WeightedColour> CollectColours(const Pixels& pixels, WorkerPool& pool);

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
                                 int group_count, WorkerPool& pool);

// Writes, for every pixel, the index of the nearest palette colour (squared RGB distance,
// the lowest index on a tie).
void MapToPalette(const Pixels& pixels, const std::vector<std::uint32_t>& palette, IndexRows indices, WorkerPool& pool);

}  // namespace quantiser
