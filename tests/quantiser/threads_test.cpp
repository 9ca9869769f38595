// The quantiser on several threads: the very palette and indices one thread gives, on every
// path, and every pixel counted once however the rows are shared out.
#include <gtest/gtest.h>

#include <algorithm>

#include "quantiser/steps.h"
#include "tests/quantiser/quantiser_test_helpers.h"
#include "tests/support/first_difference.h"

namespace quantiser_tests {
namespace {

constexpr int kThreadCounts[] = {2, 3, 4, 7, 16};

// Colours that first appear in the lower rows, so that each band of rows numbers them in
// another order than the whole picture does.
Picture NewColoursFurtherDown(int width, int height) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = static_cast<std::uint32_t>((y * 7 + x / 16) % 250);
      picture.At(x, y) = 0xFF000000u | colour * 0x010307u;
    }
  }
  return picture;
}

TEST(Threads, EveryThreadCountGivesWhatOneThreadGives) {
  struct Case {
    const char* reason;
    Picture picture;
  };
  std::string missing;
  Case cases[] = {
      {"at most 256 colours, numbered anew in each band", NewColoursFurtherDown(97, 301)},
      {"256 colours scattered", RandomColours(120, 100, 256, 1)},
      {"257 colours: the 257th ends the exact path", RandomColours(120, 100, 257, 2)},
      {"a few thousand colours, counted exactly", RandomColours(300, 211, 5000, 3)},
      {"as many colours as are kept exactly, no band holding them all", RandomColours(1024, 128, 131072, 4)},
      {"one colour more than are kept exactly", RandomColours(1024, 129, 131073, 5)},
      {"noise, gathered on the grid", GridNoise(6)},
      {"rows wider than the picture", WithStride(RandomColours(150, 90, 3000, 7), 160)},
      {"fewer rows than threads", Noise(500, 3, 8)},
      {"a photograph", LoadSamplePhoto("chelsea.png", missing)},
  };
  ASSERT_EQ(missing, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const quantiser::QuantisedImage one = Quantise(c.picture, 1);
    ASSERT_EQ(ShapeProblem(c.picture, one), "");
    for (const int threads : kThreadCounts) {
      SCOPED_TRACE(::testing::Message() << threads << " threads");
      const quantiser::QuantisedImage many = Quantise(c.picture, threads);
      EXPECT_EQ(many.palette, one.palette);
      const auto width = static_cast<std::size_t>(c.picture.width);
      EXPECT_EQ(testing_support::FirstDifference(many.indices, one.indices, width), "");
    }
  }
}

// The rows as Save GIF hands them over, bottom-up and padded, on four threads.
TEST(Threads, BottomUpRowsGetTheIndicesOfTheirPictureRows) {
  const Picture picture = RandomColours(61, 40, 900, 9);
  const quantiser::QuantisedImage expected = Quantise(picture, 1);
  constexpr std::ptrdiff_t kStride = 64;
  std::vector<std::uint8_t> rows(kStride * picture.height, 0xAB);
  const std::vector<std::uint32_t> palette =
      quantiser::QuantiseColoursInto(picture.pixels.data(), picture.width, picture.height, picture.stride,
                                     {rows.data() + (picture.height - 1) * kStride, -kStride}, 4);
  EXPECT_EQ(palette, expected.palette);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* row = rows.data() + (picture.height - 1 - y) * kStride;
    EXPECT_TRUE(std::equal(row, row + picture.width, expected.indices.begin() + y * picture.width)) << "row " << y;
    EXPECT_TRUE(std::all_of(row + picture.width, row + kStride, [](std::uint8_t b) { return b == 0xAB; }))
        << "row " << y << ": past the picture nothing is written";
  }
}

// The gathered colours against the pixels themselves: nothing lost or counted twice, on
// either path and past the 2^24 pixels after which the grid's 32-bit sums are added into
// the whole; and on more threads the same colours in the same order, which is the order the
// table of distinct colours gets when its colours arrive as one walk over the rows meets them.
TEST(Threads, GatheringCountsEveryPixelOnceInTheSameOrder) {
  struct Case {
    const char* reason;
    Picture picture;
    bool exact;           // each colour an entry, else grid cells
    std::size_t colours;  // the picture's colours, where known
  };
  const Case cases[] = {
      {"distinct colours, many sharing a slot", RandomColours(640, 480, 100000, 10), true, 100000},
      {"as many colours as are kept exactly", RandomColours(1024, 128, 131072, 13), true, 131072},
      {"one colour more: the grid", RandomColours(1024, 129, 131073, 14), false, 131073},
      {"the grid", GridNoise(11), false, 0},
      {"the grid, over 2^24 pixels", Noise(4100, 4100, 12), false, 0},
  };
  const auto same = [](const quantiser::WeightedColour& a, const quantiser::WeightedColour& b) {
    return a.weight == b.weight && a.red == b.red && a.green == b.green && a.blue == b.blue && a.key == b.key;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const quantiser::Pixels pixels{c.picture.pixels.data(), c.picture.width, c.picture.height, c.picture.stride};
    std::uint64_t count = 0, red = 0;
    for (int y = 0; y < c.picture.height; ++y) {
      for (int x = 0; x < c.picture.width; ++x) red += c.picture.At(x, y) >> 16 & 0xFF, ++count;
    }
    quantiser::WorkerPool one_thread(1);
    const std::vector<quantiser::WeightedColour> expected = quantiser::CollectColours(pixels, one_thread);
    double weight = 0, red_sum = 0;
    for (const quantiser::WeightedColour& colour : expected) weight += colour.weight, red_sum += colour.red;
    EXPECT_EQ(weight, static_cast<double>(count));
    EXPECT_EQ(red_sum, static_cast<double>(red));
    if (c.exact) {
      EXPECT_EQ(expected.size(), c.colours);
    } else {
      EXPECT_LE(expected.size(), std::size_t{1} << 18) << "grid cells";
      if (c.colours != 0) {
        EXPECT_LT(expected.size(), c.colours) << "cells hold several colours";
      }
    }
    for (const int threads : {3, 4}) {
      quantiser::WorkerPool pool(threads);
      const std::vector<quantiser::WeightedColour> colours = quantiser::CollectColours(pixels, pool);
      EXPECT_TRUE(std::equal(colours.begin(), colours.end(), expected.begin(), expected.end(), same))
          << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace quantiser_tests
