// Reading a picture file with the platform's own image reader: what Open uses.
#pragma once

#include <string>

#include "platform/picture.h"

namespace platform {

// Reads BMP, PNG, JPEG, GIF (its first image) and the other formats Qt reads. Icons and
// cursors come back as icon pictures, everything else as bitmaps. False with the reader's
// own description of the problem in `error` when the file cannot be read as a picture.
bool LoadPicture(const std::string& path, Picture& picture, std::string& error);

}  // namespace platform
