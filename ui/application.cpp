#include "ui/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>

#include "ui/accessible_parts.h"
#include "ui/display_start.h"

namespace ui {

void PrepareEnvironment(int argc, char** argv) {
  const QByteArray platform = RequestedPlatform(argc, argv);
  const bool headless = platform.startsWith("offscreen") || platform.startsWith("minimal");
  if (headless && qgetenv("QT_QPA_PLATFORMTHEME").startsWith("gtk")) {
    qunsetenv("QT_QPA_PLATFORMTHEME");
  }
  // A desktop's theme may offer native dialogs; the window's dialogs are always Qt's own.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

Session::Session(QApplication& application) {
  // Ties the window to its desktop entry (Wayland's app id); on X11 the entry names the
  // window class "lumikett" instead.
  QApplication::setDesktopFileName(QStringLiteral("invalid.lumikett.Lumikett"));
  InstallAccessibleParts();

  if (qt_translator_.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    application.installTranslator(&qt_translator_);
  }

  // User settings go where no file can ever be made (a path below a device), so that Qt's
  // file dialog can neither store its history nor read one back, and a run that is killed
  // leaves nothing behind either.
  const QString nowhere = QStringLiteral("/dev/null/lumikett-settings");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

Session::~Session() = default;

}  // namespace ui
