/*
 * Wraps a QImage and its type in one shared block, const once built; a Picture without a block
 * reads as type none, 0 x 0 pixels, with a null image.
 */
#include "platform/pictures/qt_picture.h"

namespace platform {
namespace {

Picture MakePicture(PictureType type, const QImage& image) {
  auto contents = std::make_shared<Picture::Contents>();
  contents->type = type;
  // Shares the caller's pixels; QImage copies them only when one holder writes.
  contents->image = image;
  return Picture(std::move(contents));
}

}  // namespace

Picture::Picture(std::shared_ptr<const Contents> contents) : contents_(std::move(contents)) {}

PictureType Picture::Type() const { return contents_ ? contents_->type : PictureType::kNone; }
int Picture::Width() const { return contents_ ? contents_->image.width() : 0; }
int Picture::Height() const { return contents_ ? contents_->image.height() : 0; }

Picture BitmapPicture(const QImage& image) { return MakePicture(PictureType::kBitmap, image); }
Picture IconPicture(const QImage& image) { return MakePicture(PictureType::kIcon, image); }

QImage ImageOf(const Picture& picture) { return picture.Held() != nullptr ? picture.Held()->image : QImage(); }

// Goes by format, not depth: Format_Grayscale8 has 8 bits a pixel but no palette, so it gives
// false.
bool IsPalettised(const QImage& image) {
  return image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
         image.format() == QImage::Format_MonoLSB;
}

}  // namespace platform
