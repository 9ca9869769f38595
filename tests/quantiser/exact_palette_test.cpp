// Pictures of at most 256 colours come back without loss; one colour more and the palette
// is chosen, keeping all but the closest colours exact and those as their rounded mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <ios>
#include <vector>

#include "tests/quantiser/quantiser_test_helpers.h"

namespace quantiser_tests {
namespace {

// Gives each row one colour from top to bottom, so a scan by rows meets the colours in the order
// listed. The values go in as given, alpha included, which lets a case feed pixels that are not
// opaque.
Picture Stripes(const std::vector<std::uint32_t>& row_colours, int width) {
  Picture picture(width, static_cast<int>(row_colours.size()));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < width; ++x) picture.At(x, y) = row_colours[y];
  }
  return picture;
}

TEST(ExactPalette, KeepsEveryColourInOrderOfFirstAppearance) {
  struct Case {
    const char* reason;
    Picture picture;
  };
  // Rows 0 to 2 share the colour 102030 under alphas FF, 00 and 80, so the palette wanted is
  // FF102030, FF405060: two entries for four rows.
  Picture alpha = Stripes({0xFF102030, 0x00102030, 0x80102030, 0x7F405060}, 5);
  Picture late = Stripes({0xFF000000, 0xFF000000, 0xFFFFFFFF}, 3);
  late.At(2, 1) = 0xFF00FF00;  // appears after black, before white
  const Case cases[] = {
      {"one colour", Stripes({0xFF336699}, 7)},
      {"alpha is ignored: three pixels of one colour, one entry", alpha},
      {"order of first appearance, not of value", late},
      {"255 colours", RandomColours(40, 30, 255, 1)},
      {"256 colours, the most that fit", RandomColours(64, 64, 256, 2)},
      {"256 colours, each once", RandomColours(16, 16, 256, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const quantiser::QuantisedImage result = Quantise(c.picture);
    // Must pass before the palette is read through the indices below: it rules out a short index
    // list and an index past the palette.
    ASSERT_EQ(ShapeProblem(c.picture, result), "");
    // Comparing whole vectors checks order and length as well as content: an unused or repeated
    // entry fails too.
    EXPECT_EQ(result.palette, ColoursInOrder(c.picture));
    int wrong = 0;
    for (int y = 0; y < c.picture.height; ++y) {
      for (int x = 0; x < c.picture.width; ++x) {
        const std::uint32_t got = result.palette[result.indices[y * c.picture.width + x]];
        // The palette is opaque, so the source pixel is compared with its alpha forced to FF. The
        // count rises only on a mismatch, and only the first one is described, so a broken mapping
        // does not flood the log.
        if (got != (c.picture.At(x, y) | 0xFF000000u) && wrong++ == 0) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") got " << std::hex << got << ", want "
                        << (c.picture.At(x, y) | 0xFF000000u);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ExactPalette, OneColourMoreGoesAdaptiveAndKeepsAllButTheClosestPair) {
  // 256 well-spread colours plus one a step away from the first: the only sensible merge.
  Picture picture = RandomColours(64, 64, 256, 4);
  // Flipping the lowest bit of blue puts the new colour at squared distance 1 from that of pixel
  // (0, 0).
  picture.At(10, 10) = ((picture.At(0, 0) & 0xFFFFFFu) ^ 1u) | 0xFF000000u;
  const std::vector<std::uint32_t> colours = ColoursInOrder(picture);
  // Checks the setup: had the overwritten pixel been the last of its colour, or the new colour
  // been there already, the picture would still fit in 256 entries and take the exact path.
  ASSERT_EQ(colours.size(), 257u);

  const quantiser::QuantisedImage result = Quantise(picture);
  ASSERT_EQ(ShapeProblem(picture, result), "");
  EXPECT_EQ(result.palette.size(), 256u);
  const auto kept = std::count_if(colours.begin(), colours.end(), [&](std::uint32_t c) {
    return std::find(result.palette.begin(), result.palette.end(), c) != result.palette.end();
  });
  // 255 colours lie outside the pair. Blues one level apart have a rounded mean equal to one of
  // the two, so 256 may survive as well.
  EXPECT_GE(kept, 255) << "colours kept exactly";
  // 60 dB allows a mean squared error of 255^2 / 10^6 = 0.065, about 799 in all over the 64 * 64 *
  // 3 samples. A pixel one blue level off adds just 1, while a merge of distant colours costs far
  // more.
  EXPECT_GT(Psnr(picture, result), 60.0);
}

// 255 colours far apart (levels 40 apart on each channel) and a close pair, A once and B
// `b_count` times: the pair is the one merge, and its entry the rounded mean of its pixels.
TEST(ExactPalette, OneColourMoreMergesTheClosePairIntoTheRoundedMeanOfItsPixels) {
  struct Case {
    const char* reason;
    std::uint32_t a, b;
    int b_count;
    std::uint32_t merged;
  };
  const Case cases[] = {
      // (20 + 3 * 21) / 4 = 20.75, (60 + 3 * 62) / 4 = 61.5, (100 + 3 * 103) / 4 = 102.25.
      {"quarters: .75 and .5 round up, .25 down", 0x143C64, 0x153E67, 3, 0xFF153E66},
      {"254.5 rounds up to the top level", 0xFEFEFE, 0xFFFFFF, 1, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::uint32_t> spread;
    for (std::uint32_t r = 0; r < 256; r += 40)
      for (std::uint32_t g = 0; g < 256; g += 40)
        for (std::uint32_t b = 0; b < 256; b += 40) spread.push_back(0xFF000000u | r << 16 | g << 8 | b);
    // Seven levels a channel, 0 to 240, give 343 colours. The first 255 are kept so that the pair
    // brings the total to 257, one too many for the palette.
    spread.resize(255);
    std::vector<std::uint32_t> pixels = spread;
    pixels.push_back(0xFF000000u | c.a);
    pixels.insert(pixels.end(), c.b_count, 0xFF000000u | c.b);
    Picture picture(static_cast<int>(pixels.size()), 1);
    picture.pixels = pixels;

    const quantiser::QuantisedImage result = Quantise(picture);
    ASSERT_EQ(ShapeProblem(picture, result), "");
    EXPECT_EQ(result.palette.size(), 256u);
    int wrong = 0;
    for (int x = 0; x < picture.width; ++x) {
      // The picture is one row in the order the pixels were pushed, so x below 255 is a spread
      // colour that must come back exact, and the rest, A and each B, must share the merged entry.
      const std::uint32_t want = x < static_cast<int>(spread.size()) ? spread[x] : c.merged;
      const std::uint32_t got = result.palette[result.indices[x]];
      if (got != want && wrong++ == 0) {
        ADD_FAILURE() << "pixel " << x << " of " << std::hex << picture.At(x, 0) << ": got " << got << ", want "
                      << want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace quantiser_tests
