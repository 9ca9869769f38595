// The decoder's string table, and the walks and copies that write a code's string.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/gif_records.h"

namespace gif::decoding {

// Entry e stands for string(CodePrefix[e]) followed by CodeSuffix[e]; CodeDepth[e] is its
// length minus one, so a string can be assembled back to front in one walk of its prefix
// chain. Root codes are never stored: their depth stays 0 (the control codes' -1). The links
// are unsigned, so that each step of a chain is one zero-extending load.
//
// Beside the chain, each entry keeps a shortcut to its string, so that it is seldom walked:
// - A string of up to four bytes keeps the bytes themselves, the first in the low byte and
//   zeros past its end: it is one load and one 4-byte store.
// - A longer one keeps where it lies whole in one row of the pixel array, or 0 where it does
//   not: a new entry is the previous code's string and the first byte of the code after it,
//   and where those two were written side by side in one row, the entry's string is already
//   there, in order, the moment it is made (a string walked into its row lies whole there
//   after). It is copied from there. Such a place is only ever where this decoder has just
//   written the entry's string, whole in one row, and it is kept with the entry's depth,
//   which says how many bytes there are the string's: a copy reads only bytes already
//   written, in one row.
// The depth tells which of the two an entry keeps.
//
// Only the entries below NextCode are read as entries: each was stored since the last reset,
// all its fields at once (but the loop of noise, which reads no shortcut, leaves the shortcut
// as it was: it never hands a table on to another loop, and takes one over only from the
// loop of strings, whose entries are whole). A code beyond NextCode is read only as the
// previous code, by its depth and first bytes, which Forget sets when it comes. So a reset
// clears nothing.
struct StringTable {
  std::array<std::uint16_t, kCodeTableSize> CodePrefix;
  std::array<std::int16_t, kCodeTableSize> CodeDepth;
  std::array<std::uint8_t, kCodeTableSize> CodeSuffix;
  std::array<std::uintptr_t, kCodeTableSize> shortcut;        // first bytes or place, by depth
  std::array<std::uint8_t, kCodeTableSize + 1> StringBuffer;  // the longest string is 4096 bytes

  // The shortcut of a string of up to four bytes (depth 0..3), and of a longer one.
  std::uint32_t FirstBytes(std::ptrdiff_t code) const { return static_cast<std::uint32_t>(shortcut[code]); }
  const std::uint8_t* Place(std::ptrdiff_t code) const { return reinterpret_cast<const std::uint8_t*>(shortcut[code]); }
  void SetPlace(std::ptrdiff_t code, const std::uint8_t* place) {
    shortcut[code] = reinterpret_cast<std::uintptr_t>(place);
  }

  // Entry `entry`: the string of `prefix` followed by `last`, lying whole at `place` (null:
  // nowhere). kWhole: with its shortcut, for a loop that reads it.
  template <bool kWhole>
  [[gnu::always_inline]] void Store(std::int32_t entry, std::int32_t prefix, std::uint8_t last,
                                    const std::uint8_t* place) {
    const std::int32_t prefix_depth = CodeDepth[prefix];
    CodeSuffix[entry] = last;
    CodePrefix[entry] = static_cast<std::uint16_t>(prefix);
    CodeDepth[entry] = static_cast<std::int16_t>(prefix_depth + 1);
    if constexpr (kWhole) {
      const std::uint32_t head = FirstBytes(prefix) | std::uint32_t{last} << (8 * (prefix_depth + 1) & 31);
      shortcut[entry] = prefix_depth < 3 ? head : reinterpret_cast<std::uintptr_t>(place);
    }
  }

  // A fresh table: root codes each their own byte; ClearCode and EndCode no string at all,
  // depth -1, so that a loop that reads a code's depth tells them by it.
  void Start(std::int32_t ClearCode) {
    for (std::int32_t root = 0; root < ClearCode; ++root) shortcut[root] = static_cast<std::uint8_t>(root);
    CodeDepth[ClearCode] = -1;
    CodeDepth[ClearCode + 1] = -1;
  }

  // A code beyond NextCode, which will be the previous code: as such it stands for one byte,
  // its own low 8 bits, whatever an earlier table stored at it.
  void Forget(std::int32_t code) {
    CodeDepth[code] = 0;
    shortcut[code] = static_cast<std::uint8_t>(code);
  }

  // The walk: the string of code c, `depth` + 1 bytes, written back to front, string[depth]
  // down to string[0], along the prefix chain. Returns its first byte. Four steps a turn:
  // the chain's loads wait for each other, the loop's count and branch need not.
  [[gnu::always_inline]] std::uint8_t Assemble(std::ptrdiff_t c, std::int32_t depth, std::uint8_t* string) const {
    std::int32_t i = depth;
    for (; i >= 4; i -= 4) {
      string[i] = CodeSuffix[c];
      c = CodePrefix[c];
      string[i - 1] = CodeSuffix[c];
      c = CodePrefix[c];
      string[i - 2] = CodeSuffix[c];
      c = CodePrefix[c];
      string[i - 3] = CodeSuffix[c];
      c = CodePrefix[c];
    }
    for (; i > 0; --i) {
      string[i] = CodeSuffix[c];
      c = CodePrefix[c];
    }
    const auto first = static_cast<std::uint8_t>(c);
    string[0] = first;
    return first;
  }

  // The short walk, for a string of one to four bytes (`depth` 0..3) with four bytes of room
  // at `out`: three steps of the chain are always taken and the bytes land with one 4-byte
  // store, so no loop exit has to be guessed. The store's bytes past the string are zero;
  // the caller's row is written in order, so they are written again before anything reads
  // them. Returns the first byte.
  [[gnu::always_inline]] std::uint8_t AssembleShort(std::ptrdiff_t c, std::int32_t depth, std::uint8_t* out) const {
    const std::ptrdiff_t p0 = CodePrefix[c];
    const std::ptrdiff_t p1 = CodePrefix[p0];
    const std::ptrdiff_t p2 = CodePrefix[p1];
    const std::uint32_t last_bytes =
        std::uint32_t{CodeSuffix[c]} << 24 | std::uint32_t{CodeSuffix[p0]} << 16 | std::uint32_t{CodeSuffix[p1]} << 8;
    // Picked from memory by depth, so that a short string does not wait for the steps past
    // its root as a chain of selects would.
    const std::ptrdiff_t roots[4] = {c, p0, p1, p2};
    const auto first = static_cast<std::uint8_t>(roots[depth]);
    const std::uint32_t bytes = ((last_bytes >> (8 * (3 - depth))) & ~std::uint32_t{0xFF}) | first;
    std::memcpy(out, &bytes, 4);
    return first;
  }
};

// `length` (1..4096) bytes from `source` to `out`, two ranges apart. In 16-byte pieces, two a
// turn, the last ones ending where the string ends, so that nothing is read or written outside
// either range; inline rather than memcpy, whose call would spill the loop's state.
[[gnu::always_inline]] inline void CopyString(std::uint8_t* out, const std::uint8_t* source, std::int32_t length) {
  const auto piece = [&](std::int32_t at, auto bytes) {
    decltype(bytes) value;
    std::memcpy(&value, source + at, sizeof value);
    std::memcpy(out + at, &value, sizeof value);
  };
  struct Sixteen {
    std::uint64_t low, high;
  };
  if (length > 32) {
    for (std::int32_t at = 0; at < length - 32; at += 32) {
      piece(at, Sixteen{});
      piece(at + 16, Sixteen{});
    }
    piece(length - 32, Sixteen{});
    piece(length - 16, Sixteen{});
  } else if (length >= 16) {
    piece(0, Sixteen{});
    piece(length - 16, Sixteen{});
  } else if (length >= 8) {
    piece(0, std::uint64_t{});
    piece(length - 8, std::uint64_t{});
  } else if (length >= 4) {
    piece(0, std::uint32_t{});
    piece(length - 4, std::uint32_t{});
  } else {
    out[0] = source[0];
    out[length / 2] = source[length / 2];
    out[length - 1] = source[length - 1];
  }
}

}  // namespace gif::decoding
