#pragma once

#include <ostream>
#include <string>

namespace app {

// `lumikett decode IN.gif OUT.bmp`: reads IN exactly as Load GIF does and writes the image
// buffer as an 8-bit BMP. Returns the exit status; on failure one line goes to `errors` and
// OUT is neither created nor changed. Image data that ends before the last pixel is still a
// success (exit 0, the pixels decoded so far), with one warning line that counts the rows
// the data completed.
int RunDecodeCommand(const std::string& input, const std::string& output, std::ostream& errors);

}  // namespace app
