#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "codec/code_tables.h"
#include "codec/image_buffer.h"

namespace {

// Each table against what its entries mean, worked out here another way than the header
// builds them, so that a wrong entry fails whatever the header says.
TEST(CodeTables, HoldPowersMasksAndInterlacePasses) {
  std::uint64_t power = 1;  // doubled, not shifted
  for (std::size_t i = 0; i < gif::BitValue.size(); ++i, power += power) {
    EXPECT_EQ(static_cast<std::uint32_t>(gif::BitValue[i]), power) << "BitValue[" << i << "]";
  }
  for (std::size_t i = 0; i < gif::BitMask.size(); ++i) {
    const auto mask = static_cast<std::uint32_t>(gif::BitMask[i]);
    // i bits set, all of them the lowest: a code of i bits is whatever the mask lets through.
    EXPECT_EQ(std::popcount(mask), static_cast<int>(i)) << "BitMask[" << i << "]";
    EXPECT_EQ(std::bit_width(mask), static_cast<int>(i)) << "BitMask[" << i << "]";
  }
  // The four passes: rows 0 mod 8, then 4 mod 8, then 2 mod 4, then the odd rows. Pass p
  // takes row y when its lowest set bit says so: none of the three below (y % 8 == 0) is
  // pass 0, bit 2 is pass 1, bit 1 pass 2, bit 0 pass 3.
  const auto pass_of = [](std::uint32_t y) { return y % 8 == 0 ? 0 : 3 - std::countr_zero(y); };
  for (std::int32_t y = 0; y < 64; ++y) {
    int passes = 0;
    for (int pass = 0; pass < 4; ++pass) {
      ASSERT_GT(gif::InterlaceStep[pass], 0) << "pass " << pass;
      const bool takes =
          y >= gif::InterlaceStart[pass] && (y - gif::InterlaceStart[pass]) % gif::InterlaceStep[pass] == 0;
      if (!takes) continue;
      ++passes;
      EXPECT_EQ(pass, pass_of(static_cast<std::uint32_t>(y))) << "row " << y;
    }
    EXPECT_EQ(passes, 1) << "row " << y << " is taken by exactly one pass";
  }
  EXPECT_EQ(gif::InterlaceStep[4], 0) << "no pass after the fourth";
}

TEST(RowStride, RoundsRowsUpToWholeFourByteWords) {
  struct Case {
    std::int64_t width, bits, stride;
  };
  const Case cases[] = {{1, 8, 4}, {4, 8, 4}, {5, 8, 8},  {8, 8, 8},  {9, 8, 12}, {640, 8, 640}, {101, 8, 104},
                        {0, 8, 0}, {1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {8, 4, 4},  {9, 4, 8},     {65535, 8, 65536}};
  for (const Case& c : cases) {
    EXPECT_EQ(gif::RowStride(c.width, c.bits), c.stride) << "width " << c.width << " at " << c.bits << " bits";
  }
}

}  // namespace
