// A good file cut short at every byte: the reader never misbehaves, refuses exactly the
// prefixes that end before the image starts, and decodes the others as far as they go.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/codec/test_helpers.h"
#include "tests/support/corpus.h"
#include "tests/support/row_order.h"

namespace codec_tests {
namespace {

// Offset of the first image separator, walking the blocks as the reader does.
std::size_t FirstImageSeparator(const Bytes& file) {
  std::size_t at = 13;
  if (file[10] & 0x80) at += 3 * (2u << (file[10] & 7));
  while (file[at] == 0x21) {
    at += 2;
    while (file[at] != 0) at += 1 + file[at];
    ++at;
  }
  return at;
}

// The pixels in the order the file stores them.
Bytes InWalkOrder(const Indices& picture, bool interlaced) {
  Bytes walk;
  for (int y : testing_support::StoredRowOrder(picture.height, interlaced)) {
    walk.insert(walk.end(), picture.rows.begin() + static_cast<std::ptrdiff_t>(y) * picture.width,
                picture.rows.begin() + static_cast<std::ptrdiff_t>(y + 1) * picture.width);
  }
  return walk;
}

void SweepPrefixes(const Bytes& file, const std::string& name) {
  SCOPED_TRACE(name);
  const Decoded full = ReadGifBytes(file);
  ASSERT_TRUE(full.ok);
  const std::size_t separator = FirstImageSeparator(file);
  ASSERT_EQ(file[separator], 0x2C);
  const bool interlaced = (file[separator + 9] & 0x40) != 0;
  for (std::size_t length = 0; length < file.size(); ++length) {
    const Decoded cut = ReadGifBytes(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
    ASSERT_EQ(cut.ok, length > separator) << "cut at " << length;
    if (!cut.ok || cut.picture.rows.size() != full.picture.rows.size()) continue;
    // The bytes missing from the last sub-block read as 0, so the one code the cut runs
    // through can come out as another string; after it come only 0 codes. So every pixel is
    // the full file's or 0, but for one string's worth (at most 4096) in the walk.
    const Bytes cut_walk = InWalkOrder(cut.picture, interlaced);
    const Bytes full_walk = InWalkOrder(full.picture, interlaced);
    std::size_t first_wrong = cut_walk.size(), last_wrong = 0;
    for (std::size_t i = 0; i < cut_walk.size(); ++i) {
      if (cut_walk[i] != 0 && cut_walk[i] != full_walk[i]) {
        first_wrong = std::min(first_wrong, i);
        last_wrong = i;
      }
    }
    if (first_wrong < cut_walk.size()) {
      EXPECT_LT(last_wrong - first_wrong, 4096u) << "cut at " << length;
    }
  }
}

TEST(PrefixSweep, CorpusFiles) {
  for (const char* path : {"gif-test-suite/animated_loop_interlaced.gif", "wuffs/bricks-dither.gif",
                           "wuffs/hippopotamus.interlaced.gif", "wuffs/pjw-thumbnail.gif"}) {
    SweepPrefixes(testing_support::ReadFileBytes(testing_support::CorpusFile(path)), path);
  }
}

TEST(PrefixSweep, OurOwnFiles) {
  const Indices picture = RandomIndices(61, 40, 5, 40);
  SweepPrefixes(testing_support::EncodeToGifFile(picture), "61x40");
  SweepPrefixes(testing_support::EncodeToGifFile(picture, true), "61x40 interlaced");
}

}  // namespace
}  // namespace codec_tests
