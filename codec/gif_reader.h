#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "codec/gif_errors.h"
#include "platform/bitmap/pixel_array.h"
#include "platform/streams/byte_stream.h"

namespace gif {

// Reads the first image of a GIF87a or GIF89a file into the image buffer. The global colour
// table goes into bitmapInfo's palette, then the decoder fills the header, lays any local
// table over it and replaces `pixels`. Extensions before the image are skipped; nothing
// after its data is read. False for a file that cannot be opened or read (a read error is
// never taken for the end of the file), is empty, is not a GIF, has no image, or that the
// decoder refuses; what the palette holds then is not defined.
bool ReadGifFile(const std::string& path, std::span<std::uint8_t> bitmapInfo, platform::PixelArray& pixels);
// The same, for the callers that must say why: `result` tells why it failed or, after a true
// result, how far the data filled the image.
bool ReadGifFile(const std::string& path, std::span<std::uint8_t> bitmapInfo, platform::PixelArray& pixels,
                 GifReadResult& result);

// The same read from a stream already open at the file's first byte (the reader's work
// once the file is open; tests, fuzzers and benchmarks feed it bytes from memory).
bool ReadGifStream(platform::ByteSource& file, std::span<std::uint8_t> bitmapInfo, platform::PixelArray& pixels);
bool ReadGifStream(platform::ByteSource& file, std::span<std::uint8_t> bitmapInfo, platform::PixelArray& pixels,
                   GifReadResult& result);

}  // namespace gif
