// The decoder's input: the image's data sub-blocks, loaded several at a time, and the bit
// reader that takes codes out of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/gif_records.h"
#include "platform/streams/byte_stream.h"

namespace gif::decoding {

// The bit buffer, with the unread part of the loaded payloads. The decoding loops carry it in
// their state; the slow refill takes and returns it by value, so that its address never
// escapes and the loops keep it in registers.
struct BitReader {
  std::uint64_t BitBuffer;        // the oldest bit in bit 0
  std::int32_t BitCount;          // valid bits in BitBuffer
  const std::uint8_t* next_byte;  // the unread part of the loaded payloads
  const std::uint8_t* loaded_end;
};

// The data sub-blocks of the image, their payloads several at a time side by side in one
// buffer, so that most refills of the bit buffer are a single 8-byte load: only the size
// bytes stand between the payloads in the file. Each sub-block is read with one read.
class SubBlocks {
 public:
  explicit SubBlocks(platform::ByteSource& file) : file_(file) {}

  // Adds bytes until `width` bits are held, loading sub-blocks as needed. Fewer than `width`
  // bits on return: the block terminator (or the end of the file) came first.
  [[gnu::noinline]] BitReader Refill(BitReader bits, std::int32_t width);

  // Reads on to the terminator that ends the image data, unless it has been read already.
  void SkipRest();

 private:
  static constexpr std::size_t kCapacity = 8 * kMaxSubBlockSize;

  std::size_t Load();

  platform::ByteSource& file_;
  bool terminated_ = false;  // the block terminator has been read
  std::uint8_t buffer_[kCapacity];
};

// The next code, `width` bits (`mask` its low bits), into `code`; false at the block
// terminator: decoding is over.
[[gnu::always_inline]] inline bool ReadCode(BitReader& bits, SubBlocks& blocks, std::int32_t width, std::uint64_t mask,
                                            std::int32_t& code) {
  if (bits.BitCount < width) {
    if (bits.loaded_end - bits.next_byte >= 8) {
      // Bytes above the ones counted are the stream's next bytes: OR-ing them in again on the
      // next refill changes nothing.
      std::uint64_t word;
      std::memcpy(&word, bits.next_byte, 8);
      bits.BitBuffer |= word << bits.BitCount;
      const std::int32_t taken = (63 - bits.BitCount) >> 3;
      bits.next_byte += taken;
      bits.BitCount += taken * 8;
    } else {
      bits = blocks.Refill(bits, width);
      if (bits.BitCount < width) return false;
    }
  }
  code = static_cast<std::int32_t>(bits.BitBuffer & mask);
  bits.BitBuffer >>= width;
  bits.BitCount -= width;
  return true;
}

}  // namespace gif::decoding
