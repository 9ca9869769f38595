#include "ui/display_start.h"

#include <QApplication>
#include <QByteArrayList>
#include <QMessageLogContext>
#include <QStringList>

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace ui {
namespace {

// Qt takes its options with one dash or two.
bool IsPlatformOption(const char* argument) {
  if (std::strncmp(argument, "--", 2) == 0) ++argument;
  return std::strcmp(argument, "-platform") == 0;
}

// The names of a platform list, without each entry's options ("xcb", not "xcb:option").
QByteArrayList PlatformNames(const QByteArray& platform) {
  QByteArrayList names;
  for (const QByteArray& entry : platform.split(';')) {
    const QByteArray name = entry.split(':').constFirst().trimmed();
    if (!name.isEmpty()) names.push_back(name);
  }
  return names;
}

bool IsDisplayPlatform(const QByteArray& name) { return name.startsWith("xcb") || name.startsWith("wayland"); }

// Qt's own choice, when nothing names a platform, is one of the two.
bool AsksForADisplay(const QByteArray& platform) {
  const QByteArrayList names = PlatformNames(platform);
  return std::all_of(names.begin(), names.end(), IsDisplayPlatform);
}

bool MayTryWayland(const QByteArray& platform) {
  const QByteArrayList names = PlatformNames(platform);
  return names.isEmpty() ||
         std::any_of(names.begin(), names.end(), [](const QByteArray& name) { return name.startsWith("wayland"); });
}

// While the QApplication is being made: what was said, to be passed on or turned into the
// reason. One program makes one QApplication, so one record serves.
struct Start {
  bool starting = false;
  QByteArray platform;
  NoDisplayWords words;
  std::vector<StartMessage> said;
};

Start& TheStart() {
  static Start start;
  return start;
}

// Qt answers "no platform could be opened" with a fatal message, which aborts the process
// once the handler returns; this handler does not return from it.
void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  Start& start = TheStart();
  start.said.push_back({type, context.category != nullptr ? context.category : "default", text});
  if (type != QtFatalMsg) return;
  const QString reason = QString::fromStdString(
      DisplayFailureReason(start.platform, qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), start.said, start.words));
  const QString line = QString::fromStdString(start.words.line).arg(reason);
  std::fprintf(stderr, "%s\n", line.toStdString().c_str());
  // Inside Qt's start nothing can be unwound or destroyed safely: the process just ends.
  std::_Exit(1);
}

// libwayland writes its own complaints (no XDG_RUNTIME_DIR, for one) straight to standard
// error, past Qt's messages; while the display is being opened they are held with Qt's.
void HoldWaylandLog(const char* format, va_list arguments) {
  if (!TheStart().starting) {
    std::vfprintf(stderr, format, arguments);
    return;
  }
  char line[1024];
  std::vsnprintf(line, sizeof line, format, arguments);
  TheStart().said.push_back({QtWarningMsg, "wayland", QString::fromLocal8Bit(line).trimmed()});
}

// Qt's Wayland plugin links libwayland-client; loaded first, the plugin gets this one, and
// its log goes through HoldWaylandLog. Without the library there is no Wayland to try.
void CatchWaylandLog() {
  void* library = ::dlopen("libwayland-client.so.0", RTLD_LAZY);
  if (library == nullptr) return;
  using LogHandler = void (*)(const char*, va_list);
  auto* set_handler = reinterpret_cast<void (*)(LogHandler)>(::dlsym(library, "wl_log_set_handler_client"));
  if (set_handler != nullptr) set_handler(HoldWaylandLog);
}

QString Clause(QString text) {
  text = text.section('\n', 0, 0).trimmed();
  while (text.endsWith('.')) text.chop(1);
  return text;
}

}  // namespace

QByteArray RequestedPlatform(int argc, char** argv) {
  QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  for (int i = 1; i + 1 < argc; ++i) {
    if (IsPlatformOption(argv[i])) platform = argv[i + 1];
  }
  return platform;
}

std::string DisplayFailureReason(const QByteArray& platform, const QByteArray& display,
                                 const QByteArray& wayland_display, const std::vector<StartMessage>& said,
                                 const NoDisplayWords& words) {
  if (AsksForADisplay(platform) && display.isEmpty() && wayland_display.isEmpty()) return words.none_named;
  // The platforms' own words first; Qt's plugin loader only says that a plugin failed, or
  // that there is none of that name; the fatal message itself advises reinstalling.
  QStringList own, loader, fatal;
  for (const StartMessage& message : said) {
    QString clause = Clause(message.text);
    if (message.type == QtDebugMsg || message.type == QtInfoMsg || clause.isEmpty()) continue;
    // Under a C locale, or none, Qt 6.8 first notes that it switched to UTF-8: passed on with
    // the rest once a display is open, but no reason why none could be.
    if (message.category == "default" && clause.startsWith(QLatin1String("Detected locale "))) continue;
    if (message.type == QtFatalMsg) {
      fatal << clause;
    } else if (message.category == "qt.qpa.plugin") {
      loader << clause;
    } else if (message.category.starts_with("qt.qpa.xcb") && display.isEmpty()) {
      // X's words then name an empty display: the reason is plainer.
      own << QString::fromStdString(words.display_unset);
    } else {
      if (message.category == "wayland" && clause.startsWith(QLatin1String("error: "))) clause.remove(0, 7);
      own << clause;
    }
  }
  QStringList& reason = !own.isEmpty() ? own : !loader.isEmpty() ? loader : fatal;
  reason.removeDuplicates();
  return reason.isEmpty() ? words.no_reason : reason.join(QLatin1String("; ")).toStdString();
}

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv, NoDisplayWords words) {
  Start& start = TheStart();
  start.platform = RequestedPlatform(argc, argv);
  start.words = std::move(words);
  if (MayTryWayland(start.platform)) CatchWaylandLog();
  start.starting = true;
  const QtMessageHandler previous = qInstallMessageHandler(HoldOrEnd);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  start.starting = false;
  // A display is open: what was said on the way (a Wayland that failed before X worked,
  // say) is said now, as it would have been.
  for (const StartMessage& message : std::exchange(start.said, {})) {
    if (message.category == "wayland") {
      std::fprintf(stderr, "%s\n", message.text.toLocal8Bit().constData());
      continue;
    }
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    qt_message_output(message.type, context, message.text);
  }
  return application;
}

}  // namespace ui
