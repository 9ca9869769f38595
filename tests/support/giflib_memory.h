// giflib reading from bytes in memory: the glue every comparison with giflib needs (tests,
// the benchmark, the differential fuzzer). Header-only, so that programs built without the
// test support library can use it.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

struct GiflibMemoryReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t position = 0;
};

// giflib's InputFunc over a GiflibMemoryReader passed as DGifOpen's user data.
inline int ReadGiflibMemory(GifFileType* gif, GifByteType* out, int wanted) {
  auto* reader = static_cast<GiflibMemoryReader*>(gif->UserData);
  const std::size_t taken = std::min(reader->bytes->size() - reader->position, static_cast<std::size_t>(wanted));
  std::memcpy(out, reader->bytes->data() + reader->position, taken);
  reader->position += taken;
  return static_cast<int>(taken);
}

}  // namespace testing_support
