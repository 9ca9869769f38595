// What gathering gives for a few pixels placed by hand: each colour with its count while the
// picture has few, grid cells once it has more than are kept exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "quantiser/steps.h"
#include "tests/quantiser/quantiser_test_helpers.h"

namespace quantiser_tests {
namespace {

struct Placed {
  std::uint32_t rgb;
  int count;
};

// The placed pixels first, then, when `noise`, random colours with red below 128: more than
// are kept exactly, and none in the cells of the placed ones.
Picture WithPlacedPixels(const std::vector<Placed>& placed, bool noise) {
  std::vector<std::uint32_t> pixels;
  for (const Placed& p : placed) pixels.insert(pixels.end(), p.count, 0xFF000000u | p.rgb);
  if (noise) {
    std::mt19937 random(1);
    const std::size_t size = 2 * quantiser::kMaxExactColours + 4096;  // random colours rarely repeat
    while (pixels.size() < size) pixels.push_back(0xFF000000u | (random() & 0x7FFFFFu));
  }
  Picture picture(static_cast<int>(pixels.size()), 1);
  picture.pixels = pixels;
  return picture;
}

std::string Describe(const quantiser::WeightedColour& c) {
  std::ostringstream text;
  text << "weight " << c.weight << ", sums (" << c.red << ", " << c.green << ", " << c.blue << "), key ("
       << int{c.key[0]} << ", " << int{c.key[1]} << ", " << int{c.key[2]} << ")";
  return text.str();
}

TEST(Gathering, AColourIsTheSumOfItsPixelsAndItsKeyTheirRoundedMean) {
  struct Case {
    const char* reason;
    std::vector<Placed> placed;
    bool noise;
    std::vector<quantiser::WeightedColour> want;  // those with red above 127, by key
  };
  const Case cases[] = {
      {"few colours: each its own, even two in one grid cell",
       {{0xC86428, 2}, {0xC96428, 1}},
       false,
       {Weighted(0xC86428, 2), Weighted(0xC96428, 1)}},
      // The cell of red 200..203, green 100..103, blue 40..43: 3 * (200, 100, 40) and
      // (203, 101, 43) sum to (803, 401, 163), means 200.75, 100.25 and 40.75. The next cell
      // along red starts at 204; 208 and 209 share a cell, with the mean 208.5.
      {"past the limit: a cell holds its pixels' sums, its key their rounded mean",
       {{0xC86428, 3}, {0xCB652B, 1}, {0xCC6428, 1}, {0xD00000, 1}, {0xD10000, 1}},
       true,
       {{4, 803, 401, 163, {201, 100, 41}}, Weighted(0xCC6428, 1), {2, 417, 0, 0, {209, 0, 0}}}},
  };
  const auto key_order = [](const quantiser::WeightedColour& a, const quantiser::WeightedColour& b) {
    return a.key < b.key;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const Picture picture = WithPlacedPixels(c.placed, c.noise);
    quantiser::WorkerPool pool(1);
    const std::vector<quantiser::WeightedColour> all =
        quantiser::CollectColours({picture.pixels.data(), picture.width, picture.height, picture.stride}, pool);
    if (c.noise) {
      ASSERT_GT(ColoursInOrder(picture).size(), quantiser::kMaxExactColours);
    }
    std::vector<quantiser::WeightedColour> got;
    std::copy_if(all.begin(), all.end(), std::back_inserter(got),
                 [](const quantiser::WeightedColour& colour) { return colour.red >= 128 * colour.weight; });
    std::sort(got.begin(), got.end(), key_order);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(Describe(got[i]), Describe(c.want[i]));
  }
}

}  // namespace
}  // namespace quantiser_tests
