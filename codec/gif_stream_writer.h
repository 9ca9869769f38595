#pragma once

#include <cstdint>
#include <span>

#include "platform/streams/byte_stream.h"

namespace gif {

// Writes a whole GIF87a file from an 8-bit image buffer to a stream: the header, the screen
// descriptor (flags 0xF7) with a 256-entry global colour table from the palette, the image
// separator, the image part from EncodeGifImage and the trailer. `image_flags` are the image
// descriptor's Flags: 0, as a saved picture has them, or kInterlaced. False for a buffer the
// encoder refuses (with nothing written) or for which it has no memory; false at once when a
// write fails.
bool WriteGifStream(std::span<const std::uint8_t> bitmapInfo, std::span<const std::uint8_t> pixels,
                    platform::ByteSink& file, std::uint8_t image_flags = 0);

}  // namespace gif
