#include "codec/lzw_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "codec/code_tables.h"
#include "codec/image_buffer.h"
#include "codec/row_walk.h"
#include "platform/streams/memory.h"

namespace gif {
namespace {

constexpr int kFullTable = 1 << kMaxCodeWidth;  // once NextCode reaches it, nothing more is stored

// ClearCode or EndCode, the two control codes, in one unsigned comparison.
constexpr bool IsControlCode(std::int32_t code, std::int32_t ClearCode) {
  return static_cast<std::uint32_t>(code - ClearCode) < 2;
}

// The string table. Entry e stands for string(CodePrefix[e]) followed by CodeSuffix[e];
// CodeDepth[e] is its length minus one, so a string can be assembled back to front in one
// walk of its prefix chain. Root codes are never stored: their depth stays 0. The links are
// unsigned, so that each step of a chain is one zero-extending load.
struct StringTable {
  std::array<std::uint16_t, kCodeTableSize> CodePrefix;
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

// The bit reader of the code stream: the bit buffer, with the unread part of the loaded
// payloads. The decoding loops carry it in their state; the slow refill takes and returns
// it by value, so that its address never escapes and the loops keep it in registers.
struct BitReader {
  std::uint64_t BitBuffer;        // the oldest bit in bit 0
  std::int32_t BitCount;          // valid bits in BitBuffer
  const std::uint8_t* next_byte;  // the unread part of the loaded payloads
  const std::uint8_t* loaded_end;
};

// The data sub-blocks of the image, their payloads several at a time side by side in one
// buffer, so that most refills of the bit buffer are a single 8-byte load: only the size
// bytes stand between the payloads in the file. Each sub-block is read with one read.
class SubBlocks {
 public:
  explicit SubBlocks(platform::ByteSource& file) : file_(file) {}

  // Adds bytes until `width` bits are held, loading sub-blocks as needed. Fewer than `width`
  // bits on return: the block terminator (or the end of the file) came first.
  [[gnu::noinline]] BitReader Refill(BitReader bits, std::int32_t width) {
    while (bits.BitCount < width) {
      if (bits.next_byte == bits.loaded_end) {
        const std::size_t loaded = Load();
        if (loaded == 0) break;
        bits.next_byte = buffer_;
        bits.loaded_end = buffer_ + loaded;
      }
      bits.BitBuffer |= std::uint64_t{*bits.next_byte++} << bits.BitCount;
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

// The state of the code stream that the loops below hand on: the bit reader, the table's
// growth, the code read last and the one before it, and where the next pixel goes.
struct CodeState {
  BitReader bits;
  std::int32_t CodeWidth;      // MinCodeSize+1..12
  std::uint64_t code_mask;     // the low CodeWidth bits
  std::int32_t CodeLimit;      // 2^CodeWidth
  std::int32_t NextCode;       // EndCode+1..4096
  std::int32_t current_code;   // the code read last
  std::int32_t previous_code;  // the code before it
  std::uint8_t* out;           // where the next pixel goes
  std::uint8_t* row_end;       // the end of the row out is in
  // Where the string of previous_code was written, whole: in its row, or in StringBuffer when
  // it ran over a row end. Kept by the loop of long strings only.
  const std::uint8_t* previous_string;
  std::int32_t previous_length;  // the bytes written there, 1..4097; 0: none to copy
};

// Decodes the code stream into the rows of a pixel array, in the order of a row walk, until
// the end code, the block terminator, a code that cannot start a string after a clear code,
// or the last row.
//
// Three loops share the work, each suited to one kind of picture. Noise is nearly all root
// codes, which take a path of their own; photographs are mostly strings of one to four
// bytes; long strings (screens, drawings, pages) cost one dependent load per byte, and two
// consecutive ones walked side by side overlap their loads. Each loop costs the other kinds
// of picture, so every table chooses its loop from what the last one decoded; the first
// table, which has none before it, may change its loop at a width change.
//
// Where a code's string is the previous string (a code not yet in the table is the previous
// string and its first byte), that string has just been written: it is copied from there
// instead of walked. In a flat run nearly every code is such a one: they make 37 to 54% of
// the pixels of the screenshots, the UI picture and the document page.
//
// A loop copies the state into locals for its run and back when it stops: pixel stores may
// alias anything a pointer reaches, so only locals whose address never escapes stay in
// registers, and each loop is compiled on its own, so that none crowds another out of them.
class CodeStreamDecoder {
 public:
  CodeStreamDecoder(SubBlocks& blocks, std::int32_t MinCodeSize) : blocks_(blocks), ClearCode(1 << MinCodeSize) {}

  // Into the rows of `pixels`, `width` pixels each, in the order of `walk`.
  void DecodeRows(std::uint8_t* pixels, std::int32_t width, RowWalk& walk) {
    pixels_ = pixels;
    width_ = width;
    walk_ = &walk;
    CodeState s{};
    ResetCodes(s);
    s.out = pixels_ + walk_->Offset();
    s.row_end = s.out + width_;
    Decode(s);
    if (!rows_complete_) {
      unreached_ = s.out;
      unreached_end_ = s.row_end;
    }
  }

  // Zeroes what no string reached: the rest of the row decoding stopped in, the rows after it
  // in walk order, and the bytes past the width in every row. Neither a fresh array nor one
  // that held another picture is written before decoding, so this defines every byte the
  // strings did not. After DecodeRows.
  void ClearUnreached(std::int64_t stride, std::int32_t height) {
    if (!rows_complete_) {
      std::memset(unreached_, 0, static_cast<std::size_t>(unreached_end_ - unreached_));
      while (walk_->Next()) std::memset(pixels_ + walk_->Offset(), 0, static_cast<std::size_t>(width_));
    }
    if (stride == width_) return;
    for (std::int32_t row = 0; row < height; ++row) {
      std::memset(pixels_ + row * stride + width_, 0, static_cast<std::size_t>(stride - width_));
    }
  }

 private:
  enum class Loop { kRoots, kStrings, kPairs };
  enum class Stop { kClear, kEnd, kRechosen };
  // After one string: go on, go on with codes a bit wider, or decoding is over.
  enum class Step { kOn, kWidened, kEnd };

  // A table of fewer codes says too little about the next one.
  static constexpr std::int64_t kFewestCodes = 256;
  // The codes that tell, at a width change, how the rest of a table goes on. A first table
  // has no table before it to go by: the UI picture's first holds 13% of its pixels, at 119
  // bytes a code, and in the loop of photographs it cost 3.1 of the 20.6 M instructions of
  // its decoding (19.4 M with the loop chosen after 110 codes).
  static constexpr std::int64_t kFewestCodesSoFar = 64;
  // The bytes per code that part the loops, as measured on the bench inputs (bench/README.md,
  // "Where the time goes"): noise, 97% root codes, decodes at most 1.25 bytes a code;
  // screens, drawings and pages eight or more, where walking two strings at once pays;
  // photographs lie between, and walking pairs would cost them.
  static constexpr std::int64_t kRootsBytesPerFourCodes = 5;  // 1.25 bytes a code
  static constexpr std::int64_t kPairsBytesPerCode = 8;

  // By the bytes per code of a table: nearly all root codes, or long strings.
  static Loop LoopFor(std::int64_t bytes, std::int64_t codes) {
    return 4 * bytes <= kRootsBytesPerFourCodes * codes ? Loop::kRoots
           : bytes >= kPairsBytesPerCode * codes        ? Loop::kPairs
                                                        : Loop::kStrings;
  }

  void Decode(CodeState& s) {
    if (!ReadCode(s)) return;
    // A stream should begin with a clear code; one that does not is decoded as if it had.
    for (;;) {
      // Expecting a first code: a run of clear codes costs one reset.
      if (s.current_code == ClearCode) {
        const std::int64_t codes = s.NextCode - (ClearCode + 2);
        if (codes >= kFewestCodes) {
          loop_ = LoopFor(Position(s) - table_start_, codes);
          loop_guessed_ = false;
        }
        ResetCodeTable(s);
        do {
          if (!ReadCode(s)) return;
        } while (s.current_code == ClearCode);
      }
      if (s.current_code > ClearCode) return;  // the end code, or no code a table can start with
      table_start_ = Position(s);
      // A root code; it starts the string table anew and stores no entry.
      s.previous_string = s.out;
      s.previous_length = 1;
      *s.out++ = static_cast<std::uint8_t>(s.current_code);
      if (s.out == s.row_end && !NextRow(s)) return;
      s.previous_code = s.current_code;
      Stop stop = Stop::kEnd;
      do {
        switch (loop_) {
          case Loop::kRoots: stop = Codes<Loop::kRoots>(s); break;
          case Loop::kStrings: stop = Codes<Loop::kStrings>(s); break;
          case Loop::kPairs: stop = Codes<Loop::kPairs>(s); break;
        }
      } while (stop == Stop::kRechosen);
      if (stop == Stop::kEnd) return;
    }
  }

  // Decodes codes with one loop until a clear code or the end of decoding.
  template <Loop kLoop>
  [[gnu::noinline]] Stop Codes(CodeState& state) {
    CodeState s = state;
    const Stop stop = RunLoop<kLoop>(s);
    state = s;
    return stop;
  }

  template <Loop kLoop>
  [[gnu::always_inline]] inline Stop RunLoop(CodeState& s) {
    // ClearCode in a register, where pixel stores cannot touch it.
    const std::int32_t clear = ClearCode;
    for (;;) {
      if (!ReadCode(s)) return Stop::kEnd;
      if (IsControlCode(s.current_code, clear)) return s.current_code == clear ? Stop::kClear : Stop::kEnd;
      if constexpr (kLoop == Loop::kRoots) {
        if (s.current_code < clear) {
          const auto root = static_cast<std::uint8_t>(s.current_code);
          *s.out++ = root;
          if (s.out == s.row_end && !NextRow(s)) return Stop::kEnd;
          StoreEntry(s, root);
          continue;
        }
      }
      if constexpr (kLoop == Loop::kPairs) {
        switch (Pair(s)) {
          case PairOutcome::kPaired: continue;
          case PairOutcome::kAlone:
            // The code after it has been read: decoded as any other below.
            if (IsControlCode(s.current_code, clear)) {
              return s.current_code == clear ? Stop::kClear : Stop::kEnd;
            }
            break;
          case PairOutcome::kNotTried: break;
          case PairOutcome::kEnd: return Stop::kEnd;
        }
      }
      switch (DecodeString<kLoop>(s)) {
        case Step::kOn: break;
        case Step::kWidened:
          if constexpr (kLoop == Loop::kStrings) {
            if (Rechoose(s.NextCode - (clear + 2), Position(s))) {
              s.previous_length = 0;  // the loop taken over has no previous string to copy yet
              return Stop::kRechosen;
            }
          }
          break;
        case Step::kEnd: return Stop::kEnd;
      }
    }
  }

  // A table whose loop was only guessed, at a width change: true when the codes it has
  // decoded so far ask for another loop, which then goes on with it. Out of line and given
  // values, so that the loop's state stays in registers.
  [[gnu::noinline]] bool Rechoose(std::int64_t codes, std::int64_t position) {
    if (!loop_guessed_ || codes < kFewestCodesSoFar) return false;
    const Loop loop = LoopFor(position - table_start_, codes);
    if (loop == loop_) return false;
    loop_ = loop;
    return true;
  }

  // False at the block terminator: decoding is over.
  [[gnu::always_inline]] inline bool ReadCode(CodeState& s) {
    BitReader& bits = s.bits;
    if (bits.BitCount < s.CodeWidth) {
      if (bits.loaded_end - bits.next_byte >= 8) {
        // Bytes above the ones counted are the stream's next bytes: OR-ing them in again
        // on the next refill changes nothing.
        std::uint64_t word;
        std::memcpy(&word, bits.next_byte, 8);
        bits.BitBuffer |= word << bits.BitCount;
        const std::int32_t taken = (63 - bits.BitCount) >> 3;
        bits.next_byte += taken;
        bits.BitCount += taken * 8;
      } else {
        bits = blocks_.Refill(bits, s.CodeWidth);
        if (bits.BitCount < s.CodeWidth) return false;
      }
    }
    s.current_code = static_cast<std::int32_t>(bits.BitBuffer & s.code_mask);
    bits.BitBuffer >>= s.CodeWidth;
    bits.BitCount -= s.CodeWidth;
    return true;
  }

  void ResetCodes(CodeState& s) const {
    s.CodeWidth = static_cast<std::int32_t>(std::bit_width(static_cast<std::uint32_t>(ClearCode)));  // MinCodeSize + 1
    s.code_mask = static_cast<std::uint32_t>(BitMask[s.CodeWidth]);
    s.CodeLimit = 1 << s.CodeWidth;
    s.NextCode = ClearCode + 2;
  }

  // Only the entries stored since the last reset can differ from 0, so only they are
  // cleared: a stream of nothing but clear codes then costs as little as its size. They must
  // be 0 again, as a damaged stream may name a code the table has not reached.
  void ResetCodeTable(CodeState& s) {
    const std::int32_t first = ClearCode + 2;
    const auto stored = static_cast<std::size_t>(s.NextCode - first);
    std::memset(&table_.CodePrefix[first], 0, stored * sizeof table_.CodePrefix[0]);
    std::memset(&table_.CodeDepth[first], 0, stored * sizeof table_.CodeDepth[0]);
    std::memset(&table_.CodeSuffix[first], 0, stored);
    ResetCodes(s);
  }

  // The pixels written so far, in walk order.
  std::int64_t Position(const CodeState& s) const {
    return std::int64_t{walk_->RowsDone()} * width_ + (s.out - (s.row_end - width_));
  }

  // After out has reached row_end: on to the next row; false when none is left.
  [[gnu::always_inline]] inline bool NextRow(CodeState& s) {
    if (!walk_->Next()) {
      rows_complete_ = true;
      return false;
    }
    s.out = pixels_ + walk_->Offset();
    s.row_end = s.out + width_;
    return true;
  }

  // One entry more. One entry behind the encoder, so >= here where the encoder tests >.
  // True when the codes grow a bit wider.
  [[gnu::always_inline]] static inline bool Grow(CodeState& s) {
    if (++s.NextCode >= s.CodeLimit && s.CodeWidth < kMaxCodeWidth) {
      ++s.CodeWidth;
      s.CodeLimit *= 2;
      s.code_mask = static_cast<std::uint32_t>(BitMask[s.CodeWidth]);
      return true;
    }
    return false;
  }

  // Stores the entry that current_code makes, the previous code's string followed by `first`;
  // then current_code is the previous code. With a full table, decoding goes on with the
  // table as it is until a clear code. True when the codes grow a bit wider.
  [[gnu::always_inline]] inline bool StoreEntry(CodeState& s, std::uint8_t first) {
    bool widened = false;
    if (s.NextCode < kFullTable) {
      table_.CodeSuffix[s.NextCode] = first;
      table_.CodePrefix[s.NextCode] = static_cast<std::uint16_t>(s.previous_code);
      table_.CodeDepth[s.NextCode] = static_cast<std::int16_t>(table_.CodeDepth[s.previous_code] + 1);
      widened = Grow(s);
    }
    s.previous_code = s.current_code;
    return widened;
  }

  // Writes the string of current_code, which is no control code, and stores its entry; kEnd
  // once the last row is complete.
  template <Loop kLoop>
  [[gnu::always_inline]] inline Step DecodeString(CodeState& s) {
    const StringTable& table = table_;
    // A code not yet in the table is the previous string followed by its own first byte.
    const bool known = s.current_code < s.NextCode;
    // 64-bit, so that each step of the prefix chain is one widening load and no more.
    const std::ptrdiff_t c = known ? s.current_code : s.previous_code;
    const std::int32_t depth = table.CodeDepth[c];
    const std::int32_t length = depth + 1 + (known ? 0 : 1);
    if constexpr (kLoop == Loop::kPairs) {
      // The previous string once more. A code beyond NextCode taken as the previous code has
      // a zeroed entry, whose depth does not match the bytes its string wrote: walked.
      if (c == s.previous_code && depth + 1 == s.previous_length) return RepeatPrevious(s, known);
    }
    std::uint8_t* const start = s.out;
    std::uint8_t first;
    if (known && depth < 4 && s.row_end - s.out >= 4) {
      // Strings of one to four bytes, the bulk of a photograph's codes: three steps of the
      // chain are always taken and the bytes land with one 4-byte store, so no loop exit
      // has to be guessed. Bytes of the store past the string are zero; the pixels there are
      // not reached yet, and the row is written in order.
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
      std::memcpy(s.out, &bytes, 4);
      Written<kLoop>(s, start, length);
      s.out += length;
      if (s.out == s.row_end && !NextRow(s)) return Step::kEnd;
    } else if (length <= s.row_end - s.out) {
      const std::int32_t previous_length = depth + 1;
      if (kLoop == Loop::kStrings && !known && depth > 0 && s.out - (s.row_end - width_) >= previous_length) {
        // The previous string, when it ends here in this row, copied rather than walked
        // again (a code beyond NextCode taken as the previous code has depth 0). This loop
        // keeps no note of where strings lie, which would cost photographs on every code;
        // copying here took the 3840 x 2160 screenshot, half of whose tables come here,
        // from 76.7 to 72.3 M instructions.
        std::memcpy(s.out, s.out - previous_length, static_cast<std::size_t>(previous_length));
        first = s.out[0];
        s.out[previous_length] = first;
      } else {
        // Straight into its row, back to front.
        first = AssembleString(table, c, depth, known, s.out);
      }
      Written<kLoop>(s, start, length);
      s.out += length;
      if (s.out == s.row_end && !NextRow(s)) return Step::kEnd;
    } else {
      // Over a row end: assembled aside, then copied a row segment at a time.
      std::uint8_t* const string = table_.StringBuffer.data();
      first = AssembleString(table, c, depth, known, string);
      Written<kLoop>(s, string, length);
      if (!CopyAcrossRows(s, string, length)) return Step::kEnd;
    }
    return StoreEntry(s, first) ? Step::kWidened : Step::kOn;
  }

  // Where the string just decoded lies whole, for the loop that repeats previous strings.
  template <Loop kLoop>
  [[gnu::always_inline]] static inline void Written(CodeState& s, const std::uint8_t* string, std::int32_t length) {
    if constexpr (kLoop == Loop::kPairs) {
      s.previous_string = string;
      s.previous_length = length;
    }
  }

  // A string assembled in StringBuffer, into the rows a segment at a time; false once the
  // last row is complete (the rest is dropped).
  [[gnu::always_inline]] inline bool CopyAcrossRows(CodeState& s, const std::uint8_t* string, std::int32_t length) {
    std::int32_t position = 0;
    for (;;) {
      const std::int32_t room = static_cast<std::int32_t>(s.row_end - s.out);
      const std::int32_t part = std::min(room, length - position);
      std::memcpy(s.out, string + position, static_cast<std::size_t>(part));
      s.out += part;
      position += part;
      if (s.out == s.row_end && !NextRow(s)) return false;
      if (position == length) return true;
    }
  }

  // current_code's string is the previous string, followed by its own first byte when the code
  // is not yet in the table: copied from where the previous string was written instead of
  // walked, so only from the row it was written in or from StringBuffer. kEnd once the last
  // row is complete. Where the previous string ran over a row end, or ended one, it is still
  // whole in StringBuffer or in its row: the document page copies 7.7% of its pixels so.
  [[gnu::always_inline]] inline Step RepeatPrevious(CodeState& s, bool known) {
    const std::uint8_t* const previous = s.previous_string;
    const std::int32_t previous_length = s.previous_length;
    const std::int32_t length = previous_length + (known ? 0 : 1);
    const std::uint8_t first = previous[0];
    if (length <= s.row_end - s.out) {
      // The previous string lies before out in this row or in another row, never over out.
      std::memcpy(s.out, previous, static_cast<std::size_t>(previous_length));
      if (!known) s.out[previous_length] = first;
      s.previous_string = s.out;
      s.previous_length = length;
      s.out += length;
      if (s.out == s.row_end && !NextRow(s)) return Step::kEnd;
    } else {
      std::uint8_t* const string = table_.StringBuffer.data();
      // The previous string may already be there, having run over a row end itself.
      if (previous != string) std::memcpy(string, previous, static_cast<std::size_t>(previous_length));
      if (!known) string[previous_length] = first;
      s.previous_string = string;
      s.previous_length = length;
      if (!CopyAcrossRows(s, string, length)) return Step::kEnd;
    }
    return StoreEntry(s, first) ? Step::kWidened : Step::kOn;
  }

  enum class PairOutcome {
    kNotTried,  // current_code is to be decoded as usual
    kPaired,    // current_code and the code after it are decoded
    kAlone,     // current_code is decoded; the code after it is now current_code, to be decoded as usual
    kEnd,       // decoding is over
  };

  // Walks the string of current_code beside that of the code after it, when the table held
  // both before this code's entry and both fit the row: the two prefix chains do not depend on
  // each other, so the loads of one go on while the other's wait.
  [[gnu::always_inline]] inline PairOutcome Pair(CodeState& s) {
    const StringTable& table = table_;
    const std::int32_t first_code = s.current_code;
    if (first_code >= s.NextCode) return PairOutcome::kNotTried;
    const std::int32_t depth = table.CodeDepth[first_code];
    const std::int32_t length = depth + 1;
    if (depth < 4 || length > s.row_end - s.out) return PairOutcome::kNotTried;
    // This code's entry, but for its last byte, which the walk finds: so the next code is
    // read at the width the entry gives it.
    const std::int32_t entry = s.NextCode;
    const bool stores = entry < kFullTable;
    if (stores) {
      table_.CodePrefix[entry] = static_cast<std::uint16_t>(s.previous_code);
      table_.CodeDepth[entry] = static_cast<std::int16_t>(table.CodeDepth[s.previous_code] + 1);
      Grow(s);
    }
    const bool have_next = ReadCode(s);
    std::int32_t next_depth = 0;
    if (have_next && s.current_code < entry && !IsControlCode(s.current_code, ClearCode) &&
        (next_depth = table.CodeDepth[s.current_code], length + next_depth + 1 <= s.row_end - s.out)) {
      std::ptrdiff_t a = first_code, b = s.current_code;
      std::uint8_t* const string_a = s.out;
      std::uint8_t* const string_b = s.out + length;
      std::int32_t i = depth, j = next_depth;
      for (; i > 0 && j > 0; --i, --j) {
        string_a[i] = table.CodeSuffix[a];
        a = table.CodePrefix[a];
        string_b[j] = table.CodeSuffix[b];
        b = table.CodePrefix[b];
      }
      for (; i > 0; --i) {
        string_a[i] = table.CodeSuffix[a];
        a = table.CodePrefix[a];
      }
      for (; j > 0; --j) {
        string_b[j] = table.CodeSuffix[b];
        b = table.CodePrefix[b];
      }
      string_a[0] = static_cast<std::uint8_t>(a);
      string_b[0] = static_cast<std::uint8_t>(b);
      if (stores) table_.CodeSuffix[entry] = static_cast<std::uint8_t>(a);
      s.previous_string = string_b;
      s.previous_length = next_depth + 1;
      s.out += length + next_depth + 1;
      s.previous_code = first_code;
      StoreEntry(s, static_cast<std::uint8_t>(b));
      if (s.out == s.row_end && !NextRow(s)) return PairOutcome::kEnd;
      return PairOutcome::kPaired;
    }
    const std::uint8_t first = AssembleString(table, first_code, depth, true, s.out);
    if (stores) table_.CodeSuffix[entry] = first;
    s.previous_string = s.out;
    s.previous_length = length;
    s.out += length;
    s.previous_code = first_code;
    if (s.out == s.row_end && !NextRow(s)) return PairOutcome::kEnd;
    return have_next ? PairOutcome::kAlone : PairOutcome::kEnd;
  }

  SubBlocks& blocks_;
  StringTable table_{};  // value-initialised: all entries 0
  const std::int32_t ClearCode;
  std::uint8_t* pixels_ = nullptr;
  std::int32_t width_ = 0;
  RowWalk* walk_ = nullptr;
  bool rows_complete_ = false;
  Loop loop_ = Loop::kStrings;         // for the table being decoded
  bool loop_guessed_ = true;           // no table before it has chosen loop_
  std::int64_t table_start_ = 0;       // Position() at the table's first code
  std::uint8_t* unreached_ = nullptr;  // where decoding stopped in a row it left incomplete
  std::uint8_t* unreached_end_ = nullptr;
};

// The image's descriptor, local colour table and code size, read and checked into `info`, a
// copy of the caller's record, so that a refusal changes nothing of the caller's: why the
// image is refused, or no failure with `info` the record the image will have.
GifReadFailure ReadImageStart(platform::ByteSource& file, GifImageDescriptor& imageDescriptor,
                              std::span<const std::uint8_t> bitmapInfo, BitmapInfo& info, std::int32_t& MinCodeSize) {
  // The caller's record must hold at least the header it claims.
  if (!ReadBitmapInfoHeader(bitmapInfo)) return GifReadFailure::kUnusableRecord;
  const std::size_t record_size = std::min(bitmapInfo.size(), kBitmapInfoSize);
  std::memcpy(&info, bitmapInfo.data(), record_size);

  ReadRecord(file, imageDescriptor);
  BitmapInfoHeader& header = info.bmiHeader;
  header.biWidth = imageDescriptor.Width;  // unsigned 16-bit: up to 65535
  header.biHeight = imageDescriptor.Height;

  // Into the copy, but only as far as the caller's record holds a palette: the copy goes
  // back to that record.
  const std::size_t palette_held = record_size - kBitmapInfoHeaderSize;
  const std::span<std::uint8_t> palette(reinterpret_cast<std::uint8_t*>(info.bmiColors), palette_held);
  if ((imageDescriptor.Flags & kColourTablePresent) && !ReadColourTable(file, imageDescriptor.Flags, palette)) {
    return GifReadFailure::kUnusableRecord;
  }

  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = 0;
  const std::int64_t size_image = RowStride(header.biWidth, 8) * header.biHeight;
  if (size_image > kMaxPixelBytes) return GifReadFailure::kTooLarge;
  header.biSizeImage = static_cast<std::uint32_t>(size_image);

  // The code size byte follows directly; it is read here so that a size the string table
  // cannot hold is refused before the caller's buffers change.
  MinCodeSize = file.ReadByte();
  if (MinCodeSize > kMaxMinCodeSize) return GifReadFailure::kCodeSizeTooLarge;
  return GifReadFailure::kNone;
}

// The string table and `size` bytes of pixels: no failure, or kOutOfMemory with `pixels` as
// they were. Neither an array large enough, used as it is, nor a fresh one is written
// before decoding: the strings write what they reach and the rest is zeroed after.
GifReadFailure MakeRoom(SubBlocks& blocks, std::int32_t MinCodeSize, std::size_t size,
                        std::unique_ptr<CodeStreamDecoder>& decoder, platform::PixelArray& pixels) {
  try {
    decoder = std::make_unique<CodeStreamDecoder>(blocks, MinCodeSize);
    if (pixels.capacity() >= size) {
      pixels.resize(size);
    } else {
      PixelArray fresh;
      fresh.reserve(size);
      platform::PreferLargePages(fresh.data(), size);
      fresh.resize(size);
      pixels.swap(fresh);
    }
  } catch (const std::bad_alloc&) {
    return GifReadFailure::kOutOfMemory;
  }
  return GifReadFailure::kNone;
}

}  // namespace

bool DecodeGifImage(platform::ByteSource& file, GifImageDescriptor& imageDescriptor, std::span<std::uint8_t> bitmapInfo,
                    platform::PixelArray& pixels) {
  GifReadResult result;
  return DecodeGifImage(file, imageDescriptor, bitmapInfo, pixels, result);
}

bool DecodeGifImage(platform::ByteSource& file, GifImageDescriptor& imageDescriptor, std::span<std::uint8_t> bitmapInfo,
                    platform::PixelArray& pixels, GifReadResult& result) {
  result = {};
  BitmapInfo info{};
  std::int32_t MinCodeSize = 0;
  SubBlocks blocks(file);
  std::unique_ptr<CodeStreamDecoder> decoder;
  const BitmapInfoHeader& header = info.bmiHeader;
  result.failure = ReadImageStart(file, imageDescriptor, bitmapInfo, info, MinCodeSize);
  result.width = header.biWidth;
  result.height = header.biHeight;
  if (result.failure == GifReadFailure::kNone) {
    result.failure = MakeRoom(blocks, MinCodeSize, header.biSizeImage, decoder, pixels);
  }
  if (result.failure != GifReadFailure::kNone) return false;
  std::memcpy(bitmapInfo.data(), &info, std::min(bitmapInfo.size(), kBitmapInfoSize));
  // From here on the result is true: damaged data decodes as far as it goes.

  // Rows without pixels are complete however little data there is.
  result.rows_complete = header.biHeight;
  if (header.biWidth > 0 && header.biHeight > 0) {
    const std::int64_t stride = RowStride(header.biWidth, 8);
    RowWalk walk(header.biHeight, stride, (imageDescriptor.Flags & kInterlaced) != 0);
    decoder->DecodeRows(pixels.data(), header.biWidth, walk);
    result.rows_complete = walk.RowsDone();
    decoder->ClearUnreached(stride, header.biHeight);
  }
  blocks.SkipRest();
  return true;
}

}  // namespace gif
