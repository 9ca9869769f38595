#pragma once

#include <ostream>
#include <string>

#include "codec/gif_errors.h"

namespace app {

// The one warning line decode and encode give for a GIF whose image data ends before its last
// pixel, with the rows the data completed; nothing for data that fills the image.
void WarnIfEndedEarly(const std::string& input, const gif::GifReadResult& read, std::ostream& errors);

}  // namespace app
