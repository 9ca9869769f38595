/*
 * Runs the encoder and the decoder on bytes in memory and builds the pictures and code streams
 * that the suites feed them. Encoding turns top-down indices into a padded image buffer first;
 * both decoding helpers start from an empty record, note how far the source was read, and end in
 * FillPicture, which turns the pixels back into top-down rows. RootCodeImageData packs its codes
 * without the encoder, so a decoder can be given streams that the encoder need not produce.
 */
#include "tests/codec/test_helpers.h"

#include <cstdio>
#include <random>

#include "codec/gif_reader.h"
#include "codec/lzw_decoder.h"
#include "codec/lzw_encoder.h"
#include "platform/streams/byte_stream.h"
#include "tests/support/corpus.h"

namespace codec_tests {

Bytes EncodeImagePart(const Indices& picture, std::uint8_t flags) {
  gif::BitmapInfo info;
  Bytes pixels;
  testing_support::ToImageBuffer(picture, info, pixels);
  platform::MemorySink sink;
  gif::GifImageDescriptor image{};
  image.Flags = flags;
  const gif::GifScreenDescriptor screen{0, 0, 0xF7, 0, 0};
  // A refusal comes back as an empty byte vector, so callers see it as missing output. The screen
  // flags 0xF7 announce a global table of 256 colours.
  if (!gif::EncodeGifImage(gif::AsBytes(info), pixels, sink, image, screen)) return {};
  return sink.Bytes();
}

namespace {

void FillPicture(Decoded& decoded) {
  // After a failure the picture keeps its default state, and no rows are derived from the record
  // and pixels.
  if (!decoded.ok) return;
  decoded.picture.width = decoded.info.bmiHeader.biWidth;
  decoded.picture.height = decoded.info.bmiHeader.biHeight;
  decoded.picture.rows = testing_support::TopDownRows(decoded.info, decoded.pixels);
}

}  // namespace

Decoded DecodeImagePart(const Bytes& image_part) {
  Decoded decoded;
  decoded.info = gif::EmptyBitmapInfo();
  platform::MemorySource source(image_part);
  gif::GifImageDescriptor image{};
  decoded.ok = gif::DecodeGifImage(source, image, gif::AsBytes(decoded.info), decoded.pixels, decoded.result);
  // Noted after failures too, so a test can check how far the decoder read before it gave up.
  decoded.consumed = source.Position();
  FillPicture(decoded);
  return decoded;
}

Decoded ReadGifBytes(const Bytes& file) {
  Decoded decoded;
  decoded.info = gif::EmptyBitmapInfo();
  platform::MemorySource source(file);
  decoded.ok = gif::ReadGifStream(source, gif::AsBytes(decoded.info), decoded.pixels, decoded.result);
  decoded.consumed = source.Position();
  FillPicture(decoded);
  return decoded;
}

// Left and top are 0, and the sizes go low byte first: a width of 300 becomes 2C 01.
Bytes Descriptor(std::uint16_t width, std::uint16_t height, std::uint8_t flags) {
  return {0,
          0,
          0,
          0,
          static_cast<std::uint8_t>(width),
          static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height),
          static_cast<std::uint8_t>(height >> 8),
          flags};
}

Bytes RootCodeImageData(const std::vector<int>& roots, int min_code_size, bool clear_first, bool end_code) {
  const int clear = 1 << min_code_size;
  int width = min_code_size + 1;
  // The two codes after the roots are clear and end, so with a minimum code size of 8 they are 256
  // and 257 and the first free entry is 258.
  int next = clear + 2;
  std::vector<testing_support::Code> codes;
  if (clear_first) codes.push_back({clear, width});
  for (std::size_t i = 0; i < roots.size(); ++i) {
    codes.push_back({roots[i], width});
    // Every code after the first of a table stores one entry; the width grows once the
    // entry just below the next power of two has been stored.
    if (i > 0 && next < 4096) {
      ++next;
      // With a minimum code size of 8, the 255th root brings next from 511 to 512, so 255 roots
      // are written in 9 bits and the 256th in 10. The width stops at 12 bits, the most GIF
      // allows.
      if (next >= (1 << width) && width < 12) ++width;
    }
  }
  if (end_code) codes.push_back({clear + 1, width});
  Bytes data{static_cast<std::uint8_t>(min_code_size)};
  const Bytes blocks = testing_support::SubBlocks(testing_support::PackCodes(codes));
  data.insert(data.end(), blocks.begin(), blocks.end());
  return data;
}

Indices MakePicture(int width, int height, const std::vector<std::uint8_t>& rows) {
  return Indices{width, height, rows};
}

// `values` must be at least 1, as it is the divisor; above 256 the cast would wrap.
Indices RandomIndices(int width, int height, unsigned seed, int values) {
  std::mt19937 random(seed);
  Indices picture{width, height, Bytes(static_cast<std::size_t>(width) * height)};
  for (std::uint8_t& p : picture.rows) p = static_cast<std::uint8_t>(random() % values);
  return picture;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::uint8_t byte : bytes) {
    char two[4];
    // Two digits, a space and the closing zero just fill the 4 chars. The last space is dropped
    // afterwards: 0A and FF give "0A FF".
    std::snprintf(two, sizeof two, "%02X ", byte);
    text += two;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace codec_tests
