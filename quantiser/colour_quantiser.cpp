// Choosing the palette: the picture's own colours when it has at most 256, else variance-
// minimising box cuts refined by Lloyd passes (see steps.h).
#include "quantiser/colour_quantiser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "quantiser/steps.h"

namespace quantiser {
namespace {

constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // no RGB value has a high byte

// The colours met so far, each with its index: a quarter full at most, so probes stay short.
class SmallPalette {
 public:
  SmallPalette() { keys_.fill(kEmpty); }

  // The colour's index, a new one if it is new; false when it is new and 256 are held.
  bool Find(std::uint32_t colour, std::vector<std::uint32_t>& colours, std::uint8_t& index) {
    std::uint32_t slot = (colour * 0x9E3779B1u) >> 22;
    while (keys_[slot] != colour && keys_[slot] != kEmpty) slot = (slot + 1) % kSlots;
    if (keys_[slot] == kEmpty) {
      if (colours.size() == kMaxColours) return false;
      keys_[slot] = colour;
      values_[slot] = static_cast<std::uint8_t>(colours.size());
      colours.push_back(colour);
    }
    index = values_[slot];
    return true;
  }

 private:
  static constexpr std::uint32_t kSlots = 1024;
  std::array<std::uint32_t, kSlots> keys_;
  std::array<std::uint8_t, kSlots> values_{};
};

// Some rows' colours in order of first appearance, with each pixel's index among them; false
// at the 257th colour, or once `stop` says another part has found it.
bool NumberColours(const Pixels& pixels, IndexRows rows, std::vector<std::uint32_t>& colours, std::atomic<bool>& stop) {
  SmallPalette seen;
  std::uint32_t last = kEmpty;
  std::uint8_t last_index = 0;
  for (int y = 0; y < pixels.height; ++y) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const std::uint32_t* row = pixels.Row(y);
    std::uint8_t* out = rows.Row(y);
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint32_t colour = Rgb(row[x]);
      if (colour != last) {
        if (!seen.Find(colour, colours, last_index)) {
          stop.store(true, std::memory_order_relaxed);
          return false;
        }
        last = colour;
      }
      *out++ = last_index;
    }
  }
  return true;
}

// The picture's colours in order of first appearance with every pixel's index, or false at
// the 257th distinct colour. A GIF we loaded thus saves with its colours unchanged. Each band
// of rows numbers its own colours; joined in the order of the bands they give the order of
// first appearance, and a band whose numbers differ from the joined ones is renumbered.
bool TryExactPalette(const Pixels& pixels, IndexRows rows, std::vector<std::uint32_t>& palette, WorkerPool& pool) {
  const RowParts cut = CutRows(pixels, static_cast<std::size_t>(pool.Size()));
  std::vector<std::vector<std::uint32_t>> part_colours(cut.count);
  std::atomic<bool> stop{false};
  pool.Run(cut.count, [&](std::size_t part, int) {
    const int begin = cut.Begin(part);
    NumberColours(pixels.Rows(begin, cut.End(part, pixels.height)), {rows.Row(begin), rows.step}, part_colours[part],
                  stop);
  });
  if (stop.load()) return false;

  SmallPalette joined;
  std::vector<std::uint32_t> colours;
  std::vector<std::array<std::uint8_t, kMaxColours>> renumber(cut.count);
  std::vector<std::size_t> renumbered;
  for (std::size_t part = 0; part < cut.count; ++part) {
    bool same = true;
    for (std::size_t i = 0; i < part_colours[part].size(); ++i) {
      if (!joined.Find(part_colours[part][i], colours, renumber[part][i])) return false;
      same = same && renumber[part][i] == i;
    }
    if (!same) renumbered.push_back(part);
  }
  pool.Run(renumbered.size(), [&](std::size_t k, int) {
    const std::size_t part = renumbered[k];
    for (int y = cut.Begin(part); y < cut.End(part, pixels.height); ++y) {
      std::uint8_t* row = rows.Row(y);
      for (int x = 0; x < pixels.width; ++x) row[x] = renumber[part][row[x]];
    }
  });
  palette.clear();
  for (const std::uint32_t colour : colours) palette.push_back(0xFF000000u | colour);
  return true;
}

std::uint32_t Level(double value) { return static_cast<std::uint32_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

QuantisedImage QuantiseColours(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride_in_pixels,
                               int threads) {
  QuantisedImage result;
  if (width > 0 && height > 0) {
    result.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  }
  result.palette =
      QuantiseColoursInto(pixels, width, height, stride_in_pixels, {result.indices.data(), width}, threads);
  return result;
}

std::vector<std::uint32_t> QuantiseColoursInto(const std::uint32_t* pixels, int width, int height,
                                               std::ptrdiff_t stride_in_pixels, IndexRows rows, int threads) {
  std::vector<std::uint32_t> palette;
  if (width <= 0 || height <= 0) {
    palette.push_back(0xFF000000u);
    return palette;
  }
  const Pixels picture{pixels, width, height, stride_in_pixels};
  WorkerPool pool(std::clamp(threads, 1, height));  // the parts are bands of rows
  if (TryExactPalette(picture, rows, palette, pool)) return palette;

  std::vector<WeightedColour> colours = CollectColours(picture, pool);
  int group_count = 0;
  std::vector<std::uint8_t> groups = CutBoxes(colours, kMaxColours, group_count);
  const std::vector<Centre> centres = RefineGroups(colours, groups, group_count, pool);
  palette.clear();
  for (const Centre& c : centres) {
    palette.push_back(0xFF000000u | Level(c.red) << 16 | Level(c.green) << 8 | Level(c.blue));
  }
  MapToPalette(picture, palette, rows, pool);
  return palette;
}

}  // namespace quantiser
