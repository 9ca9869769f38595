/*
 * Fills the bit and interlace tables on the first call of InitGifTables and sets TablesReady last,
 * so that later calls return at once.
 */
#include "codec/code_tables.h"

namespace gif {

std::int32_t BitValue[32];
std::int32_t BitMask[33];
std::int32_t InterlaceStep[5];
std::int32_t InterlaceStart[5];
bool TablesReady = false;

void InitGifTables() {
  if (TablesReady) return;
  for (int i = 0; i <= 30; ++i) BitValue[i] = std::int32_t{1} << i;
  BitValue[31] = static_cast<std::int32_t>(0x80000000u);  // 2^31 as a bit pattern
  // Stops at 30 because 2^31 - 1 cannot be computed in 32-bit signed arithmetic by way of 2^31.
  for (int i = 0; i <= 30; ++i) BitMask[i] = (std::int32_t{1} << i) - 1;
  BitMask[31] = 0x7FFFFFFF;
  BitMask[32] = static_cast<std::int32_t>(0xFFFFFFFFu);
  const std::int32_t steps[5] = {8, 8, 4, 2, 0};
  const std::int32_t starts[5] = {0, 4, 2, 1, 0};
  for (int pass = 0; pass < 5; ++pass) {
    InterlaceStep[pass] = steps[pass];
    InterlaceStart[pass] = starts[pass];
  }
  TablesReady = true;
}

}  // namespace gif
