// The reader on arbitrary file bytes: it must return, and a true result must describe a
// buffer that holds exactly what its header says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/gif_reader.h"
#include "codec/image_buffer.h"
#include "fuzz/allocation_limit.h"
#include "platform/streams/byte_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  platform::MemorySource file({data, size});
  bool ok;
  {
    const fuzzing::LimitedAllocations limit;
    ok = gif::ReadGifStream(file, gif::AsBytes(info), pixels);
  }

  // Past the end every read gives 0s, and a 0 ends each block chain: the overshoot is at
  // most two colour tables, the descriptors and one sub-block.
  if (file.Position() > size + 2048) std::abort();
  if (ok) {
    const gif::BitmapInfoHeader& h = info.bmiHeader;
    if (h.biSize != 40 || h.biBitCount != 8 || h.biWidth < 0 || h.biHeight < 0) std::abort();
    if (pixels.size() != h.biSizeImage) std::abort();
    if (static_cast<std::int64_t>(h.biSizeImage) != gif::RowStride(h.biWidth, 8) * h.biHeight) std::abort();
  }
  return 0;
}
