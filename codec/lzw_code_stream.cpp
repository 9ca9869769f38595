#include "codec/lzw_code_stream.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "codec/code_tables.h"
#include "codec/gif_records.h"

namespace gif::decoding {
namespace {

constexpr std::int32_t kFullTable = 1 << kMaxCodeWidth;  // once NextCode reaches it, nothing more is stored

// ClearCode or EndCode, the two control codes, in one unsigned comparison.
constexpr bool IsControlCode(std::int32_t code, std::int32_t ClearCode) {
  return static_cast<std::uint32_t>(code - ClearCode) < 2;
}

// A table of fewer codes says too little about the next one.
constexpr std::int64_t kFewestCodes = 256;
// The codes that tell, at a width change, how the rest of a first table goes on: it has no
// table before it to go by.
constexpr std::int64_t kFewestCodesSoFar = 64;
// Noise, 97% root codes, decodes at most 1.25 bytes a code (bench/README.md, "Where the time
// goes"); everything else decodes more.
constexpr std::int64_t kRootsBytesPerFourCodes = 5;

}  // namespace

void CodeStreamDecoder::DecodeRows(std::uint8_t* pixels, std::int32_t width, std::int64_t stride, std::int32_t height,
                                   RowWalk& walk) {
  pixels_ = pixels;
  width_ = width;
  stride_ = stride;
  height_ = height;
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

void CodeStreamDecoder::ClearUnreached() {
  const std::int64_t stride = stride_;
  if (!rows_complete_) {
    std::memset(unreached_, 0, static_cast<std::size_t>(unreached_end_ - unreached_));
    while (walk_->Next()) std::memset(pixels_ + walk_->Offset(), 0, static_cast<std::size_t>(width_));
  }
  if (stride == width_) return;
  for (std::int32_t row = 0; row < height_; ++row) {
    std::memset(pixels_ + row * stride + width_, 0, static_cast<std::size_t>(stride - width_));
  }
}

void CodeStreamDecoder::Decode(CodeState& s) {
  if (!ReadCode(s)) return;
  // A stream should begin with a clear code; one that does not is decoded as if it had.
  for (;;) {
    // Expecting a first code: a run of clear codes costs one reset.
    if (s.current_code == ClearCode) {
      const std::int64_t codes = s.NextCode - (ClearCode + 2);
      if (codes >= kFewestCodes) {
        loop_ = 4 * (Position(s) - table_start_) <= kRootsBytesPerFourCodes * codes ? Loop::kRoots : Loop::kStrings;
        loop_guessed_ = false;
      }
      ResetCodes(s);
      do {
        if (!ReadCode(s)) return;
      } while (s.current_code == ClearCode);
    }
    if (s.current_code > ClearCode) return;  // the end code, or no code a table can start with
    table_start_ = Position(s);
    // A root code; it starts the string table anew and stores no entry.
    s.previous_place = s.out;
    *s.out++ = static_cast<std::uint8_t>(s.current_code);
    if (s.out == s.row_end && !NextRow(s)) return;
    s.previous_code = s.current_code;
    Stop stop = Stop::kEnd;
    do {
      switch (loop_) {
        case Loop::kRoots: stop = Codes<Loop::kRoots>(s); break;
        case Loop::kStrings: stop = Codes<Loop::kStrings>(s); break;
      }
      if (stop == Stop::kAside) {
        // The code the loop left: decoded here, then the loop goes on.
        const Step step = loop_ == Loop::kRoots ? DecodeAside<Loop::kRoots>(s) : DecodeAside<Loop::kStrings>(s);
        if (step == Step::kEnd) return;
        if (step == Step::kWidened && loop_ == Loop::kStrings) {
          Rechoose(s.NextCode - (ClearCode + 2), Position(s));
        }
        if (step == Step::kFull) stop = Stop::kFull;
      }
      if (stop == Stop::kFull) stop = DecodeFull(s);
    } while (stop == Stop::kRechosen || stop == Stop::kAside);
    if (stop == Stop::kEnd) return;
  }
}

// Decodes codes with one loop until a clear code or the end of decoding.
template <CodeStreamDecoder::Loop kLoop>
[[gnu::noinline]] CodeStreamDecoder::Stop CodeStreamDecoder::Codes(CodeState& state) {
  CodeState s = state;
  const Stop stop = RunLoop<kLoop>(s);
  state = s;
  return stop;
}

template <CodeStreamDecoder::Loop kLoop>
[[gnu::always_inline]] inline CodeStreamDecoder::Stop CodeStreamDecoder::RunLoop(CodeState& s) {
  // ClearCode in a register, where pixel stores cannot touch it (the loop of strings tells
  // the control codes by their depth).
  [[maybe_unused]] const std::int32_t clear = ClearCode;
  for (;;) {
    if (!ReadCode(s)) return Stop::kEnd;
    if constexpr (kLoop == Loop::kRoots) {
      // Root codes first: they are nearly all of the codes here, and need no other test.
      if (s.current_code < clear) {
        const auto root = static_cast<std::uint8_t>(s.current_code);
        *s.out++ = root;
        if (s.out == s.row_end && !NextRow(s)) return Stop::kEnd;
        StoreEntry<false>(s, root, nullptr);
        continue;
      }
      if (IsControlCode(s.current_code, clear)) return s.current_code == clear ? Stop::kClear : Stop::kEnd;
    }
    // Codes beyond NextCode come only in damaged streams.
    if (s.current_code > s.NextCode) return Stop::kAside;
    switch (DecodeString<kLoop, Path::kInRow>(s)) {
      case Step::kOn: break;
      case Step::kControl: return s.current_code == ClearCode ? Stop::kClear : Stop::kEnd;
      case Step::kAside: return Stop::kAside;
      case Step::kWidened:
        if constexpr (kLoop == Loop::kStrings) {
          if (Rechoose(s.NextCode - (ClearCode + 2), Position(s))) return Stop::kRechosen;
        }
        break;
      case Step::kFull: return Stop::kFull;
      case Step::kEnd: return Stop::kEnd;
    }
  }
}

// A full table stores nothing more, and decoding goes on with it as it is until a clear code
// (encoders may defer theirs). Few streams have such codes, so the loop of strings leaves
// them here, to be decoded one by one, and need not ask before each entry whether there is
// room for it.
CodeStreamDecoder::Stop CodeStreamDecoder::DecodeFull(CodeState& s) {
  for (;;) {
    if (!ReadCode(s)) return Stop::kEnd;
    if (IsControlCode(s.current_code, ClearCode)) return s.current_code == ClearCode ? Stop::kClear : Stop::kEnd;
    if (DecodeString<Loop::kStrings, Path::kFull>(s) == Step::kEnd) return Stop::kEnd;
  }
}

// A table whose loop was only guessed, at a width change: true when the codes it has decoded
// so far ask for another loop, which then goes on with it. Out of line and given values, so
// that the loop's state stays in registers.
[[gnu::noinline]] bool CodeStreamDecoder::Rechoose(std::int64_t codes, std::int64_t position) {
  if (!loop_guessed_ || codes < kFewestCodesSoFar) return false;
  const Loop loop = 4 * (position - table_start_) <= kRootsBytesPerFourCodes * codes ? Loop::kRoots : Loop::kStrings;
  if (loop == loop_) return false;
  loop_ = loop;
  return true;
}

// False at the block terminator: decoding is over.
[[gnu::always_inline]] inline bool CodeStreamDecoder::ReadCode(CodeState& s) {
  return decoding::ReadCode(s.bits, blocks_, s.CodeWidth, s.code_mask, s.current_code);
}

// The start of a table. Nothing of the table itself is cleared (StringTable says why), so a
// stream of nothing but clear codes costs as little as its size.
void CodeStreamDecoder::ResetCodes(CodeState& s) {
  s.CodeWidth = static_cast<std::int32_t>(std::bit_width(static_cast<std::uint32_t>(ClearCode)));  // MinCodeSize + 1
  s.code_mask = static_cast<std::uint32_t>(BitMask[s.CodeWidth]);
  s.NextCode = ClearCode + 2;
  aside_.code = -1;
}

// The pixels written so far, in walk order.
std::int64_t CodeStreamDecoder::Position(const CodeState& s) const {
  return std::int64_t{walk_->RowsDone()} * width_ + (s.out - (s.row_end - width_));
}

// After out has reached row_end: on to the next row; false when none is left. The string
// that ended the row has no place to give the next entry: the next byte is in another row.
[[gnu::always_inline]] inline bool CodeStreamDecoder::NextRow(CodeState& s) {
  s.previous_place = nullptr;
  if (!walk_->Next()) {
    rows_complete_ = true;
    return false;
  }
  s.out = pixels_ + walk_->Offset();
  s.row_end = s.out + width_;
  return true;
}

// One entry more. One entry behind the encoder, so NextCode >= CodeLimit (2^CodeWidth) here
// where the encoder tests >. kWidened when the codes grow a bit wider, kFull when the table
// has no room for another entry.
[[gnu::always_inline]] static inline CodeStreamDecoder::Step Grow(CodeState& s) {
  using Step = CodeStreamDecoder::Step;
  if (++s.NextCode > static_cast<std::int32_t>(s.code_mask)) [[unlikely]] {
    if (s.CodeWidth == kMaxCodeWidth) return Step::kFull;
    ++s.CodeWidth;
    s.code_mask = static_cast<std::uint32_t>(BitMask[s.CodeWidth]);
    return Step::kWidened;
  }
  return Step::kOn;
}

// Stores the entry that current_code makes, the previous code's string followed by `first`,
// which lies at `place` (kWhole: with its shortcut); then current_code is the previous code.
// In the loop of strings the table has room: a full one is decoded by DecodeFull, which
// stores nothing. The loop of noise goes on with a full table itself: a test before each of
// its entries costs it less than one for leaving the loop.
template <bool kWhole>
[[gnu::always_inline]] inline CodeStreamDecoder::Step CodeStreamDecoder::StoreEntry(CodeState& s, std::uint8_t first,
                                                                                    const std::uint8_t* place) {
  if constexpr (!kWhole) {
    if (s.NextCode == kFullTable) {
      s.previous_code = s.current_code;
      return Step::kOn;
    }
  }
  table_.Store<kWhole>(s.NextCode, s.previous_code, first, place);
  s.previous_code = s.current_code;
  const Step step = Grow(s);
  return !kWhole && step == Step::kFull ? Step::kOn : step;
}

// The codes a loop leaves aside, those beyond NextCode and strings over a row end, out of
// line, so that the loops carry none of their paths.
template <CodeStreamDecoder::Loop kLoop>
[[gnu::noinline]] CodeStreamDecoder::Step CodeStreamDecoder::DecodeAside(CodeState& s) {
  return s.current_code > s.NextCode ? DecodeString<kLoop, Path::kBeyond>(s) : DecodeString<kLoop, Path::kAny>(s);
}

// With a full table: current_code is the previous code, and nothing is stored.
[[gnu::always_inline]] static inline CodeStreamDecoder::Step NoEntry(CodeState& s) {
  s.previous_code = s.current_code;
  return CodeStreamDecoder::Step::kOn;
}

// Writes the string of current_code, which is no control code, and stores its entry; kEnd
// once the last row is complete. On Path::kInRow, nothing is written and kAside returned
// for a string that does not fit in its row.
template <CodeStreamDecoder::Loop kLoop, CodeStreamDecoder::Path kPath>
[[gnu::always_inline]] inline CodeStreamDecoder::Step CodeStreamDecoder::DecodeString(CodeState& s) {
  StringTable& table = table_;
  constexpr bool kKeepsPlaces = kLoop == Loop::kStrings;
  constexpr bool kBeyond = kPath == Path::kBeyond;
  // A code not yet in the table is the previous string followed by its own first byte; one
  // beyond NextCode is read so too.
  const bool known = !kBeyond && s.current_code < s.NextCode;
  if constexpr (kBeyond) table.Forget(s.current_code);
  // 64-bit, so that each step of the prefix chain is one widening load and no more.
  const std::ptrdiff_t c = known ? s.current_code : s.previous_code;
  const std::int32_t depth = table.CodeDepth[c];
  // The two control codes have no string (StringTable::Start): that is all the loop of strings
  // looks at to tell them.
  if (depth < 0) return Step::kControl;
  const std::int32_t length = depth + 1 + (known ? 0 : 1);
  std::uint8_t* const start = s.out;
  std::uint8_t first;
  if (known && depth < 4 && s.row_end - s.out >= 4) {
    // One to four bytes, the bulk of a photograph's codes, in one 4-byte store: the bytes
    // past the string are written again before anything reads them, as the row is written
    // in order.
    if constexpr (kKeepsPlaces) {
      const std::uint32_t bytes = table.FirstBytes(c);
      std::memcpy(s.out, &bytes, 4);
      first = static_cast<std::uint8_t>(bytes);
    } else {
      first = table.AssembleShort(c, depth, s.out);
    }
  } else {
    // Longer strings, and those of codes not yet in the table (the previous string, whose
    // place is previous_place, and its first byte), from their place if they have one, else
    // walked; into the row, or over a row end into StringBuffer first.
    const bool fits = length <= s.row_end - s.out;
    if (kPath == Path::kInRow && !fits) return Step::kAside;
    std::uint8_t* const string = fits ? s.out : table.StringBuffer.data();
    const std::uint8_t* source = nullptr;
    if constexpr (kKeepsPlaces) {
      // A known string here is longer than four bytes, or has less room than four in its row.
      source = known ? (depth >= 4 ? table.Place(c) : nullptr) : s.previous_place;
      if (!known && source == nullptr) source = PreviousAside(s);
    }
    if (source != nullptr) {
#ifdef LUMIKETT_CHECK_COPIES
      if (source != table.StringBuffer.data() && !Written(s, source, depth + 1)) std::abort();
#endif
      if (source != string) CopyString(string, source, depth + 1);
      first = source[0];
    } else {
      first = table.Assemble(c, depth, string);
      // Walked into its row, the string lies whole there now: the next time it comes, it is
      // copied from there.
      if (kKeepsPlaces && known && fits && depth >= 4) table.SetPlace(c, string);
    }
    if (!known) string[depth + 1] = first;
    if (!fits) {
      const std::uint8_t* entry_place = nullptr;
      if constexpr (kKeepsPlaces) {
        entry_place = s.previous_place;
        s.previous_place = nullptr;
        if constexpr (!kBeyond) KeepAside(s, string);
      }
      if (!CopyAcrossRows(s, string, length)) return Step::kEnd;
      if constexpr (kPath == Path::kFull) return NoEntry(s);
      return StoreEntry<kKeepsPlaces>(s, first, entry_place);
    }
  }
  s.out += length;
  // The entry this code makes: the previous string and, right after it, this one's first byte.
  const std::uint8_t* entry_place = nullptr;
  if constexpr (kKeepsPlaces) {
    entry_place = s.previous_place;
    s.previous_place = kBeyond ? nullptr : start;
  }
  if (s.out == s.row_end) {
    if constexpr (kKeepsPlaces && !kBeyond) KeepAside(s, start);
    if (!NextRow(s)) return Step::kEnd;
  }
  if constexpr (kPath == Path::kFull) return NoEntry(s);
  return StoreEntry<kKeepsPlaces>(s, first, entry_place);
}

// current_code's string, just written whole at `string` where previous_place cannot say so:
// at the end of its row, or in StringBuffer after running over a row end.
void CodeStreamDecoder::KeepAside(const CodeState& s, const std::uint8_t* string) {
  aside_.string = string;
  aside_.code = s.current_code;
  aside_.NextCode = s.NextCode;
}

// The previous code's string, when KeepAside kept it as the code just before this one (one
// entry ago, so not in an earlier table); else null.
[[gnu::always_inline]] inline const std::uint8_t* CodeStreamDecoder::PreviousAside(const CodeState& s) const {
  return aside_.code == s.previous_code && aside_.NextCode + 1 == s.NextCode ? aside_.string : nullptr;
}

// Whether `length` bytes at `string` lie in one row and were all written already: in a row the
// walk has left, or before out in the current one. Places are made so, which the sanitised
// builds (tests, fuzzing) check before every copy from one.
bool CodeStreamDecoder::Written(const CodeState& s, const std::uint8_t* string, std::int32_t length) const {
  const std::ptrdiff_t offset = string - pixels_;
  if (offset < 0 || offset >= stride_ * height_) return false;
  const std::int64_t row_in_memory = offset / stride_;
  if (offset - row_in_memory * stride_ + length > width_) return false;
  const std::int32_t order = walk_->OrderOf(height_ - 1 - static_cast<std::int32_t>(row_in_memory));
  if (order != walk_->RowsDone()) return order < walk_->RowsDone();
  return string + length <= s.out;
}

// A string assembled in StringBuffer, into the rows a segment at a time; false once the last
// row is complete (the rest is dropped).
[[gnu::always_inline]] inline bool CodeStreamDecoder::CopyAcrossRows(CodeState& s, const std::uint8_t* string,
                                                                     std::int32_t length) {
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

}  // namespace gif::decoding
