#include "tests/support/hostile_gifs.h"

#include <algorithm>
#include <bit>
#include <random>

#include "codec/image_buffer.h"
#include "codec/lzw_encoder.h"
#include "platform/byte_stream.h"
#include "tests/support/code_packer.h"

namespace testing_support {
namespace {

constexpr int kClearCode = 256;  // every stream here uses minimum code size 8
constexpr int kEndCode = 257;

void Little16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// "GIF89a" and a 1 x 1 screen descriptor without a global colour table.
Bytes Start() { return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}; }

void ImageDescriptor(Bytes& out, std::uint16_t width, std::uint16_t height) {
  out.push_back(0x2C);
  out.resize(out.size() + 4, 0);  // Left, Top
  Little16(out, width);
  Little16(out, height);
  out.push_back(0);
}

Bytes ImageFile(std::uint16_t width, std::uint16_t height, const Bytes& codes) {
  Bytes out = Start();
  ImageDescriptor(out, width, height);
  out.push_back(8);
  const Bytes blocks = SubBlocks(codes);
  out.insert(out.end(), blocks.begin(), blocks.end());
  out.push_back(0x3B);
  return out;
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
  sink.Write(Start());
  sink.WriteByte(0x2C);
  gif::GifImageDescriptor image{};
  const gif::GifScreenDescriptor screen{};
  gif::EncodeGifImage(gif::AsBytes(info), pixels, sink, image, screen);
  sink.WriteByte(0x3B);
  return sink.bytes();
}

Bytes DeclaredSizeTinyStream(std::uint16_t width, std::uint16_t height) {
  CodePacker codes;
  codes.Put(kClearCode, 9);
  codes.Put(1, 9);
  codes.Put(kEndCode, 9);
  return ImageFile(width, height, codes.Finish());
}

Bytes ClearCodeRun(std::size_t bytes) {
  CodePacker codes;
  while (codes.size() < bytes) codes.Put(kClearCode, 9);
  codes.Put(kEndCode, 9);
  return ImageFile(64, 64, codes.Finish());
}

Bytes AlternatingClearAndRoot(std::size_t bytes) {
  CodePacker codes;
  std::size_t roots = 0;
  while (codes.size() < bytes) {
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
  Bytes out = Start();
  while (out.size() < bytes) {
    out.push_back(0x21);
    out.push_back(0xFE);  // a comment
    for (int block = 0; block < 4; ++block) {
      out.push_back(255);
      out.insert(out.end(), 255, static_cast<std::uint8_t>('x'));
    }
    out.push_back(0);
  }
  const Bytes image = DeclaredSizeTinyStream(1, 1);
  out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(Start().size()), image.end());
  return out;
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
