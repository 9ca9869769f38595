#pragma once

#include <string>

#include "codec/gif_errors.h"
#include "platform/pictures/picture.h"

namespace gif {

// Saves a bitmap picture as a GIF87a file: one 8-bit image with a 256-entry global colour
// table, no extensions. The file is written whole or not at all: the bytes go to a new file
// beside the path, which replaces the path only once they are all on disk, so any failure
// leaves an existing file at the path exactly as it was and no partial file behind. The
// picture is never changed.
bool WriteGifFile(const platform::Picture& picture, const std::string& path);
// The same, for the callers that must say why: `result` tells why it failed or, after a true
// result, what the new file could not keep of the old one.
bool WriteGifFile(const platform::Picture& picture, const std::string& path, GifWriteResult& result);

}  // namespace gif
