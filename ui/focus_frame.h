#pragma once

#include <QFocusFrame>
#include <QPointer>
#include <QWindow>

#include <initializer_list>
#include <vector>

namespace ui {

// The frame that shows which part of the window has the keyboard focus: drawn over the
// inside edge of the part, since the picture view and the bars draw no focus of their own
// and the view fills the window's edge, where a frame outside it would not show.
// It shows once the keyboard is in use (the focus came by Tab or a shortcut, or a key was
// pressed in a part) and goes with a click anywhere in the window, so that it never covers
// the picture's edge for someone who only uses the mouse. Like Qt's own QFocusFrame it
// watches the widgets it frames; a QFocusFrame, so that screen readers do not list it as a
// part of its own.
class FocusFrame final : public QFocusFrame {
 public:
  explicit FocusFrame(QWidget* parent);

  // The parts the frame may be over; given once, before the window is shown.
  void Frame(std::initializer_list<QWidget*> parts);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Over the part that has the focus while the keyboard is in use, else hidden.
  void Update();
  // Over `target` (a part, covered by the frame as its child), or hidden for nullptr.
  void Follow(QWidget* target);
  // Clicks reach the native window first, wherever in the window they land, also where a
  // part's child takes them: so they are seen there, from the first time a part has the focus.
  void WatchWindow();

  std::vector<QWidget*> parts_;
  QPointer<QWidget> target_;
  QPointer<QWindow> window_;
  bool keyboard_in_use_ = false;  // focus came or keys were pressed since the last click
};

}  // namespace ui
