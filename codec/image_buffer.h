// The image buffer every codec call meets the rest of the program through: the platform's
// bottom-up 8-bit bitmap record (platform/bitmap/bitmap_info.h) and a separate pixel array
// (platform/bitmap/pixel_array.h), plus the codec's own rules for them.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/bitmap/bitmap_info.h"
#include "platform/bitmap/pixel_array.h"

namespace gif {

// The record and the array are the platform's; the codec and its callers name them as part
// of the codec.
using platform::AsBytes;
using platform::BitmapInfo;
using platform::BitmapInfoHeader;
using platform::IsEightBitBottomUp;
using platform::kBitmapInfoHeaderSize;
using platform::kBitmapInfoSize;
using platform::kPaletteEntries;
using platform::PixelArray;
using platform::ReadBitmapInfoHeader;
using platform::RgbQuad;
using platform::RowStride;

// The largest pixel array a decode may ask for. A 32767 x 32767 picture still fits; a tiny
// hostile file declaring 65535 x 65535 does not get to claim 4 GiB.
inline constexpr std::int64_t kMaxPixelBytes = std::int64_t{1} << 30;

// A zeroed record with biSize set: the buffer a reader is handed.
inline BitmapInfo EmptyBitmapInfo() {
  BitmapInfo info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = kBitmapInfoHeaderSize;
  return info;
}

// The record of an 8-bit, bottom-up buffer of width x height pixels with a zeroed palette:
// what a picture is rendered into before it is encoded. The size must be one a buffer can
// have: stride x height within 32 bits, as for any GIF's 65535 x 65535 at most.
inline BitmapInfo EightBitBitmapInfo(std::int32_t width, std::int32_t height) {
  BitmapInfo info = EmptyBitmapInfo();
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // positive: bottom-up rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 8;
  info.bmiHeader.biSizeImage = static_cast<std::uint32_t>(RowStride(width, 8) * height);
  return info;
}

}  // namespace gif
