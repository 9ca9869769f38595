// giflib, an independent peer, reads what we write and writes what we read.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstring>
#include <random>

#include "tests/codec/test_helpers.h"
#include "tests/support/giflib_memory.h"

namespace codec_tests {
namespace {

int WriteToMemory(GifFileType* file, const GifByteType* bytes, int count) {
  static_cast<Bytes*>(file->UserData)->insert(static_cast<Bytes*>(file->UserData)->end(), bytes, bytes + count);
  return count;
}

// Picture rows in the order a GIF stores them.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
  std::vector<int> order;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = starts[pass]; y < height; y += steps[pass]) order.push_back(y);
  }
  return order;
}

// giflib's reading of the first image, de-interlaced here from the stored row order.
Indices DecodeWithGiflib(const Bytes& file) {
  testing_support::GiflibMemoryReader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, testing_support::ReadGiflibMemory, &error);
  if (gif == nullptr) throw std::runtime_error("DGifOpen failed");
  GifRecordType record;
  Indices picture;
  do {
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) break;
    if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) break;
      picture.width = gif->Image.Width;
      picture.height = gif->Image.Height;
      picture.rows.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
      for (int y : StoredRowOrder(picture.height, gif->Image.Interlace)) {
        if (DGifGetLine(gif, picture.rows.data() + static_cast<std::size_t>(y) * picture.width, picture.width) ==
            GIF_ERROR) {
          DGifCloseFile(gif, &error);
          throw std::runtime_error("DGifGetLine failed");
        }
      }
      break;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* extension;
      DGifGetExtension(gif, &code, &extension);
      while (extension != nullptr) DGifGetExtensionNext(gif, &extension);
    }
  } while (record != TERMINATE_RECORD_TYPE);
  DGifCloseFile(gif, &error);
  return picture;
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
  for (int y : StoredRowOrder(picture.height, interlaced)) {
    row.assign(picture.rows.begin() + static_cast<std::ptrdiff_t>(y) * picture.width,
               picture.rows.begin() + static_cast<std::ptrdiff_t>(y + 1) * picture.width);
    EGifPutLine(gif, row.data(), picture.width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

Indices Pixels(int width, int height, unsigned seed, int values) {
  std::mt19937 random(seed);
  Indices picture{width, height, Bytes(static_cast<std::size_t>(width) * height)};
  for (std::uint8_t& p : picture.rows) p = static_cast<std::uint8_t>(random() % values);
  return picture;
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
    const Indices picture = Pixels(c.width, c.height, 11, c.values);
    const Indices theirs = DecodeWithGiflib(testing_support::EncodeToGifFile(picture, c.interlaced));
    EXPECT_EQ(theirs.width, c.width);
    EXPECT_EQ(theirs.height, c.height);
    EXPECT_TRUE(theirs.rows == picture.rows) << c.width << "x" << c.height << " of " << c.values;
  }
}

TEST(GiflibInterop, WeReadGiflibsOutput) {
  for (const Case& c : kCases) {
    const Indices picture = Pixels(c.width, c.height, 12, c.values);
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
