// The LZW image decoder at its plainest, written apart from the codec's: one code at a time,
// each string walked back to front into a buffer along its prefix chain and then laid into
// the rows pixel by pixel. It reads damaged data as the codec does (codec/README.md, "How
// damaged data is read"), so the codec's loops must give exactly its pixels on any stream.
#pragma once

#include <cstdint>
#include <span>

#include "tests/support/gif_builder.h"

namespace testing_support {

struct PlainDecoded {
  bool ok = false;        // false only for a minimum code size above 11
  Indices picture;        // top row first; pixels no string reached are 0
  int rows_complete = 0;  // rows every pixel of which came from the data, in the file's order
};

// `image_part`: the image descriptor (after the separator), a local colour table if its flags
// say so, the minimum code size and the sub-blocks; bytes past its end read as 0.
PlainDecoded PlainDecodeImagePart(std::span<const std::uint8_t> image_part);

}  // namespace testing_support
