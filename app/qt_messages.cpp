#include "app/qt_messages.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {
namespace {

// QT_FATAL_WARNINGS makes Qt end the program at a warning or critical message, and
// QT_FATAL_CRITICALS at a critical one, after the handler has seen it as what it was: those
// must show too, or the program would end without a word.
bool warnings_may_end = false;
bool criticals_may_end = false;

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void DropAllButFatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const bool may_end =
      type == QtFatalMsg || (type == QtCriticalMsg && criticals_may_end) || (type == QtWarningMsg && warnings_may_end);
  if (may_end) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

void KeepQtMessagesOffTheCommandLine() {
  warnings_may_end = Set("QT_FATAL_WARNINGS");
  criticals_may_end = warnings_may_end || Set("QT_FATAL_CRITICALS");
  qInstallMessageHandler(DropAllButFatal);
}

}  // namespace app
