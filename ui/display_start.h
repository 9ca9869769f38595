#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace ui {

// The platform the viewer asks Qt for: the last -platform or --platform NAME on the command
// line, else QT_QPA_PLATFORM; empty when neither names one (Qt then picks its default). It
// may be a list ("wayland;xcb"), each entry a name with options after a colon.
QByteArray RequestedPlatform(int argc, char** argv);

// What Qt (or libwayland) said while the QApplication was being made.
struct StartMessage {
  QtMsgType type = QtWarningMsg;
  std::string category;  // Qt's logging category; "wayland" for libwayland's own log
  QString text;
};

// The words of the line the viewer ends with when it can open no display. They are the
// command line's, in English, and come from its table (app/texts.cpp): the window's own
// words are Chinese.
struct NoDisplayWords {
  std::string line;           // the whole line, %1 standing for the reason
  std::string none_named;     // neither DISPLAY nor WAYLAND_DISPLAY is set
  std::string display_unset;  // in place of X's words when DISPLAY is not set
  std::string no_reason;      // when the platforms said nothing
};

// Why no display could be opened, for `words.line`: when the platforms asked for are display
// platforms (X or Wayland, or Qt's default) and neither DISPLAY nor WAYLAND_DISPLAY is set,
// that; otherwise the platforms' own words from `said` (X's when DISPLAY is set,
// `words.display_unset` when it is not), joined by "; ". `platform` is RequestedPlatform(),
// `display` and `wayland_display` the two variables.
std::string DisplayFailureReason(const QByteArray& platform, const QByteArray& display,
                                 const QByteArray& wayland_display, const std::vector<StartMessage>& said,
                                 const NoDisplayWords& words);

// The viewer's QApplication. When Qt can open no display, which it answers by aborting the
// process with advice to reinstall, the program ends instead with exit status 1 and one line
// on standard error that says why (DisplayFailureReason, in `words`). What Qt says while it
// starts is held until then, and passed on as it was once a display is open.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv, NoDisplayWords words);

}  // namespace ui
