#include "app/decode_command.h"

#include <vector>

#include "app/bmp_file.h"
#include "app/early_end.h"
#include "app/failure_lines.h"
#include "app/texts.h"
#include "codec/gif_reader.h"
#include "codec/image_buffer.h"

namespace app {

int RunDecodeCommand(const std::string& input, const std::string& output, std::ostream& errors) {
  // The same start as Load GIF: a zeroed 256-entry palette that the file's tables overlay.
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  gif::GifReadResult read;
  if (!gif::ReadGifFile(input, gif::AsBytes(info), pixels, read)) {
    // A file that cannot be opened or read says so as any program would; one that can is
    // judged as a GIF.
    const LineId line = read.failure == gif::GifReadFailure::kFile ? LineId::kCannotRead : LineId::kCannotReadAsGif;
    errors << Line(line, {input, ReadFailureWords(read)}) << "\n";
    return 1;
  }
  BmpWriteResult written;
  if (!WriteBmpFile(output, gif::AsBytes(info), pixels, written)) {
    errors << Line(LineId::kCannotWrite, {output, FileErrorWords(written.file_error)}) << "\n";
    return 1;
  }
  for (const std::string& warning : SaveWarningLines(written.warnings, output)) {
    errors << Line(LineId::kWarning, {warning}) << "\n";
  }
  // Damaged data still decodes, as Load GIF shows it; the command line says that it did.
  WarnIfEndedEarly(input, read, errors);
  return 0;
}

}  // namespace app
