// The two image calls between a bottom-up 8-bit bitmap (bitmap_info.h: a 1064-byte
// BITMAPINFO and the pixel rows, the GIF codec's image buffer) and the platform's pictures.
#pragma once

#include <cstdint>
#include <span>

#include "platform/bitmap/pixel_array.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/picture_box.h"

namespace platform {

// Renders the picture's bitmap into the image buffer that bitmapInfo's header describes: it
// must have the picture's width and height, 8 bits per pixel and no compression, and
// `pixels` must hold its bottom-up rows. Fills the rows and all 256 palette entries (those
// not used are 0) and returns the number of rows; 0 for a buffer that does not fit, a
// picture without pixels, or when memory runs out.
//
// A palettised picture (8 bits or fewer) keeps its palette order and indices. Any other of
// at most 256 colours keeps exactly its colours; one of more gets an adaptive palette.
int RenderPictureAsDib(const Picture& picture, std::span<std::uint8_t> bitmapInfo,
                       std::span<std::uint8_t> pixels);

// Draws a whole 8-bit image buffer with its palette, top row at the top, with its top-left
// corner at (x, y) in pixels of the device context. Indices past the palette's used entries
// take entries as the buffer holds them (0 in a zeroed palette: black). Returns the number
// of rows drawn, 0 for a buffer it refuses or when memory runs out.
int DrawDib(DeviceContext& target, int x, int y, std::span<const std::uint8_t> bitmapInfo,
            std::span<const std::uint8_t> pixels);

// The same, taking the pixel rows over: what is drawn is the buffer itself, its rows turned
// top-down in place, not a copy of it, so that a persistent image that takes the drawing as
// it is holds a large picture once. Whatever the result, the buffer is no longer the
// caller's.
int DrawDib(DeviceContext& target, int x, int y, std::span<const std::uint8_t> bitmapInfo,
            PixelArray&& pixels);

}  // namespace platform
