#include "platform/pictures/picture_box_widget.h"

#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/pictures/qt_picture.h"

namespace platform {
namespace {

// The inner area: a plain child that paints nothing, so the box shows through, and that
// clips the box's children to the inside of the border.
class ClientAreaWidget final : public QWidget {
 public:
  explicit ClientAreaWidget(PictureBoxWidget* box) : QWidget(box), box_(box) {}
  PictureBoxWidget* Box() const { return box_; }

 private:
  PictureBoxWidget* box_;
};

double ToUnit(int pixels, ScaleUnit unit) {
  return unit == ScaleUnit::kTwips ? pixels * double{kTwipsPerPixel} : pixels;
}

// Nothing for a value no widget could take.
std::optional<int> ToPixels(double value, ScaleUnit unit) {
  const double pixels = unit == ScaleUnit::kTwips ? value / kTwipsPerPixel : value;
  if (!std::isfinite(pixels) || std::abs(pixels) > QWIDGETSIZE_MAX) return std::nullopt;
  return static_cast<int>(std::lround(pixels));
}

QWidget* InnerParent(QWidget* parent) {
  auto* box = dynamic_cast<PictureBoxWidget*>(parent);
  return box != nullptr ? box->ClientArea() : parent;
}

}  // namespace

class PictureBoxWidget::BoxDeviceContext final : public DeviceContext {
 public:
  explicit BoxDeviceContext(PictureBoxWidget& box) : box_(box) {}
  bool DrawImage(const QImage& image, QPoint at) override { return box_.DrawIntoBox(image, at); }

 private:
  PictureBoxWidget& box_;
};

PictureBoxWidget::PictureBoxWidget(QWidget* parent)
    : QWidget(InnerParent(parent)),
      client_area_(new ClientAreaWidget(this)),
      device_context_(std::make_unique<BoxDeviceContext>(*this)) {
  // Every pixel is painted by paintEvent, from the backing image or the border.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetPixelGeometry(QRect(QPoint(0, 0), size() * devicePixelRatioF()));
}

PictureBoxWidget::~PictureBoxWidget() = default;

PictureContainer* PictureBoxWidget::Container() const {
  if (auto* area = dynamic_cast<ClientAreaWidget*>(parentWidget())) return area->Box();
  return dynamic_cast<PictureContainer*>(parentWidget());
}

int PictureBoxWidget::BorderWidth() const { return border_style_ == kBorderFixedSingle ? 1 : 0; }

ScaleUnit PictureBoxWidget::ContainerUnit() const {
  const PictureContainer* container = Container();
  return container != nullptr ? container->ScaleMode() : ScaleUnit::kPixels;
}

QRect PictureBoxWidget::InnerRect() const {
  const int border = BorderWidth();
  return QRect(border, border, std::max(0, pixel_geometry_.width() - 2 * border),
               std::max(0, pixel_geometry_.height() - 2 * border));
}

void PictureBoxWidget::SetPixelGeometry(const QRect& outer) {
  pixel_geometry_ = outer;
  ApplyGeometry();
  FollowInnerSize();
}

void PictureBoxWidget::ApplyGeometry() {
  const qreal ratio = devicePixelRatioF();
  // The widget starts at the logical pixel at or before the box's corner, and is large enough
  // to hold the box from there; the part of a logical pixel in front is skipped in painting.
  const int left = static_cast<int>(std::floor(pixel_geometry_.x() / ratio));
  const int top = static_cast<int>(std::floor(pixel_geometry_.y() / ratio));
  device_shift_ = QPointF(pixel_geometry_.x() - left * ratio, pixel_geometry_.y() - top * ratio);
  const int width = static_cast<int>(std::ceil((device_shift_.x() + pixel_geometry_.width()) / ratio - 1e-9));
  const int height = static_cast<int>(std::ceil((device_shift_.y() + pixel_geometry_.height()) / ratio - 1e-9));
  applying_geometry_ = true;
  setGeometry(left, top, std::max(0, width), std::max(0, height));
  applying_geometry_ = false;
  // Where the widget's logical pixels reach past the box (part of a logical pixel, at a ratio
  // above 1), the container must show through, so the box cannot claim to paint it all.
  const bool exact = device_shift_.isNull() && QSizeF(size()) * ratio == QSizeF(pixel_geometry_.size());
  setAttribute(Qt::WA_OpaquePaintEvent, exact);
}

void PictureBoxWidget::FollowInnerSize() {
  const QRect inner = InnerRect();
  backing_.Resize(inner.size());
  const qreal ratio = devicePixelRatioF();
  const QRectF logical((device_shift_ + QPointF(inner.topLeft())) / ratio, QSizeF(inner.size()) / ratio);
  client_area_->setGeometry(logical.toAlignedRect());
}

// Geometry set from outside (a layout, a test) is taken as the box's own, in device pixels.
void PictureBoxWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!applying_geometry_) {
    pixel_geometry_.setSize((QSizeF(event->size()) * devicePixelRatioF()).toSize());
    device_shift_ = QPointF(0, 0);
  }
  FollowInnerSize();
}

void PictureBoxWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!applying_geometry_) {
    pixel_geometry_.moveTopLeft((QPointF(event->pos()) * devicePixelRatioF()).toPoint());
    device_shift_ = QPointF(0, 0);
  }
}

// The ratio is known for sure once the box is on its screen.
void PictureBoxWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  SetPixelGeometry(pixel_geometry_);
}

bool PictureBoxWidget::SetPicture(const platform::Picture& picture) {
  QImage image = ImageOf(picture);
  return Show(image, false, &picture);
}

bool PictureBoxWidget::TakePicture(platform::Picture&& picture) {
  QImage image = ImageOf(picture);
  const QSize inner = auto_size_ && !image.isNull() ? image.size() : InnerRect().size();
  if (image.isNull() || image.depth() != 32 || !image.hasAlphaChannel() || image.size() != inner) {
    return SetPicture(picture);
  }
  const PictureType type = picture.Type();
  // The caller's hold goes first, so that the pixels are the image's alone and are composed
  // where they are; a picture someone else still holds is copied first.
  picture = platform::Picture();
  if (!Show(image, true, nullptr)) return false;
  picture_ = type == PictureType::kIcon ? IconPicture(backing_.Image()) : BitmapPicture(backing_.Image());
  return true;
}

bool PictureBoxWidget::Show(QImage& image, bool take, const platform::Picture* picture) {
  BackingImage next = backing_;
  QRect outer = pixel_geometry_;
  if (auto_size_ && !image.isNull()) {
    outer.setSize(image.size() + QSize(2 * BorderWidth(), 2 * BorderWidth()));
    next.Resize(image.size());
  }
  if (!(take ? next.Assign(std::move(image)) : next.Assign(static_cast<const QImage&>(image)))) return false;
  backing_ = std::move(next);
  if (picture != nullptr) picture_ = *picture;
  transient_ = QImage();
  SetPixelGeometry(outer);
  update();
  return true;
}

void PictureBoxWidget::SetAutoSize(bool on) {
  auto_size_ = on;
  const QImage image = ImageOf(picture_);
  if (on && !image.isNull() && InnerRect().size() != image.size()) {
    // The box takes the picture's size; what was drawn beside the picture is kept as far as
    // it still fits, as with any resize.
    QRect outer = pixel_geometry_;
    outer.setSize(image.size() + QSize(2 * BorderWidth(), 2 * BorderWidth()));
    SetPixelGeometry(outer);
  }
}

platform::Picture PictureBoxWidget::Image() const { return BitmapPicture(backing_.Image()); }

bool PictureBoxWidget::Move(double left, double top) {
  const ScaleUnit unit = ContainerUnit();
  const auto x = ToPixels(left, unit), y = ToPixels(top, unit);
  if (!x || !y) return false;
  SetPixelGeometry(QRect(QPoint(*x, *y), pixel_geometry_.size()));
  return true;
}

bool PictureBoxWidget::Move(double left, double top, double width, double height) {
  const ScaleUnit unit = ContainerUnit();
  const auto x = ToPixels(left, unit), y = ToPixels(top, unit);
  const auto w = ToPixels(width, unit), h = ToPixels(height, unit);
  if (!x || !y || !w || !h || *w < 0 || *h < 0) return false;
  SetPixelGeometry(QRect(*x, *y, *w, *h));
  return true;
}

double PictureBoxWidget::Left() const { return ToUnit(pixel_geometry_.x(), ContainerUnit()); }
double PictureBoxWidget::Top() const { return ToUnit(pixel_geometry_.y(), ContainerUnit()); }

// Through Move: the other coordinate goes to the container's unit and back exactly.
void PictureBoxWidget::SetLeft(double left) { Move(left, Top()); }
void PictureBoxWidget::SetTop(double top) { Move(Left(), top); }

double PictureBoxWidget::Width() const { return ToUnit(pixel_geometry_.width(), ContainerUnit()); }
double PictureBoxWidget::Height() const { return ToUnit(pixel_geometry_.height(), ContainerUnit()); }
double PictureBoxWidget::ScaleWidth() const { return ToUnit(InnerRect().width(), scale_mode_); }
double PictureBoxWidget::ScaleHeight() const { return ToUnit(InnerRect().height(), scale_mode_); }

bool PictureBoxWidget::SetBorderStyle(std::int16_t style) {
  if (style != kBorderNone && style != kBorderFixedSingle) return false;
  if (style == border_style_) return true;
  const QSize inner = InnerRect().size();
  border_style_ = style;
  const int border = BorderWidth();
  SetPixelGeometry(QRect(pixel_geometry_.topLeft(), inner + QSize(2 * border, 2 * border)));
  update();
  return true;
}

DeviceContext& PictureBoxWidget::hDC() { return *device_context_; }

bool PictureBoxWidget::DrawIntoBox(const QImage& image, QPoint at) {
  bool drawn = true;
  if (auto_redraw_) {
    drawn = backing_.Draw(image, at);
  } else {
    if (transient_.isNull()) transient_ = backing_.Image().convertToFormat(QImage::Format_RGB32);
    drawn = !transient_.isNull();
    if (drawn) QPainter(&transient_).drawImage(at, image);
  }
  update();
  return drawn;
}

void PictureBoxWidget::Refresh() { repaint(); }

bool PictureBoxWidget::SetBackColor(QRgb colour) {
  BackingImage next = backing_;
  if (!next.Clear(colour) || !next.Assign(ImageOf(picture_))) return false;
  backing_ = std::move(next);
  transient_ = QImage();
  update();
  return true;
}

void PictureBoxWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  // Everything below is in the box's pixels, which are device pixels: one image pixel per
  // device pixel, so that a picture stays sharp on a high-density screen instead of being
  // scaled up. The painter's own scale, not the widget's: render() may paint into a denser
  // image than the screen.
  const qreal ratio = painter.deviceTransform().m11() / devicePixelRatioF();
  painter.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());
  painter.translate(device_shift_);
  const QRect outer(QPoint(0, 0), pixel_geometry_.size());
  const QRect inner = InnerRect();
  painter.setClipRect(outer, Qt::IntersectClip);
  if (BorderWidth() != 0) {
    painter.fillRect(outer, palette().color(QPalette::Shadow));
  }
  painter.setClipRect(inner, Qt::IntersectClip);
  const QImage& shown = transient_.isNull() ? backing_.Image() : transient_;
  if (shown.isNull() || ratio != 1) {
    // Where the image does not reach shows the background.
    painter.fillRect(inner, QColor::fromRgb(backing_.Background()));
  }
  if (!shown.isNull()) {
    if (ratio != 1) painter.scale(1 / ratio, 1 / ratio);
    painter.drawImage(QPointF(inner.topLeft()) * ratio, shown);
  }
  // Drawing done without AutoRedraw lasts until the next repaint, as on a screen.
  transient_ = QImage();
}

}  // namespace platform
