// The order in which a GIF holds the rows of its image: top to bottom, or the four
// interlace passes. The encoder takes rows in this order and the decoder fills them in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/code_tables.h"

namespace gif {

class RowWalk {
 public:
  // At picture row 0, the first row of either order. `height` must be above 0.
  RowWalk(std::int32_t height, std::int64_t stride, bool interlaced)
      : height_(height), stride_(stride), interlaced_(interlaced) {}

  // Where the current picture row starts in the pixel array: rows are stored bottom-up, so
  // picture row y is memory row height - 1 - y.
  std::ptrdiff_t Offset() const { return static_cast<std::ptrdiff_t>((height_ - 1 - row_) * stride_); }
  std::int32_t Row() const { return row_; }
  // Rows taken and left behind so far: each Next counts the row it leaves.
  std::int32_t RowsDone() const { return rows_done_; }

  // How many rows the walk takes before picture row `row` (0..height-1).
  std::int32_t OrderOf(std::int32_t row) const {
    if (!interlaced_) return row;
    std::int32_t before = 0;
    for (std::int32_t pass = 0; InterlaceStep[pass] != 0; ++pass) {
      const std::int32_t start = InterlaceStart[pass];
      const std::int32_t step = InterlaceStep[pass];
      if (row >= start && (row - start) % step == 0) return before + (row - start) / step;
      if (height_ > start) before += (height_ - start + step - 1) / step;
    }
    return before;
  }

  // On to the next row in walk order; false once every row has been taken.
  bool Next() {
    ++rows_done_;
    if (!interlaced_) return ++row_ < height_;
    row_ += InterlaceStep[pass_];
    while (row_ >= height_) {
      // A pass that starts below the picture yields no row; after pass 3 there is none.
      ++pass_;
      if (InterlaceStep[pass_] == 0) return false;
      row_ = InterlaceStart[pass_];
    }
    return true;
  }

 private:
  const std::int32_t height_;
  const std::int64_t stride_;
  const bool interlaced_;
  std::int32_t row_ = 0;        // picture row, 0 = top
  std::int32_t pass_ = 0;       // 0..4
  std::int32_t rows_done_ = 0;  // 0..height
};

}  // namespace gif
