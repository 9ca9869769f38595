// Gathering the colours of a picture with their pixel counts.
#include <bit>
#include <optional>

#include "quantiser/steps.h"

namespace quantiser {
namespace {

WeightedColour FromSums(std::uint64_t count, std::uint64_t red, std::uint64_t green, std::uint64_t blue) {
  const auto rounded = [count](std::uint64_t sum) { return static_cast<std::uint8_t>((sum + count / 2) / count); };
  return {static_cast<double>(count), static_cast<double>(red), static_cast<double>(green),
          static_cast<double>(blue), {rounded(red), rounded(green), rounded(blue)}};
}

// Calls visit(colour, count) for each run of equal pixels along a row (photographs scaled up
// and flat drawings repeat a colour often); stops, returning false, when visit does.
template <typename Visit>
bool ForEachRun(const Pixels& pixels, Visit visit) {
  for (int y = 0; y < pixels.height; ++y) {
    const std::uint32_t* row = pixels.Row(y);
    int x = 0;
    while (x < pixels.width) {
      const std::uint32_t colour = Rgb(row[x]);
      int run = 1;
      while (x + run < pixels.width && Rgb(row[x + run]) == colour) ++run;
      x += run;
      if (!visit(colour, static_cast<std::uint64_t>(run))) return false;
    }
  }
  return true;
}

// Every distinct colour with its count, or nothing once there are more than kMaxExactColours.
std::optional<std::vector<WeightedColour>> DistinctColours(const Pixels& pixels) {
  constexpr std::size_t kSlots = 2 * kMaxExactColours;  // power of two, half full at most
  constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;         // no RGB value has a high byte
  constexpr int kHashShift = 32 - std::countr_zero(kSlots);
  static_assert(std::has_single_bit(kSlots));
  std::vector<std::uint32_t> keys(kSlots, kEmpty);
  std::vector<std::uint64_t> counts(kSlots);
  std::size_t distinct = 0;
  const bool complete = ForEachRun(pixels, [&](std::uint32_t colour, std::uint64_t run) {
    std::size_t slot = (colour * 0x9E3779B1u) >> kHashShift;
    while (keys[slot] != colour && keys[slot] != kEmpty) slot = (slot + 1) & (kSlots - 1);
    if (keys[slot] == kEmpty) {
      if (++distinct > kMaxExactColours) return false;
      keys[slot] = colour;
    }
    counts[slot] += run;
    return true;
  });
  if (!complete) return std::nullopt;
  std::vector<WeightedColour> colours;
  colours.reserve(distinct);
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    if (keys[slot] == kEmpty) continue;
    const std::uint64_t n = counts[slot];
    colours.push_back(FromSums(n, n * Red(keys[slot]), n * Green(keys[slot]), n * Blue(keys[slot])));
  }
  return colours;
}

// Each pixel lands in one cell of a 64x64x64 grid; each occupied cell becomes one colour, the
// mean of its pixels. Keeping the sums makes every later error figure exact for whole cells.
std::vector<WeightedColour> GridColours(const Pixels& pixels) {
  constexpr int kBits = 6;
  constexpr int kShift = 8 - kBits;
  struct Cell {
    std::uint64_t count, red, green, blue;
  };
  std::vector<Cell> cells(std::size_t{1} << (3 * kBits));
  ForEachRun(pixels, [&](std::uint32_t colour, std::uint64_t run) {
    Cell& cell = cells[(Red(colour) >> kShift) << (2 * kBits) | (Green(colour) >> kShift) << kBits |
                       Blue(colour) >> kShift];
    cell.count += run;
    cell.red += run * Red(colour);
    cell.green += run * Green(colour);
    cell.blue += run * Blue(colour);
    return true;
  });
  std::vector<WeightedColour> colours;
  for (const Cell& cell : cells) {
    if (cell.count != 0) colours.push_back(FromSums(cell.count, cell.red, cell.green, cell.blue));
  }
  return colours;
}

}  // namespace

std::vector<WeightedColour> CollectColours(const Pixels& pixels) {
  if (auto exact = DistinctColours(pixels)) return std::move(*exact);
  return GridColours(pixels);
}

}  // namespace quantiser
