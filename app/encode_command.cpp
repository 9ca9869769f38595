#include "app/encode_command.h"

#include <optional>

#include "app/early_end.h"
#include "codec/gif_writer.h"
#include "platform/pictures/backing_image.h"
#include "platform/pictures/picture_loader.h"
#include "platform/pictures/qt_picture.h"
#include "platform/saving/save_warnings.h"

namespace app {

int RunEncodeCommand(const std::string& input, const std::string& output, std::ostream& errors) {
  platform::Picture picture;
  platform::PictureLoadError reason;
  if (!platform::LoadPicture(input, picture, reason)) {
    errors << "lumikett: cannot read '" << input << "': " << reason.description << "\n";
    return 1;
  }
  // Qt's reader gives a GIF whose data ends early as a whole picture; read as decode reads
  // it, the command says what decode says. Read now, while IN is the file Qt read (OUT may
  // be the same file).
  const std::optional<gif::GifReadResult> asDecoded = ReadAsDecodeDoes(input);
  // What a picture box sized to the picture holds after the picture is assigned to it. The
  // picture goes first, so that the canvas takes its pixels over rather than copying them.
  QImage image = platform::ImageOf(picture);
  picture = platform::Picture();
  platform::BackingImage canvas;
  canvas.Resize(image.size());
  if (!canvas.Assign(std::move(image))) {
    errors << "lumikett: cannot read '" << input << "': not enough memory for the picture\n";
    return 1;
  }
  gif::GifWriteError error;
  if (!gif::WriteGifFile(platform::BitmapPicture(canvas.image()), output, &error)) {
    errors << "lumikett: cannot write '" << output << "': " << gif::DescribeGifWriteError(error) << "\n";
    return 1;
  }
  for (const std::string& line : platform::DescribeSaveWarnings(error.warnings, output)) {
    errors << "lumikett: warning: " << line << "\n";
  }
  if (asDecoded) WarnIfEndedEarly(input, *asDecoded, errors);
  return 0;
}

}  // namespace app
