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
// through P's child list (FirstChild[P], then NextSibling...), in the order the strings were
// added. 0 means none, since code 0 is nobody's child.
//
// Each string also keeps the set of pixels its children end in, and where its list ends. On
// photographs and noise most look-ups find nothing, and walking a whole list to learn that,
// one dependent load per child, was most of the encoder's time: a miss now costs one bit, and
// the new string is linked in at the end without walking there. Only a look-up that will
// find its child walks the list, comparing each child's Suffix in turn as before; the Suffix
// it compares is a copy kept beside the link that leads to the child (FirstChild in the
// head, NextSibling in the link), and each link also holds the sibling after next and its
// Suffix, so that one load brings the next two children of the walk.
//
// A head also holds its first child's first child, and beside the heads each string keeps
// the first child of that: in a flat run most pixels extend the string by its first child,
// and with those copies three such pixels cost two loads side by side, not three in a row.
//
// A string's entries are set when it is added and the roots' when the table is cleared, so
// a clear touches 256 of each, not 4097; its set of pixels is cleared when it gets its first
// child, and a look-up takes the set of a string without children as empty. Entries at
// NextCode and beyond are stale and never read, nor are the copies past the end of a list,
// as a walk stops at the child it knows is there.
struct Dictionary {
  static constexpr std::uint16_t kNoSuffix = 0xFFFF;  // no pixel equals it

  // What a look-up reads first, indexed by the string matched.
  struct Head {
    std::uint16_t FirstChild;
    std::uint16_t first_suffix;       // Suffix[FirstChild], or kNoSuffix without children
    std::uint16_t grandchild;         // FirstChild[FirstChild]
    std::uint16_t grandchild_suffix;  // Suffix[grandchild], or kNoSuffix without one
  };
  // FirstChild[FirstChild[FirstChild]] and its Suffix (kNoSuffix without one).
  struct Descendant {
    std::uint16_t code;
    std::uint16_t suffix;
  };
  // A step of a walk, at a child: the two after it. Unsigned, so a load that widens a link
  // needs no extra sign step.
  struct Link {
    std::uint16_t NextSibling;
    std::uint8_t Suffix;
    std::uint8_t next_suffix;         // Suffix[NextSibling]
    std::uint16_t after_next;         // NextSibling[NextSibling]
    std::uint16_t after_next_suffix;  // Suffix[after_next]
  };
  // What only adding a string reads.
  struct Tail {
    std::uint16_t last_child;   // the end of the list, where the next child is linked in
    std::uint16_t before_last;  // the child before it, whose after_next the new one becomes
    std::uint16_t parent;       // the string this one extends
    std::uint16_t unused;
  };

  static constexpr Head kChildless = {0, kNoSuffix, 0, kNoSuffix};

  std::array<Head, kCodeTableSize> heads;
  std::array<Descendant, kCodeTableSize> great_grandchildren;
  std::array<Link, kCodeTableSize> links;
  std::array<Tail, kCodeTableSize> tails;
  // Bit c of entry N: a child of N ends in pixel c. 32 bytes a string, 128 KiB in all,
  // written only for strings that have children.
  std::array<std::array<std::uint64_t, 4>, kCodeTableSize> child_pixels;
};

// The code-stream state, copied into the per-pixel loop and out of it as one, so that it
// stays in registers there.
struct CodeState {
  std::int32_t CodeWidth;    // 9..12
  std::int32_t CodeLimit;    // 2^CodeWidth
  std::int32_t NextCode;     // 258..4097
  std::int32_t BitCount;     // 0..7 between codes
  std::int32_t BlockLength;  // data bytes in BlockBuffer: 0..254 between codes
  std::uint64_t BitBuffer;   // at most 7 + 12 bits in use
  std::size_t Prefix;        // longest string matched so far; 64-bit, so it indexes unwidened
};

// The LZW compression of the pixel walk, its codes packed least significant bit first and cut
// into data sub-blocks. The dictionary, the block buffer and the state are one object, so
// that the per-pixel loop reaches all of them from one register.
class Compressor {
 public:
  // The sets start cleared, once: a look-up reads the set of a string without children.
  explicit Compressor(platform::ByteSink& file) : file_(file) {
    BlockBuffer[0] = kMaxSubBlockSize;
    strings_.child_pixels.fill({});
  }

  // The clear code, 9 bits wide, and an empty dictionary.
  void Start() {
    state_ = {MinCodeSize + 1, 0, 0, 0, 0, 0, 0};
    ClearTable(state_);
  }

  bool Failed() const { return failed_; }

  // Compresses one row's pixels onto the string matched so far. Out of line, so that the
  // loop has every register to itself.
  [[gnu::noinline]] void AddRow(const std::uint8_t* cursor, const std::uint8_t* const row_end) {
    if (!started_) {
      state_.Prefix = *cursor++;
      started_ = true;
    }
    CodeState state = state_;
    std::size_t matched = state.Prefix;
    while (cursor != row_end) {
      const std::uint32_t pixel = *cursor++;
      Dictionary::Head& head = strings_.heads[matched];
      if (head.first_suffix == pixel) {
        // Found at the first child; and the next pixels too, while each is the first child
        // of the string before.
        if (cursor != row_end && head.grandchild_suffix == *cursor) {
          ++cursor;
          const Dictionary::Descendant third = strings_.great_grandchildren[matched];
          if (cursor != row_end && third.suffix == *cursor) {
            ++cursor;
            matched = third.code;
          } else {
            matched = head.grandchild;
          }
        } else {
          matched = head.FirstChild;
        }
        continue;
      }
      std::uint64_t& pixels_word = strings_.child_pixels[matched][pixel >> 6];
      const std::uint64_t pixel_bit = std::uint64_t{1} << (pixel & 63);
      // A string without children has no set yet: its FirstChild says so, without a branch.
      const std::uint64_t listed = head.FirstChild != 0 ? pixels_word : 0;
      if ((listed & pixel_bit) != 0) {
        // In the list, after the first child: the walk ends where it is.
        const Dictionary::Link* link = &strings_.links[head.FirstChild];
        for (;;) {
          if (link->next_suffix == pixel) {
            matched = link->NextSibling;
            break;
          }
          if (link->after_next_suffix == pixel) {
            matched = link->after_next;
            break;
          }
          link = &strings_.links[link->after_next];
        }
        continue;
      }
      // Not found: the new string is linked in at the end of the list.
      const auto next = static_cast<std::uint16_t>(state.NextCode);
      const auto suffix = static_cast<std::uint8_t>(pixel);
      Dictionary::Tail& tail = strings_.tails[matched];
      if (head.FirstChild == 0) {
        strings_.child_pixels[matched] = {};
        pixels_word = pixel_bit;
        head.FirstChild = next;
        head.first_suffix = suffix;
        // The copies of the strings above whose first children lead here.
        Dictionary::Head& above = strings_.heads[tail.parent];
        if (above.FirstChild == matched) {
          above.grandchild = next;
          above.grandchild_suffix = suffix;
          const std::size_t two_above = strings_.tails[tail.parent].parent;
          if (strings_.heads[two_above].FirstChild == tail.parent) {
            strings_.great_grandchildren[two_above] = {next, suffix};
          }
        }
      } else {
        pixels_word |= pixel_bit;
        // With one child before, before_last is 0: a root's link, which no walk reads, as no
        // root is anyone's child.
        Dictionary::Link& last = strings_.links[tail.last_child];
        last.NextSibling = next;
        last.next_suffix = suffix;
        Dictionary::Link& before_last = strings_.links[tail.before_last];
        before_last.after_next = next;
        before_last.after_next_suffix = suffix;
      }
      tail.before_last = tail.last_child;
      tail.last_child = next;
      strings_.heads[next] = Dictionary::kChildless;
      strings_.great_grandchildren[next] = {0, Dictionary::kNoSuffix};
      strings_.links[next] = {0, suffix, 0, 0, 0};
      strings_.tails[next] = {0, 0, static_cast<std::uint16_t>(matched), 0};
      EmitCode(state, static_cast<std::uint32_t>(matched));
      ++state.NextCode;
      // Strict: the width grows once the code equal to CodeLimit has been given out, which
      // is the point where a decoder, one entry behind, grows its own.
      if (state.NextCode > state.CodeLimit) {
        if (state.CodeWidth < kMaxCodeWidth) {
          ++state.CodeWidth;
          state.CodeLimit *= 2;
        } else {
          ClearTable(state);
        }
      }
      matched = pixel;
    }
    state.Prefix = matched;
    state_ = state;
  }

  // The last string, the end code, the bits still held, the last short sub-block and the
  // terminator.
  bool Finish() {
    CodeState& state = state_;
    if (started_) EmitCode(state, static_cast<std::uint32_t>(state.Prefix));
    EmitCode(state, EndCode);
    if (state.BitCount != 0) {
      state.BitCount = 8;  // the last byte, its high bits 0
      DrainBits(state);
    }
    if (state.BlockLength != 0) {
      BlockBuffer[0] = static_cast<std::uint8_t>(state.BlockLength);
      Write({BlockBuffer, static_cast<std::size_t>(state.BlockLength) + 1});
    }
    const std::uint8_t terminator = kBlockTerminator;
    Write({&terminator, 1});
    return !failed_;
  }

 private:
  // Places the code directly above the bits already held.
  void EmitCode(CodeState& state, std::uint32_t code) {
    state.BitBuffer |= std::uint64_t{code} << state.BitCount;
    state.BitCount += state.CodeWidth;
    DrainBits(state);
  }

  // Moves the whole bytes of BitBuffer into BlockBuffer: eight bytes stored at once, whatever
  // their count, so that no branch on it is guessed wrong; those past the whole ones are
  // stored again by the next code. A sub-block goes out as soon as its 255th byte is in.
  void DrainBits(CodeState& state) {
    std::memcpy(BlockBuffer + 1 + state.BlockLength, &state.BitBuffer, 8);
    const std::int32_t whole = state.BitCount >> 3;  // at most 2
    state.BlockLength += whole;
    state.BitBuffer >>= whole * 8;
    state.BitCount &= 7;
    if (state.BlockLength >= kFullBlock) {
      WriteFullBlock();
      state.BlockLength -= kFullBlock;
    }
  }

  // The size byte 255 and the 255 data bytes; a byte past them starts the next sub-block.
  [[gnu::noinline]] void WriteFullBlock() {
    Write({BlockBuffer, 1 + kFullBlock});
    BlockBuffer[1] = BlockBuffer[1 + kFullBlock];
  }

  void Write(std::span<const std::uint8_t> bytes) {
    if (!failed_ && !file_.Write(bytes)) failed_ = true;
  }

  // The clear code at the current width, then an empty dictionary.
  void ClearTable(CodeState& state) {
    EmitCode(state, ClearCode);
    state.CodeWidth = MinCodeSize + 1;
    state.NextCode = EndCode + 1;
    state.CodeLimit = 1 << state.CodeWidth;
    ClearRoots();
  }

  // The roots without children. Their parent is the clear code, whose entries no look-up
  // reads: its head names a first child no root can be, so that no root is taken for its
  // first child, and its parent is itself.
  [[gnu::noinline]] void ClearRoots() {
    std::fill_n(strings_.heads.begin(), ClearCode, Dictionary::kChildless);
    std::fill_n(strings_.great_grandchildren.begin(), ClearCode, Dictionary::Descendant{0, Dictionary::kNoSuffix});
    std::fill_n(strings_.tails.begin(), ClearCode, Dictionary::Tail{0, 0, ClearCode, 0});
    strings_.heads[ClearCode] = {EndCode, Dictionary::kNoSuffix, 0, Dictionary::kNoSuffix};
    strings_.tails[ClearCode] = {0, 0, ClearCode, 0};
  }

  static constexpr std::int32_t ClearCode = 1 << MinCodeSize;  // 256
  static constexpr std::int32_t EndCode = ClearCode + 1;       // 257
  static constexpr std::int32_t kFullBlock = kMaxSubBlockSize;

  platform::ByteSink& file_;
  bool failed_ = false;
  bool started_ = false;
  CodeState state_{};
  Dictionary strings_;  // every string given a code since the last clear
  // [0] is the size byte. A drain stores 8 bytes from BlockLength, up to 7 of them past the
  // sub-block; a byte it puts past a full one is carried to the next.
  std::uint8_t BlockBuffer[1 + kFullBlock + 8];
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
  const std::unique_ptr<Compressor> compressor(new (std::nothrow) Compressor(file));
  if (compressor == nullptr) return false;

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

  compressor->Start();

  const std::int32_t width = header.biWidth;
  const std::int32_t height = header.biHeight;
  if (width > 0 && height > 0) {
    RowWalk walk(height, stride, (imageDescriptor.Flags & kInterlaced) != 0);
    do {
      const std::uint8_t* const cursor = pixels.data() + walk.Offset();
      compressor->AddRow(cursor, cursor + width);
      if (compressor->Failed()) return false;
    } while (walk.Next());
  }
  return compressor->Finish();
}

}  // namespace gif
