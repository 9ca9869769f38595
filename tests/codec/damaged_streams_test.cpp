// The decoder's loops against the plain decoder of tests/support on damaged code streams:
// codes beyond NextCode, NextCode itself, the previous code again, strings over row ends
// and clear codes anywhere, in a table that each loop decodes. The loops copy strings from
// where they were written, keep each string's first bytes and clear nothing at a clear code
// (a code beyond NextCode meets whatever an earlier table left there); the plain decoder does
// none of that, so every pixel and the rows completed must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "tests/codec/test_helpers.h"
#include "tests/support/code_packer.h"
#include "tests/support/first_difference.h"
#include "tests/support/plain_lzw_decoder.h"

namespace codec_tests {
namespace {

using testing_support::Code;

// Codes at the widths a decoder reads them, tracking the table as it grows: every code after
// the first of a table stores one entry, beyond the table or not, while there is room.
class StreamWriter {
 public:
  explicit StreamWriter(int min_code_size)
      : min_code_size_(min_code_size), clear_(1 << min_code_size), width_(min_code_size + 1) {
    Clear();
  }
  int ClearCode() const { return clear_; }
  int Next() const { return next_; }
  int Width() const { return width_; }
  int Previous() const { return previous_; }

  void Clear() {
    codes_.push_back({clear_, width_});
    width_ = min_code_size_ + 1;
    next_ = clear_ + 2;
    length_.assign(4096, 1);
    first_ = true;
    longest_ = 1;
  }
  void Put(int code) {
    codes_.push_back({code, width_});
    if (first_) {
      first_ = false;
    } else if (next_ < 4096) {
      // Only a stored entry has a length of its own: one beyond the table is one byte.
      const int previous_length = previous_ < next_ ? length_[static_cast<std::size_t>(previous_)] : 1;
      length_[static_cast<std::size_t>(next_)] = previous_length + 1;
      longest_ = std::max(longest_, previous_length + 1);
      if (++next_ >= 1 << width_ && width_ < 12) ++width_;
    }
    previous_ = code;
  }
  // One of the newest `count` entries; a root code while the table holds none.
  int Recent(int count, std::mt19937& random) const {
    const int stored = next_ - (clear_ + 2);
    if (stored == 0) return static_cast<int>(random() % static_cast<unsigned>(clear_));
    return next_ - 1 - static_cast<int>(random() % static_cast<unsigned>(std::min(stored, count)));
  }
  // A code of the longest strings stored so far, the newest; a root code while there is none.
  int Longest() const {
    for (int code = next_ - 1; code > clear_ + 1; --code) {
      if (length_[static_cast<std::size_t>(code)] == longest_) return code;
    }
    return 0;
  }
  Bytes ImagePart(int width, int height, bool interlaced, bool end_code) {
    if (end_code) codes_.push_back({clear_ + 1, width_});
    Bytes part =
        Descriptor(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), interlaced ? 0x40 : 0);
    part.push_back(static_cast<std::uint8_t>(min_code_size_));
    const Bytes blocks = testing_support::SubBlocks(testing_support::PackCodes(codes_));
    part.insert(part.end(), blocks.begin(), blocks.end());
    return part;
  }

 private:
  const int min_code_size_;
  const int clear_;
  std::vector<Code> codes_;
  std::vector<int> length_;
  int width_;
  int next_ = 0;
  int previous_ = 0;
  int longest_ = 1;
  bool first_ = true;
};

// After a clear code: a flat run up to a string of 16 bytes, then that string again and
// again until NextCode is `next`: strings copied from where they were written.
void LongStrings(StreamWriter& stream, std::mt19937& random, int next) {
  stream.Put(static_cast<int>(random() % static_cast<unsigned>(stream.ClearCode())));
  int sixteen = 0;
  for (int i = 1; stream.Next() < next; ++i) {
    if (i < 16) sixteen = stream.Next();
    stream.Put(sixteen);
  }
}

enum class Before {
  kNothing,      // the damaged table is the first: its loop is guessed and may change at a width change
  kLongStrings,  // a table of long strings, or the damaged table's own first codes
  kShortStrings,
  kRootCodes,  // a table of root codes, or the damaged table's own first codes
};

// One table of a table's worth of codes before it (or the first codes of the same table),
// then damaged codes of every kind.
Bytes DamagedImagePart(Before before, bool same_table, int width, int height, bool interlaced, unsigned seed) {
  std::mt19937 random(seed);
  StreamWriter stream(8);
  const auto root = [&] { return static_cast<int>(random() % 256); };
  switch (before) {
    case Before::kNothing: break;
    case Before::kLongStrings:
      // In the same table, up to the width change: the code that makes entry 511 is a root
      // code, and the code after it repeats it, the first in the loop taken over.
      LongStrings(stream, random, same_table ? 511 : 560);
      if (same_table) {
        stream.Put(root());
        stream.Put(stream.Next());
      }
      break;
    case Before::kShortStrings:
      stream.Put(root());
      for (int i = 1; i < 300; ++i) stream.Put(random() % 2 ? root() : stream.Recent(8, random));
      break;
    case Before::kRootCodes:
      for (int i = 0; i < 300; ++i) stream.Put(root());
      break;
  }
  if (before != Before::kNothing && !same_table) stream.Clear();
  if (stream.Next() == stream.ClearCode() + 2) stream.Put(root());
  for (int i = 0; i < 1500; ++i) {
    const int roll = static_cast<int>(random() % 100);
    const int next = stream.Next();
    if (roll < 15) {
      stream.Put(next);  // the previous string and its first byte
    } else if (roll < 27 && next < 4096) {
      // Beyond the table: decoded as NextCode, and afterwards the previous code has no entry.
      const int beyond = next + 1 + static_cast<int>(random() % 4);
      stream.Put(std::min(beyond, (1 << stream.Width()) - 1));
    } else if (roll < 35) {
      stream.Put(stream.Previous());
    } else if (roll < 50) {
      stream.Put(stream.Longest());
    } else if (roll < 75) {
      stream.Put(stream.Recent(40, random));
    } else if (roll < 98) {
      stream.Put(root());
    } else {
      stream.Clear();
      if (before == Before::kLongStrings) {
        LongStrings(stream, random, stream.Next() + 40);
      } else {
        stream.Put(root());
      }
    }
  }
  return stream.ImagePart(width, height, interlaced, seed % 2 == 0);
}

TEST(DamagedStreams, EveryLoopGivesThePixelsOfThePlainDecoder) {
  struct Case {
    const char* reason;
    Before before;
    bool same_table;
  };
  const Case cases[] = {
      {"a first table, its loop guessed", Before::kNothing, false},
      {"a first table of long strings, damaged after its width change", Before::kLongStrings, true},
      {"a first table of root codes, which turns to the loop of noise at a width change", Before::kRootCodes, true},
      {"after long strings: the loop of strings, copying", Before::kLongStrings, false},
      {"after short strings: the loop of strings, with short strings", Before::kShortStrings, false},
      {"after root codes: the loop of noise", Before::kRootCodes, false},
  };
  // Narrow pictures put strings over row ends all the time; wide ones let long strings fit.
  const int widths[] = {1, 3, 7, 16, 61, 250};
  unsigned seed = 1;
  for (const Case& c : cases) {
    for (const int width : widths) {
      for (const bool interlaced : {false, true}) {
        for (int trial = 0; trial < 2; ++trial, ++seed) {
          // About as many pixels as the codes make, so that some streams fill the picture and
          // some stop short of it.
          const int height = std::max(1, (trial == 0 ? 20000 : 60000) / width);
          const Bytes part = DamagedImagePart(c.before, c.same_table, width, height, interlaced, seed);
          SCOPED_TRACE(std::string(c.reason) + ", " + std::to_string(width) + " wide" +
                       (interlaced ? ", interlaced" : "") + ", seed " + std::to_string(seed));
          const Decoded ours = DecodeImagePart(part);
          const testing_support::PlainDecoded plain = testing_support::PlainDecodeImagePart(part);
          ASSERT_TRUE(ours.ok);
          ASSERT_TRUE(plain.ok);
          EXPECT_EQ(
              testing_support::FirstDifference(ours.picture.rows, plain.picture.rows, static_cast<std::size_t>(width)),
              "");
          EXPECT_EQ(ours.result.rows_complete, plain.rows_complete);
        }
      }
    }
  }
}

// A full table stores nothing more and decoding goes on with it until a clear code: on each
// loop, with strings of every length (those of the table's first codes, its newest and
// longest, root codes) and codes that run over row ends.
TEST(DamagedStreams, AFullTableGoesOnUntilAClearCodeOnEveryLoop) {
  struct Case {
    const char* reason;
    Before before;
  };
  const Case cases[] = {
      {"long strings: the loop of strings", Before::kLongStrings},
      {"short strings: the loop of strings", Before::kShortStrings},
      {"root codes: the loop of noise", Before::kRootCodes},
  };
  unsigned seed = 100;
  for (const Case& c : cases) {
    for (const int width : {7, 250}) {
      SCOPED_TRACE(std::string(c.reason) + ", " + std::to_string(width) + " wide");
      std::mt19937 random(++seed);
      StreamWriter stream(8);
      const auto root = [&] { return static_cast<int>(random() % 256); };
      // The first table, then one more chosen by it, each filled to 4096 entries.
      for (int table = 0; table < 2; ++table) {
        if (table > 0) stream.Clear();
        if (c.before == Before::kLongStrings) {
          LongStrings(stream, random, 1000);
        } else {
          stream.Put(root());
        }
        while (stream.Next() < 4096) {
          const bool short_strings = c.before == Before::kShortStrings && random() % 2 == 0;
          stream.Put(c.before == Before::kRootCodes ? root()
                     : short_strings                ? stream.Recent(8, random)
                                                    : stream.Recent(400, random));
        }
        for (int i = 0; i < 600; ++i) {
          const int roll = static_cast<int>(random() % 4);
          stream.Put(roll == 0 ? root() : roll == 1 ? stream.Longest() : stream.Recent(4000, random));
        }
      }
      stream.Clear();
      for (int i = 0; i < 300; ++i) stream.Put(i == 0 ? root() : stream.Recent(40, random));
      const Bytes part = stream.ImagePart(width, 4'000'000 / width, false, true);
      const Decoded ours = DecodeImagePart(part);
      const testing_support::PlainDecoded plain = testing_support::PlainDecodeImagePart(part);
      ASSERT_TRUE(ours.ok);
      ASSERT_TRUE(plain.ok);
      EXPECT_EQ(
          testing_support::FirstDifference(ours.picture.rows, plain.picture.rows, static_cast<std::size_t>(width)), "");
      EXPECT_EQ(ours.result.rows_complete, plain.rows_complete);
    }
  }
}

}  // namespace
}  // namespace codec_tests
