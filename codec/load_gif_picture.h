#pragma once

#include <string>

#include "codec/gif_errors.h"
#include "platform/pictures/picture_box.h"

namespace gif {

// Reads the GIF at `path` and draws its image into the box's backing image at the image's
// own size in pixels, top-left at the box's top-left: the box keeps its position, border
// style and container unit, and has AutoRedraw on afterwards. False when the file cannot be
// read; then nothing of the box or its container has changed.
bool LoadGifPicture(const std::string& path, platform::PictureBox& pictureBox);
// The same, for the window's boxes: `result` tells why it failed (a box that cannot hold the
// picture is kOutOfMemory) or, after a true result, how far the data filled the image.
bool LoadGifPicture(const std::string& path, platform::PictureBox& pictureBox, GifReadResult& result);

}  // namespace gif
