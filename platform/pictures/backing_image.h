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

  // Null while the size is empty. Has size() unless memory ran out bringing it there.
  const QImage& Image() const;
  QSize Size() const { return size_; }
  QRgb Background() const { return background_; }

  // What was drawn stays at the top left; new area gets the background colour. Takes effect
  // when the pixels are next needed, so that a picture about to cover the whole image (a
  // load, an autosized picture) never pays for filling it first.
  void Resize(QSize size);

  // Each of these returns false when memory runs out, and then changes nothing.

  // Everything in the background colour.
  bool Clear(QRgb background);
  // A picture assigned to the box: the background, then `picture` at the top left,
  // composed over the background where it is transparent.
  bool Assign(const QImage& picture);
  // The same, taking the picture's pixels over where it can, so that a large picture is held
  // once: a 32-bit picture of the image's size is composed over the background in its own
  // pixels (in a copy of them while another image shares them). What is left of `picture`
  // is not to be used.
  bool Assign(QImage&& picture);
  // `image` drawn at `at`, clipped, composed over what is already there.
  bool Draw(const QImage& image, QPoint at);

 private:
  bool Adopt(const QImage& image);
  bool MakeDrawable();
  // Brings image_ to size_.
  bool Materialise() const;

  mutable QImage image_;
  QSize size_{0, 0};
  // The top-left part of image_ that every size since it was made has held: what a
  // shrink followed by a grow keeps.
  mutable QSize kept_{0, 0};
  QRgb background_;
};

}  // namespace platform
