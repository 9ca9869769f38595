// Lloyd (k-means) passes over the weighted colours, starting from the box cuts.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "quantiser/steps.h"

namespace quantiser {
namespace {

// Passes stop early once a pass lowers the error by less than this share; later passes move
// the palette by fractions of a level.
constexpr double kSettledShare = 1e-4;
constexpr int kMaxPasses = 24;

double SquaredDistance(const Centre& a, const Centre& b) {
  const double dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return dr * dr + dg * dg + db * db;
}

// Nearest centre, walking the centres in order of their position along the direction in
// which they spread most, outwards from the colour's own position: a projection on a unit
// vector never exceeds the distance, so once the squared gap along it exceeds the best squared
// distance so far, no centre farther along can be nearer.
class CentreSearch {
 public:
  explicit CentreSearch(const std::vector<Centre>& centres) : centres_(centres), axis_(MainAxis(centres)) {
    order_.resize(centres.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return Along(centres[a]) < Along(centres[b]); });
    along_.reserve(order_.size());
    for (int k : order_) along_.push_back(Along(centres[k]));
  }

  // Starts from `guess`, usually the colour's group from the last pass, so the bound is tight
  // from the first step. Ties go to the lower index.
  int Nearest(const Centre& colour, int guess, double& distance) const {
    int best = guess;
    double best_distance = SquaredDistance(centres_[guess], colour);
    const auto consider = [&](int k) {
      const double d = SquaredDistance(centres_[k], colour);
      if (d < best_distance || (d == best_distance && k < best)) best_distance = d, best = k;
    };
    const double value = Along(colour);
    const auto count = static_cast<std::ptrdiff_t>(along_.size());
    const std::ptrdiff_t start = std::lower_bound(along_.begin(), along_.end(), value) - along_.begin();
    for (std::ptrdiff_t up = start; up < count; ++up) {
      const double gap = along_[up] - value;
      if (gap * gap > best_distance) break;
      consider(order_[up]);
    }
    for (std::ptrdiff_t down = start - 1; down >= 0; --down) {
      const double gap = value - along_[down];
      if (gap * gap > best_distance) break;
      consider(order_[down]);
    }
    distance = best_distance;
    return best;
  }

 private:
  double Along(const Centre& c) const { return axis_.red * c.red + axis_.green * c.green + axis_.blue * c.blue; }

  // The principal axis of the centres, by power iteration on their covariance; the grey
  // diagonal when they do not spread at all.
  static Centre MainAxis(const std::vector<Centre>& centres) {
    Centre mean{0, 0, 0};
    for (const Centre& c : centres) mean = {mean.red + c.red, mean.green + c.green, mean.blue + c.blue};
    const double n = static_cast<double>(centres.size());
    mean = {mean.red / n, mean.green / n, mean.blue / n};
    std::array<std::array<double, 3>, 3> covariance{};
    for (const Centre& c : centres) {
      const std::array<double, 3> d{c.red - mean.red, c.green - mean.green, c.blue - mean.blue};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) covariance[i][j] += d[i] * d[j];
    }
    std::array<double, 3> axis{1, 1, 1};
    for (int step = 0; step < 32; ++step) {
      std::array<double, 3> next{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) next[i] += covariance[i][j] * axis[j];
      const double length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
      if (!(length > 0)) break;
      axis = {next[0] / length, next[1] / length, next[2] / length};
    }
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    return {axis[0] / length, axis[1] / length, axis[2] / length};
  }

  const std::vector<Centre>& centres_;
  Centre axis_;  // unit length
  std::vector<int> order_;
  std::vector<double> along_;
};

// Colours to a part of a pass: enough that handing the part out costs little beside it.
constexpr std::size_t kColoursPerPart = 2048;

std::size_t PartsOf(const std::vector<WeightedColour>& colours) {
  return (colours.size() + kColoursPerPart - 1) / kColoursPerPart;
}

std::size_t PartEnd(std::size_t part, std::size_t size) { return std::min(size, (part + 1) * kColoursPerPart); }

// Each group's sums, a part of the colours at a time.
std::vector<Moments> SumGroups(const std::vector<WeightedColour>& colours, const std::vector<std::uint8_t>& groups,
                               std::size_t group_count, WorkerPool& pool) {
  std::vector<std::vector<Moments>> part_sums(PartsOf(colours));
  pool.Run(part_sums.size(), [&](std::size_t part, int) {
    std::vector<Moments>& sums = part_sums[part];
    sums.resize(group_count);
    for (std::size_t i = part * kColoursPerPart; i < PartEnd(part, colours.size()); ++i) {
      sums[groups[i]].Add(colours[i]);
    }
  });
  std::vector<Moments> sums(group_count);
  for (const std::vector<Moments>& part : part_sums) {
    for (std::size_t k = 0; k < group_count; ++k) sums[k].Add(part[k]);
  }
  return sums;
}

// Group means; a group left empty keeps its old centre.
void SetCentres(const std::vector<Moments>& sums, std::vector<Centre>& centres) {
  for (std::size_t k = 0; k < centres.size(); ++k) {
    const Moments& s = sums[k];
    if (s.weight > 0) centres[k] = {s.red / s.weight, s.green / s.weight, s.blue / s.weight};
  }
}

// A group that lost all its colours would be a wasted palette entry: it takes over the colour
// that costs most where it is, from a group that keeps others. The sums follow each colour
// moved.
void ReseedEmptyGroups(const std::vector<WeightedColour>& colours, std::vector<std::uint8_t>& groups,
                       std::vector<double>& cost, std::vector<std::size_t>& members, std::vector<Moments>& sums) {
  for (std::size_t k = 0; k < members.size(); ++k) {
    if (members[k] != 0) continue;
    std::size_t worst = cost.size();
    for (std::size_t i = 0; i < cost.size(); ++i) {
      if (members[groups[i]] > 1 && cost[i] > 0 && (worst == cost.size() || cost[i] > cost[worst])) worst = i;
    }
    if (worst == cost.size()) return;
    --members[groups[worst]];
    sums[groups[worst]].Remove(colours[worst]);
    groups[worst] = static_cast<std::uint8_t>(k);
    members[k] = 1;
    sums[k].Add(colours[worst]);
    cost[worst] = 0;
  }
}

}  // namespace

std::vector<Centre> RefineGroups(const std::vector<WeightedColour>& colours, std::vector<std::uint8_t>& groups,
                                 int group_count, WorkerPool& pool) {
  const auto count = static_cast<std::size_t>(group_count);
  std::vector<Centre> centres(count, Centre{0, 0, 0});
  SetCentres(SumGroups(colours, groups, count, pool), centres);
  std::vector<Centre> means(colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const WeightedColour& c = colours[i];
    means[i] = {c.red / c.weight, c.green / c.weight, c.blue / c.weight};
  }
  std::vector<double> cost(colours.size());  // weight times squared distance to its centre
  std::vector<std::size_t> members(count);
  std::vector<Moments> sums(count);
  // What each part of a pass counts: colours that changed group, and each group's members
  // and sums, which give the next centres.
  struct Tally {
    std::size_t moved = 0;
    std::vector<std::size_t> members;
    std::vector<Moments> sums;
  };
  std::vector<Tally> tallies(PartsOf(colours));
  double last_error = -1;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const CentreSearch search(centres);
    pool.Run(tallies.size(), [&](std::size_t part, int) {
      Tally& tally = tallies[part];
      tally.moved = 0;
      tally.members.assign(count, 0);
      tally.sums.assign(count, Moments{});
      for (std::size_t i = part * kColoursPerPart; i < PartEnd(part, colours.size()); ++i) {
        double distance = 0;
        const int k = search.Nearest(means[i], groups[i], distance);
        cost[i] = distance * colours[i].weight;
        ++tally.members[k];
        tally.sums[k].Add(colours[i]);
        if (k != groups[i]) ++tally.moved, groups[i] = static_cast<std::uint8_t>(k);
      }
    });
    // The error in colour order, as one pass in order adds it: its rounding decides when the
    // passes stop.
    double error = 0;
    for (const double c : cost) error += c;
    std::size_t moved = 0;
    std::fill(members.begin(), members.end(), 0);
    std::fill(sums.begin(), sums.end(), Moments{});
    for (const Tally& tally : tallies) {
      moved += tally.moved;
      for (std::size_t k = 0; k < count; ++k) members[k] += tally.members[k], sums[k].Add(tally.sums[k]);
    }
    ReseedEmptyGroups(colours, groups, cost, members, sums);
    SetCentres(sums, centres);
    if (moved == 0 || (last_error >= 0 && last_error - error <= kSettledShare * last_error)) break;
    last_error = error;
  }
  return centres;
}

}  // namespace quantiser
