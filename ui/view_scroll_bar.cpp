#include "ui/view_scroll_bar.h"

#include <QKeyEvent>

namespace ui {

ViewScrollBar::ViewScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void ViewScrollBar::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      event->ignore();  // on to the parent and the window, which scroll as from the view
      return;
    default: QScrollBar::keyPressEvent(event);
  }
}

void ViewScrollBar::wheelEvent(QWheelEvent* event) {
  event->ignore();
  emit WheelTurned(event);
  if (!event->isAccepted()) QScrollBar::wheelEvent(event);
}

}  // namespace ui
