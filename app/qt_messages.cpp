/*
 * Installs a process-wide Qt message handler that lets only fatal messages through, as plain lines
 * on standard error in the local encoding.
 */
#include "app/qt_messages.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace app {
namespace {

void DropAllButFatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

void KeepQtMessagesOffTheCommandLine() { qInstallMessageHandler(DropAllButFatal); }

}  // namespace app
