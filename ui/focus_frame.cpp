/*
 * Shows a two-line frame inside whichever registered part has the focus, while the keyboard is in
 * use. Events from the parts and from their native window set or clear one flag, and Update() then
 * works out the target afresh from that flag and the window's focus. Follow() moves the single
 * frame widget to that target or hides it. Frame() has to come first, since the parts lead to the
 * window.
 */
#include "ui/focus_frame.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>

namespace ui {

FocusFrame::FocusFrame(QWidget* parent) : QFocusFrame(parent) { hide(); }

void FocusFrame::Frame(std::initializer_list<QWidget*> parts) {
  parts_.assign(parts);
  for (QWidget* part : parts_) part->installEventFilter(this);
}

void FocusFrame::WatchWindow() {
  // The native window may not exist yet, so this is tried again on later focus and key events
  // until it succeeds once.
  if (window_ != nullptr || parts_.empty()) return;
  window_ = parts_.front()->window()->windowHandle();
  if (window_ != nullptr) window_->installEventFilter(this);
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    if (event->type() == QEvent::MouseButtonPress && keyboard_in_use_) {
      keyboard_in_use_ = false;
      Update();
    }
  } else if (std::find(parts_.begin(), parts_.end(), watched) != parts_.end()) {
    switch (event->type()) {
      case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Other reasons leave the flag as it was, so a focus gained by mouse does not bring the
        // frame back.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
          keyboard_in_use_ = true;
        }
        WatchWindow();
        Update();
        break;
      }
      case QEvent::FocusOut: Update(); break;
      case QEvent::KeyPress:
        keyboard_in_use_ = true;
        WatchWindow();
        Update();
        break;
      case QEvent::Resize:
        if (watched == target_) setGeometry(target_->rect());
        break;
      default: break;
    }
  }
  return QFocusFrame::eventFilter(watched, event);
}

void FocusFrame::Update() {
  QWidget* focused = parts_.empty() ? nullptr : parts_.front()->window()->focusWidget();
  const bool part = std::find(parts_.begin(), parts_.end(), focused) != parts_.end();
  // focusWidget() still names a part while the window is inactive; hasFocus() rules that out.
  Follow(part && keyboard_in_use_ && focused->hasFocus() ? focused : nullptr);
}

void FocusFrame::Follow(QWidget* target) {
  if (target_ != target) {
    target_ = target;
    // As a child of the part, the frame uses its coordinates; setParent() also hides it, hence
    // show() below.
    if (target_ != nullptr) setParent(target_);
  }
  if (target_ == nullptr) {
    hide();
    return;
  }
  setGeometry(target_->rect());
  raise();
  show();
}

void FocusFrame::paintEvent(QPaintEvent*) {
  // Two lines, the highlight colour outside and its text colour inside, so that the frame
  // shows over a picture of any colour.
  QPainter painter(this);
  // drawRect() paints one pixel beyond its width: for a part 100 wide, columns 0 and 99, then 1
  // and 98.
  const QRect outer = rect().adjusted(0, 0, -1, -1);
  painter.setPen(palette().color(QPalette::Highlight));
  painter.drawRect(outer);
  painter.setPen(palette().color(QPalette::HighlightedText));
  painter.drawRect(outer.adjusted(1, 1, -1, -1));
}

}  // namespace ui
