// Every box and dialog gives the keyboard focus back to the window when it closes: to the
// part that had it, in a window the window system has made active again. Run offscreen, on X
// under a window manager, and on Wayland, where the compositor gives the focus.
#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "tests/ui/helper_failure.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"

using ui_test::Acknowledge;
using ui_test::Answer;
using ui_test::Cancel;
using ui_test::ChooseFile;
using ui_test::Message;
using ui_test::ModalScript;
using ui_test::WindowFixture;

namespace {

// Where the keyboard's keys go now, as "PicClip in the active window FrmMain".
QString KeysGoTo() {
  const QWindow* active = QGuiApplication::focusWindow();
  const QWidget* part = QApplication::focusWidget();
  return QString("%1 in the active window %2")
      .arg(part != nullptr ? part->objectName() : QString("nothing"),
           active != nullptr ? active->objectName() : QString("(none)"));
}

[[nodiscard]] bool KeysGoBackTo(WindowFixture& fixture, const QWidget& part) {
  const QString want = part.objectName() + " in the active window " + fixture.Window().windowHandle()->objectName();
  // The window system gives the focus in its own time: X's window manager, Wayland's
  // compositor once the box's surface is gone.
  if (QTest::qWaitFor([&] { return KeysGoTo() == want; }, 10000)) return true;
  return ui_test::Fail("the keys go to " + KeysGoTo() + ", want " + want);
}

// A user answers a box or a dialog once it has the keys, clicking it first if need be (the
// offscreen platform gives no dialog the keys back after its own question). Answered sooner,
// between a Wayland compositor giving it the keys and Qt 6.8 taking note of that (a round
// trip later), it leaves Qt with the keys nowhere, though the compositor gives them back to
// the window.
ModalScript::Step OnceItHasTheKeys(ModalScript::Step step) {
  return [step = std::move(step)](QWidget* modal) {
    const QPointer<QWidget> window(modal);
    // Not isActiveWindow(): Qt makes a modal window the active one as it shows, before the
    // window system has given it the keys.
    const auto has_the_keys = [&] { return QGuiApplication::focusWindow() == window->windowHandle(); };
    if (QGuiApplication::platformName() == "offscreen" && !has_the_keys()) window->activateWindow();
    if (!QTest::qWaitFor([&] { return window == nullptr || has_the_keys(); }, 10000)) {
      (void)ui_test::Fail(QString("the %1 never had the keys").arg(window->metaObject()->className()));
    }
    if (window != nullptr) step(window);
  };
}

}  // namespace

class FocusTest final : public QObject {
  Q_OBJECT

 private slots:
  void everyBoxAndDialogGivesTheFocusBack_data() {
    QTest::addColumn<QString>("command");  // an item's name, or "drop FILE"
    // Each window in turn and how it is closed: "choose FILE", "cancel", "box" (OK), "no".
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<QString>("focused");  // the part that has the focus before
    QTest::newRow("the about box") << "mnuAbout" << QStringList{"box"} << "PicClip";
    QTest::newRow("Open, cancelled") << "mnuOpen" << QStringList{"cancel"} << "PicClip";
    QTest::newRow("Open of a picture") << "mnuOpen" << QStringList{"choose a.bmp"} << "PicClip";
    QTest::newRow("Open's error box") << "mnuOpen" << QStringList{"choose words.bmp", "box"} << "PicClip";
    QTest::newRow("Load GIF's box") << "mnuLoad" << QStringList{"choose a.gif", "box"} << "PicClip";
    QTest::newRow("Load GIF's failure box, the focus on a bar")
        << "mnuLoad" << QStringList{"choose none.gif", "box"} << "VSol";
    QTest::newRow("Save GIF's box") << "mnuSave" << QStringList{"choose new.gif", "box"} << "PicClip";
    QTest::newRow("the dialog's own question, answered No, then the dialog cancelled")
        << "mnuSave" << QStringList{"choose a.gif", "no", "cancel"} << "PicClip";
    QTest::newRow("a drop's box") << "drop a.gif" << QStringList{"box"} << "PicClip";
  }
  void everyBoxAndDialogGivesTheFocusBack() {
    QFETCH(QString, command);
    QFETCH(QStringList, windows);
    QFETCH(QString, focused);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    fixture.Window().windowHandle()->setObjectName("FrmMain");
    QVERIFY(fixture.OpenPictureOfSize(1000, 800));  // so that the bars take the focus
    ui_test::WriteGif(fixture.Path("a.gif"), 30, 20);
    QVERIFY(ui_test::PatternImage(10, 10).save(fixture.Path("a.bmp"), "BMP"));
    QFile words(fixture.Path("words.bmp"));
    QVERIFY(words.open(QIODevice::WriteOnly) && words.write("no picture") > 0);
    words.close();
    QWidget* part = fixture.Window().findChild<QWidget*>(focused);
    QVERIFY(part != nullptr);
    part->setFocus(Qt::TabFocusReason);
    QVERIFY(KeysGoBackTo(fixture, *part));

    Message seen;
    ModalScript script;
    for (const QString& window : windows) {
      if (window.startsWith("choose ")) script.Then(OnceItHasTheKeys(ChooseFile(fixture.Path(window.mid(7)))));
      if (window == "cancel") script.Then(OnceItHasTheKeys(Cancel()));
      if (window == "box") script.Then(OnceItHasTheKeys(Acknowledge(&seen)));
      if (window == "no") script.Then(OnceItHasTheKeys(Answer(QMessageBox::No)));
    }
    if (command.startsWith("drop ")) {
      const QByteArray path = QFile::encodeName(fixture.Path(command.mid(5)));
      fixture.Window().ShowFile(path.toStdString(), ui::FrmMain::FileArrival::kDrop);
    } else {
      fixture.Window().findChild<QAction*>(command)->trigger();
    }
    QVERIFY(ui_test::WentAsScripted(script));
    QVERIFY(KeysGoBackTo(fixture, *part));
  }

  // A FILE start whose file cannot be read shows its box once the window is on screen; the
  // window has the keys once it closes.
  void aFileStartsBoxGivesTheFocusToTheWindow() {
    WindowFixture fixture;
    Message seen;
    ModalScript script;
    script.Then(OnceItHasTheKeys(Acknowledge(&seen)));
    QVERIFY(fixture.StartWith(fixture.Path("none.gif")));
    QVERIFY(ui_test::WentAsScripted(script));
    QCOMPARE(seen.text, QString("加载失败！"));
    fixture.Window().windowHandle()->setObjectName("FrmMain");
    QVERIFY(KeysGoBackTo(fixture, fixture.PicClip()));
  }
};

LUMIKETT_UI_TEST_MAIN(FocusTest)
#include "focus_test.moc"
