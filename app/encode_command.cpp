#include "app/encode_command.h"

#include <utility>

#include "app/early_end.h"
#include "app/failure_lines.h"
#include "app/texts.h"
#include "codec/gif_reader.h"
#include "codec/gif_writer.h"
#include "codec/image_buffer.h"
#include "platform/pictures/backing_image.h"
#include "platform/pictures/dib.h"
#include "platform/pictures/picture_loader.h"
#include "platform/pictures/qt_device_context.h"
#include "platform/pictures/qt_picture.h"

namespace app {
namespace {

// What Load GIF draws into its picture box, drawn into the canvas the same way.
class CanvasContext final : public platform::DeviceContext {
 public:
  explicit CanvasContext(platform::BackingImage& canvas) : canvas_(canvas) {}
  bool DrawImage(const QImage& image, QPoint at) override { return canvas_.Draw(image, at); }

 private:
  platform::BackingImage& canvas_;
};

enum class Read { kDone, kNotRead, kFailed };

// IN as Load GIF shows it: the decoded rows taken over as they are, so that the picture
// keeps the file's palette and indices (Qt's reader orders them its own way). kNotRead for
// anything that reader does not make a picture of; kFailed, with its line written, for a
// file that cannot be read at all, which Qt's reader would fail on again (a locked file
// after a second wait).
Read ReadAsLoadGifDoes(const std::string& input, platform::BackingImage& canvas, gif::GifReadResult& read,
                       std::ostream& errors) {
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  if (!gif::ReadGifFile(input, gif::AsBytes(info), pixels, read)) {
    if (read.failure != gif::GifReadFailure::kFile && read.failure != gif::GifReadFailure::kEmptyFile) {
      return Read::kNotRead;
    }
    errors << Line(LineId::kCannotRead, {input, ReadFailureWords(read)}) << "\n";
    return Read::kFailed;
  }
  // An image without pixels is no picture to save; Qt's reader gives it the screen's size.
  if (read.width == 0 || read.height == 0) return Read::kNotRead;
  canvas.Resize(QSize(read.width, read.height));
  CanvasContext context(canvas);
  if (!platform::DrawDib(context, 0, 0, gif::AsBytes(info), std::move(pixels))) {
    errors << Line(LineId::kCannotRead, {input, Line(LineId::kNoMemoryForPicture)}) << "\n";
    return Read::kFailed;
  }
  return Read::kDone;
}

// IN as Open shows it: what a picture box sized to the picture holds after the picture is
// assigned to it. The picture goes first, so that the canvas takes its pixels over rather
// than copying them.
bool ReadAsOpenDoes(const std::string& input, platform::BackingImage& canvas, std::ostream& errors) {
  platform::Picture picture;
  platform::PictureLoadError reason;
  if (!platform::LoadPicture(input, picture, reason)) {
    errors << Line(LineId::kCannotRead, {input, PictureFailureWords(reason)}) << "\n";
    return false;
  }
  QImage image = platform::ImageOf(picture);
  picture = platform::Picture();
  canvas.Resize(image.size());
  if (!canvas.Assign(std::move(image))) {
    errors << Line(LineId::kCannotRead, {input, Line(LineId::kNoMemoryForPicture)}) << "\n";
    return false;
  }
  return true;
}

}  // namespace

int RunEncodeCommand(const std::string& input, const std::string& output, std::ostream& errors) {
  // IN is read whole before OUT is touched, so that OUT may be IN itself.
  platform::BackingImage canvas;
  gif::GifReadResult as_loaded;
  const Read read = ReadAsLoadGifDoes(input, canvas, as_loaded, errors);
  if (read == Read::kFailed) return 1;
  if (read == Read::kNotRead && !ReadAsOpenDoes(input, canvas, errors)) return 1;
  gif::GifWriteResult written;
  if (!gif::WriteGifFile(platform::BitmapPicture(canvas.Image()), output, written)) {
    errors << Line(LineId::kCannotWrite, {output, WriteFailureWords(written)}) << "\n";
    return 1;
  }
  for (const std::string& warning : SaveWarningLines(written.warnings, output)) {
    errors << Line(LineId::kWarning, {warning}) << "\n";
  }
  // Drawn as far as the data went, as Load GIF shows it; the command line says that it was.
  if (read == Read::kDone) WarnIfEndedEarly(input, as_loaded, errors);
  return 0;
}

}  // namespace app
