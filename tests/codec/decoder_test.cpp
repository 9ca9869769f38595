// How the decoder treats its caller's buffers, unusual sizes and damaged or unusual streams.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "codec/lzw_decoder.h"
#include "platform/streams/byte_stream.h"
#include "tests/codec/code_stream_model.h"
#include "tests/codec/test_helpers.h"
#include "tests/support/first_difference.h"

namespace codec_tests {
namespace {

using testing_support::FirstDifference;

Bytes Part(const Bytes& descriptor, const Bytes& data) {
  Bytes part = descriptor;
  part.insert(part.end(), data.begin(), data.end());
  return part;
}

// A buffer the caller filled with recognisable bytes, to see what a call changed.
struct CallerBuffers {
  gif::BitmapInfo info;
  gif::PixelArray pixels{1, 2, 3};
  CallerBuffers() {
    std::memset(&info, 0xA5, sizeof info);
    info.bmiHeader.biSize = 40;
  }
};

TEST(DecoderRefusals, LeaveTheCallersBuffersAsTheyWereAndSayWhy) {
  using Failure = gif::GifReadFailure;
  struct Case {
    const char* reason;
    Bytes part;
    Failure failure;
    std::size_t record_size = gif::kBitmapInfoSize;
    std::uint32_t biSize = 40;
  };
  const Case cases[] = {
      {"biSize is not 40", Part(Descriptor(1, 1), RootCodeImageData({1})), Failure::kUnusableRecord,
       gif::kBitmapInfoSize, 44},
      {"a record too short for its header", Part(Descriptor(1, 1), RootCodeImageData({1})), Failure::kUnusableRecord,
       39},
      {"a record too short for the local table it must take", Part(Descriptor(1, 1, 0x87), Bytes(768, 9)),
       Failure::kUnusableRecord, 40 + 1020},
      {"a minimum code size above 11", Part(Descriptor(1, 1), RootCodeImageData({1}, 12)), Failure::kCodeSizeTooLarge},
      {"65535 x 65535 pixels: 4 GiB", Part(Descriptor(65535, 65535), RootCodeImageData({1})), Failure::kTooLarge},
      {"just over 1 GiB of pixels", Part(Descriptor(65535, 16385), RootCodeImageData({1})), Failure::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    CallerBuffers caller;
    caller.info.bmiHeader.biSize = c.biSize;
    const gif::BitmapInfo before = caller.info;
    platform::MemorySource source(c.part);
    gif::GifImageDescriptor image{};
    const std::span<std::uint8_t> record = gif::AsBytes(caller.info).first(c.record_size);
    gif::GifReadResult result;
    EXPECT_FALSE(gif::DecodeGifImage(source, image, record, caller.pixels, result));
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(std::memcmp(&before, &caller.info, sizeof before), 0);
    EXPECT_EQ(caller.pixels, (gif::PixelArray{1, 2, 3}));
  }
}

TEST(DecoderRefusals, ABadRecordIsRefusedBeforeTheFileIsRead) {
  struct Case {
    const char* reason;
    std::uint32_t biSize;
    std::size_t record_size;
    bool null = false;  // no record at all
  };
  const Case cases[] = {
      {"biSize 12", 12, gif::kBitmapInfoSize},
      {"a record one byte short of its header", 40, 39},
      {"no record", 40, 0, true},
  };
  const Bytes part = Part(Descriptor(1, 1), RootCodeImageData({1}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    CallerBuffers caller;
    caller.info.bmiHeader.biSize = c.biSize;
    const gif::BitmapInfo before = caller.info;
    const std::span<std::uint8_t> record =
        c.null ? std::span<std::uint8_t>() : gif::AsBytes(caller.info).first(c.record_size);
    platform::MemorySource source(part);
    gif::GifImageDescriptor image{7, 7, 7, 7, 7};
    gif::GifReadResult result;
    EXPECT_FALSE(gif::DecodeGifImage(source, image, record, caller.pixels, result));
    EXPECT_EQ(result.failure, gif::GifReadFailure::kUnusableRecord);
    EXPECT_EQ(source.Position(), 0u) << "not a byte of the file is read";
    EXPECT_EQ(image.Width, 7) << "nor the descriptor filled";
    EXPECT_EQ(std::memcmp(&before, &caller.info, sizeof before), 0);
    EXPECT_EQ(caller.pixels, (gif::PixelArray{1, 2, 3}));
  }
}

TEST(Decoder, CountsTheRowsTheDataCompleted) {
  std::vector<int> twelve(12, 7);
  struct Case {
    const char* reason;
    Bytes part;
    int width, height, rows_complete;
  };
  const Case cases[] = {
      {"every pixel", Part(Descriptor(3, 4), RootCodeImageData(twelve)), 3, 4, 4},
      {"strings past the last row are dropped", Part(Descriptor(3, 3), RootCodeImageData(twelve)), 3, 3, 3},
      {"the end code in the third row", Part(Descriptor(3, 4), RootCodeImageData({1, 2, 3, 4, 5, 6, 7})), 3, 4, 2},
      {"the data stops at a row end, no end code",
       Part(Descriptor(3, 4), RootCodeImageData({1, 2, 3, 4, 5, 6}, 8, true, false)), 3, 4, 2},
      {"interlaced: rows in the order they are stored", Part(Descriptor(1, 8, 0x40), RootCodeImageData({1, 2, 3})), 1,
       8, 3},
      {"no data at all", Part(Descriptor(3, 4), {8, 0}), 3, 4, 0},
      {"rows without pixels are complete", Part(Descriptor(0, 5), {8, 0}), 0, 5, 5},
      {"no rows", Part(Descriptor(5, 0), {8, 0}), 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const Decoded decoded = DecodeImagePart(c.part);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.result.failure, gif::GifReadFailure::kNone);
    EXPECT_EQ(decoded.result.width, c.width);
    EXPECT_EQ(decoded.result.height, c.height);
    EXPECT_EQ(decoded.result.rows_complete, c.rows_complete);
  }
}

TEST(Decoder, FillsTheHeaderAndKeepsTheCallersOtherFields) {
  CallerBuffers caller;
  const Bytes part = Part(Descriptor(5, 3), RootCodeImageData({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  platform::MemorySource source(part);
  gif::GifImageDescriptor image{};
  ASSERT_TRUE(gif::DecodeGifImage(source, image, gif::AsBytes(caller.info), caller.pixels));
  const gif::BitmapInfoHeader& h = caller.info.bmiHeader;
  EXPECT_EQ(h.biWidth, 5);
  EXPECT_EQ(h.biHeight, 3);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biSizeImage, 24u);
  EXPECT_EQ(h.biClrUsed, 0xA5A5A5A5u);  // the caller's, untouched
  EXPECT_EQ(image.Width, 5);
  EXPECT_EQ(image.Height, 3);
  // The top picture row is the last one in memory; padding bytes are 0.
  const Bytes want{11, 12, 13, 14, 15, 0, 0, 0, 6, 7, 8, 9, 10, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0};
  EXPECT_EQ(Hex(caller.pixels), Hex(want));
}

TEST(Decoder, LocalTableOverlaysOnlyItsEntries) {
  CallerBuffers caller;
  Bytes part = Descriptor(1, 1, 0x81);  // 4 entries
  const Bytes table{10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
  part.insert(part.end(), table.begin(), table.end());
  const Bytes data = RootCodeImageData({3});
  part.insert(part.end(), data.begin(), data.end());
  gif::BitmapInfo before = caller.info;
  platform::MemorySource source(part);
  gif::GifImageDescriptor image{};
  ASSERT_TRUE(gif::DecodeGifImage(source, image, gif::AsBytes(caller.info), caller.pixels));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(caller.info.bmiColors[i].rgbRed, table[3 * i]);
    EXPECT_EQ(caller.info.bmiColors[i].rgbGreen, table[3 * i + 1]);
    EXPECT_EQ(caller.info.bmiColors[i].rgbBlue, table[3 * i + 2]);
    EXPECT_EQ(caller.info.bmiColors[i].rgbReserved, 0xA5);
  }
  EXPECT_EQ(std::memcmp(&before.bmiColors[4], &caller.info.bmiColors[4], 252 * 4), 0);
  EXPECT_EQ(source.Position(), part.size());
}

// Streams that end decoding early or late; in every case the decoder reads on to the
// terminator and no further.
TEST(Decoder, ReadsExactlyToTheTerminator) {
  struct Case {
    const char* reason;
    Bytes descriptor;
    Bytes data;
    Bytes rows;
  };
  // Codes 256, 1, 2, 3, 257 cut into one-byte sub-blocks, with more codes after the end code.
  const Bytes stream = testing_support::PackCodes({{256, 9}, {1, 9}, {2, 9}, {3, 9}, {257, 9}, {4, 9}, {5, 9}});
  Bytes tiny_blocks{8};
  const Bytes blocks = testing_support::SubBlocks(stream, 1);
  tiny_blocks.insert(tiny_blocks.end(), blocks.begin(), blocks.end());
  const Case cases[] = {
      {"the rows are full before the end code", Descriptor(2, 1), tiny_blocks, {1, 2}},
      {"the end code comes early, sub-blocks follow", Descriptor(4, 1), tiny_blocks, {1, 2, 3, 0}},
      {"a first size byte of 0: no data at all", Descriptor(2, 1), {8, 0}, {0, 0}},
      {"width 0: no pixels; the data is skipped", Descriptor(0, 3), tiny_blocks, {}},
      {"height 0: no pixels; the data is skipped", Descriptor(3, 0), tiny_blocks, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Bytes part = Part(c.descriptor, c.data);
    const std::size_t end = part.size();
    part.insert(part.end(), {0x2C, 0xFF, 0xFF});  // whatever follows is never read
    const Decoded decoded = DecodeImagePart(part);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(Hex(decoded.picture.rows), Hex(c.rows));
    EXPECT_EQ(decoded.consumed, end);
  }
}

// The encoder's codes for a picture, without the end code: the block terminator ends the
// stream, and the last string, which finishes the last row, must still be written.
Bytes WithoutEndCode(const Indices& picture) {
  std::vector<testing_support::Code> codes = ModelCodeStream(picture);
  codes.pop_back();
  Bytes part =
      Part(Descriptor(static_cast<std::uint16_t>(picture.width), static_cast<std::uint16_t>(picture.height)), {8});
  const Bytes blocks = testing_support::SubBlocks(testing_support::PackCodes(codes));
  part.insert(part.end(), blocks.begin(), blocks.end());
  return part;
}

// Each kind of picture is several tables long, so that the last table is decoded by the loop
// the kind chooses; the widths move where the stream ends against the rows, so that the last
// string is copied, walked, or runs over a row end.
TEST(Decoder, TheBlockTerminatorKeepsTheLastStringOnEveryLoop) {
  struct Kind {
    const char* name;
    int height;
    std::uint8_t (*pixel)(std::size_t i, std::mt19937& random);
  };
  const Kind kinds[] = {
      {"noise: root codes", 60, [](std::size_t, std::mt19937& random) { return std::uint8_t(random()); }},
      {"grain: short strings", 60,
       [](std::size_t i, std::mt19937& random) { return std::uint8_t(i % 256 / 16 * 4 + random() % 3); }},
      // 20 bytes a code: three tables, most strings copied from where they lie.
      {"a pattern of 100 values: long strings", 300,
       [](std::size_t i, std::mt19937&) { return std::uint8_t(i % 100); }},
  };
  std::mt19937 random(11);
  for (const Kind& kind : kinds) {
    for (int width = 600; width < 616; ++width) {
      SCOPED_TRACE(::testing::Message() << kind.name << ", " << width << " wide");
      Indices picture{width, kind.height, Bytes(static_cast<std::size_t>(width) * kind.height)};
      for (std::size_t i = 0; i < picture.rows.size(); ++i) picture.rows[i] = kind.pixel(i, random);
      const Decoded decoded = DecodeImagePart(WithoutEndCode(picture));
      ASSERT_TRUE(decoded.ok);
      EXPECT_EQ(decoded.result.rows_complete, picture.height);
      EXPECT_EQ(FirstDifference(decoded.picture.rows, picture.rows, static_cast<std::size_t>(width)), "");
    }
  }
}

TEST(Decoder, GoesOnWithAFullTableUntilAClearCode) {
  // 5000 root codes and no clear code after the first: the table fills after 3839 codes,
  // and the codes after that still decode, 12 bits wide.
  std::mt19937 random(7);
  std::vector<int> roots(5000);
  for (int& r : roots) r = static_cast<int>(random() % 256);
  const Decoded decoded = DecodeImagePart(Part(Descriptor(100, 50), RootCodeImageData(roots)));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(FirstDifference(decoded.picture.rows, Bytes(roots.begin(), roots.end()), 100), "");
}

TEST(Decoder, ReadsSizesAsUnsigned16Bits) {
  const Decoded decoded = DecodeImagePart(Part(Descriptor(40000, 1), RootCodeImageData({1, 2})));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.info.bmiHeader.biWidth, 40000);
  EXPECT_EQ(decoded.info.bmiHeader.biSizeImage, 40000u);
  EXPECT_EQ(decoded.picture.rows[1], 2);
}

TEST(Decoder, SmallestMinimumCodeSizesDecodeWithoutHarm) {
  // Code size 1: clear 2, end 3, 2-bit codes; root codes 0 and 1.
  const Decoded one = DecodeImagePart(Part(Descriptor(2, 1), RootCodeImageData({1, 0}, 1)));
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(Hex(one.picture.rows), Hex(Bytes{1, 0}));
  // Code size 0: clear 1, end 2, 1-bit codes. Any bits at all must be safe. The last 50
  // streams are longer than the decoder loads at once (eight sub-blocks), so that what
  // follows the end of decoding has to be skipped.
  std::mt19937 random(3);
  for (int trial = 0; trial < 250; ++trial) {
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    Bytes data{0};
    Bytes noise(trial < 200 ? 1 + random() % 40 : 2041 + random() % 2000);
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
    const Bytes blocks = testing_support::SubBlocks(noise);
    data.insert(data.end(), blocks.begin(), blocks.end());
    Bytes part = Part(Descriptor(7, 5), data);
    const std::size_t end = part.size();
    part.insert(part.end(), {0x2C, 0xFF, 0xFF});  // never read
    const Decoded decoded = DecodeImagePart(part);
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.consumed, end) << "read to the terminator and no further";
  }
}

// An array that held another picture ends as a fresh one would: what no string reached is
// zeroed after decoding, not before, so every case stops short of some pixels.
TEST(Decoder, AReusedArrayEndsAsAFreshOne) {
  struct Case {
    const char* reason;
    Bytes part;
  };
  const Indices picture = RandomIndices(37, 29, 5, 6);
  const Bytes whole = EncodeImagePart(picture);
  const Bytes interlaced = EncodeImagePart(picture, 0x40);
  const auto cut = [](const Bytes& part, std::size_t keep) {
    Bytes cut_part(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(keep));
    cut_part.push_back(0);  // the terminator, in the middle of the codes
    return cut_part;
  };
  const Case cases[] = {
      {"every pixel", whole},
      {"cut inside a row", cut(whole, whole.size() / 2)},
      {"cut early", cut(whole, 14)},
      {"interlaced, cut inside the second pass", cut(interlaced, interlaced.size() / 4)},
      {"no data at all", Part(Descriptor(37, 29), {8, 0})},
      {"the end code first", Part(Descriptor(5, 4), RootCodeImageData({}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const Decoded fresh = DecodeImagePart(c.part);
    ASSERT_TRUE(fresh.ok);
    gif::BitmapInfo info = gif::EmptyBitmapInfo();
    gif::PixelArray pixels(fresh.pixels.size() + 100, 0xEE);
    pixels.resize(fresh.pixels.size() / 3);  // another picture's bytes stay in the capacity
    platform::MemorySource source(c.part);
    gif::GifImageDescriptor image{};
    ASSERT_TRUE(gif::DecodeGifImage(source, image, gif::AsBytes(info), pixels));
    // Rows as the array holds them, bottom-up and padded.
    const auto stride = static_cast<std::size_t>(gif::RowStride(fresh.info.bmiHeader.biWidth, 8));
    EXPECT_EQ(FirstDifference(pixels, fresh.pixels, stride), "");
  }
}

TEST(Decoder, ReusesThePixelArrayAndZeroesIt) {
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels(64, 0xEE);
  pixels.reserve(1000);
  const std::uint8_t* const address = pixels.data();
  const Bytes part = Part(Descriptor(3, 2), RootCodeImageData({1, 2}));
  platform::MemorySource source(part);
  gif::GifImageDescriptor image{};
  ASSERT_TRUE(gif::DecodeGifImage(source, image, gif::AsBytes(info), pixels));
  // The same block, not a fresh one: a Load into a large enough array allocates nothing.
  EXPECT_EQ(pixels.data(), address);
  EXPECT_EQ(pixels.capacity(), 1000u);
  EXPECT_EQ(Hex(pixels), Hex(Bytes{0, 0, 0, 0, 1, 2, 0, 0}));
}

}  // namespace
}  // namespace codec_tests
