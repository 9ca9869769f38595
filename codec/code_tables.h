// The small lookup tables the LZW encoder and decoder share. They are constants, fixed at
// compile time, so there is nothing to set up before a first encode or decode.
#pragma once

#include <array>
#include <cstdint>

namespace gif {

namespace detail {
constexpr std::array<std::int32_t, 32> PowersOfTwo() {
  std::array<std::int32_t, 32> values{};
  for (int i = 0; i < 32; ++i) values[i] = static_cast<std::int32_t>(std::uint32_t{1} << i);
  return values;
}
constexpr std::array<std::int32_t, 33> LowBitMasks() {
  std::array<std::int32_t, 33> masks{};
  for (int i = 0; i < 32; ++i) masks[i] = static_cast<std::int32_t>((std::uint32_t{1} << i) - 1);
  masks[32] = static_cast<std::int32_t>(0xFFFFFFFFu);
  return masks;
}
}  // namespace detail

// Entry i = 2^i; entry 31 holds the bit pattern 0x80000000.
inline constexpr std::array<std::int32_t, 32> BitValue = detail::PowersOfTwo();
// Entry i = 2^i - 1; entry 32 has all bits set.
inline constexpr std::array<std::int32_t, 33> BitMask = detail::LowBitMasks();
// Row step of interlace passes 0..3; the 0 of entry 4 marks that no pass follows.
inline constexpr std::array<std::int32_t, 5> InterlaceStep = {8, 8, 4, 2, 0};
// First row of interlace passes 0..3.
inline constexpr std::array<std::int32_t, 5> InterlaceStart = {0, 4, 2, 1, 0};

}  // namespace gif
