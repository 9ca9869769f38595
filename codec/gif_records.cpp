/*
 * Moves GIF records, colour tables and sub-block chains between byte streams and memory. Every
 * fixed record passes through a local byte array of its exact file size, with fields placed by
 * offset, so struct padding and the machine's byte order never reach the file. Reads go strictly
 * forward, so callers must ask for records in file order.
 */
#include "codec/gif_records.h"

#include <algorithm>

namespace gif {
namespace {

// The low byte comes first: 0x40 0x01 gives 0x0140, which is 320.
std::uint16_t Little16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

void PutLittle16(std::uint8_t* bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

// Missing bytes arrive as 0, so a header cut short matches neither accepted version and the reader
// turns it down as not a GIF.
void ReadRecord(platform::ByteSource& file, GifHeader& header) {
  std::uint8_t bytes[kGifHeaderSize];
  file.Read(bytes);
  for (int i = 0; i < 3; ++i) {
    header.Signature[i] = bytes[i];
    header.Version[i] = bytes[3 + i];
  }
}

void ReadRecord(platform::ByteSource& file, GifScreenDescriptor& screen) {
  std::uint8_t bytes[kScreenDescriptorSize];
  file.Read(bytes);
  screen.Width = Little16(bytes);
  screen.Height = Little16(bytes + 2);
  screen.Flags = bytes[4];
  screen.BackgroundIndex = bytes[5];
  screen.AspectRatio = bytes[6];
}

void ReadRecord(platform::ByteSource& file, GifImageDescriptor& image) {
  std::uint8_t bytes[kImageDescriptorSize];
  file.Read(bytes);
  image.Left = Little16(bytes);
  image.Top = Little16(bytes + 2);
  image.Width = Little16(bytes + 4);
  image.Height = Little16(bytes + 6);
  image.Flags = bytes[8];
}

bool WriteRecord(platform::ByteSink& file, const GifHeader& header) {
  std::uint8_t bytes[kGifHeaderSize];
  for (int i = 0; i < 3; ++i) {
    bytes[i] = header.Signature[i];
    bytes[3 + i] = header.Version[i];
  }
  return file.Write(bytes);
}

bool WriteRecord(platform::ByteSink& file, const GifScreenDescriptor& screen) {
  std::uint8_t bytes[kScreenDescriptorSize];
  PutLittle16(bytes, screen.Width);
  PutLittle16(bytes + 2, screen.Height);
  bytes[4] = screen.Flags;
  bytes[5] = screen.BackgroundIndex;
  bytes[6] = screen.AspectRatio;
  return file.Write(bytes);
}

bool WriteRecord(platform::ByteSink& file, const GifImageDescriptor& image) {
  std::uint8_t bytes[kImageDescriptorSize];
  PutLittle16(bytes, image.Left);
  PutLittle16(bytes + 2, image.Top);
  PutLittle16(bytes + 4, image.Width);
  PutLittle16(bytes + 6, image.Height);
  bytes[8] = image.Flags;
  return file.Write(bytes);
}

bool ReadColourTable(platform::ByteSource& file, std::uint8_t flags, std::span<std::uint8_t> palette) {
  const int entries = ColourTableEntries(flags);
  // Checked before the read, so a refusal leaves the stream where it was. Flags 0x91 have size
  // code 1, hence 4 entries: 16 palette bytes are needed, but only 12 bytes are taken from the
  // file.
  if (palette.size() < static_cast<std::size_t>(4 * entries)) return false;
  std::uint8_t table[kColourTableEntryBytes * kMaxColourTableEntries];
  file.Read({table, static_cast<std::size_t>(kColourTableEntryBytes * entries)});
  for (int i = 0; i < entries; ++i) {
    palette[4 * i + 0] = table[3 * i + 2];  // rgbBlue
    palette[4 * i + 1] = table[3 * i + 1];  // rgbGreen
    palette[4 * i + 2] = table[3 * i + 0];  // rgbRed
  }
  return true;
}

bool WriteColourTable(platform::ByteSink& file, std::uint8_t flags, std::span<const std::uint8_t> palette) {
  const int entries = ColourTableEntries(flags);
  // Whole entries only: a palette of 10 bytes holds 2, and its last 2 bytes are ignored. The
  // minimum also keeps a longer palette from overrunning the announced table.
  const int held = static_cast<int>(std::min<std::size_t>(palette.size() / 4, static_cast<std::size_t>(entries)));
  std::uint8_t table[kColourTableEntryBytes * kMaxColourTableEntries] = {};
  for (int i = 0; i < held; ++i) {
    table[3 * i + 0] = palette[4 * i + 2];  // rgbRed
    table[3 * i + 1] = palette[4 * i + 1];  // rgbGreen
    table[3 * i + 2] = palette[4 * i + 0];  // rgbBlue
  }
  // The length follows the flags, not the palette, because a reader works out from the same flags
  // where the table ends.
  return file.Write({table, static_cast<std::size_t>(kColourTableEntryBytes * entries)});
}

void SkipSubBlocks(platform::ByteSource& file) {
  std::uint8_t discard[kMaxSubBlockSize];
  // A size byte is at most 255, so the block it announces fits in discard. For 02 AA BB 00 the
  // loop reads the 2, drops two bytes, then stops at the 0, leaving the stream just after it.
  for (std::uint8_t size = file.ReadByte(); size != 0; size = file.ReadByte()) {
    file.Read({discard, size});
  }
}

}  // namespace gif
