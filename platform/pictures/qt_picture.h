// The Qt side of a picture object: a QImage and its type.
#pragma once

#include <QImage>

#include "platform/pictures/picture.h"

namespace platform {

struct Picture::Contents {
  PictureType type = PictureType::kNone;
  QImage image;
};

Picture BitmapPicture(const QImage& image);
Picture IconPicture(const QImage& image);

// The image behind a picture; a null image for a picture of type none.
QImage ImageOf(const Picture& picture);

// One palette index a pixel, 1 to 8 bits: the images whose palette a GIF can keep.
bool IsPalettised(const QImage& image);

}  // namespace platform
