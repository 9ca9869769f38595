// giflib, an independent peer, reads what we write and writes what we read.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <random>
#include <string>

#include "tests/codec/test_helpers.h"
#include "tests/support/first_difference.h"
#include "tests/support/giflib_decoder.h"
#include "tests/support/row_order.h"

namespace codec_tests {
namespace {

using testing_support::FirstDifference;

// giflib's write callback. UserData is the pointer given to EGifOpen, here a Bytes, which must
// stay alive until the file is closed. Returning the full count tells giflib the write succeeded;
// a smaller number would count as an error.
int WriteToMemory(GifFileType* file, const GifByteType* bytes, int count) {
  static_cast<Bytes*>(file->UserData)->insert(static_cast<Bytes*>(file->UserData)->end(), bytes, bytes + count);
  return count;
}

// Follows giflib's required order: screen, image, one call per row, close. The buffer is complete
// only after EGifCloseFile, which writes the trailer.
Bytes EncodeWithGiflib(const Indices& picture, bool interlaced) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
  GifColorType colours[256];
  // Red and green both follow the index, so an entry can be recognised: entry 200 is (200, 55, 7).
  for (int i = 0; i < 256; ++i) colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), 7};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, map);
  // The null colour map means the image has no table of its own and uses the screen's.
  EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, interlaced, nullptr);
  Bytes row;
  // EGifPutLine stores rows as they arrive and does not interlace them, so the caller supplies the
  // stored order: for height 8, rows 0, 4, 2, 6, 1, 3, 5, 7.
  for (int y : testing_support::StoredRowOrder(picture.height, interlaced)) {
    // A copy, because EGifPutLine takes a pointer to mutable pixels and the picture is const.
    row.assign(picture.rows.begin() + static_cast<std::ptrdiff_t>(y) * picture.width,
               picture.rows.begin() + static_cast<std::ptrdiff_t>(y + 1) * picture.width);
    EGifPutLine(gif, row.data(), picture.width);
  }
  EGifCloseFile(gif, &error);
  // giflib keeps its own copy of the map, so this one is freed separately.
  GifFreeMapObject(map);
  return out;
}

struct Case {
  int width, height, values;
  bool interlaced;
};
// Noise of 256 values over 90 000 pixels passes many clear codes; 2 values gives long strings.
const Case kCases[] = {{1, 1, 256, false},   {5, 3, 256, true},    {300, 300, 256, false}, {300, 300, 256, true},
                       {640, 200, 2, false}, {641, 199, 16, true}, {1, 500, 256, false}};

std::string Name(const Case& c) {
  return std::to_string(c.width) + "x" + std::to_string(c.height) + " of " + std::to_string(c.values) +
         (c.interlaced ? ", interlaced" : "");
}

TEST(GiflibInterop, GiflibReadsOurOutput) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Name(c));
    const Indices picture = RandomIndices(c.width, c.height, 11, c.values);
    const testing_support::GiflibImage theirs =
        testing_support::DecodeWithGiflib(testing_support::EncodeToGifFile(picture, c.interlaced));
    ASSERT_TRUE(theirs.ok);
    EXPECT_EQ(theirs.width, c.width);
    EXPECT_EQ(theirs.height, c.height);
    EXPECT_EQ(FirstDifference(theirs.indices, picture.rows, static_cast<std::size_t>(c.width)), "");
  }
}

TEST(GiflibInterop, WeReadGiflibsOutput) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Name(c));
    const Indices picture = RandomIndices(c.width, c.height, 12, c.values);
    const Decoded ours = ReadGifBytes(EncodeWithGiflib(picture, c.interlaced));
    ASSERT_TRUE(ours.ok);
    EXPECT_EQ(ours.picture.width, c.width);
    EXPECT_EQ(ours.picture.height, c.height);
    EXPECT_EQ(FirstDifference(ours.picture.rows, picture.rows, static_cast<std::size_t>(c.width)), "");
    // 255 - 200 = 55. The table has 256 entries whatever the picture uses, so this holds even for
    // the case with only 2 pixel values.
    EXPECT_EQ(ours.info.bmiColors[200].rgbGreen, 55);
  }
}

// Bands of noise, of text-like tiles and of long runs, each many tables long, so that the
// decoder's tables take each of its loops (root codes; short strings, long strings copied
// from where they lie) and pass from one to another; interlaced, the bands' rows mix.
Indices KindsInBands(int width, int band_rows, int bands, unsigned seed) {
  // The standard fixes mt19937's sequence, and the draws are reduced with % and casts, so a seed
  // gives the same picture with any standard library.
  std::mt19937 random(seed);
  Indices picture{width, band_rows * bands, Bytes(static_cast<std::size_t>(width) * band_rows * bands)};
  std::uint8_t tiles[10][8][8];
  for (auto& tile : tiles) {
    for (auto& row : tile) {
      // About one pixel in four is 1 and the rest are 7, so strings repeat without forming long
      // runs.
      for (std::uint8_t& pixel : row) pixel = random() % 4 == 0 ? 1 : 7;
    }
  }
  // One tile number per 8 columns, with one more for a partial tile: width 803 gives 101 entries,
  // and x = 802 uses entry 100.
  std::vector<int> tile_of(static_cast<std::size_t>(width / 8 + 1));
  std::uint8_t run_value = 0;
  for (int y = 0; y < picture.height; ++y) {
    // Tiles are chosen anew every 8 rows, so each row of tiles is drawn to its full height.
    if (y % 8 == 0) {
      for (int& t : tile_of) t = static_cast<int>(random() % 10);
    }
    for (int x = 0; x < width; ++x) {
      std::uint8_t& pixel = picture.rows[static_cast<std::size_t>(y) * width + x];
      // With 96 rows a band, rows 0 to 95 are noise, 96 to 191 tiles, 192 to 287 runs, and row 288
      // starts noise again.
      switch (y / band_rows % 3) {
        case 0: pixel = static_cast<std::uint8_t>(random()); break;
        case 1: pixel = tiles[tile_of[static_cast<std::size_t>(x / 8)]][y % 8][x % 8]; break;
        case 2:
          // A new value is drawn about once in 300 pixels. It is kept outside the loops, so a run
          // carries on over row ends.
          if (random() % 300 == 0) run_value = static_cast<std::uint8_t>(random());
          pixel = run_value;
          break;
      }
    }
  }
  return picture;
}

TEST(GiflibInterop, PicturesThatChangeKindDecodeFromEitherEncoder) {
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
    // 803 x 672: two full cycles of the three kinds, then a last band of noise.
    const Indices picture = KindsInBands(803, 96, 7, 13);
    const Decoded from_ours = ReadGifBytes(testing_support::EncodeToGifFile(picture, interlaced));
    ASSERT_TRUE(from_ours.ok);
    EXPECT_EQ(FirstDifference(from_ours.picture.rows, picture.rows, 803), "") << "our encoder";
    const Decoded from_giflib = ReadGifBytes(EncodeWithGiflib(picture, interlaced));
    ASSERT_TRUE(from_giflib.ok);
    EXPECT_EQ(FirstDifference(from_giflib.picture.rows, picture.rows, 803), "") << "giflib";
  }
}

}  // namespace
}  // namespace codec_tests
