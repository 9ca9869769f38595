// The file reader on bytes: which files it accepts and what it takes from them. The kinds of
// path it may be given, and what it leaves open, are the hostile suite's (files_test.cpp).
#include <gtest/gtest.h>

#include <cstring>

#include "codec/gif_reader.h"
#include "platform/streams/byte_stream.h"
#include "tests/codec/test_helpers.h"
#include "tests/support/corpus.h"
#include "tests/support/first_difference.h"

namespace codec_tests {
namespace {

using testing_support::GifBuilder;

// A 2x1 image with pixels 1, 2 and no colour table of its own.
const Bytes kImage = [] {
  GifBuilder image;
  // No trailer follows the image data, so a file that ends with this image also shows that the
  // reader does not need one.
  image.Image(2, 1, 0x00).Raw(RootCodeImageData({1, 2}));
  return image.Built();
}();

// The flags and the entry count must agree, since nothing here derives one from the other. Bit
// 0x80 announces a table and the low three bits n give it 2^(n+1) entries, so 0x81 goes with 4. A
// mismatch would make the reader look for the first block at the wrong offset.
Bytes File(const std::string& header, std::uint8_t screen_flags, int table_entries, const Bytes& blocks) {
  GifBuilder file;
  file.Header(header).Screen(2, 1, screen_flags).ColourTable(table_entries).Raw(blocks);
  return file.Built();
}

TEST(Reader, AcceptsEitherVersionInAnyLetterCase) {
  struct Case {
    const char* header;
    bool ok;
  };
  // The last two headers differ from good ones by a single bit: 0x07 is 'G' without 0x40, and 0x19
  // is '9' without 0x20. A comparison that ignores letter case by masking bits could let them
  // through. The last literal is split so that its 'a' is not read as part of the hex escape.
  const Case cases[] = {{"GIF87a", true},
                        {"GIF89a", true},
                        {"gif89a", true},
                        {"GIF87A", true},
                        {"GiF89A", true},
                        {"GIF88a", false},
                        {"GIF90a", false},
                        {"GIX89a", false},
                        {"\x07IF89a", false},
                        {"GIF8\x19"
                         "a",
                         false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReadGifBytes(File(c.header, 0x80, 2, kImage)).ok, c.ok) << c.header;
  }
}

TEST(Reader, SkipsEveryExtensionBeforeTheImage) {
  GifBuilder extensions;
  // The comment's first sub-block has 255 bytes, the most a size byte can state, and the last
  // extension has no sub-blocks at all, just its terminator.
  extensions
      .Extension(0xF9, {{0x05, 0x0A, 0x00, 0x01, 0x00}})  // graphic control, transparent 1
      .Extension(0xFE, {Bytes(255, 'c'), Bytes(3, 'd')})  // comment
      .Extension(0xFF, {{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', '1'}, {1, 0, 0}})
      .Extension(0x01, {Bytes(12, 0), {'t'}})  // plain text
      .Extension(0x99, {});                    // unknown, empty
  Bytes blocks = extensions.Built();
  blocks.insert(blocks.end(), kImage.begin(), kImage.end());
  const Decoded with = ReadGifBytes(File("GIF89a", 0x81, 4, blocks));
  const Decoded without = ReadGifBytes(File("GIF89a", 0x81, 4, kImage));
  ASSERT_TRUE(with.ok);
  ASSERT_TRUE(without.ok);
  // The graphic control names index 1 as transparent, and the image uses that index, yet neither
  // the pixel nor its palette entry may change.
  EXPECT_EQ(testing_support::FirstDifference(with.picture.rows, without.picture.rows), "");
  EXPECT_EQ(std::memcmp(&with.info, &without.info, sizeof with.info), 0);
}

TEST(Reader, GlobalTableFillsOnlyItsEntries) {
  // The low bits 0, 1, 3 and 7 give 2, 4, 16 and 256 entries.
  for (const auto& [flags, entries] :
       {std::pair{0x80, 2}, std::pair{0x81, 4}, std::pair{0x83, 16}, std::pair{0x87, 256}}) {
    const Decoded decoded = ReadGifBytes(File("GIF89a", static_cast<std::uint8_t>(flags), entries, kImage));
    ASSERT_TRUE(decoded.ok);
    for (int i = 0; i < 256; ++i) {
      const gif::RgbQuad& c = decoded.info.bmiColors[i];
      if (i < entries) {
        EXPECT_EQ(c.rgbRed, i);
        EXPECT_EQ(c.rgbGreen, 255 - i);
        // The cast wraps as the table's bytes do: entry 100 has blue 700 mod 256 = 188.
        EXPECT_EQ(c.rgbBlue, static_cast<std::uint8_t>(i * 7));
      } else {
        // The OR is 0 only when all three channels are 0.
        EXPECT_EQ(c.rgbRed | c.rgbGreen | c.rgbBlue, 0) << "entry " << i << " of a table of " << entries;
      }
    }
  }
  // Without a global table nothing is read as colours: the palette stays all black.
  const Decoded bare = ReadGifBytes(File("GIF87a", 0x07, 0, kImage));
  // The size bits of 0x07 would mean 256 entries, but bit 0x80 is clear, so they must be ignored;
  // otherwise the image's own bytes would be taken as colours.
  ASSERT_TRUE(bare.ok);
  EXPECT_EQ(testing_support::FirstDifference(testing_support::PaletteRgb(bare.info), Bytes(768, 0)), "");
}

TEST(Reader, RefusesFilesWithoutAnImageAndSaysWhy) {
  using Failure = gif::GifReadFailure;
  struct Case {
    const char* reason;
    Bytes file;
    Failure failure;
  };
  // 13 bytes of header and screen, then 6 of colours. Dropping the last 2 cuts into the second
  // colour.
  const Bytes header_only = File("GIF89a", 0x80, 2, {});
  // A bad or cut header is kNotAGif. After a good header, a file that ends early, a trailer and a
  // 0 all give kNoImage; the 0x2C after the 0 must not be searched for. The last case is a 1 x 1
  // image whose code size byte is 12.
  const Case cases[] = {
      {"an empty stream (an empty file is the file reader's to tell)", {}, Failure::kNotAGif},
      {"a file that ends inside the header", {'G', 'I', 'F', '8'}, Failure::kNotAGif},
      {"a file that ends inside the colour table", Bytes(header_only.begin(), header_only.end() - 2),
       Failure::kNoImage},
      {"a trailer where the image should be", File("GIF89a", 0x80, 2, {0x3B}), Failure::kNoImage},
      {"a 0 where the image should be", File("GIF89a", 0x80, 2, {0x00, 0x2C}), Failure::kNoImage},
      {"any other block introducer", File("GIF89a", 0x80, 2, {0x99}), Failure::kUnknownBlock},
      {"an extension, then the end of the file", File("GIF89a", 0x80, 2, {0x21, 0xF9, 0x04, 1, 2, 3, 4}),
       Failure::kNoImage},
      {"an image the decoder refuses", File("GIF89a", 0x80, 2, Bytes{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 12}),
       Failure::kCodeSizeTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const Decoded decoded = ReadGifBytes(c.file);
    EXPECT_FALSE(decoded.ok);
    EXPECT_EQ(decoded.result.failure, c.failure);
  }
}

TEST(Reader, ARecordWithoutRoomForTheGlobalTableIsRefused) {
  const Bytes file = File("GIF89a", 0x83, 16, kImage);
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  platform::MemorySource source(file);
  gif::GifReadResult result;
  // 40 bytes of header and 60 of colours hold 15 four-byte entries, one fewer than the 16 that
  // flags 0x83 declare.
  EXPECT_FALSE(gif::ReadGifStream(source, gif::AsBytes(info).first(40 + 60), pixels, result));
  EXPECT_EQ(result.failure, gif::GifReadFailure::kUnusableRecord);
}

TEST(Reader, TakesTheFirstOfSeveralImagesAndReadsNothingAfterIt) {
  GifBuilder second;
  // Differs from the first image in size and in every pixel, so reading the wrong one would show.
  second.Image(3, 3, 0x00).Raw(RootCodeImageData({9, 9, 9, 9, 9, 9, 9, 9, 9}));
  Bytes blocks = kImage;
  // Header and screen take 13 bytes, the two-entry table 6, then comes the first image. This must
  // be computed before the second image is appended to blocks.
  const std::size_t first_end = 13 + 6 + blocks.size();
  blocks.insert(blocks.end(), second.Built().begin(), second.Built().end());
  blocks.push_back(0x3B);
  const Decoded decoded = ReadGifBytes(File("GIF89a", 0x80, 2, blocks));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.picture.width, 2);
  EXPECT_EQ(Hex(decoded.picture.rows), Hex(Bytes{1, 2}));
  // The reader must stop right at the end of the first image's data, without reading ahead.
  EXPECT_EQ(decoded.consumed, first_end);
}

}  // namespace
}  // namespace codec_tests
