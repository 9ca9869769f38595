// The fixed records of a GIF file. On disk each is its fields in order with nothing between
// them, 16-bit fields little-endian; they are read and written field by field, so the
// in-memory layout never matters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/streams/byte_stream.h"

namespace gif {

inline constexpr std::uint8_t kExtensionIntroducer = 0x21;  // '!'
inline constexpr std::uint8_t kImageSeparator = 0x2C;       // ','
inline constexpr std::uint8_t kTrailer = 0x3B;              // ';'
inline constexpr std::uint8_t kBlockTerminator = 0x00;
inline constexpr std::uint8_t kColourTablePresent = 0x80;   // either descriptor's Flags
inline constexpr std::uint8_t kInterlaced = 0x40;           // image descriptor's Flags
inline constexpr std::uint8_t kColourTableSizeCode = 0x07;  // a table holds 2^(code+1) entries

inline constexpr int ColourTableEntries(std::uint8_t flags) { return 2 << (flags & kColourTableSizeCode); }
inline constexpr int kMaxColourTableEntries = ColourTableEntries(kColourTableSizeCode);  // 256
inline constexpr int kColourTableEntryBytes = 3;                                         // red, green, blue

// The screen descriptor's Flags for a global table of 2^bits entries: bits - 1 in both the
// colour resolution (bits 4-6) and the table size code (bits 0-2), the sort bit clear.
inline constexpr std::uint8_t ScreenFlags(int bits) {
  return static_cast<std::uint8_t>(kColourTablePresent | (bits - 1) * 0x11);
}
inline constexpr std::uint8_t kEightBitScreenFlags = ScreenFlags(8);  // what the writer writes
static_assert(kEightBitScreenFlags == 0xF7);

// The limits of the format, each named once.
inline constexpr std::int64_t kMaxImageSide = 65535;  // what the 16-bit Width and Height hold
inline constexpr std::size_t kMaxSubBlockSize = 255;  // data bytes one size byte can announce
inline constexpr int kMaxCodeWidth = 12;              // bits of the widest LZW code
inline constexpr int kMaxMinCodeSize = 11;            // so that ClearCode stays a 12-bit code
static_assert(kMaxMinCodeSize == kMaxCodeWidth - 1);
// Entries of an LZW table, codes 0..4096: no code read or written exceeds 4095, and 4096 is
// the one an encoder gives out as its table fills, just before its clear code.
inline constexpr int kCodeTableSize = (1 << kMaxCodeWidth) + 1;

struct GifHeader {
  std::array<std::uint8_t, 3> Signature;  // "GIF"
  std::array<std::uint8_t, 3> Version;    // "87a" written; "87a" or "89a" read
};

struct GifScreenDescriptor {
  std::uint16_t Width;
  std::uint16_t Height;
  std::uint8_t Flags;
  std::uint8_t BackgroundIndex;
  std::uint8_t AspectRatio;
};

struct GifImageDescriptor {
  std::uint16_t Left;
  std::uint16_t Top;
  std::uint16_t Width;
  std::uint16_t Height;
  std::uint8_t Flags;
};

inline constexpr std::size_t kGifHeaderSize = 6;
inline constexpr std::size_t kScreenDescriptorSize = 7;
inline constexpr std::size_t kImageDescriptorSize = 9;

void ReadRecord(platform::ByteSource& file, GifHeader& header);
void ReadRecord(platform::ByteSource& file, GifScreenDescriptor& screen);
void ReadRecord(platform::ByteSource& file, GifImageDescriptor& image);
bool WriteRecord(platform::ByteSink& file, const GifHeader& header);
bool WriteRecord(platform::ByteSink& file, const GifScreenDescriptor& screen);
bool WriteRecord(platform::ByteSink& file, const GifImageDescriptor& image);

// Reads the colour table a descriptor's Flags announce into the palette that starts at
// `palette` (RGBQUAD entries, blue first): file entry i, red green blue, becomes palette
// entry i; rgbReserved and the entries past the table keep their values. False, reading
// nothing, when `palette` is too short for the table.
bool ReadColourTable(platform::ByteSource& file, std::uint8_t flags, std::span<std::uint8_t> palette);

// Writes the colour table a descriptor's Flags announce from the palette that starts at
// `palette`, the same mapping backwards: palette entry i becomes file entry i, red green
// blue. Entries past the end of `palette` are written as 0, 0, 0.
bool WriteColourTable(platform::ByteSink& file, std::uint8_t flags, std::span<const std::uint8_t> palette);

// Reads size bytes and the sub-blocks they announce, up to and including the 0 that ends
// the chain. Missing bytes read as 0, so a truncated file ends the chain.
void SkipSubBlocks(platform::ByteSource& file);

}  // namespace gif
