// Variance-minimising box cuts: the starting palette for the Lloyd passes.
//
// The squared error of a group against its mean is sum(w |c|^2) - |S|^2 / W, with S the summed
// colour and W the weight. Cutting a group changes only the second term, so the gain of a cut
// is |S_low|^2 / W_low + |S_high|^2 / W_high - |S|^2 / W, and the moments along one channel
// (a histogram of 256 bins) give the gain of every cut on that channel in one sweep.
#include <algorithm>

#include "quantiser/steps.h"

namespace quantiser {
namespace {

double Spread(const Moments& m) {
  return m.weight > 0 ? (m.red * m.red + m.green * m.green + m.blue * m.blue) / m.weight : 0;
}

// A group of colours, a range of the reordered colour list, with its best cut.
struct Box {
  std::size_t begin = 0, end = 0;
  Moments moments;
  double gain = 0;    // error the best cut removes; 0 when the box cannot be cut
  int channel = 0;    // 0 red, 1 green, 2 blue
  int threshold = 0;  // keys up to this go to the lower half
};

void FindBestCut(const std::vector<WeightedColour>& colours, Box& box) {
  box.gain = 0;
  if (box.end - box.begin < 2) return;
  const double whole = Spread(box.moments);
  std::array<Moments, 256> bins;
  for (int channel = 0; channel < 3; ++channel) {
    bins.fill(Moments{});
    int lowest = 255, highest = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      const int key = colours[i].key[channel];
      bins[key].Add(colours[i]);
      lowest = std::min(lowest, key);
      highest = std::max(highest, key);
    }
    Moments below;
    for (int t = lowest; t < highest; ++t) {
      below.Add(bins[t]);
      if (bins[t].weight == 0) continue;
      const double gain = Spread(below) + Spread(box.moments.Minus(below)) - whole;
      if (gain > box.gain) {
        box.gain = gain;
        box.channel = channel;
        box.threshold = t;
      }
    }
  }
}

void MeasureBox(const std::vector<WeightedColour>& colours, Box& box) {
  box.moments = Moments{};
  for (std::size_t i = box.begin; i < box.end; ++i) box.moments.Add(colours[i]);
  FindBestCut(colours, box);
}

}  // namespace

std::vector<std::uint8_t> CutBoxes(std::vector<WeightedColour>& colours, int wanted, int& group_count) {
  std::vector<Box> boxes(1);
  boxes[0].end = colours.size();
  MeasureBox(colours, boxes[0]);
  while (static_cast<int>(boxes.size()) < wanted) {
    const auto best =
        std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.gain < b.gain; });
    if (best->gain <= 0) break;
    const int channel = best->channel, threshold = best->threshold;
    const auto first = colours.begin() + static_cast<std::ptrdiff_t>(best->begin);
    const auto middle = std::partition(first, colours.begin() + static_cast<std::ptrdiff_t>(best->end),
                                       [&](const WeightedColour& c) { return c.key[channel] <= threshold; });
    Box upper;
    upper.begin = static_cast<std::size_t>(middle - colours.begin());
    upper.end = best->end;
    best->end = upper.begin;
    MeasureBox(colours, *best);
    MeasureBox(colours, upper);
    boxes.push_back(upper);
  }
  group_count = static_cast<int>(boxes.size());
  std::vector<std::uint8_t> groups(colours.size());
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    std::fill(groups.begin() + static_cast<std::ptrdiff_t>(boxes[k].begin),
              groups.begin() + static_cast<std::ptrdiff_t>(boxes[k].end), static_cast<std::uint8_t>(k));
  }
  return groups;
}

}  // namespace quantiser
