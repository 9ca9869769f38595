// The window under bad files: every corpus file through Load GIF, damaged pictures through
// Open, and saves that cannot succeed.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTest>

#include <unistd.h>

#include <cstring>
#include <memory>

#include "tests/support/corpus.h"
#include "tests/support/tmpfs.h"
#include "tests/ui/helper_failure.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"

using ui_test::Acknowledge;
using ui_test::Answer;
using ui_test::ChooseFile;
using ui_test::ForceChoice;
using ui_test::Message;
using ui_test::ModalScript;
using ui_test::WentAsScripted;
using ui_test::WindowFixture;

namespace {

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

[[nodiscard]] bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return ui_test::Fail("cannot write " + path + ": " + file.errorString());
  return file.write(bytes) == bytes.size() || ui_test::Fail("cannot write all of " + path + ": " + file.errorString());
}

}  // namespace

class BadFilesTest final : public QObject {
  Q_OBJECT

 private slots:
  // Every file of the corpus, damaged and hostile ones included, gives the success or the
  // failure message the reference decoder predicts, and the window goes on working.
  void everyCorpusFileThroughLoadGif() {
    const std::vector<testing_support::ExpectedRow> rows = testing_support::ReadExpected();
    QVERIFY(rows.size() > 100);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QStringList wrong;
    for (const testing_support::ExpectedRow& row : rows) {
      const std::string path = testing_support::CorpusFile(row.path);
      Message message;
      ModalScript script;
      script.Then(Acknowledge(&message));
      fixture.Window().ShowFile(path, ui::FrmMain::FileArrival::kDrop);
      const QStringList problems = script.Finish();
      const QString first = message.text.split('\n').value(0);
      const QString want = row.ok ? "加载成功！" : "加载失败！";
      if (!problems.isEmpty() || first != want || !message.default_pointer) {
        wrong << QString("%1: got \"%2\" %3, want \"%4\"")
                     .arg(QString::fromStdString(row.path), first, problems.join("; "), want);
      } else if (row.ok && fixture.PicData().size() != QSize(row.width, row.height)) {
        wrong << QString("%1: shown at %2x%3, want %4x%5")
                     .arg(QString::fromStdString(row.path))
                     .arg(fixture.PicData().width())
                     .arg(fixture.PicData().height())
                     .arg(row.width)
                     .arg(row.height);
      }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));

    // Still a working window: a picture opens and scrolls.
    QVERIFY(fixture.OpenPictureOfSize(500, 400));
    QVERIFY(fixture.Window().isVisible());
    QCOMPARE(fixture.HSol().maximum(), 204);
    fixture.HSol().setValue(204);
    QCOMPARE(fixture.PicData().pos(), QPoint(-204, 0));
  }

  void damagedPicturesThroughOpen_data() {
    const QImage picture = ui_test::PatternImage(64, 64);
    const QByteArray bmp = Encoded(picture, "BMP");
    const QByteArray png = Encoded(picture, "PNG");
    const QByteArray jpeg = Encoded(picture, "JPEG");
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("BMP cut inside its info header") << bmp.left(30);
    QByteArray bad_header = bmp;
    bad_header[14] = '\x07';  // no BITMAPINFOHEADER is 7 bytes long
    QTest::newRow("BMP with a broken info header") << bad_header;
    QTest::newRow("PNG cut inside its data") << png.left(png.size() / 2);
    QByteArray bad_png = png;
    bad_png[20] = static_cast<char>(bad_png[20] ^ 0x55);  // inside IHDR: its checksum fails
    QTest::newRow("PNG whose header fails its checksum") << bad_png;
    QTest::newRow("JPEG of its first markers only") << jpeg.left(40);
    QTest::newRow("JPEG marker then noise") << QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(300, '\x5A');
  }
  void damagedPicturesThroughOpen() {
    QFETCH(QByteArray, contents);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(30, 20));
    const QString path = fixture.Path("damaged.img");
    QVERIFY(Write(path, contents));
    QImageReader reference(path);
    QVERIFY2(reference.read().isNull(), "Qt reads this file: not a damaged picture for it");

    Message message;
    ModalScript script;
    script.Then(ChooseFile(path)).Then(Acknowledge(&message));
    fixture.Window().findChild<QAction*>("mnuOpen")->trigger();
    QVERIFY(WentAsScripted(script));
    QCOMPARE(message.icon, QMessageBox::Critical);
    QCOMPARE(message.text, reference.errorString());
    QCOMPARE(message.title, QString::number(reference.error()));
    QCOMPARE(fixture.PicData().size(), QSize(30, 20));
  }

  // A save that cannot succeed says so and leaves the old file exactly as it was, with
  // nothing beside it.
  void failedSavesKeepTheOldFile_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("a full disk") << "full disk";
    QTest::newRow("a folder made read-only after the choice") << "read-only folder";
    QTest::newRow("a path that is a folder") << "folder";
  }
  void failedSavesKeepTheOldFile() {
    QFETCH(QString, target);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    // Many colours, little repetition: the GIF is far larger than the tiny disk.
    QVERIFY(fixture.OpenPictureOfSize(700, 500));
    const QString folder = fixture.Path("disk");
    QVERIFY(QDir().mkpath(folder));
    // A full disk needs a mount. A folder made read-only needs one too where we are root,
    // whom folder permissions do not stop; elsewhere its permissions do.
    const bool root = ::geteuid() == 0;
    const std::string& no_tmpfs = testing_support::WhyNoTmpfs();
    const bool mount = target == "full disk" || (target == "read-only folder" && root);
    if (mount && !no_tmpfs.empty()) QSKIP(no_tmpfs.c_str());
    std::unique_ptr<testing_support::Tmpfs> disk;
    if (mount) {
      disk = std::make_unique<testing_support::Tmpfs>(QFile::encodeName(folder).toStdString(), "size=64k");
      QVERIFY2(disk->Mounted(), std::strerror(disk->Error()));
    }
    const QString path = folder + "/old.gif";
    const QByteArray old = QByteArray("GIF89a") + QByteArray(20000, '\x11');
    QVERIFY(Write(path, old));
    if (target == "folder") {
      QVERIFY(QFile::remove(path));
      QVERIFY(QDir().mkpath(path + "/inside"));
    }
    if (target == "read-only folder") {
      if (disk) {
        QVERIFY2(disk->MakeReadOnly(), std::strerror(disk->Error()));
      } else {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
      }
    }

    Message message;
    ModalScript script;
    // The dialog would refuse a write-protected folder; this one became so after the choice.
    // Over an existing file, the dialog asks first.
    if (target == "full disk") {
      script.Then(ChooseFile(path)).Then(Answer(QMessageBox::Yes));
    } else {
      script.Then(ForceChoice(path));
    }
    script.Then(Acknowledge(&message));
    fixture.Window().findChild<QAction*>("mnuSave")->trigger();
    QVERIFY(WentAsScripted(script));
    QCOMPARE(message.text, QString("保存失败！"));
    QCOMPARE(message.icon, QMessageBox::Critical);
    QVERIFY(message.default_pointer);
    if (target == "folder") {
      QVERIFY(QFileInfo(path).isDir());
      QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"inside"});
    } else {
      QCOMPARE(Contents(path), old);
    }
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"old.gif"});
    if (target == "read-only folder" && !disk) {
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
  }
};

LUMIKETT_UI_TEST_MAIN(BadFilesTest)
#include "bad_files_test.moc"
