/*
 * Collects codes in a bit buffer, moving whole bytes out from the low end, and frames bytes as
 * length-prefixed blocks ended by a zero.
 */
#include "tests/support/code_packer.h"

#include <algorithm>
#include <utility>

namespace testing_support {

void CodePacker::Put(int code, int width) {
  // Codes 256 and 5 at 9 bits give 0x00, then 1 | 5 << 1 = 0x0B, and Finish adds 0x00 for the last
  // two bits.
  bits_ |= static_cast<std::uint32_t>(code) << count_;
  count_ += width;
  while (count_ >= 8) {
    bytes_.push_back(static_cast<std::uint8_t>(bits_));
    bits_ >>= 8;
    count_ -= 8;
  }
}

Bytes CodePacker::Finish() {
  if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bits_));
  bits_ = 0;
  count_ = 0;
  return std::exchange(bytes_, {});
}

Bytes PackCodes(const std::vector<Code>& codes) {
  CodePacker packer;
  for (const Code& code : codes) packer.Put(code.value, code.width);
  return packer.Finish();
}

Bytes SubBlocks(std::span<const std::uint8_t> data, std::size_t block_size) {
  Bytes out;
  // 300 bytes in blocks of 255 take 300 + 1 + 2 = 303: two lengths and the terminator.
  out.reserve(data.size() + data.size() / block_size + 2);
  for (std::size_t at = 0; at < data.size(); at += block_size) {
    const std::size_t size = std::min(block_size, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(size));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  out.push_back(0);
  return out;
}

}  // namespace testing_support
