// The box cuts on a few colours, each case worked out by hand: along one channel, a cut
// with colours of weights w and means m on either side removes w_low w_high / (w_low + w_high)
// |m_low - m_high|^2 of squared error, and each cut is the one that removes most.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "quantiser/steps.h"
#include "tests/quantiser/quantiser_test_helpers.h"

namespace quantiser_tests {
namespace {

using Groups = std::vector<std::vector<std::uint32_t>>;  // each group's colours, 0xRRGGBB

std::uint32_t KeyOf(const quantiser::WeightedColour& c) {
  return static_cast<std::uint32_t>(c.key[0]) << 16 | static_cast<std::uint32_t>(c.key[1]) << 8 | c.key[2];
}

// In one order whatever the order of the groups and of their colours.
Groups Sorted(Groups groups) {
  for (std::vector<std::uint32_t>& group : groups) std::sort(group.begin(), group.end());
  std::sort(groups.begin(), groups.end());
  return groups;
}

std::string Describe(const Groups& groups) {
  std::string text;
  for (const std::vector<std::uint32_t>& group : groups) {
    text += text.empty() ? "{" : " {";
    for (std::size_t i = 0; i < group.size(); ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(group[i]));
      text += (i == 0 ? "" : " ") + std::string(hex);
    }
    text += "}";
  }
  return text;
}

TEST(BoxCuts, EachCutSplitsWhereItRemovesTheMostError) {
  struct Case {
    const char* reason;
    std::vector<quantiser::WeightedColour> colours;
    int wanted;
    Groups want;
  };
  const Case cases[] = {
      // {0, 100} | {200}: 2 * 10 / 12 * 150^2 = 37500; {0} | {100, 200}: 1 * 11 / 12 * 190.9^2 = 33409.
      {"the heavy end draws the cut past the middle colour, which stays below",
       {Weighted(0x000000, 1), Weighted(0x640000, 1), Weighted(0xC80000, 10)},
       2,
       {{0x000000, 0x640000}, {0xC80000}}},
      // Green: {0, 20} | {10, 30} with means (10, 0) and (20, 100): 1 * (10^2 + 100^2) = 10100.
      // The best on red, {0} | {10, 20, 30} or {0, 10, 20} | {30}: 3/4 * (20^2 + 66.7^2) = 3633.
      {"the channel whose cut removes most, with the others' spread counted",
       {Weighted(0x000000, 1), Weighted(0x0A6400, 1), Weighted(0x140000, 1), Weighted(0x1E6400, 1)},
       2,
       {{0x000000, 0x140000}, {0x0A6400, 0x1E6400}}},
      // {0, 90} | {200}: 2/3 * 155^2 = 16017; {0} | {90, 200}: 2/3 * 145^2 = 14017.
      {"blue alone spreads",
       {Weighted(0x000000, 1), Weighted(0x00005A, 1), Weighted(0x0000C8, 1)},
       2,
       {{0x000000, 0x00005A}, {0x0000C8}}},
      {"two colours a level apart, at the top of the range, are cut",
       {Weighted(0xFE0000, 1), Weighted(0xFF0000, 1)},
       256,
       {{0xFE0000}, {0xFF0000}}},
      // First {0, 10} | {100, 130} (12100, against 4800 and 6533), then the box whose cut
      // removes more: {100} | {130} removes 450, {0} | {10} only 50.
      {"the second cut goes to the box where it removes most",
       {Weighted(0x000000, 1), Weighted(0x0A0000, 1), Weighted(0x640000, 1), Weighted(0x820000, 1)},
       3,
       {{0x000000, 0x0A0000}, {0x640000}, {0x820000}}},
      {"fewer colours than wanted: a group each, and no more",
       {Weighted(0x102030, 2), Weighted(0x102031, 1), Weighted(0x802030, 1)},
       256,
       {{0x102030}, {0x102031}, {0x802030}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<quantiser::WeightedColour> colours = c.colours;
    int group_count = 0;
    const std::vector<std::uint8_t> groups = quantiser::CutBoxes(colours, c.wanted, group_count);
    ASSERT_EQ(groups.size(), colours.size());
    std::map<int, std::vector<std::uint32_t>> members;
    for (std::size_t i = 0; i < colours.size(); ++i) members[groups[i]].push_back(KeyOf(colours[i]));
    Groups got;
    for (const auto& [group, keys] : members) {
      EXPECT_LT(group, group_count);
      got.push_back(keys);
    }
    EXPECT_EQ(group_count, static_cast<int>(c.want.size()));
    EXPECT_EQ(Describe(Sorted(got)), Describe(Sorted(c.want)));
  }
}

}  // namespace
}  // namespace quantiser_tests
