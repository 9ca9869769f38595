#include "platform/picture_box_widget.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <optional>

#include "platform/qt_picture.h"

namespace platform {
namespace {

// The inner area: a plain child that paints nothing, so the box shows through, and that
// clips the box's children to the inside of the border.
class ClientAreaWidget final : public QWidget {
 public:
  explicit ClientAreaWidget(PictureBoxWidget* box) : QWidget(box), box_(box) {}
  PictureBoxWidget* box() const { return box_; }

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
  FollowInnerSize();
}

PictureBoxWidget::~PictureBoxWidget() = default;

PictureContainer* PictureBoxWidget::Container() const {
  if (auto* area = dynamic_cast<ClientAreaWidget*>(parentWidget())) return area->box();
  return dynamic_cast<PictureContainer*>(parentWidget());
}

int PictureBoxWidget::BorderWidth() const { return border_style_ == kBorderFixedSingle ? 1 : 0; }

ScaleUnit PictureBoxWidget::ContainerUnit() const {
  const PictureContainer* container = Container();
  return container != nullptr ? container->ScaleMode() : ScaleUnit::kPixels;
}

QRect PictureBoxWidget::InnerRect() const {
  const int border = BorderWidth();
  return QRect(border, border, std::max(0, width() - 2 * border), std::max(0, height() - 2 * border));
}

void PictureBoxWidget::SetPixelGeometry(const QRect& outer) {
  setGeometry(outer);
  FollowInnerSize();
}

void PictureBoxWidget::FollowInnerSize() {
  const QRect inner = InnerRect();
  backing_.Resize(inner.size());
  client_area_->setGeometry(inner);
}

void PictureBoxWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FollowInnerSize();
}

bool PictureBoxWidget::SetPicture(const platform::Picture& picture) {
  const QImage image = ImageOf(picture);
  BackingImage next = backing_;
  QRect outer = geometry();
  if (auto_size_ && !image.isNull()) {
    outer.setSize(image.size() + QSize(2 * BorderWidth(), 2 * BorderWidth()));
    next.Resize(image.size());
  }
  if (!next.Assign(image)) return false;
  backing_ = std::move(next);
  picture_ = picture;
  transient_ = QImage();
  setGeometry(outer);
  FollowInnerSize();
  update();
  return true;
}

void PictureBoxWidget::SetAutoSize(bool on) {
  auto_size_ = on;
  const QImage image = ImageOf(picture_);
  if (on && !image.isNull() && InnerRect().size() != image.size()) {
    // The box takes the picture's size; what was drawn beside the picture is kept as far as
    // it still fits, as with any resize.
    QRect outer = geometry();
    outer.setSize(image.size() + QSize(2 * BorderWidth(), 2 * BorderWidth()));
    SetPixelGeometry(outer);
  }
}

platform::Picture PictureBoxWidget::Image() const { return BitmapPicture(backing_.image()); }

bool PictureBoxWidget::Move(double left, double top) {
  const ScaleUnit unit = ContainerUnit();
  const auto x = ToPixels(left, unit), y = ToPixels(top, unit);
  if (!x || !y) return false;
  QWidget::move(*x, *y);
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

double PictureBoxWidget::Left() const { return ToUnit(x(), ContainerUnit()); }
double PictureBoxWidget::Top() const { return ToUnit(y(), ContainerUnit()); }

void PictureBoxWidget::SetLeft(double left) {
  if (const auto x = ToPixels(left, ContainerUnit())) QWidget::move(*x, y());
}

void PictureBoxWidget::SetTop(double top) {
  if (const auto y = ToPixels(top, ContainerUnit())) QWidget::move(x(), *y);
}

double PictureBoxWidget::Width() const { return ToUnit(width(), ContainerUnit()); }
double PictureBoxWidget::Height() const { return ToUnit(height(), ContainerUnit()); }
double PictureBoxWidget::ScaleWidth() const { return ToUnit(InnerRect().width(), scale_mode_); }
double PictureBoxWidget::ScaleHeight() const { return ToUnit(InnerRect().height(), scale_mode_); }

bool PictureBoxWidget::SetBorderStyle(std::int16_t style) {
  if (style != kBorderNone && style != kBorderFixedSingle) return false;
  if (style == border_style_) return true;
  const QSize inner = InnerRect().size();
  border_style_ = style;
  const int border = BorderWidth();
  setGeometry(QRect(pos(), inner + QSize(2 * border, 2 * border)));
  FollowInnerSize();
  update();
  return true;
}

DeviceContext& PictureBoxWidget::hDC() { return *device_context_; }

bool PictureBoxWidget::DrawIntoBox(const QImage& image, QPoint at) {
  bool drawn = true;
  if (auto_redraw_) {
    drawn = backing_.Draw(image, at);
  } else {
    if (transient_.isNull()) transient_ = backing_.image().convertToFormat(QImage::Format_RGB32);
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
  const QRect inner = InnerRect();
  if (BorderWidth() != 0) {
    painter.setPen(palette().color(QPalette::Shadow));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  painter.setClipRect(inner, Qt::IntersectClip);
  // Where the image does not reach (a device pixel ratio above 1) shows the background.
  painter.fillRect(inner, QColor::fromRgb(backing_.background()));
  const QImage& shown = transient_.isNull() ? backing_.image() : transient_;
  if (!shown.isNull()) {
    // One image pixel per device pixel: undo the device pixel ratio, so that a picture stays
    // sharp on a high-density screen instead of being scaled up.
    // The painter's own scale, not the widget's: render() may paint into a denser image.
    const qreal ratio = painter.deviceTransform().m11();
    painter.scale(1 / ratio, 1 / ratio);
    painter.drawImage(QPointF(inner.topLeft()) * ratio, shown);
  }
  // Drawing done without AutoRedraw lasts until the next repaint, as on a screen.
  transient_ = QImage();
}

}  // namespace platform
