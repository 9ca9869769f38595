// Our encoder's work on a whole file, in memory: what the writer does minus the disk.
#pragma once

#include <cstdint>
#include <span>

#include "codec/image_buffer.h"
#include "platform/byte_stream.h"

namespace bench {

// Header, screen descriptor with a 256-colour global table from the palette, the image part
// from EncodeGifImage (interlaced when asked), trailer.
bool EncodeWholeFile(const gif::BitmapInfo& info, std::span<const std::uint8_t> pixels, bool interlaced,
                     platform::ByteSink& sink);

}  // namespace bench
