#include "platform/streams/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace platform {

void MemorySource::Read(std::span<std::uint8_t> out) {
  const std::size_t available = bytes_.size() - std::min(position_, bytes_.size());
  const std::size_t taken = std::min(out.size(), available);
  if (taken != 0) std::memcpy(out.data(), bytes_.data() + position_, taken);
  if (taken != out.size()) std::memset(out.data() + taken, 0, out.size() - taken);
  // The position counts requested bytes, so a test can see how far a reader went past the end.
  position_ += out.size();
}

}  // namespace platform
