// WriteGifStream: the file framing around one image, byte by byte, what it refuses, and
// that a failing write ends it.
#include <gtest/gtest.h>

#include "codec/gif_records.h"
#include "codec/gif_stream_writer.h"
#include "platform/streams/byte_stream.h"
#include "tests/codec/test_helpers.h"
#include "tests/support/first_difference.h"

namespace codec_tests {
namespace {

// Reads a value stored low byte first: 2C 01 gives 0x012C, which is 300. The caller must make sure
// that at + 1 is still inside the bytes.
std::uint16_t Little16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Neighbours in a row differ by 7 and neighbours in a column by 3, so pixels or rows that slip by
// one show up. Values wrap at 256: x = 40, y = 0 gives 280, stored as 24.
Indices Pattern(int width, int height) {
  Indices picture{width, height, Bytes(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.rows[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(x * 7 + y * 3);
    }
  }
  return picture;
}

// Holds the record and the padded pixel array made from a picture. Both stay open to change, so a
// test can replace the palette or spoil a field before writing.
struct Buffer {
  gif::BitmapInfo info;
  Bytes pixels;
  explicit Buffer(const Indices& picture) { testing_support::ToImageBuffer(picture, info, pixels); }
};

TEST(StreamWriter, WritesTheFramingAroundOneImage) {
  // 300 x 200: the size bytes differ from each other and from their low halves.
  const Indices picture = Pattern(300, 200);
  Buffer buffer(picture);
  // Red, green and blue differ in every entry, so a swapped channel shows.
  for (int i = 0; i < gif::kPaletteEntries; ++i) {
    // The fourth byte, 0xEE, belongs to no colour. If it were written to the file, the three-byte
    // entries checked below would no longer line up.
    buffer.info.bmiColors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                static_cast<std::uint8_t>(i ^ 0x5A), 0xEE};
  }
  platform::MemorySink sink;
  ASSERT_TRUE(gif::WriteGifStream(gif::AsBytes(buffer.info), buffer.pixels, sink));
  const Bytes& file = sink.Bytes();
  // Makes sure that the fixed offsets read below, up to 791, lie inside the file.
  ASSERT_GT(file.size(), 800u);

  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
  EXPECT_EQ(Little16(file, 6), 300) << "screen width";
  EXPECT_EQ(Little16(file, 8), 200) << "screen height";
  // 0xF7 is 1 111 0 111 in binary: a global table is present, 7 + 1 bits of colour resolution, not
  // sorted, and 2^(7 + 1) = 256 entries.
  EXPECT_EQ(file[10], 0xF7) << "global table of 256 entries, 8-bit colour resolution";
  EXPECT_EQ(file[11], 0) << "background index";
  EXPECT_EQ(file[12], 0) << "aspect ratio";
  for (int i = 0; i < 256; ++i) {
    const gif::RgbQuad& entry = buffer.info.bmiColors[i];
    // The table starts at 13, after 6 bytes of signature and 7 of screen descriptor. Entry 255
    // takes bytes 778 to 780, which puts the image separator at 781.
    ASSERT_EQ(Hex(Bytes(file.begin() + 13 + 3 * i, file.begin() + 16 + 3 * i)),
              Hex(Bytes{entry.rgbRed, entry.rgbGreen, entry.rgbBlue}))
        << "colour " << i << ", red green blue";
  }
  EXPECT_EQ(file[781], 0x2C);
  EXPECT_EQ(Little16(file, 782), 0) << "image left";
  EXPECT_EQ(Little16(file, 784), 0) << "image top";
  EXPECT_EQ(Little16(file, 786), 300) << "image width";
  EXPECT_EQ(Little16(file, 788), 200) << "image height";
  EXPECT_EQ(file[790], 0x00) << "no local table, not interlaced";
  EXPECT_EQ(file[791], 8) << "LZW minimum code size";

  // Full sub-blocks of 255, at most one shorter last one, the terminator, the trailer, end.
  std::size_t at = 792;
  std::size_t blocks = 0;
  bool short_seen = false;
  // Steps from one length byte to the next, 1 + length bytes at a time, until a length of 0. The
  // bound on the file size ends the walk when the terminator is absent, and the size check after
  // the loop then fails before file[at] is read.
  while (at < file.size() && file[at] != 0) {
    // A length below 255 may occur once, as the last block, so finding another block after it is
    // an error.
    ASSERT_FALSE(short_seen) << "a sub-block after a short one, at " << at;
    short_seen = file[at] != 255;
    at += 1 + file[at];
    ++blocks;
  }
  EXPECT_GT(blocks, 1u);
  ASSERT_EQ(at + 2, file.size()) << "the terminator, then only the trailer";
  EXPECT_EQ(file[at], 0x00);
  EXPECT_EQ(file.back(), 0x3B);

  // Our reader gets the picture and the palette back (rgbReserved is not in a GIF).
  const Decoded decoded = ReadGifBytes(file);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(
      testing_support::FirstDifference(decoded.picture.rows, picture.rows, static_cast<std::size_t>(picture.width)),
      "");
  for (int i = 0; i < 256; ++i) {
    const gif::RgbQuad& got = decoded.info.bmiColors[i];
    const gif::RgbQuad& want = buffer.info.bmiColors[i];
    ASSERT_EQ(Hex(Bytes{got.rgbRed, got.rgbGreen, got.rgbBlue}), Hex(Bytes{want.rgbRed, want.rgbGreen, want.rgbBlue}))
        << i;
  }
}

// With 11 rows all four interlace passes have rows: 0 and 8, then 4, then 2, 6 and 10, then the
// odd ones. The flags byte is at 790 again because the global table keeps its 256 entries whatever
// the picture's size.
TEST(StreamWriter, AnInterlacedImageIsMarkedAndReadsBack) {
  const Indices picture = Pattern(5, 11);
  Buffer buffer(picture);
  platform::MemorySink sink;
  ASSERT_TRUE(gif::WriteGifStream(gif::AsBytes(buffer.info), buffer.pixels, sink, gif::kInterlaced));
  EXPECT_EQ(sink.Bytes()[790], 0x40) << "interlaced, still no local table";
  const Decoded decoded = ReadGifBytes(sink.Bytes());
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(
      testing_support::FirstDifference(decoded.picture.rows, picture.rows, static_cast<std::size_t>(picture.width)),
      "");
}

// Each case changes one thing through a plain function pointer, which a lambda without captures
// converts to. The empty sink shows that the refusal comes before the first byte is written, so a
// caller is not left with half a header.
TEST(StreamWriter, RefusesWhatTheEncoderRefusesAndWritesNothing) {
  struct Case {
    const char* reason;
    void (*spoil)(gif::BitmapInfo&, Bytes&);
  };
  const Case cases[] = {
      {"biSize 108", [](gif::BitmapInfo& info, Bytes&) { info.bmiHeader.biSize = 108; }},
      {"4 bits per pixel", [](gif::BitmapInfo& info, Bytes&) { info.bmiHeader.biBitCount = 4; }},
      {"compressed", [](gif::BitmapInfo& info, Bytes&) { info.bmiHeader.biCompression = 1; }},
      {"negative height", [](gif::BitmapInfo& info, Bytes&) { info.bmiHeader.biHeight = -3; }},
      {"wider than a GIF can say", [](gif::BitmapInfo& info, Bytes&) { info.bmiHeader.biWidth = 65536; }},
      {"one pixel byte short", [](gif::BitmapInfo&, Bytes& pixels) { pixels.pop_back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Built anew for each case, so that one spoiled field does not carry over into the next.
    Buffer buffer(Pattern(3, 3));
    c.spoil(buffer.info, buffer.pixels);
    platform::MemorySink sink;
    EXPECT_FALSE(gif::WriteGifStream(gif::AsBytes(buffer.info), buffer.pixels, sink));
    EXPECT_TRUE(sink.Bytes().empty());
  }
}

// Takes `allowed` bytes, then fails every write.
class FailingSink final : public platform::ByteSink {
 public:
  explicit FailingSink(std::size_t allowed) : allowed_(allowed) {}
  // Takes a write whole or not at all: with 5 bytes left, a write of 6 fails and uses up none of
  // them. After that failed_ stays set, so even a write that would fit is refused.
  bool Write(std::span<const std::uint8_t> bytes) override {
    // Counted before the outcome is known and reset on success, so the number includes the failed
    // write itself: 1 means that nothing followed it.
    ++writes_after_failure_;
    if (failed_ || bytes.size() > allowed_) {
      failed_ = true;
      return false;
    }
    writes_after_failure_ = 0;
    allowed_ -= bytes.size();
    return true;
  }
  bool Failed() const { return failed_; }
  int WritesAfterFailure() const { return writes_after_failure_; }

 private:
  std::size_t allowed_;
  bool failed_ = false;
  int writes_after_failure_ = 0;
};

// The complete write comes first because the last two limits are measured from the end of the
// file: size - 2 leaves no room for the terminator, size - 1 none for the trailer. With 7 bytes
// the signature fits and the screen descriptor does not; with 781 the table fits and the separator
// does not.
TEST(StreamWriter, AFailedWriteEndsTheCallAtOnce) {
  Buffer buffer(Pattern(300, 200));
  platform::MemorySink whole;
  ASSERT_TRUE(gif::WriteGifStream(gif::AsBytes(buffer.info), buffer.pixels, whole));
  const std::size_t size = whole.Bytes().size();
  // In the header, the screen descriptor, the table, the separator, the image descriptor,
  // the code size, the sub-blocks, the terminator and the trailer.
  for (const std::size_t allowed : {std::size_t{0}, std::size_t{7}, std::size_t{100}, std::size_t{781},
                                    std::size_t{785}, std::size_t{791}, std::size_t{2000}, size - 2, size - 1}) {
    SCOPED_TRACE(::testing::Message() << "a sink that fails after " << allowed << " bytes");
    FailingSink sink(allowed);
    EXPECT_FALSE(gif::WriteGifStream(gif::AsBytes(buffer.info), buffer.pixels, sink));
    EXPECT_TRUE(sink.Failed());
    EXPECT_EQ(sink.WritesAfterFailure(), 1) << "no write after the failed one";
  }
}

}  // namespace
}  // namespace codec_tests
