// When the window's boxes show: only once the window is on screen, so that the window
// manager has placed it and a box is centred over it rather than at the screen's corner;
// and the keys back to the window once they have closed.
#include <QEvent>
#include <QMetaObject>
#include <QShowEvent>
#include <QWindow>

#include "ui/client_area.h"
#include "ui/file_drop.h"
#include "ui/frm_main.h"

namespace ui {

void FrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The native window exists from the first show on; its Expose says it is on screen.
  if (!watching_exposure_ && windowHandle() != nullptr) {
    windowHandle()->installEventFilter(this);
    watching_exposure_ = true;
  }
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle()) {
    if (event->type() == QEvent::Expose && IsOnScreen()) {
      // Queued: the window system finishes placing the window before a box is centred on it.
      QMetaObject::invokeMethod(this, &FrmMain::CameOnScreen, Qt::QueuedConnection);
    }
    AllowCopy(*event);  // a drag, before the widgets see it
  }
  return QMainWindow::eventFilter(watched, event);
}

bool FrmMain::event(QEvent* event) {
  // The last box or dialog over the window has closed. An X window manager gives the focus
  // back to the window, but a Wayland compositor need not (it gives it to no surface, or
  // only once its closing animation is over), and the offscreen platform never does: the
  // window asks for it, and Qt hands the keys to the part that had them.
  if (event->type() == QEvent::WindowUnblocked && isVisible() && !isMinimized()) activateWindow();
  return QMainWindow::event(event);
}

bool FrmMain::IsOnScreen() const { return isVisible() && windowHandle() != nullptr && windowHandle()->isExposed(); }

void FrmMain::Tell(const Message& message) {
  if (!IsOnScreen()) {
    waiting_.push_back(message);
    return;
  }
  // What the box speaks of is in view before it shows: the picture just put in, not the
  // grey of a view that has not been painted since.
  client_area_->repaint();
  ShowMessage(this, message);
}

void FrmMain::CameOnScreen() {
  if (!IsOnScreen()) return;
  if (keep_on_screen_) {
    keep_on_screen_ = false;
    KeepOnScreen();
  }
  std::vector<Message> boxes;
  boxes.swap(waiting_);
  for (const Message& message : boxes) Tell(message);
}

}  // namespace ui
