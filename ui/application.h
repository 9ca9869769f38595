#pragma once

#include <QTranslator>

class QApplication;

namespace ui {

// Before the QApplication exists: a GTK platform theme initialises GTK, which ends the
// process when there is no display (the offscreen and minimal platforms). Such a run has no
// desktop to fit in with, so the theme request is dropped there.
void PrepareEnvironment(int argc, char** argv);

// What the viewer sets up once its QApplication exists, and keeps for the program's life:
// Qt's own dialogs in Chinese like the rest of the window, the window's parts as a screen
// reader is to see them, and nothing stored between runs (Qt's file dialog would keep its
// history in the user's settings).
class Session {
 public:
  explicit Session(QApplication& application);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

 private:
  QTranslator qt_translator_;
};

}  // namespace ui
