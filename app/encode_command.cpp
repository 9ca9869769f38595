#include "app/encode_command.h"

#include "app/early_end.h"
#include "app/failure_lines.h"
#include "app/texts.h"
#include "codec/gif_writer.h"
#include "platform/pictures/backing_image.h"
#include "platform/pictures/picture_loader.h"
#include "platform/pictures/qt_picture.h"

namespace app {

int RunEncodeCommand(const std::string& input, const std::string& output, std::ostream& errors) {
  platform::Picture picture;
  platform::PictureLoadError reason;
  if (!platform::LoadPicture(input, picture, reason)) {
    errors << Line(LineId::kCannotRead, {input, PictureFailureWords(reason)}) << "\n";
    return 1;
  }
  // Qt's reader gives a GIF whose data ends early as a whole picture; read as decode reads
  // it, the command says what decode says. Read now, while IN is the file Qt read (OUT may
  // be the same file).
  gif::GifReadResult as_decoded;
  const bool is_gif = ReadAsDecodeDoes(input, as_decoded);
  // What a picture box sized to the picture holds after the picture is assigned to it. The
  // picture goes first, so that the canvas takes its pixels over rather than copying them.
  QImage image = platform::ImageOf(picture);
  picture = platform::Picture();
  platform::BackingImage canvas;
  canvas.Resize(image.size());
  if (!canvas.Assign(std::move(image))) {
    errors << Line(LineId::kCannotRead, {input, Line(LineId::kNoMemoryForPicture)}) << "\n";
    return 1;
  }
  gif::GifWriteResult written;
  if (!gif::WriteGifFile(platform::BitmapPicture(canvas.Image()), output, written)) {
    errors << Line(LineId::kCannotWrite, {output, WriteFailureWords(written)}) << "\n";
    return 1;
  }
  for (const std::string& warning : SaveWarningLines(written.warnings, output)) {
    errors << Line(LineId::kWarning, {warning}) << "\n";
  }
  if (is_gif) WarnIfEndedEarly(input, as_decoded, errors);
  return 0;
}

}  // namespace app
