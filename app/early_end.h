#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "codec/gif_errors.h"

namespace app {

// The one warning line decode and encode give for a GIF whose image data ends before its last
// pixel, with the rows the data completed; nothing for data that fills the image.
void WarnIfEndedEarly(const std::string& input, const gif::GifReadResult& read, std::ostream& errors);

// How far IN's image data fills its image, read as decode reads it, for encode: Qt's reader
// fills the rest of such a GIF without a word. Nothing when Lumikett's reader does not read
// IN as a GIF.
std::optional<gif::GifReadResult> ReadAsDecodeDoes(const std::string& input);

}  // namespace app
