#pragma once

#include <ostream>
#include <string>

#include "codec/gif_errors.h"

namespace app {

// The one warning line decode and encode give for a GIF whose image data ends before its last
// pixel, with the rows the data completed; nothing for data that fills the image.
void WarnIfEndedEarly(const std::string& input, const gif::GifReadResult& read, std::ostream& errors);

// IN read as decode reads it, for encode to know how far its image data fills its image:
// Qt's reader fills the rest of such a GIF without a word. False when Lumikett's reader does
// not read IN as a GIF.
bool ReadAsDecodeDoes(const std::string& input, gif::GifReadResult& read);

}  // namespace app
