// Gathering the colours of a picture with their pixel counts, a band of rows per part.
#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>
#include <optional>

#include "quantiser/steps.h"

namespace quantiser {
namespace {

WeightedColour FromSums(std::uint64_t count, std::uint64_t red, std::uint64_t green, std::uint64_t blue) {
  const auto rounded = [count](std::uint64_t sum) { return static_cast<std::uint8_t>((sum + count / 2) / count); };
  return {static_cast<double>(count),
          static_cast<double>(red),
          static_cast<double>(green),
          static_cast<double>(blue),
          {rounded(red), rounded(green), rounded(blue)}};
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

constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // no RGB value has a high byte

std::size_t HashSlot(std::uint32_t colour, std::size_t slots) {
  return (colour * 0x9E3779B1u) >> (32 - std::countr_zero(slots));
}

// The distinct colours of one part, in the order they first appear in its rows, with their
// counts.
struct PartColours {
  std::vector<std::uint32_t> colours;
  std::vector<std::uint64_t> counts;
};

// The colours every part has met, one bit each, and how many: the parts stop as soon as the
// whole picture is known to hold too many, however the rows are shared out.
class ColoursMet {
 public:
  ColoursMet() : bits_(std::size_t{1} << 18) {}

  // Notes a colour new to one part; false once more than kMaxExactColours are met.
  bool Meet(std::uint32_t colour) {
    const std::uint64_t bit = std::uint64_t{1} << (colour & 63);
    if ((bits_[colour >> 6].fetch_or(bit, std::memory_order_relaxed) & bit) == 0 &&
        count_.fetch_add(1, std::memory_order_relaxed) >= kMaxExactColours) {
      too_many_.store(true, std::memory_order_relaxed);
    }
    return !TooMany();
  }
  bool TooMany() const { return too_many_.load(std::memory_order_relaxed); }

 private:
  std::vector<std::atomic<std::uint64_t>> bits_;  // 2^24 colours
  std::atomic<std::size_t> count_{0};
  std::atomic<bool> too_many_{false};
};

// Counts the colours of some rows into `part`, until `met` holds too many. The table (linear
// probing, at most half full) starts small and grows, so a part of few colours costs little;
// each pixel run costs what it costs in one table, and the list of first appearances is only
// appended to.
void CountDistinct(const Pixels& rows, PartColours& part, ColoursMet& met) {
  std::vector<std::uint32_t> keys(4096, kEmpty);
  std::vector<std::uint64_t> counts(keys.size());
  const auto find = [](const std::vector<std::uint32_t>& table, std::uint32_t colour) {
    std::size_t slot = HashSlot(colour, table.size());
    while (table[slot] != colour && table[slot] != kEmpty) slot = (slot + 1) & (table.size() - 1);
    return slot;
  };
  for (int y = 0; y < rows.height; ++y) {
    if (met.TooMany()) return;
    const bool complete = ForEachRun(rows.Rows(y, y + 1), [&](std::uint32_t colour, std::uint64_t run) {
      std::size_t slot = find(keys, colour);
      if (keys[slot] == kEmpty) {
        if (!met.Meet(colour)) return false;
        if (2 * (part.colours.size() + 1) > keys.size()) {
          std::vector<std::uint32_t> grown_keys(2 * keys.size(), kEmpty);
          std::vector<std::uint64_t> grown_counts(grown_keys.size());
          for (std::size_t old = 0; old < keys.size(); ++old) {
            if (keys[old] == kEmpty) continue;
            const std::size_t moved = find(grown_keys, keys[old]);
            grown_keys[moved] = keys[old];
            grown_counts[moved] = counts[old];
          }
          keys.swap(grown_keys);
          counts.swap(grown_counts);
          slot = find(keys, colour);
        }
        keys[slot] = colour;
        part.colours.push_back(colour);
      }
      counts[slot] += run;
      return true;
    });
    if (!complete) return;
  }
  part.counts.reserve(part.colours.size());
  for (const std::uint32_t colour : part.colours) part.counts.push_back(counts[find(keys, colour)]);
}

// Every distinct colour with its count, or nothing once there are more than kMaxExactColours.
// The parts' lists go into one table in the order of their rows, so each colour is inserted
// where the first of its pixels puts it, and the table's slots come out in the order one
// walk over the whole picture gives.
std::optional<std::vector<WeightedColour>> DistinctColours(const Pixels& pixels, WorkerPool& pool) {
  const RowParts cut = CutRows(pixels, static_cast<std::size_t>(pool.Size()));
  std::vector<PartColours> parts(cut.count);
  ColoursMet met;
  pool.Run(cut.count, [&](std::size_t part, int) {
    CountDistinct(pixels.Rows(cut.Begin(part), cut.End(part, pixels.height)), parts[part], met);
  });
  if (met.TooMany()) return std::nullopt;

  constexpr std::size_t kSlots = 2 * kMaxExactColours;  // power of two, half full at most
  static_assert(std::has_single_bit(kSlots));
  std::vector<std::uint32_t> keys(kSlots, kEmpty);
  std::vector<std::uint64_t> counts(kSlots);
  std::size_t distinct = 0;
  for (PartColours& part : parts) {
    for (std::size_t i = 0; i < part.colours.size(); ++i) {
      const std::uint32_t colour = part.colours[i];
      std::size_t slot = HashSlot(colour, kSlots);
      while (keys[slot] != colour && keys[slot] != kEmpty) slot = (slot + 1) & (kSlots - 1);
      if (keys[slot] == kEmpty) {
        if (++distinct > kMaxExactColours) return std::nullopt;
        keys[slot] = colour;
      }
      counts[slot] += part.counts[i];
    }
    part = PartColours();
  }
  std::vector<WeightedColour> colours;
  colours.reserve(distinct);
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    if (keys[slot] == kEmpty) continue;
    const std::uint64_t n = counts[slot];
    colours.push_back(FromSums(n, n * Red(keys[slot]), n * Green(keys[slot]), n * Blue(keys[slot])));
  }
  return colours;
}

constexpr int kGridBits = 6;
constexpr std::size_t kCells = std::size_t{1} << (3 * kGridBits);

std::size_t CellOf(std::uint32_t colour) {
  constexpr int kShift = 8 - kGridBits;
  return (Red(colour) >> kShift) << (2 * kGridBits) | (Green(colour) >> kShift) << kGridBits | Blue(colour) >> kShift;
}

struct Cell {
  std::uint64_t count, red, green, blue;
};

// One thread's share of the grid, in 32-bit sums (4 MiB where 64-bit sums would take 8),
// added into the whole grid before 2^24 pixels could overflow them; the cells touched since
// then are listed, so that adding them in costs what they are, not the grid.
class GridPart {
 public:
  static constexpr std::int64_t kFlushPixels = std::int64_t{1} << 24;  // 255 * 2^24 < 2^32

  GridPart() : cells_(kCells) {}

  void Count(const Pixels& rows, std::vector<Cell>& grid, std::mutex& grid_mutex) {
    for (int y = 0; y < rows.height; ++y) {
      for (int x = 0; x < rows.width;) {
        const int length = static_cast<int>(std::min<std::int64_t>(rows.width - x, kFlushPixels));
        if (pending_ + length > kFlushPixels) Flush(grid, grid_mutex);
        pending_ += length;
        ForEachRun(Pixels{rows.Row(y) + x, length, 1, rows.stride}, [&](std::uint32_t colour, std::uint64_t run) {
          const std::size_t index = CellOf(colour);
          Small& cell = cells_[index];
          if (cell.count == 0) touched_.push_back(static_cast<std::uint32_t>(index));
          const auto n = static_cast<std::uint32_t>(run);
          cell.count += n;
          cell.red += n * static_cast<std::uint32_t>(Red(colour));
          cell.green += n * static_cast<std::uint32_t>(Green(colour));
          cell.blue += n * static_cast<std::uint32_t>(Blue(colour));
          return true;
        });
        x += length;
      }
    }
  }

  void Flush(std::vector<Cell>& grid, std::mutex& grid_mutex) {
    {
      const std::lock_guard lock(grid_mutex);
      for (const std::uint32_t index : touched_) {
        Cell& whole = grid[index];
        const Small& cell = cells_[index];
        whole.count += cell.count;
        whole.red += cell.red;
        whole.green += cell.green;
        whole.blue += cell.blue;
      }
    }
    for (const std::uint32_t index : touched_) cells_[index] = Small{};
    touched_.clear();
    pending_ = 0;
  }

 private:
  struct Small {
    std::uint32_t count = 0, red = 0, green = 0, blue = 0;
  };
  std::vector<Small> cells_;
  std::vector<std::uint32_t> touched_;
  std::int64_t pending_ = 0;  // pixels counted since the last flush
};

// At most this many threads keep a grid of their own: more would add memory (4 MiB each)
// for little, since counting is bound by reading the pixels.
constexpr int kMaxGridParts = 8;

// Each pixel lands in one cell of a 64x64x64 grid; each occupied cell becomes one colour, the
// mean of its pixels. Keeping the sums makes every later error figure exact for whole cells.
std::vector<WeightedColour> GridColours(const Pixels& pixels, WorkerPool& pool) {
  std::vector<Cell> grid(kCells);
  std::mutex grid_mutex;
  const RowParts cut = CutRows(pixels, static_cast<std::size_t>(std::min(pool.Size(), kMaxGridParts)));
  pool.Run(cut.count, [&](std::size_t part, int) {
    GridPart counts;
    counts.Count(pixels.Rows(cut.Begin(part), cut.End(part, pixels.height)), grid, grid_mutex);
    counts.Flush(grid, grid_mutex);
  });
  std::vector<WeightedColour> colours;
  for (const Cell& cell : grid) {
    if (cell.count != 0) colours.push_back(FromSums(cell.count, cell.red, cell.green, cell.blue));
  }
  return colours;
}

}  // namespace

std::vector<WeightedColour> CollectColours(const Pixels& pixels, WorkerPool& pool) {
  if (auto exact = DistinctColours(pixels, pool)) return std::move(*exact);
  return GridColours(pixels, pool);
}

}  // namespace quantiser
