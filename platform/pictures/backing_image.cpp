#include "platform/pictures/backing_image.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/pictures/qt_picture.h"

namespace platform {
namespace {

// Opaque, holds any colour, and QPainter draws into it at full speed.
constexpr QImage::Format kDrawableFormat = QImage::Format_RGB32;

// The background is opaque whatever alpha it is given: it is what shows through.
QRgb Opaque(QRgb colour) { return colour | 0xFF000000u; }

// A 32-bit layout whose opaque pixels already hold what the drawable format holds: alpha in
// the top byte, colour below it, premultiplied or not (at full alpha the two agree).
bool AlphaOnTop(const QImage& picture) {
  return picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied;
}

QRgb ComposeOver(QRgb colour, QRgb background) {
  const int alpha = qAlpha(colour);
  const auto mix = [alpha](int over, int under) { return (over * alpha + under * (255 - alpha) + 127) / 255; };
  return qRgb(mix(qRed(colour), qRed(background)), mix(qGreen(colour), qGreen(background)),
              mix(qBlue(colour), qBlue(background)));
}

// Every pixel of the rows fully opaque: composing them over anything changes nothing.
bool RowsOpaque(const uchar* rows, qsizetype bytes_per_line, int width, int count) {
  for (int y = 0; y < count; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rows + y * bytes_per_line);
    for (int x = 0; x < width; ++x) {
      if (qAlpha(row[x]) != 255) return false;
    }
  }
  return true;
}

// Composes a 32-bit picture over the background in its own pixels, ending in the drawable
// format: what filling an image with the background and drawing the picture over it gives,
// done a band of rows at a time, each copied aside and drawn back over its filled rows, so
// that no second full-size image is needed. The band is allocated before any pixel
// changes: false leaves the picture as it was.
bool ComposeInPlace(QImage& picture, QRgb background) {
  constexpr qsizetype kBandBytes = qsizetype{4} << 20;
  const int width = picture.width(), height = picture.height();
  const qsizetype bytes_per_line = picture.bytesPerLine();
  const int band_rows = static_cast<int>(std::clamp<qsizetype>(kBandBytes / bytes_per_line, 1, height));
  QImage band(width, band_rows, picture.format());
  if (band.isNull()) return false;
  const bool alpha_on_top = AlphaOnTop(picture);
  uchar* const bits = picture.bits();  // detaches from any other holder: may need a copy
  if (bits == nullptr) return false;
  for (int y = 0; y < height; y += band_rows) {
    const int rows = std::min(band_rows, height - y);
    uchar* const first = bits + y * bytes_per_line;
    if (alpha_on_top && RowsOpaque(first, bytes_per_line, width, rows)) continue;
    for (int row = 0; row < rows; ++row) {
      std::memcpy(band.scanLine(row), first + row * bytes_per_line, static_cast<std::size_t>(band.bytesPerLine()));
    }
    QImage target(first, width, rows, bytes_per_line, kDrawableFormat);
    target.fill(background);
    QPainter painter(&target);
    painter.drawImage(QPoint(0, 0), band, QRect(0, 0, width, rows));
  }
  picture.reinterpretAsFormat(kDrawableFormat);
  return true;
}

// The picture's own pixels seen as the drawable format, where that changes nothing: an
// ARGB32 picture whose every pixel is opaque holds the bytes RGB32 holds. The view keeps the
// picture alive and is read-only, so that drawing into it copies it first.
std::optional<QImage> OpaqueView(const QImage& picture) {
  if (!AlphaOnTop(picture) ||
      !RowsOpaque(picture.constBits(), picture.bytesPerLine(), picture.width(), picture.height())) {
    return std::nullopt;
  }
  auto* held = new QImage(picture);
  const QImage view(
      held->constBits(), held->width(), held->height(), held->bytesPerLine(), kDrawableFormat,
      [](void* image) { delete static_cast<QImage*>(image); }, held);
  if (view.isNull()) delete held;
  return view;
}

// A fresh image of `size` in one colour (the null image for an empty size), or nothing
// when memory runs out.
std::optional<QImage> FilledImage(QSize size, QRgb colour) {
  if (size.isEmpty()) return QImage();
  QImage filled(size, kDrawableFormat);
  if (filled.isNull()) return std::nullopt;
  filled.fill(colour);
  return filled;
}

}  // namespace

BackingImage::BackingImage(QRgb background) : background_(Opaque(background)) {}

const QImage& BackingImage::Image() const {
  Materialise();
  return image_;
}

void BackingImage::Resize(QSize size) {
  size_ = size.expandedTo(QSize(0, 0));
  kept_ = kept_.boundedTo(size_);
}

bool BackingImage::Materialise() const {
  if (image_.size() == size_ && kept_ == size_) return true;
  std::optional<QImage> resized = FilledImage(size_, background_);
  if (!resized) return false;
  if (!resized->isNull() && !image_.isNull() && !kept_.isEmpty()) {
    QPainter painter(&*resized);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), image_, QRect(QPoint(0, 0), kept_));
  }
  image_ = std::move(*resized);
  kept_ = size_;
  return true;
}

bool BackingImage::Clear(QRgb background) {
  background = Opaque(background);
  std::optional<QImage> cleared = FilledImage(size_, background);
  if (!cleared) return false;
  image_ = std::move(*cleared);
  kept_ = size_;
  background_ = background;
  return true;
}

bool BackingImage::Assign(const QImage& picture) {
  if (picture.isNull()) return Clear(background_);
  // A picture that covers the whole image becomes it, palette and all; the background is
  // what its transparent parts would show, so it goes into those colours.
  if (picture.size() == size_ && (IsPalettised(picture) || !picture.hasAlphaChannel())) {
    QImage adopted = IsPalettised(picture) ? picture.convertToFormat(QImage::Format_Indexed8) : picture;
    if (adopted.isNull()) return false;
    if (adopted.hasAlphaChannel()) {
      QList<QRgb> table = adopted.colorTable();
      for (QRgb& entry : table) entry = ComposeOver(entry, background_);
      adopted.setColorTable(table);
    }
    return Adopt(adopted);
  }
  // An opaque picture whose pixels are already the drawable format's is shown from them, so
  // that a large one is held once, beside nothing.
  if (picture.size() == size_) {
    if (const std::optional<QImage> view = OpaqueView(picture); view && !view->isNull()) return Adopt(*view);
  }
  BackingImage next = *this;
  if (!next.Clear(background_) || !next.Draw(picture, QPoint(0, 0))) return false;
  *this = std::move(next);
  return true;
}

bool BackingImage::Assign(QImage&& picture) {
  const bool in_place =
      picture.size() == size_ && !size_.isEmpty() && picture.depth() == 32 && picture.hasAlphaChannel();
  if (!in_place) return Assign(static_cast<const QImage&>(picture));
  QImage taken = std::move(picture);
  if (!ComposeInPlace(taken, background_)) return Assign(static_cast<const QImage&>(taken));
  image_ = std::move(taken);
  kept_ = size_;
  return true;
}

bool BackingImage::Draw(const QImage& image, QPoint at) {
  if (image.isNull() || size_.isEmpty()) return true;
  if (at == QPoint(0, 0) && image.size() == size_ && !image.hasAlphaChannel()) return Adopt(image);
  if (!MakeDrawable()) return false;
  QPainter painter(&image_);
  painter.drawImage(at, image);
  return true;
}

bool BackingImage::Adopt(const QImage& image) {
  const QImage adopted = image.convertToFormat(IsPalettised(image) ? QImage::Format_Indexed8 : kDrawableFormat);
  if (adopted.isNull()) return false;
  image_ = adopted;
  kept_ = size_;
  return true;
}

bool BackingImage::MakeDrawable() {
  if (!Materialise()) return false;
  if (image_.format() == kDrawableFormat) return true;
  QImage drawable = image_.convertToFormat(kDrawableFormat);
  if (drawable.isNull()) return false;
  image_ = std::move(drawable);
  return true;
}

}  // namespace platform
