// The Lloyd passes on a few grey colours, each case followed by hand pass by pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quantiser/steps.h"
#include "tests/quantiser/quantiser_test_helpers.h"

namespace quantiser_tests {
namespace {

struct Grey {
  int level;
  double weight;
};

TEST(LloydPasses, ColoursMoveToTheNearestMeanUntilNoneMoves) {
  struct Case {
    const char* reason;
    std::vector<Grey> colours;
    std::vector<std::uint8_t> start;  // each colour's group
    int group_count;
    std::vector<int> want_groups;
    std::vector<double> want_means;  // grey levels
  };
  const Case cases[] = {
      // Means 0 and 40.5: 10 moves down. Then 5 and 50.67: 22 moves. Then 10.67 and 65: 30
      // moves. Then 15.5 and 100, and nothing moves.
      {"one colour moves in each of three passes",
       {{0, 1}, {10, 1}, {22, 1}, {30, 1}, {100, 1}},
       {0, 1, 1, 1, 1},
       2,
       {0, 0, 0, 0, 1},
       {15.5, 100}},
      // 10 lies 10 from both 0 and 20, the mean of 10, 20 and 30, and goes to the lower
      // group; then means 5 and 25, and nothing moves. Staying put would have settled at once.
      {"a colour halfway between two means goes to the lower group",
       {{0, 1}, {10, 1}, {20, 1}, {30, 1}},
       {0, 1, 1, 1},
       2,
       {0, 0, 1, 1},
       {5, 25}},
      // Group 1 starts empty at black, which none is nearer to than to 154.76, the mean of
      // all. Each colour's cost is its weight times its squared distance to that mean:
      // 10 * 54.76^2 for 100 outweighs 1 * 95.24^2 for 250, the farthest.
      {"an empty group takes over the colour that costs most, weight counted",
       {{100, 10}, {200, 10}, {250, 1}},
       {0, 0, 0},
       2,
       {1, 0, 0},
       {2250.0 / 11, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<quantiser::WeightedColour> colours;
    for (const Grey& grey : c.colours) {
      colours.push_back(Weighted(static_cast<std::uint32_t>(grey.level) * 0x010101u, grey.weight));
    }
    std::vector<std::uint8_t> groups = c.start;
    quantiser::WorkerPool pool(1);
    const std::vector<quantiser::Centre> means = quantiser::RefineGroups(colours, groups, c.group_count, pool);
    EXPECT_EQ(std::vector<int>(groups.begin(), groups.end()), c.want_groups);
    ASSERT_EQ(means.size(), c.want_means.size());
    for (std::size_t k = 0; k < means.size(); ++k) {
      SCOPED_TRACE("group " + std::to_string(k));
      EXPECT_DOUBLE_EQ(means[k].red, c.want_means[k]);
      EXPECT_DOUBLE_EQ(means[k].green, c.want_means[k]);
      EXPECT_DOUBLE_EQ(means[k].blue, c.want_means[k]);
    }
  }
}

}  // namespace
}  // namespace quantiser_tests
