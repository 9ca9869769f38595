#pragma once

#include <QScrollBar>
#include <QWheelEvent>

class QKeyEvent;

namespace ui {

// HSol and VSol, the view's bars. The arrow keys and the wheel scroll as they do over the
// view, by the view's step rather than the bar's own one pixel: the arrows go on to the
// window as from the view, and the wheel goes to the window, which is told which bar it
// turned over. The page keys, Home and End move the bar along its own axis, as any bar's do.
class ViewScrollBar final : public QScrollBar {
  Q_OBJECT

 public:
  ViewScrollBar(Qt::Orientation orientation, QWidget* parent);

 signals:
  // The window scrolls and accepts the event; one it leaves ignored the bar takes as its own.
  void WheelTurned(QWheelEvent* event);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

}  // namespace ui
