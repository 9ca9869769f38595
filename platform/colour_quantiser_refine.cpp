// Lloyd (k-means) passes over the weighted colours, starting from the box cuts.
#include <algorithm>
#include <array>
#include <numeric>

#include "platform/colour_quantiser_steps.h"

namespace platform::quantiser {
namespace {

// Passes stop early once a pass lowers the error by less than this share; later passes move
// the palette by fractions of a level.
constexpr double kSettledShare = 1e-4;
constexpr int kMaxPasses = 24;

double SquaredDistance(const Centre& c, double red, double green, double blue) {
  const double dr = c.red - red, dg = c.green - green, db = c.blue - blue;
  return dr * dr + dg * dg + db * db;
}

// Nearest centre, walking the centres in order along the channel where they spread most,
// outwards from the colour's own value: once the squared gap on that channel alone exceeds
// the best squared distance so far, no centre farther along can be nearer.
class CentreSearch {
 public:
  explicit CentreSearch(const std::vector<Centre>& centres) : centres_(centres) {
    channel_ = WidestChannel(centres);
    order_.resize(centres.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return Along(centres[a]) < Along(centres[b]); });
    along_.reserve(order_.size());
    for (int k : order_) along_.push_back(Along(centres[k]));
  }

  // Starts from `guess`, usually the colour's group from the last pass, so the bound is tight
  // from the first step. Ties go to the lower index.
  int Nearest(double red, double green, double blue, int guess, double& distance) const {
    const double value = channel_ == 0 ? red : channel_ == 1 ? green : blue;
    int best = guess;
    double best_distance = SquaredDistance(centres_[guess], red, green, blue);
    const auto consider = [&](int k) {
      const double d = SquaredDistance(centres_[k], red, green, blue);
      if (d < best_distance || (d == best_distance && k < best)) best_distance = d, best = k;
    };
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
  double Along(const Centre& c) const { return channel_ == 0 ? c.red : channel_ == 1 ? c.green : c.blue; }

  static int WidestChannel(const std::vector<Centre>& centres) {
    std::array<double, 3> low{255, 255, 255}, high{0, 0, 0};
    for (const Centre& c : centres) {
      const std::array<double, 3> v{c.red, c.green, c.blue};
      for (int i = 0; i < 3; ++i) low[i] = std::min(low[i], v[i]), high[i] = std::max(high[i], v[i]);
    }
    int widest = 0;
    for (int i = 1; i < 3; ++i) {
      if (high[i] - low[i] > high[widest] - low[widest]) widest = i;
    }
    return widest;
  }

  const std::vector<Centre>& centres_;
  int channel_ = 0;
  std::vector<int> order_;
  std::vector<double> along_;
};

// Group means; a group left empty keeps its old centre.
void UpdateCentres(const std::vector<WeightedColour>& colours, const std::vector<std::uint8_t>& groups,
                   std::vector<Centre>& centres) {
  struct Sums {
    double weight = 0, red = 0, green = 0, blue = 0;
  };
  std::vector<Sums> sums(centres.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    Sums& s = sums[groups[i]];
    s.weight += colours[i].weight;
    s.red += colours[i].red;
    s.green += colours[i].green;
    s.blue += colours[i].blue;
  }
  for (std::size_t k = 0; k < centres.size(); ++k) {
    const Sums& s = sums[k];
    if (s.weight > 0) centres[k] = {s.red / s.weight, s.green / s.weight, s.blue / s.weight};
  }
}

// A group that lost all its colours would be a wasted palette entry: it takes over the colour
// that costs most where it is, from a group that keeps others.
void ReseedEmptyGroups(std::vector<std::uint8_t>& groups, std::vector<double>& cost,
                       std::vector<std::size_t>& members) {
  for (std::size_t k = 0; k < members.size(); ++k) {
    if (members[k] != 0) continue;
    std::size_t worst = cost.size();
    for (std::size_t i = 0; i < cost.size(); ++i) {
      if (members[groups[i]] > 1 && cost[i] > 0 && (worst == cost.size() || cost[i] > cost[worst])) worst = i;
    }
    if (worst == cost.size()) return;
    --members[groups[worst]];
    groups[worst] = static_cast<std::uint8_t>(k);
    members[k] = 1;
    cost[worst] = 0;
  }
}

}  // namespace

std::vector<Centre> RefineGroups(const std::vector<WeightedColour>& colours, std::vector<std::uint8_t>& groups,
                                 int group_count) {
  std::vector<Centre> centres(static_cast<std::size_t>(group_count), Centre{0, 0, 0});
  UpdateCentres(colours, groups, centres);
  std::vector<double> cost(colours.size());  // weight times squared distance to its centre
  std::vector<std::size_t> members(centres.size());
  double last_error = -1;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const CentreSearch search(centres);
    std::size_t moved = 0;
    double error = 0;
    std::fill(members.begin(), members.end(), 0);
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const WeightedColour& c = colours[i];
      double distance = 0;
      const int k = search.Nearest(c.red / c.weight, c.green / c.weight, c.blue / c.weight, groups[i], distance);
      cost[i] = distance * c.weight;
      error += cost[i];
      ++members[k];
      if (k != groups[i]) ++moved, groups[i] = static_cast<std::uint8_t>(k);
    }
    ReseedEmptyGroups(groups, cost, members);
    UpdateCentres(colours, groups, centres);
    if (moved == 0 || (last_error >= 0 && last_error - error <= kSettledShare * last_error)) break;
    last_error = error;
  }
  return centres;
}

}  // namespace platform::quantiser
