#pragma once

#include <QWidget>

namespace ui {

// The wait pointer over a whole window while a command reads or writes a file. Restore()
// puts the default back early (before a message is shown); the destructor makes sure of it
// on every other way out.
class WaitPointer {
 public:
  explicit WaitPointer(QWidget* window) : window_(window) { window_->setCursor(Qt::WaitCursor); }
  WaitPointer(const WaitPointer&) = delete;
  WaitPointer& operator=(const WaitPointer&) = delete;
  ~WaitPointer() { Restore(); }

  void Restore() {
    if (window_ == nullptr) return;
    window_->unsetCursor();
    window_ = nullptr;
  }

 private:
  QWidget* window_;
};

}  // namespace ui
