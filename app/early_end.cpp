#include "app/early_end.h"

#include "codec/gif_reader.h"
#include "codec/image_buffer.h"

namespace app {

void WarnIfEndedEarly(const std::string& input, const gif::GifReadResult& read, std::ostream& errors) {
  if (read.rows_complete >= read.height) return;
  errors << "lumikett: warning: the image data in '" << input << "' ended early: " << read.rows_complete << " of "
         << read.height << " rows are complete\n";
}

std::optional<gif::GifReadResult> ReadAsDecodeDoes(const std::string& input) {
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  gif::GifReadResult read;
  if (!gif::ReadGifFile(input, gif::AsBytes(info), pixels, &read)) return std::nullopt;
  return read;
}

}  // namespace app
