#pragma once

#include <QGuiApplication>

namespace ui {

// The wait pointer over the window while a command reads or writes a file. The program has
// one window, so the application's override pointer is the window's pointer, and no child
// that sets a pointer of its own shows anything else. Restore() puts the default back early
// (before a message is shown); the destructor makes sure of it on every other way out.
class WaitPointer {
 public:
  WaitPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  WaitPointer(const WaitPointer&) = delete;
  WaitPointer& operator=(const WaitPointer&) = delete;
  ~WaitPointer() { Restore(); }

  void Restore() {
    if (!active_) return;
    QGuiApplication::restoreOverrideCursor();
    active_ = false;
  }

 private:
  bool active_ = true;
};

}  // namespace ui
