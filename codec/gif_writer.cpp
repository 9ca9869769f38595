#include "codec/gif_writer.h"

#include <new>

#include "codec/gif_records.h"
#include "codec/gif_stream_writer.h"
#include "codec/image_buffer.h"
#include "platform/pictures/dib.h"
#include "platform/saving/output_file.h"

namespace gif {
namespace {

// Why a picture cannot be saved at all, before anything is rendered.
GifWriteFailure Refusal(const platform::Picture& picture) {
  if (picture.Type() != platform::PictureType::kBitmap) return GifWriteFailure::kNotABitmap;
  // The low 16 bits of a larger size would describe another picture than the pixels hold.
  if (picture.Width() > kMaxImageSide || picture.Height() > kMaxImageSide) return GifWriteFailure::kTooLarge;
  return GifWriteFailure::kNone;
}

// The picture rendered into the 8-bit buffer that `info` describes: no failure, or why not.
GifWriteFailure Render(const platform::Picture& picture, BitmapInfo& info, PixelArray& pixels) {
  // Not zeroed first: rendering writes every byte, padding included.
  try {
    pixels.resize(info.bmiHeader.biSizeImage);
  } catch (const std::bad_alloc&) {
    return GifWriteFailure::kOutOfMemory;
  }
  if (platform::RenderPictureAsDib(picture, AsBytes(info), pixels)) return GifWriteFailure::kNone;
  // The buffer fits the picture, so a picture with pixels fails to render only for memory.
  const bool has_pixels = picture.Width() > 0 && picture.Height() > 0;
  return has_pixels ? GifWriteFailure::kOutOfMemory : GifWriteFailure::kConversion;
}

}  // namespace

bool WriteGifFile(const platform::Picture& picture, const std::string& path) {
  GifWriteResult result;
  return WriteGifFile(picture, path, result);
}

bool WriteGifFile(const platform::Picture& picture, const std::string& path, GifWriteResult& result) {
  result = {};
  result.failure = Refusal(picture);
  if (result.failure != GifWriteFailure::kNone) return false;

  // Every depth is asked for at 8 bits per pixel, the one depth the encoder takes: deeper
  // pictures are reduced to 256 colours, 1- and 4-bit ones widened with their palettes.
  BitmapInfo info = EightBitBitmapInfo(picture.Width(), picture.Height());  // at most 65536 * 65535 bytes: fits
  // A picture the window loaded as GIF lends its own rows, turned bottom-up until the loan
  // ends with this call, so that the largest is never held twice; any other is rendered.
  const platform::DibLoan loan = platform::LendPictureAsDib(picture, AsBytes(info));
  PixelArray pixels;
  if (!loan) result.failure = Render(picture, info, pixels);
  if (result.failure != GifWriteFailure::kNone) return false;
  const std::span<const std::uint8_t> rows = loan ? loan.Rows() : std::span<const std::uint8_t>(pixels);
  // Up to here no file has been touched.

  // Without a commit the new file is removed and the path keeps what it had. The stream
  // fails with the file intact only where the encoder had no memory for its table: it takes
  // every buffer rendered or lent as this one is.
  platform::OutputFile file;
  if (!file.Create(path) || !WriteGifStream(AsBytes(info), rows, file) || !file.Commit()) {
    result.failure = file.Error() ? GifWriteFailure::kFile : GifWriteFailure::kOutOfMemory;
    result.file_error = file.Error();
    return false;
  }
  result.warnings = file.Warnings();
  return true;
}

}  // namespace gif
