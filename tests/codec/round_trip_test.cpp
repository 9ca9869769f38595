// Pictures of many shapes survive encoding and decoding: the same index at every pixel, and
// row padding 0.
#include <gtest/gtest.h>

#include <random>

#include "tests/codec/test_helpers.h"
#include "tests/support/first_difference.h"

namespace codec_tests {
namespace {

// Noise with every value, a few values (long matches), and long runs (deep strings).
enum class Content { kNoise, kFewValues, kRuns };

// Fills a top-down picture without padding from a seeded generator, so the same arguments give the
// same picture and a failing case can be repeated. kFewValues keeps to the indices 0, 1 and 2.
Indices MakeContent(int width, int height, Content content, unsigned seed) {
  std::mt19937 random(seed);
  Indices picture{width, height, Bytes(static_cast<std::size_t>(width) * height)};
  std::uint8_t run_value = 0;
  for (std::size_t i = 0; i < picture.rows.size(); ++i) {
    switch (content) {
      case Content::kNoise: picture.rows[i] = static_cast<std::uint8_t>(random()); break;
      case Content::kFewValues: picture.rows[i] = static_cast<std::uint8_t>(random() % 3); break;
      case Content::kRuns:
        // A new value is drawn with a chance of 1 in 500 at each pixel, so a run lasts about 500
        // pixels on average and carries on across row ends. The first run has index 0 unless the
        // very first draw changes it.
        if (random() % 500 == 0) run_value = static_cast<std::uint8_t>(random());
        picture.rows[i] = run_value;
        break;
    }
  }
  return picture;
}

// 18 sizes, 3 contents and 2 row orders make 108 pictures, each with its own seed because the
// counter moves on for every one.
TEST(RoundTrip, EveryShapeDecodesToTheEncodedIndices) {
  const std::pair<int, int> sizes[] = {{1, 1},   {1, 7},   {3, 1},    {4, 4},    {5, 3},    {7, 9},
                                       {8, 8},   {13, 17}, {31, 2},   {64, 65},  {101, 33}, {255, 3},
                                       {256, 2}, {257, 5}, {1000, 1}, {1, 1000}, {4099, 3}, {640, 480}};
  unsigned seed = 1;
  for (const auto& [width, height] : sizes) {
    for (Content content : {Content::kNoise, Content::kFewValues, Content::kRuns}) {
      for (bool interlaced : {false, true}) {
        const Indices picture = MakeContent(width, height, content, ++seed);
        // 0x40 is the interlace bit of the image descriptor. The comparison below is against the
        // picture in plain top-down order, so the decoder has to undo the interlacing.
        const Decoded decoded = DecodeImagePart(EncodeImagePart(picture, interlaced ? 0x40 : 0x00));
        ASSERT_TRUE(decoded.ok);
        SCOPED_TRACE(::testing::Message() << width << "x" << height << " content " << static_cast<int>(content)
                                          << (interlaced ? " interlaced" : ""));
        // Both sizes must match before going on, since the padding loop indexes the decoded pixels
        // with the width and height that were asked for.
        ASSERT_EQ(decoded.picture.width, width);
        ASSERT_EQ(decoded.picture.height, height);
        EXPECT_EQ(testing_support::FirstDifference(decoded.picture.rows, picture.rows, static_cast<std::size_t>(width)),
                  "");
        // The bytes of each row past the width stay 0.
        const std::size_t stride = static_cast<std::size_t>(gif::RowStride(width, 8));
        for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
          // With a width of 5 and rows aligned to 4 bytes the stride is 8, so x runs over 5, 6 and
          // 7. A width of 8 has no padding and the loop body does not run.
          for (std::size_t x = static_cast<std::size_t>(width); x < stride; ++x) {
            ASSERT_EQ(decoded.pixels[row * stride + x], 0) << "padding at row " << row;
          }
        }
      }
    }
  }
}

TEST(RoundTrip, WholeFilesThroughTheReaderKeepThePalette) {
  const Indices picture = MakeContent(37, 23, Content::kNoise, 99);
  const Decoded decoded = ReadGifBytes(testing_support::EncodeToGifFile(picture));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(testing_support::FirstDifference(decoded.picture.rows, picture.rows, 37), "");
  // The expected palette comes from converting the same picture again; the pixels of that
  // conversion are not needed. The fourth byte of an entry is not compared, because a GIF colour
  // has three.
  gif::BitmapInfo want;
  Bytes unused;
  testing_support::ToImageBuffer(picture, want, unused);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(decoded.info.bmiColors[i].rgbRed, want.bmiColors[i].rgbRed);
    EXPECT_EQ(decoded.info.bmiColors[i].rgbGreen, want.bmiColors[i].rgbGreen);
    EXPECT_EQ(decoded.info.bmiColors[i].rgbBlue, want.bmiColors[i].rgbBlue);
  }
}

}  // namespace
}  // namespace codec_tests
