// The decoder on an arbitrary image part, as the reader hands it over after a valid header.
// A refusal must leave the caller's buffers alone; a success must fill them consistently,
// leave the stream just after a block terminator and, on a picture small enough to check
// quickly, give the pixels and the rows completed of the plain decoder of tests/support.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/image_buffer.h"
#include "codec/lzw_decoder.h"
#include "fuzz/allocation_limit.h"
#include "platform/streams/byte_stream.h"
#include "tests/support/plain_lzw_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A recognisable caller's record and pixel array, to see what the call changed.
  gif::BitmapInfo info;
  std::memset(&info, 0xA5, sizeof info);
  info.bmiHeader.biSize = 40;
  const gif::BitmapInfo before = info;
  gif::PixelArray pixels{1, 2, 3};

  platform::MemorySource file({data, size});
  gif::GifImageDescriptor image{};
  gif::GifReadResult result;
  bool ok;
  {
    const fuzzing::LimitedAllocations limit;
    ok = gif::DecodeGifImage(file, image, gif::AsBytes(info), pixels, result);
  }

  if (!ok) {
    if (std::memcmp(&info, &before, sizeof info) != 0) std::abort();
    if (pixels != gif::PixelArray{1, 2, 3}) std::abort();
    return 0;
  }
  if (file.Position() > size + 1024) std::abort();
  // Just after the terminator, or past the end where the missing bytes stood for it.
  if (file.Position() <= size && (file.Position() == 0 || data[file.Position() - 1] != 0)) std::abort();

  const gif::BitmapInfoHeader& h = info.bmiHeader;
  if (h.biWidth != image.Width || h.biHeight != image.Height) std::abort();
  const std::int64_t stride = gif::RowStride(h.biWidth, 8);
  if (pixels.size() != static_cast<std::size_t>(stride * h.biHeight)) std::abort();
  if (h.biSizeImage != pixels.size()) std::abort();
  if (h.biXPelsPerMeter != before.bmiHeader.biXPelsPerMeter || h.biClrUsed != before.bmiHeader.biClrUsed) {
    std::abort();
  }
  // Row padding is 0, though nothing zeroed the array before decoding.
  for (std::int64_t row = 0; row < h.biHeight; ++row) {
    for (std::int64_t column = h.biWidth; column < stride; ++column) {
      if (pixels[static_cast<std::size_t>(row * stride + column)] != 0) std::abort();
    }
  }
  // A local table covers entries 0..n-1 and never rgbReserved; the rest is the caller's.
  const int local = (image.Flags & gif::kColourTablePresent) ? gif::ColourTableEntries(image.Flags) : 0;
  for (int i = 0; i < gif::kPaletteEntries; ++i) {
    if (info.bmiColors[i].rgbReserved != before.bmiColors[i].rgbReserved) std::abort();
    if (i >= local && std::memcmp(&info.bmiColors[i], &before.bmiColors[i], 4) != 0) std::abort();
  }

  // The loops copy strings from where they were written, keep their first bytes and clear
  // nothing at a clear code; the plain decoder does none of that.
  if (std::int64_t{h.biWidth} * h.biHeight > (1 << 20)) return 0;
  const testing_support::PlainDecoded plain = testing_support::PlainDecodeImagePart({data, size});
  if (!plain.ok || plain.rows_complete != result.rows_complete) std::abort();
  for (std::int32_t y = 0; y < h.biHeight && h.biWidth > 0; ++y) {
    if (std::memcmp(pixels.data() + static_cast<std::size_t>((h.biHeight - 1 - y) * stride),
                    plain.picture.rows.data() + static_cast<std::size_t>(y) * h.biWidth, h.biWidth) != 0) {
      std::abort();
    }
  }
  return 0;
}
