// Degenerate sizes, rows wider than the picture, and repeatability.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "tests/quantiser/quantiser_test_helpers.h"
#include "tests/support/first_difference.h"

namespace quantiser_tests {
namespace {

// A ramp through many colours along one line.
Picture Ramp(int width, int height) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int t = x + y;
      picture.At(x, y) = 0xFF000000u | static_cast<std::uint32_t>(t % 256) << 16 |
                         static_cast<std::uint32_t>(t * 7 % 256) << 8 | static_cast<std::uint32_t>(t / 4 % 256);
    }
  }
  return picture;
}

constexpr double kLossless = std::numeric_limits<double>::infinity();

TEST(PictureShapes, OddSizesGiveAWholeResult) {
  struct Case {
    const char* reason;
    Picture picture;
    double min_psnr;  // kLossless: every pixel back exactly; else a floor that only garbage misses
  };
  Picture one_pixel(1, 1);
  one_pixel.At(0, 0) = 0x12345678;
  Picture flat(640, 480);
  std::fill(flat.pixels.begin(), flat.pixels.end(), 0xFF808080u);
  const Case cases[] = {
      {"1x1", one_pixel, kLossless},
      {"one colour", flat, kLossless},
      {"a column of 1000 colours", Ramp(1, 1000), 30},
      {"a row of 1000 colours", Ramp(1000, 1), 30},
      {"a column of noise", Noise(1, 5000, 1), 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const quantiser::QuantisedImage result = Quantise(c.picture);
    ASSERT_EQ(ShapeProblem(c.picture, result), "");
    EXPECT_GE(Psnr(c.picture, result), c.min_psnr);
  }
}

TEST(PictureShapes, AnEmptyPictureGetsOneEntryAndNoIndices) {
  for (const auto& [width, height] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
    SCOPED_TRACE(::testing::Message() << width << "x" << height);
    const std::uint32_t pixel = 0xFF000000u;
    const quantiser::QuantisedImage result = quantiser::QuantiseColours(&pixel, width, height, width);
    EXPECT_EQ(result.palette.size(), 1u);
    EXPECT_TRUE(result.indices.empty());
  }
}

// Wider rows must change nothing: the gaps hold colours the picture lacks, so reading one of
// them would add a colour to a small palette or pull an adaptive one.
TEST(PictureShapes, RowsWiderThanThePictureGiveTheSameResult) {
  struct Case {
    const char* reason;
    Picture picture;
    std::ptrdiff_t stride;
  };
  const Case cases[] = {
      {"few colours, one spare pixel a row", RandomColours(33, 20, 40, 5), 34},
      {"few colours, rows twice as wide", RandomColours(33, 20, 200, 6), 66},
      {"many colours", Noise(101, 120, 7), 128},
      {"more colours than are kept exactly", GridNoise(8), 600},
      {"width 1", Ramp(1, 600), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const quantiser::QuantisedImage compact = Quantise(c.picture);
    const quantiser::QuantisedImage wide = Quantise(WithStride(c.picture, c.stride));
    EXPECT_EQ(wide.palette, compact.palette);
    const auto width = static_cast<std::size_t>(c.picture.width);
    EXPECT_EQ(testing_support::FirstDifference(wide.indices, compact.indices, width), "");
  }
}

TEST(PictureShapes, TheSameInputGivesTheSameOutput) {
  // Fresh copies at other addresses, so nothing may hang on where the pixels live.
  for (const Picture& picture : {GridNoise(9), RandomColours(200, 200, 5000, 10)}) {
    const quantiser::QuantisedImage first = Quantise(picture);
    const Picture copy = picture;
    const quantiser::QuantisedImage second = Quantise(copy);
    EXPECT_EQ(first.palette, second.palette);
    EXPECT_EQ(first.indices, second.indices);
  }
}

}  // namespace
}  // namespace quantiser_tests
