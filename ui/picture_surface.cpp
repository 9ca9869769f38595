#include "ui/picture_surface.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace ui {

PictureSurface::PictureSurface(QWidget* parent) : PictureBoxWidget(parent) {}

void PictureSurface::ScrollWith(QScrollBar* horizontal, QScrollBar* vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
}

bool PictureSurface::CanDrag() const {
  return (horizontal_ != nullptr && horizontal_->isEnabled()) || (vertical_ != nullptr && vertical_->isEnabled());
}

void PictureSurface::ShowDragPointer() {
  if (drag_from_) {
    setCursor(Qt::ClosedHandCursor);
  } else if (CanDrag()) {
    setCursor(Qt::OpenHandCursor);
  } else {
    unsetCursor();  // the view's arrow
  }
}

bool PictureSurface::Drag(QMouseEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // the second press of a quick pair
      if (event->button() != Qt::LeftButton || !CanDrag()) return false;
      drag_from_ = event->globalPosition();
      bars_at_drag_start_ = QPoint(horizontal_->value(), vertical_->value());
      break;
    case QEvent::MouseMove: {
      if (!drag_from_) return false;
      // A release we never saw (the button let go over a box that took the pointer).
      if (!(event->buttons() & Qt::LeftButton)) {
        drag_from_.reset();
        break;
      }
      // The pointer moves in logical pixels, the bars count device pixels. The picture goes
      // with the pointer, so each bar goes the other way; setValue keeps it in its range,
      // and valueChanged moves the picture as the bar's own thumb would.
      const QPointF moved = (event->globalPosition() - *drag_from_) * devicePixelRatioF();
      if (horizontal_->isEnabled()) {
        horizontal_->setValue(bars_at_drag_start_.x() - static_cast<int>(std::lround(moved.x())));
      }
      if (vertical_->isEnabled())
        vertical_->setValue(bars_at_drag_start_.y() - static_cast<int>(std::lround(moved.y())));
      break;
    }
    case QEvent::MouseButtonRelease:
      if (event->button() != Qt::LeftButton || !drag_from_) return false;
      drag_from_.reset();
      break;
    default: return false;
  }
  ShowDragPointer();
  event->accept();
  return true;
}

// Over the picture's inner area the events come from that child, which takes none of them.
void PictureSurface::mousePressEvent(QMouseEvent* event) {
  if (!Drag(event)) PictureBoxWidget::mousePressEvent(event);
}

void PictureSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!Drag(event)) PictureBoxWidget::mouseDoubleClickEvent(event);
}

void PictureSurface::mouseMoveEvent(QMouseEvent* event) {
  if (!Drag(event)) PictureBoxWidget::mouseMoveEvent(event);
}

void PictureSurface::mouseReleaseEvent(QMouseEvent* event) {
  if (!Drag(event)) PictureBoxWidget::mouseReleaseEvent(event);
}

void PictureSurface::wheelEvent(QWheelEvent* event) {
  event->ignore();
  emit WheelTurned(event);
  if (!event->isAccepted()) PictureBoxWidget::wheelEvent(event);
}

}  // namespace ui
