#include "tests/support/hostile_gifs.h"

#include <algorithm>
#include <bit>
#include <random>

#include "codec/gif_records.h"
#include "codec/image_buffer.h"
#include "codec/lzw_encoder.h"
#include "platform/streams/byte_stream.h"
#include "tests/support/code_packer.h"
#include "tests/support/gif_builder.h"

namespace testing_support {
namespace {

constexpr int kClearCode = 256;  // every stream here uses minimum code size 8
constexpr int kEndCode = 257;

// "GIF89a" and a 1 x 1 screen descriptor without a global colour table.
GifBuilder Start() {
  GifBuilder file;
  file.Header("GIF89a").Screen(1, 1, 0);
  return file;
}

// The one image: a descriptor of width x height, code size 8, the codes in full sub-blocks.
void AddImage(GifBuilder& file, std::uint16_t width, std::uint16_t height, const Bytes& codes) {
  file.Image(width, height, 0).ImageData(8, codes).Trailer();
}

Bytes ImageFile(std::uint16_t width, std::uint16_t height, const Bytes& codes) {
  GifBuilder file = Start();
  AddImage(file, width, height, codes);
  return file.Built();
}

// A clear code, root 1, the end code.
Bytes OnePixelCodes() {
  CodePacker codes;
  codes.Put(kClearCode, 9);
  codes.Put(1, 9);
  codes.Put(kEndCode, 9);
  return codes.Finish();
}

}  // namespace

Bytes EncodedNoise(int width, int height, std::uint32_t seed) {
  gif::BitmapInfo info = gif::EightBitBitmapInfo(width, height);
  const std::size_t stride = static_cast<std::size_t>(gif::RowStride(width, 8));
  Bytes pixels(stride * static_cast<std::size_t>(height));
  // Few colours in short runs: the strings grow and the table fills and clears many times.
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(random() % 7 * (i % 3));
  platform::MemorySink sink;
  sink.Write(Start().Raw(Bytes{gif::kImageSeparator}).Built());
  gif::GifImageDescriptor image{};
  const gif::GifScreenDescriptor screen{};
  gif::EncodeGifImage(gif::AsBytes(info), pixels, sink, image, screen);
  sink.WriteByte(gif::kTrailer);
  return sink.Bytes();
}

Bytes DeclaredSizeTinyStream(std::uint16_t width, std::uint16_t height) {
  return ImageFile(width, height, OnePixelCodes());
}

Bytes ClearCodeRun(std::size_t bytes) {
  CodePacker codes;
  while (codes.Size() < bytes) codes.Put(kClearCode, 9);
  codes.Put(kEndCode, 9);
  return ImageFile(64, 64, codes.Finish());
}

Bytes AlternatingClearAndRoot(std::size_t bytes) {
  CodePacker codes;
  std::size_t roots = 0;
  while (codes.Size() < bytes) {
    codes.Put(kClearCode, 9);
    codes.Put(static_cast<int>(roots++ % 256), 9);
  }
  codes.Put(kEndCode, 9);
  const auto height = static_cast<std::uint16_t>(std::min<std::size_t>(65535, roots / 4096 + 1));
  return ImageFile(4096, height, codes.Finish());
}

Bytes SkippedSubBlocks(std::size_t bytes) {
  CodePacker codes;
  codes.Put(kClearCode, 9);
  codes.Put(7, 9);
  Bytes data = codes.Finish();
  data.resize(std::max(bytes, data.size()), 0x5A);
  return ImageFile(1, 1, data);
}

Bytes ExtensionChain(std::size_t bytes) {
  GifBuilder file = Start();
  const std::vector<Bytes> comment(4, Bytes(255, 'x'));
  while (file.Built().size() < bytes) file.Extension(0xFE, comment);
  AddImage(file, 1, 1, OnePixelCodes());
  return file.Built();
}

Bytes DeepestStrings(int tables, std::uint16_t width, std::uint16_t height) {
  CodePacker codes;
  int width_bits = 9;
  for (int table = 0; table < tables; ++table) {
    codes.Put(kClearCode, width_bits);
    codes.Put(0, 9);
    // Before code k is read the decoder has stored k - 1 entries past the end code, so
    // NextCode is k and the width is the one that holds k.
    for (int k = kEndCode + 1; k < 4096; ++k) {
      width_bits = std::max(9, static_cast<int>(std::bit_width(static_cast<unsigned>(k))));
      codes.Put(k, width_bits);
    }
    width_bits = 12;
  }
  codes.Put(kEndCode, width_bits);
  return ImageFile(width, height, codes.Finish());
}

}  // namespace testing_support
