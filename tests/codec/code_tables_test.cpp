#include <gtest/gtest.h>

#include "codec/code_tables.h"
#include "codec/image_buffer.h"

namespace {

TEST(CodeTables, HoldPowersMasksAndInterlacePasses) {
  EXPECT_EQ(gif::BitValue[0], 1);
  EXPECT_EQ(gif::BitValue[8], 256);
  EXPECT_EQ(gif::BitValue[30], 0x40000000);
  EXPECT_EQ(static_cast<std::uint32_t>(gif::BitValue[31]), 0x80000000u);
  EXPECT_EQ(gif::BitMask[0], 0);
  EXPECT_EQ(gif::BitMask[9], 511);
  EXPECT_EQ(gif::BitMask[12], 4095);
  EXPECT_EQ(gif::BitMask[31], 0x7FFFFFFF);
  EXPECT_EQ(static_cast<std::uint32_t>(gif::BitMask[32]), 0xFFFFFFFFu);
  const std::int32_t steps[] = {8, 8, 4, 2, 0};
  const std::int32_t starts[] = {0, 4, 2, 1, 0};
  for (int pass = 0; pass < 5; ++pass) {
    EXPECT_EQ(gif::InterlaceStep[pass], steps[pass]);
    EXPECT_EQ(gif::InterlaceStart[pass], starts[pass]);
  }
}

TEST(RowStride, RoundsRowsUpToWholeFourByteWords) {
  struct Case {
    std::int64_t width, bits, stride;
  };
  const Case cases[] = {{1, 8, 4},  {4, 8, 4},  {5, 8, 8},  {8, 8, 8},      {9, 8, 12},
                        {640, 8, 640}, {101, 8, 104}, {0, 8, 0}, {1, 1, 4}, {32, 1, 4},
                        {33, 1, 8}, {8, 4, 4},  {9, 4, 8},  {65535, 8, 65536}};
  for (const Case& c : cases) {
    EXPECT_EQ(gif::RowStride(c.width, c.bits), c.stride) << "width " << c.width << " at " << c.bits << " bits";
  }
}

}  // namespace
