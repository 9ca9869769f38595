#pragma once

#include <cstdint>
#include <span>

#include "codec/gif_errors.h"
#include "codec/gif_records.h"
#include "platform/bitmap/pixel_array.h"
#include "platform/streams/byte_stream.h"

namespace gif {

// Reads one image of a GIF file, from its image descriptor to the block terminator that
// ends its data, into the image buffer. `file` is positioned just after the image separator;
// after a true result it is just after the terminator.
//
// bitmapInfo is the caller's header-and-palette record (biSize must be 40; the palette holds
// the global colour table). The decoder fills the header, lays a local colour table over the
// first palette entries, and replaces `pixels` with biSizeImage bytes of bottom-up rows, every
// one of them written (pixels no string reached and row padding are 0).
// Damaged data decodes as far as it goes and still gives true. False only when the record is
// unusable, the image cannot be held (over 1 GiB of pixels, or no memory), or the minimum
// code size is above 11; then bitmapInfo and pixels are as they were.
bool DecodeGifImage(platform::ByteSource& file, GifImageDescriptor& imageDescriptor, std::span<std::uint8_t> bitmapInfo,
                    platform::PixelArray& pixels);
// The same, for the callers that must say why: `result` tells why it refused
// (kUnusableRecord, kTooLarge, kCodeSizeTooLarge, kOutOfMemory) or, after a true result,
// the image's size and how many of its rows the data completed.
bool DecodeGifImage(platform::ByteSource& file, GifImageDescriptor& imageDescriptor, std::span<std::uint8_t> bitmapInfo,
                    platform::PixelArray& pixels, GifReadResult& result);

}  // namespace gif
