#include "codec/lzw_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "codec/code_tables.h"
#include "codec/image_buffer.h"

namespace gif {
namespace {

constexpr int kDictionarySize = 4097;  // codes 0..4096: 4096 is given out, never written
constexpr int kMaxCodeWidth = 12;
constexpr std::int64_t kMaxGifDimension = 65535;  // what the 16-bit descriptor fields hold

// The dictionary is a trie: string N is string P followed by Suffix[N], reachable only
// through P's child list (FirstChild[P], then NextSibling...). 0 means none, since code 0
// is nobody's child.
struct Dictionary {
  std::array<std::int16_t, kDictionarySize> FirstChild;
  std::array<std::int16_t, kDictionarySize> NextSibling;
  std::array<std::uint8_t, kDictionarySize> Suffix;
};

class CodeStream {
 public:
  CodeStream(platform::ByteSink& file, Dictionary& dictionary)
      : file_(file), dictionary_(dictionary) {
    BlockBuffer[0] = 255;
  }

  bool failed() const { return failed_; }

  // Places the code directly above the bits already held, least significant bit first.
  void EmitCode(std::int32_t code) {
    BitBuffer |= static_cast<std::uint32_t>(code) << BitCount;
    BitCount += CodeWidth;
    DrainBits();
  }

  void ClearTable() {
    EmitCode(ClearCode);
    CodeWidth = MinCodeSize + 1;
    NextCode = EndCode + 1;
    CodeLimit = 1 << CodeWidth;
    dictionary_.FirstChild.fill(0);
    dictionary_.NextSibling.fill(0);
    dictionary_.Suffix.fill(0);
  }

  // Compresses `pixel` onto the string matched so far (Prefix).
  void Add(std::uint8_t pixel) {
    std::int32_t k = dictionary_.FirstChild[Prefix];
    if (k == 0) {
      dictionary_.FirstChild[Prefix] = static_cast<std::int16_t>(NextCode);
    } else {
      while (dictionary_.Suffix[k] != pixel) {
        const std::int32_t sibling = dictionary_.NextSibling[k];
        if (sibling == 0) {
          dictionary_.NextSibling[k] = static_cast<std::int16_t>(NextCode);
          k = 0;
          break;
        }
        k = sibling;
      }
      if (k != 0) {
        Prefix = k;
        return;
      }
    }
    // Not found: the new string has just been linked in as NextCode.
    EmitCode(Prefix);
    dictionary_.Suffix[NextCode] = pixel;
    ++NextCode;
    // Strict: the width grows once the code equal to CodeLimit has been given out, which
    // is the point where a decoder, one entry behind, grows its own.
    if (NextCode > CodeLimit) {
      if (CodeWidth < kMaxCodeWidth) {
        ++CodeWidth;
        CodeLimit *= 2;
      } else {
        ClearTable();
      }
    }
    Prefix = pixel;
  }

  void Start(std::int32_t first_pixel) { Prefix = first_pixel; }

  // Emits the last string and the end code and writes out what is left, then the terminator.
  bool Finish(bool has_prefix) {
    if (has_prefix) EmitCode(Prefix);
    EmitCode(EndCode);
    if (BitCount != 0) {
      BitCount = 8;  // the remaining bits go out as one last byte, zero above them
      DrainBits();
    }
    if (BlockLength != 0) {
      BlockBuffer[0] = BlockLength;
      Write({BlockBuffer, static_cast<std::size_t>(BlockLength) + 1});
    }
    const std::uint8_t terminator = kBlockTerminator;
    Write({&terminator, 1});
    return !failed_;
  }

 private:
  void DrainBits() {
    while (BitCount >= 8) {
      ++BlockLength;
      BlockBuffer[BlockLength] = static_cast<std::uint8_t>(BitBuffer);
      BitBuffer >>= 8;
      BitCount -= 8;
      if (BlockLength == 255) {
        Write({BlockBuffer, 256});  // size byte 255 and the 255 data bytes
        BlockLength = 0;
      }
    }
  }

  void Write(std::span<const std::uint8_t> bytes) {
    if (!failed_ && !file_.Write(bytes)) failed_ = true;
  }

  platform::ByteSink& file_;
  Dictionary& dictionary_;
  bool failed_ = false;

  static constexpr std::int32_t MinCodeSize = 8;
  static constexpr std::int32_t ClearCode = 1 << MinCodeSize;  // 256
  static constexpr std::int32_t EndCode = ClearCode + 1;       // 257
  std::int32_t CodeWidth = MinCodeSize + 1;                    // 9..12
  std::int32_t CodeLimit = 1 << CodeWidth;                     // 2^CodeWidth
  std::int32_t NextCode = EndCode + 1;                         // 258..4097
  std::int32_t Prefix = 0;                                     // longest string matched so far
  std::uint32_t BitBuffer = 0;                                 // never more than 19 bits in use
  std::int32_t BitCount = 0;                                   // below 8 between codes
  std::uint8_t BlockBuffer[256];                               // [0] is the size byte
  std::uint8_t BlockLength = 0;                                // 0..254 between codes
};

}  // namespace

bool EncodeGifImage(std::span<const std::uint8_t> bitmapInfo, std::span<const std::uint8_t> pixels,
                    platform::ByteSink& file, GifImageDescriptor& imageDescriptor,
                    const GifScreenDescriptor& screenDescriptor) {
  if (!TablesReady) InitGifTables();

  // Checks, before anything is written. The buffers carry their sizes; every read below
  // stays inside what these checks found there.
  if (bitmapInfo.data() == nullptr || (pixels.data() == nullptr && !pixels.empty())) return false;
  if (bitmapInfo.size() < 4) return false;
  BitmapInfoHeader header;
  std::uint32_t header_size;
  std::memcpy(&header_size, bitmapInfo.data(), 4);
  if (header_size != kBitmapInfoHeaderSize) return false;
  if (bitmapInfo.size() < kBitmapInfoHeaderSize) return false;
  std::memcpy(&header, bitmapInfo.data(), kBitmapInfoHeaderSize);
  if (header.biWidth < 0 || header.biHeight < 0) return false;
  // The descriptor's 16-bit fields could not describe a larger picture.
  if (header.biWidth > kMaxGifDimension || header.biHeight > kMaxGifDimension) return false;
  if (header.biBitCount != 8) return false;
  if (header.biCompression != 0) return false;

  // The palette count has no upper bound in the header; beyond 256 only the first 256 count.
  const std::size_t palette_count =
      std::min<std::size_t>(header.biClrUsed != 0 ? header.biClrUsed : kPaletteEntries, kPaletteEntries);
  if (bitmapInfo.size() - kBitmapInfoHeaderSize < palette_count * sizeof(RgbQuad)) return false;
  RgbQuad palette[kPaletteEntries] = {};
  std::memcpy(palette, bitmapInfo.data() + kBitmapInfoHeaderSize, palette_count * sizeof(RgbQuad));

  const std::int64_t stride = RowStride(header.biWidth, header.biBitCount);
  const std::int64_t size_image = stride * header.biHeight;  // the caller's biSizeImage is ignored
  if (static_cast<std::int64_t>(pixels.size()) < size_image) return false;

  auto dictionary = std::make_unique<Dictionary>();

  // Image descriptor, colour table and code size.
  imageDescriptor.Width = static_cast<std::uint16_t>(header.biWidth);
  imageDescriptor.Height = static_cast<std::uint16_t>(header.biHeight);
  const bool local_table = (imageDescriptor.Flags & kColourTablePresent) != 0 ||
                           (screenDescriptor.Flags & kColourTablePresent) == 0;
  if (local_table) {
    imageDescriptor.Flags = static_cast<std::uint8_t>((header.biBitCount - 1) |
                                                      (imageDescriptor.Flags & 0xF8) | kColourTablePresent);
  }
  if (!WriteRecord(file, imageDescriptor)) return false;
  if (local_table) {
    std::uint8_t table[3 * kPaletteEntries];
    for (int i = 0; i < kPaletteEntries; ++i) {
      table[3 * i] = palette[i].rgbRed;  // entries past the palette count are still 0, 0, 0
      table[3 * i + 1] = palette[i].rgbGreen;
      table[3 * i + 2] = palette[i].rgbBlue;
    }
    if (!file.Write(table)) return false;
  }
  if (!file.WriteByte(8)) return false;  // MinCodeSize: the bits per pixel

  CodeStream stream(file, *dictionary);
  stream.ClearTable();

  const std::int32_t width = header.biWidth;
  const std::int32_t height = header.biHeight;
  const bool has_pixels = width > 0 && height > 0;
  if (has_pixels) {
    // Picture row y lives at memory row height - 1 - y: the walk starts in the last row held.
    const bool interlaced = (imageDescriptor.Flags & kInterlaced) != 0;
    std::int32_t pass = 0;
    std::int32_t row = 0;
    bool first = true;
    for (;;) {
      const std::uint8_t* cursor = pixels.data() + (height - 1 - row) * stride;
      const std::uint8_t* const row_end = cursor + width;
      if (first) {
        stream.Start(*cursor++);
        first = false;
      }
      while (cursor != row_end) stream.Add(*cursor++);
      if (stream.failed()) return false;

      if (!interlaced) {
        if (++row == height) break;
        continue;
      }
      row += InterlaceStep[pass];
      while (row >= height && InterlaceStep[pass + 1] != 0) {
        ++pass;
        row = InterlaceStart[pass];
      }
      if (row >= height) break;  // the next pass would be pass 4: every row has been taken
    }
  }
  return stream.Finish(has_pixels);
}

}  // namespace gif
