#pragma once

namespace app {

// The commands' standard output and error carry their own lines only. Qt's diagnostics are
// not for the scripts that read them: Qt 6.8 starts every run under a C or POSIX locale (or
// none, as cron and minimal containers have) with four lines about switching to UTF-8, and
// an image plugin may warn about a file it still reads. Fatal messages still show, since the
// program ends with them, and so do the warnings and critical messages that
// QT_FATAL_WARNINGS or QT_FATAL_CRITICALS make fatal. Call before the QCoreApplication exists.
void KeepQtMessagesOffTheCommandLine();

}  // namespace app
