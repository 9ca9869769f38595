// The File and Help commands through the real window, its real dialogs and message boxes.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QListView>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

#include <initializer_list>

#include "tests/support/corpus.h"
#include "tests/support/gif_builder.h"
#include "tests/ui/helper_failure.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"
#include "ui/seconds_format.h"

using ui_test::Acknowledge;
using ui_test::Answer;
using ui_test::Cancel;
using ui_test::ChooseFile;
using ui_test::Message;
using ui_test::ModalScript;
using ui_test::WentAsScripted;
using ui_test::WindowFixture;
using ui_test::WriteGif;

// Drives a real window's menu commands and checks what comes of them: the boxes told, the picture
// and scroll bars, and the files left in the fixture's folder. A window test shows a
// WindowFixture, queues in a ModalScript what to do with each dialog or box, and only then
// triggers the command, since the steps must be ready when the modal windows appear.
// WentAsScripted then has to pass before the values the steps recorded are compared. The
// declaration below lets QTest's data tables carry a FileArrival, as fileFromOutside needs.
Q_DECLARE_METATYPE(ui::FrmMain::FileArrival)

namespace {

// A file that cannot be opened gives a marker text, not empty bytes, so a file that has vanished
// or become unreadable does not pass for an empty one when compared with contents read earlier.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Looks the action up by its object name, at whatever depth below the window. True says only that
// the action was found and triggered, not that its command succeeded, so callers go on to check
// the script and the outcome.
[[nodiscard]] bool Trigger(ui::FrmMain& window, const char* item) {
  QAction* action = window.findChild<QAction*>(QString::fromLatin1(item));
  if (action == nullptr) return ui_test::Fail(QString("the window has no action %1").arg(item));
  action->trigger();
  return true;
}

// One to three digits, then comma groups of exactly three, then a point and exactly four decimals,
// with nothing before or after: "0.0625" and "1,234.5000" match, "1234.5000" does not, because a
// fourth digit must follow a comma.
const QRegularExpression kTiming(QStringLiteral("^\\d{1,3}(,\\d{3})*\\.\\d{4}$"));

}  // namespace

// QTest runs each private slot as a test, and a slot named with _data fills the table for the slot
// of the same name, which then runs once per row. QVERIFY and QCOMPARE return from the slot when
// they fail, so later lines may rely on what was checked before them. Each window test builds its
// own fixture, so neither picture nor files carry over from one row to the next.
class CommandsTest final : public QObject {
  Q_OBJECT

 private slots:
  void menus() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QStringList seen;
    // Flattens the menu bar into one list in display order, each menu's title followed by its
    // items, so that a single comparison covers titles, order, separators, mnemonics and
    // shortcuts.
    for (QAction* menu : fixture.Window().menuBar()->actions()) {
      seen << menu->text();
      for (QAction* item : menu->menu()->actions()) {
        seen << (item->isSeparator() ? QString("-") : item->text() + " " + item->shortcut().toString());
      }
    }
    // An item is its text, a space and its shortcut. About has no shortcut, so its entry ends in
    // that bare space, which must stay for the lists to be equal.
    const QStringList want = {"文件(&F)", "打开(&O) Ctrl+O", "-",        "加载GIF(&L) Ctrl+L", "保存GIF(&S) Ctrl+S",
                              "-",        "退出(&Q) Ctrl+Q", "帮助(&H)", "关于(&A) "};
    QCOMPARE(seen, want);
  }

  void cancellingChangesNothingAndShowsNothing_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("Open") << "mnuOpen";
    QTest::newRow("Load GIF") << "mnuLoad";
    QTest::newRow("Save GIF") << "mnuSave";
  }
  void cancellingChangesNothingAndShowsNothing() {
    QFETCH(QString, item);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(500, 400));
    // Moves away from the origin first, so that a command which reset the view although it was
    // cancelled would be seen. The picture is wider than the view by more than 30, so the bar
    // takes the value as it is, and the picture then lies at x = -30.
    fixture.HSol().setValue(30);
    const QImage before = fixture.PicData().Backing().Image();
    ModalScript script;
    script.Then(Cancel());
    QVERIFY(Trigger(fixture.Window(), qPrintable(item)));
    QVERIFY(WentAsScripted(script));
    QCOMPARE(fixture.PicData().geometry(), QRect(-30, 0, 500, 400));
    QCOMPARE(fixture.PicData().Backing().Image(), before);
    // A busy cursor set for the command and not taken back would still be in force here.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // The one file is the picture that was opened at the start, so a cancelled save has created
    // nothing, not even an empty file.
    QCOMPARE(QDir(fixture.Path("")).entryList(QDir::Files), QStringList{"picture1.bmp"});
  }

  // Open's failures show the loader's own description, with its error number as title.
  void openFailureShowsTheLoadersError_data() {
    QTest::addColumn<QByteArray>("contents");  // empty: no such file
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("just some words\n");
    // The length is given because the bytes contain zeros: made from a plain C string, the array
    // would end at the first of them and keep 3 bytes instead of 14.
    QTest::newRow("BMP cut after its header") << QByteArray("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14);
  }
  void openFailureShowsTheLoadersError() {
    QFETCH(QByteArray, contents);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(50, 40));
    const QString path = fixture.Path("bad.bmp");
    // The file object lives only in this block; leaving it closes the file and flushes its bytes
    // before the reference reader and the window read the same path.
    if (!contents.isEmpty()) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(contents);
    }
    // Qt's own reader supplies the expected text and error number, so the test holds no wording of
    // its own. The read below must come first: the reader knows its error only once a read has
    // failed.
    QImageReader reference(path);
    QVERIFY(reference.read().isNull());

    Message message;
    ModalScript script;
    script.Then(ChooseFile(path)).Then(Acknowledge(&message));
    QVERIFY(Trigger(fixture.Window(), "mnuOpen"));
    QVERIFY(WentAsScripted(script));
    QCOMPARE(message.text, reference.errorString());
    QCOMPARE(message.title, QString::number(reference.error()));
    QCOMPARE(message.icon, QMessageBox::Critical);
    QVERIFY(message.default_pointer);
    QCOMPARE(fixture.PicData().size(), QSize(50, 40));  // the old picture stays
  }

  void openShowsThePictureAtTheOrigin() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(900, 700));
    // Both bars are moved off 0, or a new picture that kept the old offsets could not be told from
    // one shown at the origin.
    fixture.HSol().setValue(10);
    fixture.VSol().setValue(20);
    const QString path = fixture.Path("next.bmp");
    QVERIFY(ui_test::PatternImage(320, 200).save(path, "BMP"));
    ModalScript script;
    script.Then(ChooseFile(path));
    QVERIFY(Trigger(fixture.Window(), "mnuOpen"));
    QVERIFY(WentAsScripted(script));
    QCOMPARE(fixture.PicData().size(), QSize(320, 200));
    // The new picture shows its top-left corner, and the bars say so.
    QCOMPARE(fixture.HSol().maximum(), 24);
    // A bar's maximum is the picture's size less what the view shows: 200 - 190 = 10 here, and 320
    // - 296 = 24 across. Maxima still computed from the 900 × 700 picture would be far larger.
    QCOMPARE(fixture.VSol().maximum(), 10);
    QCOMPARE(QPoint(fixture.HSol().value(), fixture.VSol().value()), QPoint(0, 0));
    QCOMPARE(fixture.PicData().pos(), QPoint(0, 0));
  }

  void loadGif_data() {
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::newRow("a GIF") << true << "small.gif";
    QTest::newRow("a typed name of no file") << false << "nothing-here.gif";
    // This file is a sound picture, the one the fixture has just opened, but no GIF: Load GIF must
    // fail on it and not show it as Open would.
    QTest::newRow("a BMP") << false << "picture1.bmp";
  }
  void loadGif() {
    QFETCH(bool, valid);
    QFETCH(QString, name);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(800, 600));
    fixture.HSol().setValue(40);
    WriteGif(fixture.Path("small.gif"), 320, 220);

    Message message;
    // Start values that no expected result equals, so that the comparisons fail if the step below
    // never ran.
    QPoint offset_during_message(-1, -1);
    int position_during_message = -1;
    int maximum_during_message = -1;
    ModalScript script;
    // This step runs while the box is up. It has to read the view before Acknowledge closes the
    // box, because afterwards nothing would tell whether the picture was moved before the message
    // or after it.
    script.Then(ChooseFile(fixture.Path(name))).Then([&](QWidget* modal) {
      offset_during_message = fixture.PicData().pos();
      position_during_message = fixture.HSol().value();
      maximum_during_message = fixture.HSol().maximum();
      Acknowledge (&message)(modal);
    });
    QVERIFY(Trigger(fixture.Window(), "mnuLoad"));
    QVERIFY(WentAsScripted(script));

    QVERIFY(message.default_pointer);
    QCOMPARE(message.title, QString("Lumikett"));
    // The picture is put at the origin with both bars at 0, and the layout run, before the
    // message, so that the box shows over what it speaks of: the new GIF, or after a
    // failure the old picture, from its top-left corner.
    QCOMPARE(offset_during_message, QPoint(0, 0));
    QCOMPARE(position_during_message, 0);
    // The view is 296 wide, so the new GIF gives 320 - 296 = 24, and after a failure the old
    // picture still gives 800 - 296 = 504.
    QCOMPARE(maximum_during_message, valid ? 24 : 504);
    QCOMPARE(fixture.PicData().pos(), QPoint(0, 0));
    QCOMPARE(fixture.HSol().value(), 0);
    if (valid) {
      const QStringList lines = message.text.split('\n');
      QCOMPARE(lines.value(0), QString("加载成功！"));
      QVERIFY2(lines.value(1).startsWith("时间："), qPrintable(message.text));
      // Skips the three characters of the label, the full-width colon included, and leaves the
      // number alone. A missing second line comes back from value() as an empty string, which the
      // pattern refuses.
      QVERIFY2(kTiming.match(lines.value(1).mid(3)).hasMatch(), qPrintable(message.text));
      QCOMPARE(message.icon, QMessageBox::Information);
      QCOMPARE(fixture.PicData().size(), QSize(320, 220));
      QCOMPARE(fixture.HSol().maximum(), 24);
      QVERIFY(fixture.HSol().isEnabled());
    } else {
      // The whole text is compared, not just its first line: a failure carries no time.
      QCOMPARE(message.text, QString("加载失败！"));
      QCOMPARE(message.icon, QMessageBox::Critical);
      QCOMPARE(fixture.PicData().size(), QSize(800, 600));
    }
  }

  void saveGif_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::newRow("a new file") << "out.gif" << false;
    QTest::newRow("over a longer file, once asked") << "out.gif" << true;
    QTest::newRow("a name with no extension stays so") << "plain" << false;
  }
  void saveGif() {
    QFETCH(QString, name);
    QFETCH(bool, existing);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(64, 48));
    const QString path = fixture.Path(name);
    if (existing) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      // One mebibyte, far more than a 64 × 48 GIF needs. If the save wrote over the start of the
      // old file without dropping the rest, the size and the final bytes checked below would both
      // give it away.
      file.write(QByteArray(1 << 20, 'x'));
    }
    Message message;
    ModalScript script;
    script.Then(ChooseFile(path));
    // The replace question comes only when the file exists; a step for it in the other rows would
    // wait for a box that never appears.
    if (existing) script.Then(Answer(QMessageBox::Yes));
    script.Then(Acknowledge(&message));
    QVERIFY(Trigger(fixture.Window(), "mnuSave"));
    QVERIFY(WentAsScripted(script));

    const QStringList lines = message.text.split('\n');
    QCOMPARE(lines.value(0), QString("保存成功！"));
    QVERIFY2(kTiming.match(lines.value(1).mid(3)).hasMatch(), qPrintable(message.text));
    QCOMPARE(message.icon, QMessageBox::Information);
    QVERIFY(message.default_pointer);
    const QByteArray saved = Contents(path);
    QVERIFY(saved.startsWith("GIF87a"));
    // A GIF closes with an empty data block and the trailer byte. The length is given because the
    // first of the two bytes is zero, where a plain C string would end.
    QVERIFY(saved.endsWith(QByteArray("\x00\x3B", 2)));
    QVERIFY(saved.size() < (1 << 20));
    // Reads the file back with Qt's decoder, independently of the program's own. The row "plain"
    // has no extension to go by, so there the format must be recognised from the contents. An
    // extension added by the dialog would have failed already, as nothing would exist at this
    // path.
    QCOMPARE(QImage(path).size(), QSize(64, 48));
    QCOMPARE(QDir(fixture.Path("")).entryList(QDir::Files).size(), 2);  // no extras
    QCOMPARE(fixture.PicData().pos(), QPoint(0, 0));
  }

  // Saving over a file asks first, in Qt's own Chinese words: No goes back to the dialog and
  // leaves the file as it was, Yes saves. Load GIF, through the same dialog, never asks.
  void saveOverAnExistingFileAsksFirst_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("No: back to the dialog, the file untouched") << false;
    QTest::newRow("Yes: saved") << true;
  }
  void saveOverAnExistingFileAsksFirst() {
    QFETCH(bool, replace);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(64, 48));
    const QString path = fixture.Path("cat.gif");
    // The old file measures 30 × 20 and the picture on show 64 × 48, so the size read back at the
    // end tells which of the two the path holds.
    WriteGif(path, 30, 20);
    const QByteArray old = Contents(path);

    Message question, message;
    ModalScript script;
    script.Then(ChooseFile(path)).Then(Answer(replace ? QMessageBox::Yes : QMessageBox::No, &question));
    if (replace) {
      script.Then(Acknowledge(&message));
    } else {
      script.Then(Cancel());  // the dialog, shown again
    }
    QVERIFY(Trigger(fixture.Window(), "mnuSave"));
    QVERIFY(WentAsScripted(script));
    // Qt's own question as its Chinese translation words it ("… 已存在。…替换它吗？").
    const QString qt_question =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
    // Without its Chinese translation loaded, translate() would return the English source, and the
    // comparison below could then match English with English. This makes sure that the translation
    // is really there.
    QVERIFY2(qt_question.contains("已存在"), qPrintable(qt_question));
    QCOMPARE(question.text, qt_question.arg("cat.gif"));
    QCOMPARE(question.icon, QMessageBox::Warning);
    if (replace) {
      QCOMPARE(message.text.split('\n').value(0), QString("保存成功！"));
      QCOMPARE(QImage(path).size(), QSize(64, 48));
    } else {
      // After No, nothing may be reported: the only step that could have filled this message was
      // never queued.
      QCOMPARE(message.text, QString());
      QCOMPARE(Contents(path), old);
    }
  }

  void saveWithNothingShownFails() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    Message message;
    ModalScript script;
    // The name is new, so no replace question comes between the choice and the failure box.
    script.Then(ChooseFile(fixture.Path("empty.gif"))).Then(Acknowledge(&message));
    QVERIFY(Trigger(fixture.Window(), "mnuSave"));
    QVERIFY(WentAsScripted(script));
    QCOMPARE(message.text, QString("保存失败！"));
    QCOMPARE(message.icon, QMessageBox::Critical);
    QVERIFY(!QFile::exists(fixture.Path("empty.gif")));
  }

  // Load GIF and Save GIF share one dialog, so each offers the other's last file; Open's
  // dialog keeps its own.
  void theSharedDialogOffersTheLastName() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    const QString first = fixture.Path("first.gif");
    const QString second = fixture.Path("second.gif");
    const QString bmp = fixture.Path("a.bmp");
    WriteGif(first, 30, 20);
    QVERIFY(ui_test::PatternImage(10, 10).save(bmp, "BMP"));
    Message message;
    QString offered_by_save, offered_by_load, offered_by_open;
    // Each command with a script of its own, finished before the next one starts.
    const auto run = [&fixture](const char* item, std::initializer_list<ModalScript::Step> steps) {
      // The script lives for one command only. The lambda returns a bool and leaves the checking
      // to its caller, since QVERIFY returns without a value and so cannot stand in a function
      // that gives one.
      ModalScript script;
      for (const ModalScript::Step& step : steps) script.Then(step);
      return Trigger(fixture.Window(), item) && WentAsScripted(script);
    };
    // The order is the test. Load takes first.gif, so Save is offered it and then takes
    // second.gif, which the next Load is offered in turn. Open, asked last, must still offer a.bmp
    // although three runs of the other dialog lie between. The two final runs are cancelled, as
    // only the name on offer matters there.
    QVERIFY(run("mnuOpen", {ChooseFile(bmp)}));
    QVERIFY(run("mnuLoad", {ChooseFile(first), Acknowledge(&message)}));
    QVERIFY(run("mnuSave", {ChooseFile(second, &offered_by_save), Acknowledge(&message)}));
    QVERIFY(run("mnuLoad", {Cancel(&offered_by_load)}));
    QVERIFY(run("mnuOpen", {Cancel(&offered_by_open)}));
    QCOMPARE(offered_by_save, first);
    QCOMPARE(offered_by_load, second);
    QCOMPARE(offered_by_open, bmp);
  }

  void filtersListTheirTypes_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("listed");
    // b.JPG is expected under a pattern written in lower case: the filter must ignore case.
    QTest::newRow("Open") << "mnuOpen"
                          << "图像文件 (*.bmp;*.jpg;*.gif)" << QStringList{"a.bmp", "b.JPG", "c.gif"};
    QTest::newRow("Load GIF") << "mnuLoad"
                              << "GIF文件 (*.gif)" << QStringList{"c.gif"};
  }
  void filtersListTheirTypes() {
    QFETCH(QString, item);
    QFETCH(QString, description);
    QFETCH(QStringList, listed);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    for (const char* name : {"a.bmp", "b.JPG", "c.gif", "d.png", "e.txt"}) {
      QFile file(fixture.Path(name));
      // Opening for writing is enough to create the file. It stays empty, since the dialog filters
      // by name.
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList shown;
    QString filter;
    ModalScript script;
    script.Then([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      // No QVERIFY here: a failure would return before the dialog is cancelled. An empty
      // list is what a filter that matches nothing shows, and fails the compare.
      if (dialog != nullptr && ui_test::ShowFolder(*dialog, fixture.Path(""))) {
        filter = dialog->findChild<QComboBox*>("fileTypeCombo")->currentText();
        // The list shows the rows below its root index, the folder now displayed, so both the
        // count and the lookup have to start from that index and not from the top of the model.
        QListView* list = dialog->findChild<QListView*>("listView");
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
          shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
        }
      }
      Cancel()(modal);
    });
    QVERIFY(Trigger(fixture.Window(), qPrintable(item)));
    QVERIFY(WentAsScripted(script));
    QCOMPARE(filter, description);
    // Only which names are listed matters here, not the order in which the dialog shows them.
    shown.sort();
    QCOMPARE(shown, listed);
  }

  // The shared dialog will not return a read-only file or one in a write-protected folder,
  // for Load GIF as for Save GIF: it says why and stays open.
  void writeProtectedChoicesAreRefused_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("protect_folder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Load GIF, read-only file") << "mnuLoad" << false << "只读";
    QTest::newRow("Save GIF, read-only file") << "mnuSave" << false << "只读";
    QTest::newRow("Load GIF, write-protected folder") << "mnuLoad" << true << "写保护";
    QTest::newRow("Save GIF, write-protected folder") << "mnuSave" << true << "写保护";
  }
  void writeProtectedChoicesAreRefused() {
    QFETCH(QString, item);
    QFETCH(bool, protect_folder);
    QFETCH(QString, reason);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(QDir(fixture.Path("")).mkdir("sub"));
    const QString folder = fixture.Path("sub");
    const QString path = folder + "/locked.gif";
    WriteGif(path, 8, 8);
    const QByteArray before = Contents(path);
    // The mode is changed on either the folder or the file, never both, so each row meets one
    // cause of refusal. 0555 still lets the folder be entered and listed, so the file in it can be
    // chosen; only writing there is barred.
    const std::string local = QFile::encodeName(protect_folder ? folder : path).toStdString();
    QCOMPARE(::chmod(local.c_str(), protect_folder ? 0555 : 0444), 0);

    Message warning;
    ModalScript script;
    // The last step is needed because the dialog stays open after its warning. For Save GIF the
    // refusal must also come in place of the replace question, for which no step is queued
    // although the file exists.
    script.Then(ChooseFile(path)).Then(Acknowledge(&warning)).Then(Cancel());
    QVERIFY(Trigger(fixture.Window(), qPrintable(item)));
    QVERIFY(WentAsScripted(script));
    ::chmod(local.c_str(), protect_folder ? 0755 : 0644);
    QVERIFY2(warning.text.contains(reason), qPrintable(warning.text));
    QCOMPARE(warning.icon, QMessageBox::Warning);
    // No picture was opened in this test, so a size of zero shows that Load GIF did not read the
    // refused file after all.
    QCOMPARE(fixture.PicData().size(), QSize(0, 0));
    QCOMPARE(Contents(path), before);
  }

  void openAcceptsAReadOnlyFile() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    const QString path = fixture.Path("locked.bmp");
    QVERIFY(ui_test::PatternImage(30, 30).save(path, "BMP"));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    ModalScript script;
    // The choice is the only step: a warning like the one the shared dialog gives for such a file
    // would not fit the script.
    script.Then(ChooseFile(path));
    QVERIFY(Trigger(fixture.Window(), "mnuOpen"));
    QVERIFY(WentAsScripted(script));
    QCOMPARE(fixture.PicData().size(), QSize(30, 30));
  }

  void dialogsStoreNothingBetweenRuns() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Clears what an earlier run may have left, so that a file found at the end can only have been
    // written since. Qt's file dialogs keep their state under this name.
    QFile::remove(config + "/QtProject.conf");
    {
      // The fixture ends with this block, before the check: a QFileDialog saves its settings when
      // it is destroyed, so looking while the window still lived could be too early.
      WindowFixture fixture;
      QVERIFY(fixture.Show());
      ModalScript script;
      script.Then(Cancel());
      QVERIFY(Trigger(fixture.Window(), "mnuOpen"));
      QVERIFY(WentAsScripted(script));
    }
    QVERIFY(!QFile::exists(config + "/QtProject.conf"));
  }

  void about() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QString title, text;
    bool owned_and_modal = false, has_icon = false;
    ModalScript script;
    // The box can be examined only while it is open, so its properties are copied out here and
    // compared once it has closed. If something other than a message box appears, the copies keep
    // their empty values and the comparisons fail, but the window is still closed.
    script.Then([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (box != nullptr) {
        title = box->windowTitle();
        text = box->text();
        owned_and_modal = box->parentWidget() == &fixture.Window() && box->isModal();
        has_icon = !box->iconPixmap().isNull();
      }
      Message ignored;
      Acknowledge (&ignored)(modal);
    });
    QVERIFY(Trigger(fixture.Window(), "mnuAbout"));
    QVERIFY(WentAsScripted(script));
    QCOMPARE(title, QString("关于 Lumikett"));
    QCOMPARE(text, QString("Lumikett\n作者：Ostrevi"));
    QVERIFY(owned_and_modal);
    QVERIFY(has_icon);
  }

  void quitClosesWithoutAsking_data() {
    QTest::addColumn<bool>("by_key");
    QTest::newRow("the menu item") << false;
    QTest::newRow("Ctrl+Q") << true;
  }
  void quitClosesWithoutAsking() {
    QFETCH(bool, by_key);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(20, 20));
    // Left empty on purpose: a question before closing would be a modal window that the script
    // does not expect.
    ModalScript script;
    if (by_key) {
      QTest::keyClick(&fixture.Window(), Qt::Key_Q, Qt::ControlModifier);
    } else {
      QVERIFY(Trigger(fixture.Window(), "mnuQuit"));
    }
    QVERIFY(WentAsScripted(script));
    QVERIFY(!fixture.Window().isVisible());
  }

  // A file from outside the dialogs goes the way of the menu command for its kind: from the
  // command line only a failure is told, a drop is told as the command tells it.
  void fileFromOutside_data() {
    using Arrival = ui::FrmMain::FileArrival;
    QTest::addColumn<QString>("name");
    QTest::addColumn<Arrival>("arrival");
    QTest::addColumn<QString>("message");  // empty: none; "loader": Open's error text
    QTest::addColumn<QSize>("shown");
    const Arrival start = Arrival::kCommandLine, drop = Arrival::kDrop;
    QTest::newRow("start, a GIF: shown, no box") << "x.gif" << start << "" << QSize(40, 30);
    QTest::newRow("start, a GIF by its bytes, whatever its name") << "x.data" << start << "" << QSize(40, 30);
    QTest::newRow("start, a BMP") << "x.bmp" << start << "" << QSize(12, 34);
    // A file that exists is judged by its bytes, as x.data shows, but a missing one has none, so
    // its name decides: none.gif fails with Load GIF's message and none.jpg with the loader's.
    QTest::newRow("start, a missing GIF") << "none.gif" << start << "加载失败！" << QSize(0, 0);
    QTest::newRow("start, a missing picture") << "none.jpg" << start << "loader" << QSize(0, 0);
    QTest::newRow("drop, a GIF") << "x.gif" << drop << "加载成功！" << QSize(40, 30);
    QTest::newRow("drop, a BMP") << "x.bmp" << drop << "" << QSize(12, 34);
    QTest::newRow("drop, a missing GIF") << "none.gif" << drop << "加载失败！" << QSize(0, 0);
    QTest::newRow("drop, a missing picture") << "none.jpg" << drop << "loader" << QSize(0, 0);
  }
  void fileFromOutside() {
    QFETCH(QString, name);
    QFETCH(ui::FrmMain::FileArrival, arrival);
    QFETCH(QString, message);
    QFETCH(QSize, shown);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    WriteGif(fixture.Path("x.gif"), 40, 30);
    QFile::copy(fixture.Path("x.gif"), fixture.Path("x.data"));
    QVERIFY(ui_test::PatternImage(12, 34).save(fixture.Path("x.bmp"), "BMP"));
    // The word stands for a text known only at run time: it is replaced by what Qt's reader says
    // of the same missing path.
    if (message == "loader") {
      QImageReader reader(fixture.Path(name));
      QVERIFY(reader.read().isNull());
      message = reader.errorString();
    }
    Message seen;
    ModalScript script;
    if (!message.isEmpty()) script.Then(Acknowledge(&seen));
    fixture.Window().ShowFile(QFile::encodeName(fixture.Path(name)).toStdString(), arrival);
    QVERIFY(WentAsScripted(script));
    // Only the first line is compared, since a success adds its time below. Where no box is
    // expected, the recorded text is empty, and splitting it still gives one empty string, equal
    // to the empty message.
    QCOMPARE(seen.text.split('\n').value(0), message);
    QCOMPARE(fixture.PicData().size(), shown);
  }

  void elapsedSeconds_data() {
    QTest::addColumn<float>("seconds");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("a sixteenth") << 0.0625f << "C"
                                 << "0.0625";
    QTest::newRow("zero") << 0.0f << "C"
                          << "0.0000";
    // 0.00006 is 0.6 of the last place shown, so it rounds up to 0.0001 instead of being cut to
    // zero.
    QTest::newRow("rounded to four places") << 0.00006f << "C"
                                            << "0.0001";
    QTest::newRow("grouped from a thousand on") << 1234.5f << "C"
                                                << "1,234.5000";
    // The nearest float is about 999.999939, the last one below 1000. To four places it gives
    // 999.9999, so rounding must not carry it over into a grouped 1,000.0000.
    QTest::newRow("below a thousand, no group") << 999.99994f << "C"
                                                << "999.9999";
    QTest::newRow("two groups") << 1234567.0f << "C"
                                << "1,234,567.0000";
    QTest::newRow("the locale's separators") << 1234.5f << "de_DE"
                                             << "1.234,5000";
    QTest::newRow("Chinese") << 1234.5f << "zh_CN"
                             << "1,234.5000";
  }
  void elapsedSeconds() {
    QFETCH(float, seconds);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // The locale is passed in, so the result does not depend on the one the tests run under.
    QCOMPARE(ui::FormatSeconds(seconds, QLocale(locale)), text);
  }
};

LUMIKETT_UI_TEST_MAIN(CommandsTest)
#include "commands_test.moc"
