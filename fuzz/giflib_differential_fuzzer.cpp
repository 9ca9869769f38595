// Our reader against giflib, an independent peer, on valid code streams of every shape:
// each input is turned into a legal LZW stream (any code the table allows at that point,
// including a code equal to NextCode, clear codes anywhere, a full table left in use) for
// a small picture with minimum code size 2..8, in sub-blocks of any size, interlaced or
// not. giflib and we must read the same indices. (On damaged data the two are meant to
// differ, so only legal streams are compared.)

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/gif_reader.h"
#include "codec/image_buffer.h"
#include "platform/streams/byte_stream.h"
#include "tests/support/code_packer.h"
#include "tests/support/giflib_decoder.h"

namespace {

using testing_support::Bytes;

// ---- A legal stream from arbitrary bytes --------------------------------------------------

class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return position_ >= size_; }
  unsigned Next() {  // 16 bits, 0 once the input is used up
    unsigned value = 0;
    for (int i = 0; i < 2; ++i) value = value << 8 | (position_ < size_ ? data_[position_++] : 0);
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Codes as an encoder may legally send them, at the widths a decoder reads them, until the
// strings cover `pixels`. The table is tracked as a decoder builds it: one entry per code
// after the first of a table, none once 4096 codes exist.
Bytes LegalCodeStream(Choices& choices, int min_code_size, std::size_t pixels) {
  const int clear = 1 << min_code_size;
  const int end = clear + 1;
  std::array<std::size_t, 4096> length{};  // string length of each code
  std::fill(length.begin(), length.begin() + clear, 1);
  testing_support::CodePacker packer;
  int width = min_code_size + 1;
  int next = end + 1;
  bool first = true;  // just after a clear code: a root must come
  int previous = 0;
  int roots_left = 0;  // a run of root codes still to send
  packer.Put(clear, width);
  for (std::size_t produced = 0; produced < pixels;) {
    // Two bits of each choice pick the kind of code, so that the fuzzer reaches the rare
    // shapes (a table filled up by runs of root codes, the newest entries, NextCode) from
    // short inputs.
    const int newest = next < 4096 ? next : 4095;  // NextCode itself while it can be sent
    int code;
    if (roots_left > 0) {
      --roots_left;
      code = (previous + 1) % clear;
    } else {
      const unsigned choice = choices.Next();
      switch (first ? 0 : choice >> 14) {
        case 0: code = static_cast<int>(choice % static_cast<unsigned>(clear)); break;
        case 1: code = static_cast<int>((choice & 0x3FFF) % static_cast<unsigned>(newest + 1)); break;
        case 2: code = std::max(0, newest - static_cast<int>(choice & 15)); break;
        default:
          code = clear;
          if ((choice & 0xFF) != 0xFF) {
            roots_left = static_cast<int>(choice & 0xFF);
            code = previous % clear;
          }
          break;
      }
    }
    if (code == end) code = clear;  // the end code comes only once the picture is full
    packer.Put(code, width);
    if (code == clear) {
      width = min_code_size + 1;
      next = end + 1;
      first = true;
      continue;
    }
    std::size_t string = length[static_cast<std::size_t>(code)];
    if (!first) {
      if (code == next) string = length[static_cast<std::size_t>(previous)] + 1;
      if (next < 4096) {
        length[static_cast<std::size_t>(next)] = length[static_cast<std::size_t>(previous)] + 1;
        if (++next >= 1 << width && width < 12) ++width;
      }
    }
    first = false;
    produced += string;
    previous = code;
  }
  packer.Put(end, width);
  return packer.Finish();
}

void Little16(Bytes& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const int min_code_size = 2 + data[0] % 7;  // 2..8
  const int width = 1 + data[1];              // 1..256
  const int height = 1 + data[2] % 64;
  const bool interlaced = (data[3] & 1) != 0;
  const std::size_t block = 1 + data[4] % 255;
  Choices choices(data + 5, size - 5);
  const Bytes codes = LegalCodeStream(choices, min_code_size, static_cast<std::size_t>(width * height));

  Bytes file{'G', 'I', 'F', '8', '9', 'a'};
  Little16(file, width);
  Little16(file, height);
  file.push_back(static_cast<std::uint8_t>(0x80 | (min_code_size - 1)));  // a global table
  file.push_back(0);
  file.push_back(0);
  for (int i = 0; i < 3 << min_code_size; ++i) file.push_back(static_cast<std::uint8_t>(i));
  file.push_back(0x2C);
  Little16(file, 0);
  Little16(file, 0);
  Little16(file, width);
  Little16(file, height);
  file.push_back(interlaced ? 0x40 : 0);
  file.push_back(static_cast<std::uint8_t>(min_code_size));
  const Bytes blocks = testing_support::SubBlocks(codes, block);
  file.insert(file.end(), blocks.begin(), blocks.end());
  file.push_back(0x3B);

  const testing_support::GiflibImage theirs = testing_support::DecodeWithGiflib(file);
  if (!theirs.ok) std::abort();  // giflib reads every legal stream

  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  platform::MemorySource source(file);
  if (!gif::ReadGifStream(source, gif::AsBytes(info), pixels)) std::abort();
  const std::size_t stride = static_cast<std::size_t>(gif::RowStride(width, 8));
  for (int y = 0; y < height; ++y) {
    if (std::memcmp(pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride,
                    theirs.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                    static_cast<std::size_t>(width)) != 0) {
      std::abort();
    }
  }
  return 0;
}
