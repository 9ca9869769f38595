// The picture box services the codec and the window rely on, declared in plain C++. The Qt
// widget in picture_box_widget.h implements them; LoadGifPicture reaches the box only
// through this interface.
#pragma once

#include <cstdint>

#include "platform/pictures/picture.h"

namespace platform {

// A device context: where DrawDib draws. Opaque here; the platform defines it.
class DeviceContext;

// The unit of the coordinates inside a container: its children's positions and sizes, and
// its own inner size. The numbers are the ones ScaleMode reports.
enum class ScaleUnit : std::int32_t {
  kTwips = 1,
  kPixels = 3,
};

// Fixed, as at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

// Border styles a box accepts.
inline constexpr std::int16_t kBorderNone = 0;
inline constexpr std::int16_t kBorderFixedSingle = 1;  // a one-pixel line around the inner area

// Anything that holds picture boxes: another box, or the window.
class PictureContainer {
 public:
  virtual ~PictureContainer() = default;

  virtual ScaleUnit ScaleMode() const = 0;
  virtual void SetScaleMode(ScaleUnit unit) = 0;
};

// Positions and outer sizes are in the container's unit (pixels when the box has none);
// the inner size is in the box's own unit. Every call takes effect before it returns.
class PictureBox : public PictureContainer {
 public:
  // The object that holds the box, or nullptr.
  virtual PictureContainer* Container() const = 0;

  // The picture last assigned (type none until then). Assigning shows it, paints it into
  // the backing image and, with AutoSize on, sizes the box to it. False when it cannot be
  // painted (no memory); the box is then unchanged.
  virtual platform::Picture Picture() const = 0;
  virtual bool SetPicture(const platform::Picture& picture) = 0;
  virtual bool AutoSize() const = 0;
  virtual void SetAutoSize(bool on) = 0;

  // The backing image as a bitmap picture: everything assigned or drawn with AutoRedraw on.
  virtual platform::Picture Image() const = 0;

  // False, changing nothing, for a negative width or height or one no widget can have.
  virtual bool Move(double left, double top) = 0;
  virtual bool Move(double left, double top, double width, double height) = 0;
  virtual double Left() const = 0;
  virtual double Top() const = 0;
  virtual void SetLeft(double left) = 0;
  virtual void SetTop(double top) = 0;
  // The outer size, border included.
  virtual double Width() const = 0;
  virtual double Height() const = 0;
  // The inner size, the drawing area.
  virtual double ScaleWidth() const = 0;
  virtual double ScaleHeight() const = 0;

  // kBorderNone or kBorderFixedSingle; false for any other value. The inner area and what
  // is drawn in it stay as they are; the outer size grows or shrinks by the border.
  virtual std::int16_t BorderStyle() const = 0;
  virtual bool SetBorderStyle(std::int16_t style) = 0;

  // On: drawing through hDC goes into the backing image and the box repaints from it.
  // Off: drawing shows until the next repaint only.
  virtual bool AutoRedraw() const = 0;
  virtual void SetAutoRedraw(bool on) = 0;

  virtual DeviceContext& hDC() = 0;
  // Repaints the box from its backing image at once.
  virtual void Refresh() = 0;
};

}  // namespace platform
