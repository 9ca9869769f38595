#include "app/early_end.h"

#include "codec/gif_reader.h"
#include "codec/image_buffer.h"

namespace app {

void WarnIfEndedEarly(const std::string& input, const gif::GifReadResult& read, std::ostream& errors) {
  if (read.rows_complete >= read.height) return;
  errors << "lumikett: warning: the image data in '" << input << "' ended early: " << read.rows_complete << " of "
         << read.height << " rows are complete\n";
}

bool ReadAsDecodeDoes(const std::string& input, gif::GifReadResult& read) {
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  return gif::ReadGifFile(input, gif::AsBytes(info), pixels, read);
}

}  // namespace app
