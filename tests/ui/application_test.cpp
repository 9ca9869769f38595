// What the program prepares before its QApplication exists: the platform it will run on,
// as the environment and the command line name it, and the GTK theme dropped where that
// platform has no display (GTK would end the process there).
#include <QTest>

#include <vector>

#include "tests/ui/ui_test_main.h"
#include "ui/application.h"

namespace {

// The environment variables PrepareEnvironment reads, put back as they were when it ends.
class SavedEnvironment {
 public:
  SavedEnvironment() : platform_(qgetenv("QT_QPA_PLATFORM")), theme_(qgetenv("QT_QPA_PLATFORMTHEME")) {}
  ~SavedEnvironment() {
    qputenv("QT_QPA_PLATFORM", platform_);
    if (theme_.isNull()) {
      qunsetenv("QT_QPA_PLATFORMTHEME");
    } else {
      qputenv("QT_QPA_PLATFORMTHEME", theme_);
    }
  }

 private:
  QByteArray platform_, theme_;
};

}  // namespace

class ApplicationTest final : public QObject {
  Q_OBJECT

 private slots:
  void aGtkThemeIsDroppedOnlyWithoutADisplay_data() {
    QTest::addColumn<QByteArray>("environment");  // QT_QPA_PLATFORM
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("theme_kept");
    QTest::newRow("offscreen from the environment") << QByteArray("offscreen") << QStringList{} << false;
    QTest::newRow("minimal from the environment") << QByteArray("minimal") << QStringList{} << false;
    QTest::newRow("a desktop platform") << QByteArray("xcb") << QStringList{} << true;
    QTest::newRow("-platform offscreen") << QByteArray("xcb") << QStringList{"-platform", "offscreen"} << false;
    QTest::newRow("--platform offscreen") << QByteArray("xcb") << QStringList{"--platform", "offscreen"} << false;
    QTest::newRow("--platform minimal beside a FILE")
        << QByteArray("xcb") << QStringList{"picture.gif", "--platform", "minimal"} << false;
    QTest::newRow("the command line over the environment")
        << QByteArray("offscreen") << QStringList{"--platform", "xcb"} << true;
    QTest::newRow("a FILE named offscreen is no platform")
        << QByteArray("xcb") << QStringList{"--", "offscreen"} << true;
    QTest::newRow("---platform is no option") << QByteArray("xcb") << QStringList{"---platform", "offscreen"} << true;
  }
  void aGtkThemeIsDroppedOnlyWithoutADisplay() {
    QFETCH(QByteArray, environment);
    QFETCH(QStringList, arguments);
    QFETCH(bool, theme_kept);
    const SavedEnvironment saved;
    qputenv("QT_QPA_PLATFORM", environment);
    qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
    std::vector<QByteArray> bytes{"lumikett"};
    for (const QString& argument : arguments) bytes.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes) argv.push_back(argument.data());
    ui::PrepareEnvironment(static_cast<int>(argv.size()), argv.data());
    QCOMPARE(qgetenv("QT_QPA_PLATFORMTHEME"), theme_kept ? QByteArray("gtk3") : QByteArray());
  }
};

LUMIKETT_UI_TEST_MAIN(ApplicationTest)
#include "application_test.moc"
