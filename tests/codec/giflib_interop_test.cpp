// giflib, an independent peer, reads what we write and writes what we read.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include "tests/codec/test_helpers.h"
#include "tests/support/giflib_decoder.h"
#include "tests/support/row_order.h"

namespace codec_tests {
namespace {

int WriteToMemory(GifFileType* file, const GifByteType* bytes, int count) {
  static_cast<Bytes*>(file->UserData)->insert(static_cast<Bytes*>(file->UserData)->end(), bytes, bytes + count);
  return count;
}

Bytes EncodeWithGiflib(const Indices& picture, bool interlaced) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), 7};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, interlaced, nullptr);
  Bytes row;
  for (int y : testing_support::StoredRowOrder(picture.height, interlaced)) {
    row.assign(picture.rows.begin() + static_cast<std::ptrdiff_t>(y) * picture.width,
               picture.rows.begin() + static_cast<std::ptrdiff_t>(y + 1) * picture.width);
    EGifPutLine(gif, row.data(), picture.width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

struct Case {
  int width, height, values;
  bool interlaced;
};
// Noise of 256 values over 90 000 pixels passes many clear codes; 2 values gives long strings.
const Case kCases[] = {{1, 1, 256, false},  {5, 3, 256, true},   {300, 300, 256, false}, {300, 300, 256, true},
                       {640, 200, 2, false}, {641, 199, 16, true}, {1, 500, 256, false}};

TEST(GiflibInterop, GiflibReadsOurOutput) {
  for (const Case& c : kCases) {
    const Indices picture = RandomIndices(c.width, c.height, 11, c.values);
    const testing_support::GiflibImage theirs =
        testing_support::DecodeWithGiflib(testing_support::EncodeToGifFile(picture, c.interlaced));
    ASSERT_TRUE(theirs.ok) << c.width << "x" << c.height << " of " << c.values;
    EXPECT_EQ(theirs.width, c.width);
    EXPECT_EQ(theirs.height, c.height);
    EXPECT_TRUE(theirs.indices == picture.rows) << c.width << "x" << c.height << " of " << c.values;
  }
}

TEST(GiflibInterop, WeReadGiflibsOutput) {
  for (const Case& c : kCases) {
    const Indices picture = RandomIndices(c.width, c.height, 12, c.values);
    const Decoded ours = ReadGifBytes(EncodeWithGiflib(picture, c.interlaced));
    ASSERT_TRUE(ours.ok);
    EXPECT_EQ(ours.picture.width, c.width);
    EXPECT_EQ(ours.picture.height, c.height);
    EXPECT_TRUE(ours.picture.rows == picture.rows) << c.width << "x" << c.height << " of " << c.values;
    EXPECT_EQ(ours.info.bmiColors[200].rgbGreen, 55);
  }
}

}  // namespace
}  // namespace codec_tests
