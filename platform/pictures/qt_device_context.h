// The Qt side of a device context: something an image can be drawn into, in pixels.
#pragma once

#include <QImage>
#include <QPoint>

#include "platform/pictures/picture_box.h"

namespace platform {

class DeviceContext {
 public:
  virtual ~DeviceContext() = default;

  // Draws `image` with its top-left corner at `at`, clipped to the target; false when
  // memory ran out and nothing was drawn.
  virtual bool DrawImage(const QImage& image, QPoint at) = 0;
};

}  // namespace platform
