#pragma once

#include <QFocusFrame>
#include <QPointer>

#include <type_traits>

namespace ui {

// The frame that shows which part of the window has the keyboard focus: drawn over the
// inside edge of the part, since the picture view and the bars draw no focus of their own
// and the view fills the window's edge, where a frame outside it would not show.
// A QFocusFrame, so that screen readers do not list it as a part of its own.
class FocusFrame final : public QFocusFrame {
 public:
  explicit FocusFrame(QWidget* parent);

  // Over `target` (a child of it, covering it), or hidden for nullptr.
  void Follow(QWidget* target);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> target_;
};

}  // namespace ui
