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
// not used are 0): true once every row is filled; false for a buffer that does not fit, a
// picture without pixels, or when memory runs out.
//
// A palettised picture (8 bits or fewer) keeps its palette order and indices. Any other of
// at most 256 colours keeps exactly its colours; one of more gets an adaptive palette.
bool RenderPictureAsDib(const Picture& picture, std::span<std::uint8_t> bitmapInfo, std::span<std::uint8_t> pixels);

// A picture's own 8-bit rows lent as the bottom-up buffer of RenderPictureAsDib, where they
// can be: turned bottom-up in place for as long as the loan lives and turned back when it
// ends, so that the largest picture is saved without a second copy of it. While the loan
// lives, every copy of the picture holds the turned rows: nothing may draw it meanwhile.
class DibLoan {
 public:
  DibLoan() = default;  // nothing lent
  DibLoan(DibLoan&& other) noexcept;
  DibLoan& operator=(DibLoan&&) = delete;
  ~DibLoan();

  explicit operator bool() const { return rows_ != nullptr; }
  std::span<const std::uint8_t> Rows() const;

 private:
  friend DibLoan LendPictureAsDib(const Picture& picture, std::span<std::uint8_t> bitmapInfo);

  Picture picture_;  // keeps the rows alive
  std::uint8_t* rows_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::int64_t stride_ = 0;
};

// Lends the rows of a picture that DrawDib made from a pixel array it took over (Load GIF's
// picture, as a box holds it): memory of the program's own, at the buffer's stride. Fills
// all 256 palette entries of `bitmapInfo`, whose header must be as RenderPictureAsDib asks,
// as that call does. For any other picture, or any other header, nothing is lent and nothing
// is changed: render it instead.
DibLoan LendPictureAsDib(const Picture& picture, std::span<std::uint8_t> bitmapInfo);

// Draws a whole 8-bit image buffer with its palette, top row at the top, with its top-left
// corner at (x, y) in pixels of the device context. Indices past the palette's used entries
// take entries as the buffer holds them (0 in a zeroed palette: black). True once every row
// is drawn; false for a buffer it refuses (one without pixels among them) or when memory
// runs out.
bool DrawDib(DeviceContext& target, int x, int y, std::span<const std::uint8_t> bitmapInfo,
             std::span<const std::uint8_t> pixels);

// The same, taking the pixel rows over: what is drawn is the buffer itself, its rows turned
// top-down in place, not a copy of it, so that a persistent image that takes the drawing as
// it is holds a large picture once. Whatever the result, the buffer is no longer the
// caller's.
bool DrawDib(DeviceContext& target, int x, int y, std::span<const std::uint8_t> bitmapInfo, PixelArray&& pixels);

}  // namespace platform
