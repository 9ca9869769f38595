// The window and the bytes of file names: a file dropped (or given as FILE) whose name is
// not UTF-8 is opened by its bytes, and a dialog that shows such a name as text reads or
// writes the file it showed, never one under the converted name, and asks before it
// replaces it as it asks for any other file. A FIFO is refused at once.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/support/corpus.h"
#include "tests/support/gif_builder.h"
#include "tests/ui/helper_failure.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"

using testing_support::Bytes;
using ui_test::Acknowledge;
using ui_test::Answer;
using ui_test::ChooseFile;
using ui_test::Message;
using ui_test::ModalScript;
using ui_test::WentAsScripted;
using ui_test::WindowFixture;

namespace {

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString Shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

Bytes Gif(int width, int height) {
  return testing_support::EncodeToGifFile({width, height, std::vector<std::uint8_t>(width * height, 1)});
}

[[nodiscard]] bool Trigger(ui::FrmMain& window, const char* item) {
  QAction* action = window.findChild<QAction*>(QString::fromLatin1(item));
  if (action == nullptr) return ui_test::Fail(QString("the window has no action %1").arg(item));
  action->trigger();
  return true;
}

}  // namespace

class FileNamesTest final : public QObject {
  Q_OBJECT

 private slots:
  // A drop by its bytes, then Save GIF to the name the dialog offers for it.
  void aFileWhoseNameIsNotUtf8() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    const std::string folder = Local(fixture.Path(""));
    const std::string picture = folder + "/pic\xff.gif";
    // Bytes after the trailer, which a reader never sees and a save does not write.
    Bytes original = Gif(30, 20);
    original.insert(original.end(), {'o', 'l', 'd'});
    testing_support::WriteFileBytes(picture, original);
    Message loaded;
    ModalScript show;
    show.Then(Acknowledge(&loaded));
    fixture.Window().ShowFile(picture, ui::FrmMain::FileArrival::kDrop);
    QVERIFY(WentAsScripted(show));
    QCOMPARE(loaded.text.split('\n').value(0), QString("加载成功！"));
    QCOMPARE(fixture.PicData().size(), QSize(30, 20));

    Message question, saved;
    QString offered;
    ModalScript save;
    save.Then(ChooseFile(Shown(picture), &offered)).Then(Answer(QMessageBox::Yes, &question)).Then(Acknowledge(&saved));
    QVERIFY(Trigger(fixture.Window(), "mnuSave"));
    QVERIFY(WentAsScripted(save));
    QCOMPARE(offered, Shown(picture));
    QVERIFY2(question.text.contains(Shown("pic\xff.gif")), qPrintable(question.text));
    QCOMPARE(saved.text.split('\n').value(0), QString("保存成功！"));
    const Bytes written = testing_support::ReadFileBytes(picture);
    QVERIFY(written != original);
    QCOMPARE(std::string(written.begin(), written.begin() + 6), std::string("GIF87a"));
    // Nothing under the converted name.
    QCOMPARE(testing_support::FolderEntries(folder), std::vector<std::string>{"pic\xff.gif"});
  }

  // Two names that show alike: the dialog's choice cannot tell which, so nothing is written.
  void twoNamesThatShowAlike() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    const std::string folder = Local(fixture.Path(""));
    testing_support::WriteFileBytes(folder + "/a\xff.gif", Gif(4, 4));
    testing_support::WriteFileBytes(folder + "/a\xfe.gif", Gif(5, 5));
    Message loaded, saved;
    ModalScript show;
    show.Then(Acknowledge(&loaded));
    fixture.Window().ShowFile(folder + "/a\xfe.gif", ui::FrmMain::FileArrival::kDrop);
    QVERIFY(WentAsScripted(show));
    QCOMPARE(loaded.text.split('\n').value(0), QString("加载成功！"));
    QCOMPARE(fixture.PicData().size(), QSize(5, 5));
    ModalScript save;
    save.Then(ChooseFile(Shown(folder + "/a\xfe.gif"))).Then(Acknowledge(&saved));
    QVERIFY(Trigger(fixture.Window(), "mnuSave"));
    QVERIFY(WentAsScripted(save));
    QCOMPARE(saved.text, QString("保存失败！"));
    QVERIFY(testing_support::ReadFileBytes(folder + "/a\xff.gif") == Gif(4, 4));
    QVERIFY(testing_support::ReadFileBytes(folder + "/a\xfe.gif") == Gif(5, 5));
    QCOMPARE(testing_support::FolderEntries(folder).size(), std::size_t{2});
  }

  // Open through the dialog, its shown name typed: the dialog does not list it (below).
  void openThroughTheDialog() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    const std::string picture = Local(fixture.Path("")) + "/photo\xff.bmp";
    QVERIFY(ui_test::PatternImage(21, 13).save(fixture.Path("plain.bmp"), "BMP"));
    QCOMPARE(::rename(Local(fixture.Path("plain.bmp")).c_str(), picture.c_str()), 0);
    ModalScript open;
    open.Then(ChooseFile(Shown(picture)));
    QVERIFY(Trigger(fixture.Window(), "mnuOpen"));
    QVERIFY(WentAsScripted(open));
    QCOMPARE(fixture.PicData().size(), QSize(21, 13));
  }

  // Qt's dialog lists no name that is not UTF-8, and what else it lists of such a folder is
  // what Qt itself reads of it: Qt 6.4 skips the name, Qt 6.8 stops reading the folder there,
  // so that the names after it in the folder's order are missing too. Open and Load GIF reach
  // such a file only by the name they offer after a FILE start or a drop, as the README says.
  // A Qt that lists such names fails here: the README is then to say so.
  void theDialogsListNoNameThatIsNotUtf8_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("Open") << "mnuOpen";
    QTest::newRow("Load GIF") << "mnuLoad";
  }
  void theDialogsListNoNameThatIsNotUtf8() {
    QFETCH(QString, item);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    const QString folder = fixture.Path("");
    testing_support::WriteFileBytes(Local(folder) + "/plain.gif", Gif(2, 2));
    testing_support::WriteFileBytes(Local(folder) + "/pic\xff.gif", Gif(3, 3));
    testing_support::WriteFileBytes(Local(folder) + "/zebra.gif", Gif(4, 4));
    QStringList shown;
    bool loaded = false;
    ModalScript script;
    script.Then([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      // The rows the dialog's model read are in once it has read the folder. No QTRY_VERIFY
      // here: a failure would return before the dialog is cancelled.
      loaded = dialog != nullptr && ui_test::ShowFolder(*dialog, folder);
      if (loaded) {
        QListView* list = dialog->findChild<QListView*>("listView");
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
          shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
        }
      }
      ui_test::Cancel()(modal);
    });
    QVERIFY(Trigger(fixture.Window(), qPrintable(item)));
    QVERIFY(WentAsScripted(script));
    QVERIFY(loaded);
    shown.sort();
    QCOMPARE(shown, QDir(folder).entryList(QDir::Files, QDir::Name));
    QVERIFY2(!shown.join(' ').contains(QChar(0xFFFD)), qPrintable(shown.join(' ')));
    QVERIFY(shown.size() < 3);
  }

  // A FIFO as FILE: one error box at once (before, the window froze opening it).
  void aFifoIsRefusedAtOnce_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("named as a picture: Open's box") << "fifo.png"
                                                    << "不是普通文件。";
    QTest::newRow("named as a GIF: Load GIF's box") << "fifo.gif"
                                                    << "加载失败！";
  }
  void aFifoIsRefusedAtOnce() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QCOMPARE(::mkfifo(Local(fixture.Path(name)).c_str(), 0644), 0);
    Message seen;
    ModalScript script;
    script.Then(Acknowledge(&seen));
    fixture.Window().ShowFile(Local(fixture.Path(name)), ui::FrmMain::FileArrival::kDrop);
    QVERIFY(WentAsScripted(script));
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.icon, QMessageBox::Critical);
  }
};

LUMIKETT_UI_TEST_MAIN(FileNamesTest)
#include "file_names_test.moc"
