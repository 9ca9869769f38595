// LZW codes packed into bytes and cut into sub-blocks by hand, as GIF lays them out: for
// streams no encoder of ours would write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// Packs codes least significant bit first; the last byte is zero-padded.
class CodePacker {
 public:
  void Put(int code, int width);                      // width 1..24 bits
  std::size_t Size() const { return bytes_.size(); }  // whole bytes so far
  Bytes Finish();  // the bytes, the last partial one included; the packer starts afresh

 private:
  Bytes bytes_;
  std::uint32_t bits_ = 0;
  int count_ = 0;  // bits held in bits_, 0..7 between calls
};

struct Code {
  int value;
  int width;  // bits
};

Bytes PackCodes(const std::vector<Code>& codes);

// Cuts `data` into sub-blocks of at most `block_size` (1..255) bytes and adds the terminator.
Bytes SubBlocks(std::span<const std::uint8_t> data, std::size_t block_size = 255);

}  // namespace testing_support
