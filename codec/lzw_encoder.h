#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "codec/gif_records.h"
#include "codec/image_buffer.h"
#include "platform/streams/byte_stream.h"

namespace gif {

// The header of an image buffer the encoder takes, or nothing: a 40-byte header of 8 bits per
// pixel, uncompressed, neither side negative nor above 65535, the palette entries it counts
// all there and stride x biHeight bytes of pixels. EncodeGifImage refuses everything else.
std::optional<BitmapInfoHeader> EncodableHeader(std::span<const std::uint8_t> bitmapInfo,
                                                std::span<const std::uint8_t> pixels);

// Writes the image part of a GIF file from an 8-bit image buffer: the image descriptor, a
// local colour table when one is needed, the minimum code size, the LZW code stream in
// sub-blocks and the block terminator. `file` is positioned just after the image separator.
//
// bitmapInfo and pixels are the caller's image buffer as bytes; they are only read, and only
// as far as the checks found them long enough. On a failed check, or without memory for the
// string table, nothing is written and imageDescriptor is unchanged; on a failed write the
// call ends false at once. The encoder
// sets imageDescriptor's Width and Height, and its Flags when it writes a local table.
bool EncodeGifImage(std::span<const std::uint8_t> bitmapInfo, std::span<const std::uint8_t> pixels,
                    platform::ByteSink& file, GifImageDescriptor& imageDescriptor,
                    const GifScreenDescriptor& screenDescriptor);

}  // namespace gif
