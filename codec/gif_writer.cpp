#include "codec/gif_writer.h"

#include <new>

#include "codec/gif_records.h"
#include "codec/gif_stream_writer.h"
#include "codec/image_buffer.h"
#include "platform/pictures/dib.h"
#include "platform/saving/output_file.h"

namespace gif {
namespace {

bool Fail(GifWriteError* error, GifWriteFailure failure, platform::FileError file_error = {}) {
  if (error != nullptr) *error = {failure, file_error, {}};
  return false;
}

}  // namespace

bool WriteGifFile(const platform::Picture& picture, const std::string& path, GifWriteError* error) {
  if (error != nullptr) *error = {};
  if (picture.type() != platform::PictureType::kBitmap) return Fail(error, GifWriteFailure::kNotABitmap);
  const int width = picture.width();
  const int height = picture.height();
  // The low 16 bits of a larger size would describe another picture than the pixels hold.
  if (width > kMaxImageSide || height > kMaxImageSide) return Fail(error, GifWriteFailure::kTooLarge);

  // Every depth is asked for at 8 bits per pixel, the one depth the encoder takes: deeper
  // pictures are reduced to 256 colours, 1- and 4-bit ones widened with their palettes.
  BitmapInfo info = EightBitBitmapInfo(width, height);  // at most 65536 * 65535 bytes: fits
  const std::size_t size_image = info.bmiHeader.biSizeImage;
  // A picture the window loaded as GIF lends its own rows, turned bottom-up until the loan
  // ends with this call, so that the largest is never held twice; any other is rendered.
  const platform::DibLoan loan = platform::LendPictureAsDib(picture, AsBytes(info));
  PixelArray pixels;
  if (!loan) {
    // Not zeroed first: rendering writes every byte, padding included.
    try {
      pixels.resize(size_image);
    } catch (const std::bad_alloc&) {
      return Fail(error, GifWriteFailure::kOutOfMemory);
    }
    // The buffer fits the picture, so a picture with pixels fails to render only for memory.
    if (!platform::RenderPictureAsDib(picture, AsBytes(info), pixels)) {
      const bool has_pixels = width > 0 && height > 0;
      return Fail(error, has_pixels ? GifWriteFailure::kOutOfMemory : GifWriteFailure::kConversion);
    }
  }
  const std::span<const std::uint8_t> rows = loan ? loan.rows() : std::span<const std::uint8_t>(pixels);
  // Up to here no file has been touched.

  platform::OutputFile file;
  if (!file.Create(path)) return Fail(error, GifWriteFailure::kFile, file.error());
  // Without a commit the new file is removed and the path keeps what it had. The stream
  // fails with the file intact only where the encoder had no memory for its table: it takes
  // every buffer rendered or lent as this one is.
  if (!WriteGifStream(AsBytes(info), rows, file)) {
    return Fail(error, file.error() ? GifWriteFailure::kFile : GifWriteFailure::kOutOfMemory, file.error());
  }
  if (!file.Commit()) return Fail(error, GifWriteFailure::kFile, file.error());
  if (error != nullptr) error->warnings = file.warnings();
  return true;
}

}  // namespace gif
