// The decoder's loops: the code stream read code by code into the rows of a pixel array.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/lzw_bits.h"
#include "codec/lzw_string_table.h"
#include "codec/row_walk.h"

namespace gif::decoding {

// The state of the code stream that the loops hand on: the bit reader, the table's growth,
// the code read last and the one before it, and where the next pixel goes.
struct CodeState {
  BitReader bits;
  std::int32_t CodeWidth;      // MinCodeSize+1..12
  std::uint64_t code_mask;     // the low CodeWidth bits: CodeLimit - 1, as the width grows at CodeLimit
  std::int32_t NextCode;       // EndCode+1..4096
  std::int32_t current_code;   // the code read last
  std::int32_t previous_code;  // the code before it
  std::uint8_t* out;           // where the next pixel goes
  std::uint8_t* row_end;       // the end of the row out is in
  // Where previous_code's string lies whole in a row that goes on after it, so that the next
  // code's first byte follows it there; null when it does not, and after a code beyond
  // NextCode, whose bytes written are not its own string.
  const std::uint8_t* previous_place;
};

// Decodes the code stream into the rows of a pixel array, in the order of a row walk, until
// the end code, the block terminator, a code that cannot start a string after a clear code,
// or the last row.
//
// Two loops share the work. Noise is nearly all root codes, which take a path of their own
// and keep no places; everything else takes the loop of strings, which copies each string
// that has a place and walks the rest. Every table chooses its loop from what the last one
// decoded; the first, which has none before it, may change its loop at a width change.
//
// A loop copies the state into locals for its run and back when it stops: pixel stores may
// alias anything a pointer reaches, so only locals whose address never escapes stay in
// registers, and each loop is compiled on its own, so that neither crowds the other out of
// them.
class CodeStreamDecoder {
 public:
  CodeStreamDecoder(SubBlocks& blocks, std::int32_t MinCodeSize) : blocks_(blocks), ClearCode(1 << MinCodeSize) {
    table_.Start(ClearCode);
  }

  // Into the rows of `pixels`, `height` rows `stride` bytes apart and `width` pixels each, in
  // the order of `walk`.
  void DecodeRows(std::uint8_t* pixels, std::int32_t width, std::int64_t stride, std::int32_t height, RowWalk& walk);

  // Zeroes what no string reached: the rest of the row decoding stopped in, the rows after it
  // in walk order, and the bytes past the width in every row. Neither a fresh array nor one
  // that held another picture is written before decoding, so this defines every byte the
  // strings did not. After DecodeRows.
  void ClearUnreached();

 private:
  enum class Loop { kRoots, kStrings };
  // Why a loop stopped; kAside: for a code it leaves to DecodeAside; kFull: the table is.
  enum class Stop { kClear, kEnd, kRechosen, kAside, kFull };

 public:
  // After one string: go on, go on with codes a bit wider, go on with a full table, decoding
  // is over, the string is left to DecodeAside, or the code was a control code (nothing done).
  enum class Step { kOn, kWidened, kFull, kEnd, kAside, kControl };

 private:
  // The codes a way of decoding a string takes: any but those beyond NextCode, only those
  // whose string fits in its row, one beyond NextCode, or any with a full table.
  enum class Path { kAny, kInRow, kBeyond, kFull };

  void Decode(CodeState& s);
  template <Loop kLoop>
  Stop Codes(CodeState& state);
  template <Loop kLoop>
  Stop RunLoop(CodeState& s);
  bool Rechoose(std::int64_t codes, std::int64_t position);
  bool ReadCode(CodeState& s);
  void ResetCodes(CodeState& s);
  std::int64_t Position(const CodeState& s) const;
  bool NextRow(CodeState& s);
  template <bool kWhole>
  Step StoreEntry(CodeState& s, std::uint8_t first, const std::uint8_t* place);
  template <Loop kLoop>
  Step DecodeAside(CodeState& s);
  Stop DecodeFull(CodeState& s);
  template <Loop kLoop, Path kPath>
  Step DecodeString(CodeState& s);
  bool CopyAcrossRows(CodeState& s, const std::uint8_t* string, std::int32_t length);
  bool Written(const CodeState& s, const std::uint8_t* string, std::int32_t length) const;
  void KeepAside(const CodeState& s, const std::uint8_t* string);
  const std::uint8_t* PreviousAside(const CodeState& s) const;

  SubBlocks& blocks_;
  StringTable table_{};  // value-initialised: all entries 0, no places
  const std::int32_t ClearCode;
  std::uint8_t* pixels_ = nullptr;
  std::int32_t width_ = 0;
  std::int64_t stride_ = 0;
  std::int32_t height_ = 0;
  RowWalk* walk_ = nullptr;
  bool rows_complete_ = false;
  Loop loop_ = Loop::kStrings;    // for the table being decoded
  bool loop_guessed_ = true;      // no table before it has chosen loop_
  std::int64_t table_start_ = 0;  // Position() at the table's first code
  // A string the loop of strings wrote whole where previous_place cannot point (the end of a
  // row, or StringBuffer), and the code and NextCode it was written with: for the code after
  // it, when that is not yet in the table, to copy rather than walk.
  struct {
    const std::uint8_t* string = nullptr;
    std::int32_t code = -1;
    std::int32_t NextCode = 0;
  } aside_;
  std::uint8_t* unreached_ = nullptr;  // where decoding stopped in a row it left incomplete
  std::uint8_t* unreached_end_ = nullptr;
};

}  // namespace gif::decoding
