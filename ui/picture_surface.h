#pragma once

#include <QPoint>
#include <QPointF>
#include <QWheelEvent>

#include <optional>

#include "platform/pictures/picture_box_widget.h"

class QMouseEvent;
class QScrollBar;

namespace ui {

// PicData, the picture box that shows the picture inside the viewport. The left button on
// a picture larger than the view drags it: the picture moves with the pointer, through the
// bars, as far as their ranges go. The pointer is an open hand over a picture that can be
// dragged, a closed one while it is, and the arrow over one that fits.
class PictureSurface final : public platform::PictureBoxWidget {
  Q_OBJECT

 public:
  explicit PictureSurface(QWidget* parent);

  // The bars a drag moves; given once, before the window is shown.
  void ScrollWith(QScrollBar* horizontal, QScrollBar* vertical);
  // The pointer for what a press would do now: after the bars' ranges change.
  void ShowDragPointer();

 signals:
  // The wheel turned over the picture: the window scrolls the view, and accepts the event.
  void WheelTurned(QWheelEvent* event);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool CanDrag() const;
  // The drag's part of a mouse event; false for one that is not the drag's, which goes on
  // to the box (and its parents) as it would without a drag.
  bool Drag(QMouseEvent* event);

  QScrollBar* horizontal_ = nullptr;
  QScrollBar* vertical_ = nullptr;
  std::optional<QPointF> drag_from_;  // where the drag began, in global logical pixels
  QPoint bars_at_drag_start_;         // the bars' positions then
};

}  // namespace ui
