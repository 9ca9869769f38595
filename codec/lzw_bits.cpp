/*
 * Feeds the LZW bit buffer bytewise from sub-block payloads gathered in one buffer, until the
 * block terminator.
 */
#include "codec/lzw_bits.h"

namespace gif::decoding {

BitReader SubBlocks::Refill(BitReader bits, std::int32_t width) {
  while (bits.BitCount < width) {
    if (bits.next_byte == bits.loaded_end) {
      const std::size_t loaded = Load();
      if (loaded == 0) break;
      bits.next_byte = buffer_;
      bits.loaded_end = buffer_ + loaded;
    }
    // ReadCode may have left this same byte above BitCount already; OR-ing it again is harmless.
    bits.BitBuffer |= std::uint64_t{*bits.next_byte++} << bits.BitCount;
    bits.BitCount += 8;
  }
  return bits;
}

void SubBlocks::SkipRest() {
  // Skipping after the terminator would swallow whatever follows the image data.
  if (!terminated_) SkipSubBlocks(file_);
  terminated_ = true;
}

// Called with every loaded byte taken: reads whole sub-blocks, each with one read.
std::size_t SubBlocks::Load() {
  std::size_t end = 0;
  // Stops unless a full 255-byte payload still fits.
  while (!terminated_ && end + kMaxSubBlockSize <= kCapacity) {
    const std::uint8_t size = file_.ReadByte();
    if (size == kBlockTerminator) {
      terminated_ = true;
      break;
    }
    file_.Read({buffer_ + end, size});
    end += size;
  }
  return end;
}

}  // namespace gif::decoding
