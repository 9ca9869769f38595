// The platform's bitmap layout: a bottom-up, palettised device-independent bitmap, laid out
// byte for byte like a Windows DIB, as a 1064-byte header-and-palette record plus a separate
// pixel array. The image calls of dib.h take it, and the GIF codec works on it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace platform {

static_assert(std::endian::native == std::endian::little, "the records below are the little-endian file layout itself");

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

// Bytes per row: the row's bits rounded up to a multiple of 32, so always a multiple of 4.
// 64-bit so that no width a file or a caller can state overflows.
constexpr std::int64_t RowStride(std::int64_t width, std::int64_t bit_count) {
  return ((width * bit_count + 31) & ~std::int64_t{31}) / 8;
}

// Byte views of a record, for the calls that take the record as bytes with its size.
inline std::span<std::uint8_t> AsBytes(BitmapInfo& info) {
  return {reinterpret_cast<std::uint8_t*>(&info), sizeof info};
}
inline std::span<const std::uint8_t> AsBytes(const BitmapInfo& info) {
  return {reinterpret_cast<const std::uint8_t*>(&info), sizeof info};
}

// The header of a record handed over as bytes, when there is one: the bytes hold at least
// the 40-byte header and its biSize says 40. Every reader of a record starts here and then
// adds what it alone needs.
inline std::optional<BitmapInfoHeader> ReadBitmapInfoHeader(std::span<const std::uint8_t> bitmapInfo) {
  if (bitmapInfo.data() == nullptr || bitmapInfo.size() < kBitmapInfoHeaderSize) return std::nullopt;
  BitmapInfoHeader header;
  std::memcpy(&header, bitmapInfo.data(), kBitmapInfoHeaderSize);
  if (header.biSize != kBitmapInfoHeaderSize) return std::nullopt;
  return header;
}

// Whether a header describes what both the encoder and the image calls take: one byte per
// pixel, uncompressed, bottom-up rows (a negative height would mean top-down).
constexpr bool IsEightBitBottomUp(const BitmapInfoHeader& header) {
  return header.biBitCount == 8 && header.biCompression == 0 && header.biWidth >= 0 && header.biHeight >= 0;
}

}  // namespace platform
