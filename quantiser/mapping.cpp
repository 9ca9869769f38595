// Mapping every pixel to its nearest palette colour, exactly, without a full palette search.
//
// Colour space is split into cubes. For a cube we keep only the palette entries that can be
// nearest to some colour inside it: take the smallest, over all entries, of the distance from
// an entry to the cube's corner farthest from it; an entry whose distance to the cube itself
// is larger than that loses to the entry that set the bound, for every colour in the cube.
// Cubes of 16 levels filter the whole palette, cubes of 4 levels filter their parent's list,
// so most pixels find one or two candidates. Lists are built the first time a cube is met.
#include <algorithm>
#include <limits>
#include <memory>

#include "quantiser/steps.h"

namespace quantiser {
namespace {

constexpr int kCubeBits = 6;    // 4 levels a side
constexpr int kParentBits = 4;  // 16 levels a side
constexpr std::uint32_t kUnbuilt = 0x7FFFFFFFu;
constexpr std::uint32_t kSingle = 0x80000000u;  // the entry holds its one candidate in its low byte

int CubeOf(int red, int green, int blue, int bits) {
  const int shift = 8 - bits;
  return (red >> shift) << (2 * bits) | (green >> shift) << bits | blue >> shift;
}

class NearestColour {
 public:
  explicit NearestColour(const std::vector<std::uint32_t>& palette) {
    for (std::uint32_t p : palette) {
      red_.push_back(Red(p));
      green_.push_back(Green(p));
      blue_.push_back(Blue(p));
      everyone_.push_back(static_cast<std::uint8_t>(everyone_.size()));
    }
  }

  std::uint8_t Find(std::uint32_t rgb) {
    const int red = Red(rgb), green = Green(rgb), blue = Blue(rgb);
    const int cube = CubeOf(red, green, blue, kCubeBits);
    std::uint32_t entry = cubes_[cube];
    if (entry == kUnbuilt) entry = cubes_[cube] = BuildCube(red, green, blue);
    if (entry & kSingle) return static_cast<std::uint8_t>(entry);
    const std::uint8_t* candidates = &lists_[entry + 1];
    const int count = lists_[entry] + 1;
    int best = candidates[0];
    int best_distance = SquaredDistance(best, red, green, blue);
    for (int i = 1; i < count; ++i) {
      const int d = SquaredDistance(candidates[i], red, green, blue);
      if (d < best_distance) best_distance = d, best = candidates[i];
    }
    return static_cast<std::uint8_t>(best);
  }

 private:
  int SquaredDistance(int k, int red, int green, int blue) const {
    const int dr = red_[k] - red, dg = green_[k] - green, db = blue_[k] - blue;
    return dr * dr + dg * dg + db * db;
  }

  // Candidates (kept in index order, so ties still go to the lowest index) for the cube of
  // `size` levels a side at (red, green, blue), chosen among `from`; left in chosen_.
  void Choose(int red, int green, int blue, int size, const std::uint8_t* from, int count) {
    const auto gap = [](int v, int low, int high) { return v < low ? low - v : v > high ? v - high : 0; };
    const auto far = [](int v, int low, int high) { return std::max(v - low, high - v); };
    const int r0 = red & -size, g0 = green & -size, b0 = blue & -size;
    const int r1 = r0 + size - 1, g1 = g0 + size - 1, b1 = b0 + size - 1;
    int bound = std::numeric_limits<int>::max();
    near_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const int k = from[i];
      const int gr = gap(red_[k], r0, r1), gg = gap(green_[k], g0, g1), gb = gap(blue_[k], b0, b1);
      near_[i] = gr * gr + gg * gg + gb * gb;
      const int fr = far(red_[k], r0, r1), fg = far(green_[k], g0, g1), fb = far(blue_[k], b0, b1);
      bound = std::min(bound, fr * fr + fg * fg + fb * fb);
    }
    chosen_.clear();
    for (int i = 0; i < count; ++i) {
      if (near_[i] <= bound) chosen_.push_back(from[i]);
    }
  }

  // Appends chosen_ to `lists` as a count byte (count - 1) and the indices; returns its start.
  std::uint32_t Keep(std::vector<std::uint8_t>& lists) const {
    const auto start = static_cast<std::uint32_t>(lists.size());
    lists.push_back(static_cast<std::uint8_t>(chosen_.size() - 1));
    lists.insert(lists.end(), chosen_.begin(), chosen_.end());
    return start;
  }

  std::uint32_t BuildCube(int red, int green, int blue) {
    const int parent = CubeOf(red, green, blue, kParentBits);
    if (parents_[parent] == kUnbuilt) {
      Choose(red, green, blue, 1 << (8 - kParentBits), everyone_.data(), static_cast<int>(everyone_.size()));
      parents_[parent] = Keep(parent_lists_);
    }
    const std::uint32_t from = parents_[parent];
    Choose(red, green, blue, 1 << (8 - kCubeBits), &parent_lists_[from + 1], parent_lists_[from] + 1);
    if (chosen_.size() == 1) return kSingle | chosen_[0];
    return Keep(lists_);
  }

  std::vector<int> red_, green_, blue_;
  std::vector<std::uint8_t> everyone_;
  std::vector<std::uint32_t> parents_ = std::vector<std::uint32_t>(std::size_t{1} << (3 * kParentBits), kUnbuilt);
  std::vector<std::uint8_t> parent_lists_;
  std::vector<std::uint32_t> cubes_ = std::vector<std::uint32_t>(std::size_t{1} << (3 * kCubeBits), kUnbuilt);
  std::vector<std::uint8_t> lists_;
  std::vector<int> near_;
  std::vector<std::uint8_t> chosen_;
};

}  // namespace

void MapToPalette(const Pixels& pixels, const std::vector<std::uint32_t>& palette, IndexRows rows, WorkerPool& pool) {
  // Each thread keeps its own lists, built as its rows meet the cubes: a cube's list depends
  // on the palette alone, so no pixel's index depends on which thread built it.
  std::vector<std::unique_ptr<NearestColour>> nearest(static_cast<std::size_t>(pool.Size()));
  // Several parts a thread, so that one with costly cubes is made up by the others.
  const RowParts cut = CutRows(pixels, static_cast<std::size_t>(pool.Size()));
  pool.Run(cut.count, [&](std::size_t part, int worker) {
    std::unique_ptr<NearestColour>& mine = nearest[static_cast<std::size_t>(worker)];
    if (!mine) mine = std::make_unique<NearestColour>(palette);
    for (int y = cut.Begin(part); y < cut.End(part, pixels.height); ++y) {
      const std::uint32_t* row = pixels.Row(y);
      std::uint8_t* indices = rows.Row(y);
      std::uint32_t last = Rgb(row[0]);
      std::uint8_t index = mine->Find(last);
      for (int x = 0; x < pixels.width; ++x) {
        const std::uint32_t colour = Rgb(row[x]);
        if (colour != last) last = colour, index = mine->Find(colour);
        *indices++ = index;
      }
    }
  });
}

}  // namespace quantiser
