#include "ui/focus_frame.h"

#include <QEvent>
#include <QPainter>

namespace ui {

FocusFrame::FocusFrame(QWidget* parent) : QFocusFrame(parent) { hide(); }

void FocusFrame::Follow(QWidget* target) {
  if (target_ != target) {
    if (target_ != nullptr) target_->removeEventFilter(this);
    target_ = target;
    if (target_ != nullptr) {
      setParent(target_);
      target_->installEventFilter(this);
    }
  }
  if (target_ == nullptr) {
    hide();
    return;
  }
  setGeometry(target_->rect());
  raise();
  show();
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_ && event->type() == QEvent::Resize) setGeometry(target_->rect());
  return QFocusFrame::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent*) {
  // Two lines, the highlight colour outside and its text colour inside, so that the frame
  // shows over a picture of any colour.
  QPainter painter(this);
  const QRect outer = rect().adjusted(0, 0, -1, -1);
  painter.setPen(palette().color(QPalette::Highlight));
  painter.drawRect(outer);
  painter.setPen(palette().color(QPalette::HighlightedText));
  painter.drawRect(outer.adjusted(1, 1, -1, -1));
}

}  // namespace ui
