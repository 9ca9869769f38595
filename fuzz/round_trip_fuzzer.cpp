// Encode then decode arbitrary small pictures: the decoder must give back every index the
// encoder was handed, and read exactly the bytes the encoder wrote.
//
// Input: width (0..255), height (0..63), interlaced flag, then pixel bytes, repeated to
// fill the picture so that short inputs still make long runs and repeated strings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/image_buffer.h"
#include "codec/lzw_decoder.h"
#include "codec/lzw_encoder.h"
#include "platform/streams/byte_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::int32_t width = data[0];
  const std::int32_t height = data[1] % 64;
  const bool interlaced = (data[2] & 1) != 0;
  const std::uint8_t* values = data + 3;
  const std::size_t value_count = size - 3;

  gif::BitmapInfo info = gif::EightBitBitmapInfo(width, height);
  const std::size_t stride = static_cast<std::size_t>(gif::RowStride(width, 8));
  gif::PixelArray pixels(stride * static_cast<std::size_t>(height), 0);
  std::size_t next = 0;
  for (std::int32_t row = 0; row < height; ++row) {
    for (std::int32_t column = 0; column < width; ++column) {
      pixels[static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(column)] =
          value_count == 0 ? 0 : values[next++ % value_count];
    }
  }

  platform::MemorySink sink;
  gif::GifImageDescriptor written{};
  written.Flags = interlaced ? gif::kInterlaced : 0;
  gif::GifScreenDescriptor screen{};
  screen.Flags = 0xF7;  // a global table, so the image needs no local one
  if (!gif::EncodeGifImage(gif::AsBytes(info), pixels, sink, written, screen)) std::abort();

  gif::BitmapInfo decoded_info = gif::EmptyBitmapInfo();
  gif::PixelArray decoded;
  platform::MemorySource source(sink.Bytes());
  gif::GifImageDescriptor read{};
  if (!gif::DecodeGifImage(source, read, gif::AsBytes(decoded_info), decoded)) std::abort();
  if (source.Position() != sink.Bytes().size()) std::abort();
  if (decoded_info.bmiHeader.biWidth != width || decoded_info.bmiHeader.biHeight != height) std::abort();
  if (decoded != pixels) std::abort();
  return 0;
}
