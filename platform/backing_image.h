// The persistent image behind a picture box: what the box repaints from and what Image
// reads back. It keeps a palettised picture palettised (same palette order, same indices)
// as long as nothing is drawn over part of it, so that saving it as GIF loses nothing.
#pragma once

#include <QImage>
#include <QSize>

namespace platform {

// What shows through where a picture is transparent, unless the box is given another.
inline constexpr QRgb kDefaultBackColour = 0xFFFFFFFF;

class BackingImage {
 public:
  explicit BackingImage(QRgb background = kDefaultBackColour);

  // Null while the size is empty.
  const QImage& image() const { return image_; }
  QSize size() const { return size_; }
  QRgb background() const { return background_; }

  // Each of these returns false when memory runs out, and then changes nothing.

  // What was drawn stays at the top left; new area gets the background colour.
  bool Resize(QSize size);
  // Everything in the background colour.
  bool Clear(QRgb background);
  // A picture assigned to the box: the background, then `picture` at the top left,
  // composed over the background where it is transparent.
  bool Assign(const QImage& picture);
  // `image` drawn at `at`, clipped, composed over what is already there.
  bool Draw(const QImage& image, QPoint at);

 private:
  bool Adopt(const QImage& image);
  bool MakeDrawable();

  QImage image_;
  QSize size_;
  QRgb background_;
};

}  // namespace platform
