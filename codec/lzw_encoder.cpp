#include "codec/lzw_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "codec/image_buffer.h"
#include "codec/row_walk.h"

namespace gif {
namespace {

// Everything the encoder writes is 8-bit: the minimum code size is the bits per pixel.
constexpr std::int32_t MinCodeSize = 8;

// The dictionary is a trie: string N is string P followed by Suffix[N], reachable only
// through P's child list (FirstChild[P], then NextSibling...). 0 means none, since code 0
// is nobody's child.
//
// A child-list step is a chain of dependent loads, so each costs a load's latency: the
// links are unsigned (a load that widens them needs no extra sign step), and a code's
// NextSibling and Suffix sit side by side, one 4-byte entry, so a step touches one place.
struct Dictionary {
  struct Entry {
    std::uint16_t NextSibling;
    std::uint8_t Suffix;
    std::uint8_t unused;
  };
  std::array<std::uint16_t, kCodeTableSize> FirstChild;
  std::array<Entry, kCodeTableSize> entries;
};

// Packs codes least significant bit first and cuts the bytes into data sub-blocks. Bits
// gather in a 64-bit BitBuffer and go out several bytes at a time, so most codes cost a
// shift and an OR; a sub-block still goes out as soon as its 255th byte is in.
class CodeStream {
 public:
  explicit CodeStream(platform::ByteSink& file) : file_(file) { BlockBuffer[0] = kMaxSubBlockSize; }

  bool Failed() const { return failed_; }

  // Places the code directly above the bits already held.
  void EmitCode(std::uint32_t code, std::int32_t width) {
    BitBuffer |= std::uint64_t{code} << BitCount;
    BitCount += width;
    if (BitCount >= 32) DrainBits();
  }

  // Writes out the bits still held, the last short sub-block and the terminator.
  bool Finish() {
    if (BitCount != 0) BitCount = (BitCount + 7) & ~7;  // the last byte's high bits are 0
    while (BitCount > 0) PutByte();
    if (BlockLength != 0) {
      BlockBuffer[0] = static_cast<std::uint8_t>(BlockLength);
      Write({BlockBuffer, static_cast<std::size_t>(BlockLength) + 1});
    }
    const std::uint8_t terminator = kBlockTerminator;
    Write({&terminator, 1});
    return !failed_;
  }

 private:
  // Moves the whole bytes of BitBuffer into BlockBuffer, writing each full sub-block.
  void DrainBits() {
    const std::int32_t whole = BitCount >> 3;
    if (BlockLength + 8 <= kFullBlock) {
      // Eight bytes stored at once; those above `whole` are rewritten by the next drain.
      std::memcpy(BlockBuffer + 1 + BlockLength, &BitBuffer, 8);
      BlockLength += whole;
      BitBuffer >>= whole * 8;  // whole is at most 5: never a shift by 64
      BitCount -= whole * 8;
      return;
    }
    while (BitCount >= 8) PutByte();
  }

  void PutByte() {
    BlockBuffer[++BlockLength] = static_cast<std::uint8_t>(BitBuffer);
    BitBuffer >>= 8;
    BitCount -= 8;
    if (BlockLength == kFullBlock) {
      Write(BlockBuffer);  // size byte 255 and the 255 data bytes
      BlockLength = 0;
    }
  }

  void Write(std::span<const std::uint8_t> bytes) {
    if (!failed_ && !file_.Write(bytes)) failed_ = true;
  }

  static constexpr std::int32_t kFullBlock = kMaxSubBlockSize;

  platform::ByteSink& file_;
  bool failed_ = false;
  std::uint64_t BitBuffer = 0;                     // at most 31 + 12 bits in use
  std::int32_t BitCount = 0;                       // below 32 between codes
  std::int32_t BlockLength = 0;                    // data bytes in BlockBuffer: 0..254 between codes
  std::uint8_t BlockBuffer[1 + kMaxSubBlockSize];  // [0] is the size byte
};

// The LZW compression of the pixel walk into `stream`. The state lives in locals so that
// the per-pixel loop keeps it in registers.
class Compressor {
 public:
  Compressor(CodeStream& stream, Dictionary& dictionary) : stream_(stream), strings_(dictionary) { ClearTable(); }

  // Compresses one row's pixels onto the string matched so far.
  void AddRow(const std::uint8_t* cursor, const std::uint8_t* const row_end) {
    if (!started_) {
      Prefix = *cursor++;
      started_ = true;
    }
    // The loop works on copies of Prefix, NextCode, CodeLimit and CodeWidth, which stay in
    // registers, and writes them back after the row. 64-bit `matched`: it indexes with no
    // widening step.
    std::size_t matched = static_cast<std::size_t>(Prefix);
    std::int32_t next = NextCode;
    std::int32_t limit = CodeLimit;
    std::int32_t width = CodeWidth;
    auto& FirstChild = strings_.FirstChild;
    auto& entries = strings_.entries;
    while (cursor != row_end) {
      const std::uint8_t pixel = *cursor++;
      // Look for the pixel among the children of the string matched. `link` is the field
      // naming the next child to look at, FirstChild of that string and then each child's
      // NextSibling; when the pixel is not there, the new string is linked in where the walk
      // ran out.
      std::uint16_t* link = &FirstChild[matched];
      std::size_t k;
      while ((k = *link) != 0 && entries[k].Suffix != pixel) link = &entries[k].NextSibling;
      if (k != 0) {
        matched = k;
        continue;
      }
      *link = static_cast<std::uint16_t>(next);
      stream_.EmitCode(static_cast<std::uint32_t>(matched), width);
      entries[next].Suffix = pixel;
      ++next;
      // Strict: the width grows once the code equal to CodeLimit has been given out, which
      // is the point where a decoder, one entry behind, grows its own.
      if (next > limit) {
        if (width < kMaxCodeWidth) {
          ++width;
          limit *= 2;
        } else {
          CodeWidth = width;
          ClearTable();
          next = NextCode;
          limit = CodeLimit;
          width = CodeWidth;
        }
      }
      matched = pixel;
    }
    Prefix = static_cast<std::int32_t>(matched);
    NextCode = next;
    CodeLimit = limit;
    CodeWidth = width;
  }

  // The last string and the end code.
  void Finish() {
    if (started_) stream_.EmitCode(static_cast<std::uint32_t>(Prefix), CodeWidth);
    stream_.EmitCode(EndCode, CodeWidth);
  }

 private:
  // The clear code at the current width, then an empty dictionary.
  void ClearTable() {
    stream_.EmitCode(ClearCode, CodeWidth);
    CodeWidth = MinCodeSize + 1;
    NextCode = EndCode + 1;
    CodeLimit = 1 << CodeWidth;
    strings_.FirstChild.fill(0);
    strings_.entries.fill({});
  }

  CodeStream& stream_;
  Dictionary& strings_;  // every string given a code since the last clear
  bool started_ = false;

  static constexpr std::int32_t ClearCode = 1 << MinCodeSize;  // 256
  static constexpr std::int32_t EndCode = ClearCode + 1;       // 257
  std::int32_t CodeWidth = MinCodeSize + 1;                    // 9..12
  std::int32_t CodeLimit = 1 << CodeWidth;                     // 2^CodeWidth
  std::int32_t NextCode = EndCode + 1;                         // 258..4097
  std::int32_t Prefix = 0;                                     // longest string matched so far
};

// The palette entries the header says are in use: biClrUsed, 0 meaning all 256. The count has
// no upper bound in the header; beyond 256 only the first 256 count.
std::size_t PaletteCount(const BitmapInfoHeader& header) {
  return std::min<std::size_t>(header.biClrUsed != 0 ? header.biClrUsed : kPaletteEntries, kPaletteEntries);
}

}  // namespace

std::optional<BitmapInfoHeader> EncodableHeader(std::span<const std::uint8_t> bitmapInfo,
                                                std::span<const std::uint8_t> pixels) {
  // The buffers carry their sizes; every read of the encoder stays inside what these checks
  // found there.
  if (pixels.data() == nullptr && !pixels.empty()) return std::nullopt;
  const std::optional<BitmapInfoHeader> header = ReadBitmapInfoHeader(bitmapInfo);
  if (!header || !IsEightBitBottomUp(*header)) return std::nullopt;
  // The descriptor's 16-bit fields could not describe a larger picture.
  if (header->biWidth > kMaxImageSide || header->biHeight > kMaxImageSide) return std::nullopt;
  if (bitmapInfo.size() - kBitmapInfoHeaderSize < PaletteCount(*header) * sizeof(RgbQuad)) return std::nullopt;
  // The caller's biSizeImage is ignored: the rows are where the stride puts them.
  const std::int64_t size_image = RowStride(header->biWidth, header->biBitCount) * header->biHeight;
  if (static_cast<std::int64_t>(pixels.size()) < size_image) return std::nullopt;
  return header;
}

bool EncodeGifImage(std::span<const std::uint8_t> bitmapInfo, std::span<const std::uint8_t> pixels,
                    platform::ByteSink& file, GifImageDescriptor& imageDescriptor,
                    const GifScreenDescriptor& screenDescriptor) {
  // Checks, before anything is written.
  const std::optional<BitmapInfoHeader> checked = EncodableHeader(bitmapInfo, pixels);
  if (!checked) return false;
  const BitmapInfoHeader& header = *checked;
  const std::int64_t stride = RowStride(header.biWidth, header.biBitCount);

  // Refused like a failed check, before anything is written, when there is no memory for it.
  const std::unique_ptr<Dictionary> dictionary(new (std::nothrow) Dictionary());
  if (dictionary == nullptr) return false;

  // Image descriptor, colour table and code size.
  imageDescriptor.Width = static_cast<std::uint16_t>(header.biWidth);
  imageDescriptor.Height = static_cast<std::uint16_t>(header.biHeight);
  const bool local_table =
      (imageDescriptor.Flags & kColourTablePresent) != 0 || (screenDescriptor.Flags & kColourTablePresent) == 0;
  if (local_table) {
    imageDescriptor.Flags = static_cast<std::uint8_t>(
        (header.biBitCount - 1) | (imageDescriptor.Flags & ~kColourTableSizeCode) | kColourTablePresent);
  }
  if (!WriteRecord(file, imageDescriptor)) return false;
  // All 256 entries; those past the palette count are written as 0, 0, 0.
  const std::span<const std::uint8_t> palette =
      bitmapInfo.subspan(kBitmapInfoHeaderSize, PaletteCount(header) * sizeof(RgbQuad));
  if (local_table && !WriteColourTable(file, imageDescriptor.Flags, palette)) return false;
  if (!file.WriteByte(MinCodeSize)) return false;

  CodeStream stream(file);
  Compressor compressor(stream, *dictionary);

  const std::int32_t width = header.biWidth;
  const std::int32_t height = header.biHeight;
  if (width > 0 && height > 0) {
    RowWalk walk(height, stride, (imageDescriptor.Flags & kInterlaced) != 0);
    do {
      const std::uint8_t* const cursor = pixels.data() + walk.Offset();
      compressor.AddRow(cursor, cursor + width);
      if (stream.Failed()) return false;
    } while (walk.Next());
  }
  compressor.Finish();
  return stream.Finish();
}

}  // namespace gif
