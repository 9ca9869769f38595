// The image buffer every codec call meets the rest of the program through: a bottom-up,
// 8-bit palettised device-independent bitmap, laid out byte for byte like a Windows DIB,
// as a 1064-byte header-and-palette record plus a separate pixel array.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace gif {

static_assert(std::endian::native == std::endian::little,
              "the records below are the little-endian file layout itself");

struct BitmapInfoHeader {
  std::uint32_t biSize;          // always 40: the palette starts this many bytes in
  std::int32_t biWidth;          // pixels, never negative in a buffer the codec accepts
  std::int32_t biHeight;         // rows; positive, so rows are stored bottom-up
  std::uint16_t biPlanes;        // 1
  std::uint16_t biBitCount;      // 8 in every buffer the codec encodes or produces
  std::uint32_t biCompression;   // 0, uncompressed
  std::uint32_t biSizeImage;     // stride * biHeight, always recomputed, never trusted
  std::int32_t biXPelsPerMeter;  // unused
  std::int32_t biYPelsPerMeter;  // unused
  std::uint32_t biClrUsed;       // palette entries in use; 0 means 2^biBitCount
  std::uint32_t biClrImportant;  // unused
};

struct RgbQuad {
  std::uint8_t rgbBlue;
  std::uint8_t rgbGreen;
  std::uint8_t rgbRed;
  std::uint8_t rgbReserved;  // never written by the codec
};

inline constexpr int kPaletteEntries = 256;

struct BitmapInfo {
  BitmapInfoHeader bmiHeader;
  RgbQuad bmiColors[kPaletteEntries];
};

inline constexpr std::size_t kBitmapInfoHeaderSize = 40;
inline constexpr std::size_t kBitmapInfoSize = 1064;
static_assert(sizeof(BitmapInfoHeader) == kBitmapInfoHeaderSize);
static_assert(sizeof(RgbQuad) == 4);
static_assert(sizeof(BitmapInfo) == kBitmapInfoSize);

// The largest pixel array a decode may ask for. A 32767 x 32767 picture still fits; a tiny
// hostile file declaring 65535 x 65535 does not get to claim 4 GiB.
inline constexpr std::int64_t kMaxPixelBytes = std::int64_t{1} << 30;

// Bytes per row: the row's bits rounded up to a multiple of 32, so always a multiple of 4.
// 64-bit so that no width a file or a caller can state overflows.
constexpr std::int64_t RowStride(std::int64_t width, std::int64_t bitCount) {
  return ((width * bitCount + 31) & ~std::int64_t{31}) / 8;
}

// Byte views of a record, for the codec calls that take the record as bytes with its size.
inline std::span<std::uint8_t> AsBytes(BitmapInfo& info) {
  return {reinterpret_cast<std::uint8_t*>(&info), sizeof info};
}
inline std::span<const std::uint8_t> AsBytes(const BitmapInfo& info) {
  return {reinterpret_cast<const std::uint8_t*>(&info), sizeof info};
}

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
