// What the encoder refuses, how it frames its output, and the code-width schedule it follows.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "codec/lzw_encoder.h"
#include "platform/streams/byte_stream.h"
#include "tests/codec/test_helpers.h"
#include "tests/support/first_difference.h"

namespace codec_tests {
namespace {

// Encodes random 8-bit pictures into a memory sink and checks the bytes, the returned descriptor
// and the refusals. The descriptor passes both ways: its Flags carry the caller's wishes in, and a
// success writes the final fields back. The output is read by fixed offsets: 9 descriptor bytes,
// 768 bytes of local table if there is one, the code size byte, then sub-blocks. The two stream
// readers start at offset 10, so they hold only for parts without a local table.
struct Picture {
  gif::BitmapInfo info;
  Bytes pixels;
  explicit Picture(const Indices& indices) { testing_support::ToImageBuffer(indices, info, pixels); }
};

// Pixels with a null data pointer, as in the default argument, select the picture's own array. The
// default screen flags have bit 0x80 set, which announces a global table, so no local table is
// added unless the descriptor asks for one.
bool Encode(const Picture& picture, platform::MemorySink& sink, gif::GifImageDescriptor& image,
            std::uint8_t screen_flags = 0xF7, std::span<const std::uint8_t> pixels = {}) {
  const gif::GifScreenDescriptor screen{0, 0, screen_flags, 0, 0};
  return gif::EncodeGifImage(gif::AsBytes(picture.info), pixels.data() ? pixels : picture.pixels, sink, image, screen);
}

// Every field as text, so that a comparison covers the whole record and a failure shows it.
std::string Fields(const gif::GifImageDescriptor& d) {
  std::ostringstream text;
  // Flags goes through int because a stream would print a byte as a character. It comes last
  // because std::hex stays in force for every later number.
  text << "Left " << d.Left << " Top " << d.Top << " Width " << d.Width << " Height " << d.Height << " Flags 0x"
       << std::hex << int{d.Flags};
  return text.str();
}

// A descriptor no successful call leaves as it is: with screen flags 0x00 a success sets
// Width and Height to the picture's and adds a local table to Flags.
constexpr gif::GifImageDescriptor kSentinel{0x1111, 0x2222, 0x3333, 0x4444, 0x00};

TEST(EncoderRefusals, WriteNothingAndLeaveTheDescriptor) {
  struct Case {
    const char* reason;
    // Each case starts from a fresh valid 3x2 picture and changes a single header field, so no
    // case inherits another's damage.
    void (*spoil)(gif::BitmapInfoHeader&);
  };
  const Case cases[] = {
      {"1 bit per pixel", [](gif::BitmapInfoHeader& h) { h.biBitCount = 1; }},
      {"4 bits per pixel", [](gif::BitmapInfoHeader& h) { h.biBitCount = 4; }},
      {"24 bits per pixel", [](gif::BitmapInfoHeader& h) { h.biBitCount = 24; }},
      {"compressed", [](gif::BitmapInfoHeader& h) { h.biCompression = 1; }},
      {"negative width", [](gif::BitmapInfoHeader& h) { h.biWidth = -3; }},
      {"negative height", [](gif::BitmapInfoHeader& h) { h.biHeight = -2; }},
      {"biSize 108", [](gif::BitmapInfoHeader& h) { h.biSize = 108; }},
      {"wider than a GIF can say", [](gif::BitmapInfoHeader& h) { h.biWidth = 65536; }},
      {"higher than a GIF can say", [](gif::BitmapInfoHeader& h) { h.biHeight = 65536; }},
  };
  // The sentinel must be one a success changes, or the test proves nothing.
  {
    Picture picture(RandomIndices(3, 2, 1));
    platform::MemorySink sink;
    gif::GifImageDescriptor image = kSentinel;
    ASSERT_TRUE(Encode(picture, sink, image, 0x00));
    ASSERT_NE(Fields(image), Fields(kSentinel));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Picture picture(RandomIndices(3, 2, 1));
    c.spoil(picture.info.bmiHeader);
    platform::MemorySink sink;
    gif::GifImageDescriptor image = kSentinel;
    EXPECT_FALSE(Encode(picture, sink, image, 0x00));
    // An empty sink shows that the refusal came before the first byte went out, so a caller has no
    // partial image to undo.
    EXPECT_TRUE(sink.Bytes().empty());
    EXPECT_EQ(Fields(image), Fields(kSentinel));
  }
}

TEST(EncoderRefusals, BuffersShorterThanTheHeaderSays) {
  Picture picture(RandomIndices(5, 3, 2));
  gif::GifImageDescriptor image = kSentinel;
  const gif::GifScreenDescriptor screen{0, 0, 0x00, 0, 0};
  platform::MemorySink sink;
  // This is a view of picture.info, not a copy: the later changes to biSizeImage and biClrUsed
  // reach the encoder through it.
  const auto record = gif::AsBytes(picture.info);
  // The pixel array must hold stride x height = 24 bytes, whatever biSizeImage claims.
  picture.info.bmiHeader.biSizeImage = 1;
  // A row of 5 pixels is padded to a stride of 8, and 8 x 3 = 24, so 23 bytes are one too few. The
  // next call likewise gives one byte less than the 40-byte header.
  EXPECT_FALSE(gif::EncodeGifImage(record, std::span(picture.pixels).first(23), sink, image, screen));
  EXPECT_FALSE(gif::EncodeGifImage(record.first(39), picture.pixels, sink, image, screen));
  // 256 palette entries (biClrUsed 0) must be there; 16 entries with biClrUsed 16.
  EXPECT_FALSE(gif::EncodeGifImage(record.first(40 + 1020), picture.pixels, sink, image, screen));
  EXPECT_TRUE(sink.Bytes().empty());
  EXPECT_EQ(Fields(image), Fields(kSentinel));
  picture.info.bmiHeader.biClrUsed = 16;
  EXPECT_TRUE(gif::EncodeGifImage(record.first(40 + 64), picture.pixels, sink, image, screen));
}

TEST(Encoder, WritesALocalTableWhenThereIsNoGlobalOne) {
  struct Case {
    const char* reason;
    // A local table adds 0x87: 0x80 for its presence and 7 for its size, 2 << 7 = 256 entries. The
    // caller's other bits are kept, so 0x40 becomes 0xC7 and 0x38 becomes 0xBF.
    std::uint8_t screen_flags, image_flags, want_flags;
    bool want_table;
  };
  const Case cases[] = {
      {"global table: none local, Flags as given", 0xF7, 0x00, 0x00, false},
      {"no global table", 0x00, 0x00, 0x87, true},
      {"no global table, interlaced", 0x00, 0x40, 0xC7, true},
      {"local table asked for although a global one exists", 0xF7, 0x80, 0x87, true},
      {"the caller's sort bit and reserved bits are kept", 0x00, 0x38, 0xBF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Picture picture(RandomIndices(4, 4, 3));
    picture.info.bmiHeader.biClrUsed = 2;  // entries past the count go out as 0, 0, 0
    platform::MemorySink sink;
    gif::GifImageDescriptor image{};
    image.Flags = c.image_flags;
    ASSERT_TRUE(Encode(picture, sink, image, c.screen_flags));
    const Bytes& out = sink.Bytes();
    EXPECT_EQ(out[8], c.want_flags);
    EXPECT_EQ(image.Flags, c.want_flags);
    const std::size_t code_size_at = c.want_table ? 9 + 768 : 9;
    EXPECT_EQ(out[code_size_at], 8);
    if (c.want_table) {
      const gif::RgbQuad& one = picture.info.bmiColors[1];
      // A GIF table stores red, green, blue, while RgbQuad holds blue first, so the expected bytes
      // are picked by field and not copied from memory.
      EXPECT_EQ(Hex(Bytes(out.begin() + 9, out.begin() + 15)),
                Hex(Bytes{picture.info.bmiColors[0].rgbRed, picture.info.bmiColors[0].rgbGreen,
                          picture.info.bmiColors[0].rgbBlue, one.rgbRed, one.rgbGreen, one.rgbBlue}));
      EXPECT_EQ(testing_support::FirstDifference(Bytes(out.begin() + 15, out.begin() + 9 + 768), Bytes(762, 0)), "");
    }
  }
}

TEST(Encoder, TakesTheFirst256EntriesOfAnOversizedPalette) {
  Picture picture(RandomIndices(4, 4, 4));
  platform::MemorySink full, oversized;
  gif::GifImageDescriptor image{};
  ASSERT_TRUE(Encode(picture, full, image, 0x00));
  picture.info.bmiHeader.biClrUsed = 300;
  // The first call has filled in the size and the local table bit. Resetting them gives both calls
  // the same input, so that only biClrUsed differs.
  image = {};
  ASSERT_TRUE(Encode(picture, oversized, image, 0x00));
  EXPECT_EQ(Hex(oversized.Bytes()), Hex(full.Bytes()));
}

TEST(Encoder, PicturesWithoutPixelsGetAClearAndAnEndCode) {
  for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    Picture picture(Indices{width, height, {}});
    platform::MemorySink sink;
    gif::GifImageDescriptor image{};
    ASSERT_TRUE(Encode(picture, sink, image, 0xF7, Bytes{}));
    const Bytes data(sink.Bytes().begin() + 9, sink.Bytes().end());
    // Codes are packed from the lowest bit up: 256 + (257 << 9) = 0x20300, which is 00 03 02 in
    // byte order. Before it stand code size 8 and sub-block length 3, after it the terminator.
    EXPECT_EQ(Hex(data), Hex(Bytes{0x08, 0x03, 0x00, 0x03, 0x02, 0x00})) << width << "x" << height;
  }
}

// The data sub-blocks of an image part, as (size, payload) with the terminator last.
std::vector<std::size_t> SubBlockSizes(const Bytes& part) {
  std::vector<std::size_t> sizes;
  std::size_t at = 10;  // descriptor and code size byte
  while (at < part.size()) {
    sizes.push_back(part[at]);
    // The terminator is listed too, as a 0 that leaves the sum of the sizes unchanged. A part that
    // ends without one gives a list with no final 0.
    if (part[at] == 0) break;
    at += 1 + part[at];
  }
  return sizes;
}

TEST(Encoder, FillsEverySubBlockButTheLast) {
  // Grow a one-row noise picture until its code stream is exactly 255, 256 and 510 bytes.
  const std::pair<std::size_t, std::vector<std::size_t>> wanted[] = {
      {255, {255, 0}}, {256, {255, 1, 0}}, {510, {255, 255, 0}}, {254, {254, 0}}};
  for (const auto& [length, sizes] : wanted) {
    // The noise decides how the stream grows with the width, so a wanted length could be stepped
    // over. Without this flag, the loop would then pass without having compared anything.
    bool found = false;
    for (int width = 1; width < 1000 && !found; ++width) {
      const Bytes part = EncodeImagePart(RandomIndices(width, 1, 5));
      std::size_t stream = 0;
      const std::vector<std::size_t> got = SubBlockSizes(part);
      for (std::size_t s : got) stream += s;
      if (stream != length) continue;
      found = true;
      EXPECT_EQ(got, sizes) << "a stream of " << length << " bytes";
      EXPECT_EQ(part.back(), 0);
    }
    EXPECT_TRUE(found) << "no width gave a stream of " << length << " bytes";
  }
}

// Reads an encoder's code stream back with the width schedule a standard decoder follows,
// and returns how many codes lay between consecutive clear codes, and their widths.
struct Schedule {
  // A count is stored only when a clear code closes it, so the codes between the last clear and
  // the end code are not in the list.
  std::vector<int> codes_between_clears;
  std::vector<int> clear_widths;
  bool first_code_after_clear_is_a_pixel = true;
};

Schedule ReadSchedule(const Bytes& part) {
  // Codes may straddle two sub-blocks, so the payloads are joined before any bits are taken.
  Bytes stream;
  for (std::size_t at = 10; at < part.size() && part[at] != 0; at += 1 + part[at]) {
    stream.insert(stream.end(), part.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                  part.begin() + static_cast<std::ptrdiff_t>(at) + 1 + part[at]);
  }
  Schedule schedule;
  std::uint64_t bits = 0;
  // The first free table entry is 258, after 256 pixel values, clear and end. The -1 keeps the
  // opening clear code from recording a count.
  int held = 0, width = 9, next = 258, since_clear = -1;
  std::size_t position = 0;
  bool first = true;
  for (;;) {
    while (held < width && position < stream.size()) {
      bits |= std::uint64_t{stream[position++]} << held;
      held += 8;
    }
    if (held < width) break;
    const int code = static_cast<int>(bits & ((1u << width) - 1));
    bits >>= width;
    held -= width;
    if (code == 256) {
      if (since_clear >= 0) schedule.codes_between_clears.push_back(since_clear);
      // The width is recorded before the reset to 9, since the clear code itself was read at the
      // old width.
      schedule.clear_widths.push_back(width);
      width = 9;
      next = 258;
      since_clear = 0;
      first = true;
      continue;
    }
    if (code == 257) break;
    if (first && code > 255) schedule.first_code_after_clear_is_a_pixel = false;
    // The first code after a clear stores no entry, having no string before it. Each later one
    // stores one: the 255th code brings next to 258 + 254 = 512, so the 256th is read at 10 bits.
    // Growth stops at 12 bits and 4096 entries.
    if (!first && next < 4096 && ++next >= (1 << width) && width < 12) ++width;
    first = false;
    ++since_clear;
  }
  return schedule;
}

// Entries 258 to 4095 number 3838, and the first code stores none, so the 3839th code fills the
// table and the clear follows at 12 bits. The picture has 30 000 noise pixels so that several full
// tables occur.
TEST(Encoder, ClearsTheTableEvery3839Codes) {
  const Schedule schedule = ReadSchedule(EncodeImagePart(RandomIndices(300, 100, 6)));
  ASSERT_GE(schedule.codes_between_clears.size(), 3u);
  for (int count : schedule.codes_between_clears) EXPECT_EQ(count, 3839);
  EXPECT_EQ(schedule.clear_widths[0], 9);
  for (std::size_t i = 1; i < schedule.clear_widths.size(); ++i) EXPECT_EQ(schedule.clear_widths[i], 12);
  EXPECT_TRUE(schedule.first_code_after_clear_is_a_pixel);
}

}  // namespace
}  // namespace codec_tests
