// RowWalk: the rows of either order, each once, and where each lies in the pixel array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/row_walk.h"
#include "tests/support/row_order.h"

namespace {

// Collects the rows in the order the walk gives them, with a fixed stride of 12. The walk already
// stands on its first row when built, hence the do-while: Next moves on and returns false after
// the last row.
std::vector<int> Walk(int height, bool interlaced, std::vector<std::ptrdiff_t>* offsets = nullptr) {
  gif::RowWalk walk(height, 12, interlaced);
  std::vector<int> rows;
  do {
    EXPECT_EQ(walk.RowsDone(), static_cast<int>(rows.size()));
    rows.push_back(walk.Row());
    if (offsets != nullptr) offsets->push_back(walk.Offset());
    // Stops at height + 1 rows; the surplus row then makes the caller's comparison fail instead of
    // looping on.
    if (rows.size() > static_cast<std::size_t>(height)) break;  // a walk that never ends
  } while (walk.Next());
  EXPECT_EQ(walk.RowsDone(), height) << "every row counted once the walk is over";
  return rows;
}

// Height 9 shows the passes: rows 0 and 8, then 4, then 2 and 6, then the odd rows 1, 3, 5 and 7.
TEST(RowWalk, InterlacedPicturesTakeTheFourPassesInOrder) {
  struct Case {
    int height;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 1}},  // the pass that starts at row 4 has no rows
      {4, {0, 2, 1, 3}},
      {5, {0, 4, 2, 1, 3}},
      {8, {0, 4, 2, 6, 1, 3, 5, 7}},
      {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
      {12, {0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9, 11}},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(c.height, true), c.rows) << "height " << c.height;
}

TEST(RowWalk, EveryHeightYieldsEachRowOnce) {
  for (int height = 1; height <= 300; ++height) {
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE("height " + std::to_string(height) + (interlaced ? ", interlaced" : ""));
      const std::vector<int> rows = Walk(height, interlaced);
      ASSERT_EQ(rows, testing_support::StoredRowOrder(height, interlaced));
      // And where each row comes in the walk, as the decoder's check of its copies asks.
      const gif::RowWalk walk(height, 12, interlaced);
      for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(walk.OrderOf(rows[i]), static_cast<int>(i));
    }
  }
}

TEST(RowWalk, PictureRowsAreStoredBottomUp) {
  std::vector<std::ptrdiff_t> offsets;
  EXPECT_EQ(Walk(3, false, &offsets), (std::vector<int>{0, 1, 2}));
  // Row r lies at (height - 1 - r) * stride, so row 0 is at 2 * 12 = 24.
  EXPECT_EQ(offsets, (std::vector<std::ptrdiff_t>{24, 12, 0})) << "stride 12: the top row is held last";
  // Walk appends to the vector, so the first walk's offsets have to go.
  offsets.clear();
  Walk(3, true, &offsets);
  EXPECT_EQ(offsets, (std::vector<std::ptrdiff_t>{24, 0, 12}));
}

}  // namespace
