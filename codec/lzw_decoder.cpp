#include "codec/lzw_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "codec/code_tables.h"
#include "codec/image_buffer.h"
#include "codec/row_walk.h"
#include "platform/memory.h"

namespace gif {
namespace {

constexpr int kFullTable = 1 << kMaxCodeWidth;  // once NextCode reaches it, nothing more is stored

// The string table. Entry e stands for string(CodePrefix[e]) followed by CodeSuffix[e];
// CodeDepth[e] is its length minus one, so a string can be assembled back to front in one
// walk of its prefix chain. Root codes are never stored: their depth stays 0.
struct StringTable {
  std::array<std::int16_t, kCodeTableSize> CodePrefix;
  std::array<std::int16_t, kCodeTableSize> CodeDepth;
  std::array<std::uint8_t, kCodeTableSize> CodeSuffix;
  std::array<std::uint8_t, kCodeTableSize + 1> StringBuffer;  // the longest string is 4096 bytes
};

// Writes the string of code c back to front, string[depth] down to string[0], in one walk of
// its prefix chain; a code not yet in the table (`known` false, c its previous code) gets its
// first byte once more at string[depth + 1]. Returns that first byte.
inline std::uint8_t AssembleString(const StringTable& table, std::ptrdiff_t c, std::int32_t depth, bool known,
                                   std::uint8_t* string) {
  for (std::int32_t i = depth; i > 0; --i) {
    string[i] = table.CodeSuffix[c];
    c = table.CodePrefix[c];
  }
  const auto first = static_cast<std::uint8_t>(c);
  string[0] = first;
  if (!known) string[depth + 1] = first;
  return first;
}

// The data sub-blocks of the image, their payloads several at a time side by side in one
// buffer, so that most refills of the bit buffer are a single 8-byte load: only the size
// bytes stand between the payloads in the file. Each sub-block is read with one read.
class SubBlocks {
 public:
  explicit SubBlocks(platform::ByteSource& file) : file_(file) {}

  // The bit buffer of the code reader, with the unread part of the loaded payloads. Handed
  // to the slow path by value, so that the decoding loop keeps it in registers.
  struct Bits {
    std::uint64_t BitBuffer;  // the oldest bit in bit 0
    std::int32_t BitCount;    // valid bits in BitBuffer
    const std::uint8_t* next;
    const std::uint8_t* end;
  };

  // Adds bytes until `width` bits are held, loading sub-blocks as needed. Fewer than `width`
  // bits on return: the block terminator (or the end of the file) came first.
  [[gnu::noinline]] Bits Refill(Bits bits, std::int32_t width) {
    while (bits.BitCount < width) {
      if (bits.next == bits.end) {
        const std::size_t loaded = Load();
        if (loaded == 0) break;
        bits.next = buffer_;
        bits.end = buffer_ + loaded;
      }
      bits.BitBuffer |= std::uint64_t{*bits.next++} << bits.BitCount;
      bits.BitCount += 8;
    }
    return bits;
  }

  // Reads on to the terminator that ends the image data, unless it has been read already.
  void SkipRest() {
    if (!terminated_) SkipSubBlocks(file_);
    terminated_ = true;
  }

 private:
  static constexpr std::size_t kCapacity = 8 * kMaxSubBlockSize;

  // Called with every loaded byte taken: reads whole sub-blocks, each with one read.
  std::size_t Load() {
    std::size_t end = 0;
    while (!terminated_ && end + kMaxSubBlockSize <= kCapacity) {
      const std::uint8_t size = file_.ReadByte();
      if (size == kBlockTerminator) {
        terminated_ = true;
        break;
      }
      file_.Read({buffer_ + end, size});
      end += size;
    }
    return end;
  }

  platform::ByteSource& file_;
  bool terminated_ = false;  // the block terminator has been read
  std::uint8_t buffer_[kCapacity];
};

// Decodes the code stream into the rows of `pixels`, in the order of `walk`, until the end
// code, the block terminator, a code that cannot start a string after a clear code, or the
// last row. All the state of the per-code loop is local: pixel stores could alias anything
// a pointer reaches. Out of line, so that nothing of the set-up around it (the caller's
// records, the result) competes with the loop for registers.
[[gnu::noinline]] void DecodeCodeStream(SubBlocks& blocks, std::uint8_t* const pixels, const std::int32_t width,
                                        RowWalk& walk, StringTable& table, std::int32_t MinCodeSize) {
  const std::int32_t ClearCode = 1 << MinCodeSize;
  const std::int32_t EndCode = ClearCode + 1;
  std::int32_t CodeWidth = MinCodeSize + 1;  // MinCodeSize+1..12
  std::int32_t CodeLimit = 1 << CodeWidth;
  std::uint64_t mask = static_cast<std::uint32_t>(BitMask[CodeWidth]);
  std::int32_t NextCode = EndCode + 1;  // EndCode+1..4096

  // The bit buffer as scalars of this function: the slow path gets and gives back copies.
  std::uint64_t BitBuffer = 0;  // the oldest bit in bit 0
  std::int32_t BitCount = 0;    // valid bits in BitBuffer
  const std::uint8_t* next = nullptr;
  const std::uint8_t* end = nullptr;
  // False at the block terminator: decoding is over.
  const auto ReadCode = [&](std::int32_t& code) {
    if (BitCount < CodeWidth) {
      if (end - next >= 8) {
        // Bytes above the ones counted are the stream's next bytes: OR-ing them in again
        // on the next refill changes nothing.
        std::uint64_t word;
        std::memcpy(&word, next, 8);
        BitBuffer |= word << BitCount;
        const std::int32_t taken = (63 - BitCount) >> 3;
        next += taken;
        BitCount += taken * 8;
      } else {
        const SubBlocks::Bits refilled = blocks.Refill({BitBuffer, BitCount, next, end}, CodeWidth);
        BitBuffer = refilled.BitBuffer;
        BitCount = refilled.BitCount;
        next = refilled.next;
        end = refilled.end;
        if (BitCount < CodeWidth) return false;
      }
    }
    code = static_cast<std::int32_t>(BitBuffer & mask);
    BitBuffer >>= CodeWidth;
    BitCount -= CodeWidth;
    return true;
  };

  // Only the entries stored since the last reset can differ from 0, so only they are
  // cleared: a stream of nothing but clear codes then costs as little as its size.
  const auto ResetCodeTable = [&] {
    const std::size_t stored = static_cast<std::size_t>(NextCode - (EndCode + 1));
    std::memset(&table.CodePrefix[EndCode + 1], 0, stored * sizeof(std::int16_t));
    std::memset(&table.CodeDepth[EndCode + 1], 0, stored * sizeof(std::int16_t));
    std::memset(&table.CodeSuffix[EndCode + 1], 0, stored);
    CodeWidth = MinCodeSize + 1;
    NextCode = EndCode + 1;
    CodeLimit = 1 << CodeWidth;
    mask = static_cast<std::uint32_t>(BitMask[CodeWidth]);
  };

  std::uint8_t* out = pixels + walk.offset();  // where the next pixel goes
  std::uint8_t* row_end = out + width;
  // After `out` has reached row_end: on to the next row; false when none is left.
  const auto NextRow = [&] {
    if (!walk.Next()) return false;
    out = pixels + walk.offset();
    row_end = out + width;
    return true;
  };

  std::int32_t code;
  if (!ReadCode(code)) return;
  // A stream should begin with a clear code; one that does not is decoded as if it had.
  for (;;) {
    // Expecting a first code: a run of clear codes costs one reset.
    if (code == ClearCode) {
      ResetCodeTable();
      do {
        if (!ReadCode(code)) return;
      } while (code == ClearCode);
    }
    if (code >= EndCode) return;
    // A root code; it starts the string table anew and stores no entry.
    *out++ = static_cast<std::uint8_t>(code);
    if (out == row_end && !NextRow()) return;
    std::int32_t previous = code;

    for (;;) {
      if (!ReadCode(code)) return;
      if (static_cast<std::uint32_t>(code - ClearCode) < 2) {
        if (code == EndCode) return;
        break;  // a clear code
      }

      // A code not yet in the table is the previous string followed by its own first byte.
      const bool known = code < NextCode;
      // 64-bit, so that each step of the prefix chain is one widening load and no more.
      const std::ptrdiff_t c = known ? code : previous;
      const std::int32_t depth = table.CodeDepth[c];
      const std::int32_t length = depth + 1 + (known ? 0 : 1);
      std::uint8_t first;
      if (known && depth < 4 && row_end - out >= 4) {
        // Strings of one to four bytes, the bulk of a photograph's codes: three steps of the
        // chain are always taken and the bytes land with one 4-byte store, so no loop exit
        // has to be guessed. Bytes of the store past the string are zero, and so are the
        // pixels there: the row is written in order and they are not reached yet.
        const std::ptrdiff_t p0 = table.CodePrefix[c];
        const std::ptrdiff_t p1 = table.CodePrefix[p0];
        const std::ptrdiff_t p2 = table.CodePrefix[p1];
        const std::uint32_t last_bytes = std::uint32_t{table.CodeSuffix[c]} << 24 |
                                         std::uint32_t{table.CodeSuffix[p0]} << 16 |
                                         std::uint32_t{table.CodeSuffix[p1]} << 8;
        // Picked from memory by depth, so that a short string does not wait for the steps
        // past its root as a chain of selects would.
        const std::ptrdiff_t roots[4] = {c, p0, p1, p2};
        first = static_cast<std::uint8_t>(roots[depth]);
        const std::uint32_t bytes = ((last_bytes >> (8 * (3 - depth))) & ~std::uint32_t{0xFF}) | first;
        std::memcpy(out, &bytes, 4);
        out += length;
        if (out == row_end && !NextRow()) return;
      } else if (length <= row_end - out) {
        // The usual case: assemble the string straight into its row, back to front.
        first = AssembleString(table, c, depth, known, out);
        out += length;
        if (out == row_end && !NextRow()) return;
      } else {
        // Over a row end: assembled aside, then copied a row segment at a time.
        std::uint8_t* const string = table.StringBuffer.data();
        first = AssembleString(table, c, depth, known, string);
        std::int32_t position = 0;
        for (;;) {
          const std::int32_t room = static_cast<std::int32_t>(row_end - out);
          const std::int32_t part = std::min(room, length - position);
          std::memcpy(out, string + position, static_cast<std::size_t>(part));
          out += part;
          position += part;
          if (out == row_end && !NextRow()) return;  // past the last row the rest is dropped
          if (position == length) break;
        }
      }

      // With a full table, decoding goes on with the table as it is until a clear code.
      if (NextCode < kFullTable) {
        table.CodeSuffix[NextCode] = first;
        table.CodePrefix[NextCode] = static_cast<std::int16_t>(previous);
        table.CodeDepth[NextCode] = static_cast<std::int16_t>(table.CodeDepth[previous] + 1);
        ++NextCode;
        // One entry behind the encoder, so >= here where the encoder tests >.
        if (NextCode >= CodeLimit && CodeWidth < kMaxCodeWidth) {
          ++CodeWidth;
          CodeLimit *= 2;
          mask = static_cast<std::uint32_t>(BitMask[CodeWidth]);
        }
      }
      previous = code;
    }
  }
}

}  // namespace

bool DecodeGifImage(platform::ByteSource& file, GifImageDescriptor& imageDescriptor,
                    std::span<std::uint8_t> bitmapInfo, std::vector<std::uint8_t>& pixels) {
  GifReadResult ignored;
  return DecodeGifImage(file, imageDescriptor, bitmapInfo, pixels, ignored);
}

bool DecodeGifImage(platform::ByteSource& file, GifImageDescriptor& imageDescriptor,
                    std::span<std::uint8_t> bitmapInfo, std::vector<std::uint8_t>& pixels, GifReadResult& result) {
  result = {};
  const auto refuse = [&result](GifReadFailure failure) {
    result.failure = failure;
    return false;
  };
  // The caller's record must hold at least the header it claims.
  if (!ReadBitmapInfoHeader(bitmapInfo)) return refuse(GifReadFailure::kUnusableRecord);

  // Work on a private copy; the caller's record changes only once nothing can refuse.
  BitmapInfo info;
  std::memset(&info, 0, sizeof info);
  const std::size_t record_size = std::min(bitmapInfo.size(), kBitmapInfoSize);
  std::memcpy(&info, bitmapInfo.data(), record_size);

  ReadRecord(file, imageDescriptor);
  result.width = imageDescriptor.Width;
  result.height = imageDescriptor.Height;

  // Into the private copy, but only as far as the caller's record holds a palette: the
  // copy goes back to that record.
  const std::size_t palette_held = record_size - kBitmapInfoHeaderSize;
  const std::span<std::uint8_t> palette(reinterpret_cast<std::uint8_t*>(info.bmiColors), palette_held);
  if ((imageDescriptor.Flags & kColourTablePresent) && !ReadColourTable(file, imageDescriptor.Flags, palette)) {
    return refuse(GifReadFailure::kUnusableRecord);
  }

  BitmapInfoHeader& header = info.bmiHeader;
  header.biWidth = imageDescriptor.Width;  // unsigned 16-bit: up to 65535
  header.biHeight = imageDescriptor.Height;
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = 0;
  const std::int64_t stride = RowStride(header.biWidth, 8);
  const std::int64_t size_image = stride * header.biHeight;
  if (size_image > kMaxPixelBytes) return refuse(GifReadFailure::kTooLarge);
  header.biSizeImage = static_cast<std::uint32_t>(size_image);

  // The code size byte follows directly; it is read here so that a size the string table
  // cannot hold is refused before the caller's buffers change.
  const std::int32_t MinCodeSize = file.ReadByte();
  if (MinCodeSize > kMaxMinCodeSize) return refuse(GifReadFailure::kCodeSizeTooLarge);

  std::unique_ptr<StringTable> table;
  try {
    table = std::make_unique<StringTable>();  // value-initialised: all entries 0
    if (pixels.capacity() >= static_cast<std::size_t>(size_image)) {
      pixels.assign(static_cast<std::size_t>(size_image), 0);
    } else {
      std::vector<std::uint8_t> fresh;
      fresh.reserve(static_cast<std::size_t>(size_image));
      platform::PreferLargePages(fresh.data(), static_cast<std::size_t>(size_image));
      fresh.resize(static_cast<std::size_t>(size_image));
      pixels.swap(fresh);
    }
  } catch (const std::bad_alloc&) {
    return refuse(GifReadFailure::kOutOfMemory);
  }
  std::memcpy(bitmapInfo.data(), &info, record_size);
  // From here on the result is true: damaged data decodes as far as it goes.

  SubBlocks blocks(file);
  // Rows without pixels are complete however little data there is.
  result.rows_complete = header.biHeight;
  if (header.biWidth > 0 && header.biHeight > 0) {
    RowWalk walk(header.biHeight, stride, (imageDescriptor.Flags & kInterlaced) != 0);
    DecodeCodeStream(blocks, pixels.data(), header.biWidth, walk, *table, MinCodeSize);
    result.rows_complete = walk.rows_done();
  }
  blocks.SkipRest();
  return true;
}

}  // namespace gif
