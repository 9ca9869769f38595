// The window from the keyboard alone, offscreen: every command by its menu's access keys,
// Tab through the view and the bars with the focus frame where the focus is, the bars' keys.
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "tests/ui/helper_failure.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"

using ui_test::ModalScript;
using ui_test::WindowFixture;

namespace {

// Keys as a user types them: to the widget with the focus, or to the open menu.
[[nodiscard]] bool Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = QApplication::activePopupWidget();
  if (target == nullptr) target = QApplication::focusWidget();
  if (target == nullptr) return ui_test::Fail("no widget has the focus");
  QTest::keyClick(target, key, modifiers);
  return true;
}

// What a modal window is, as "file dialog: open, 图像文件 (...)" or "box: 关于 Lumikett".
QString Describe(QWidget* modal) {
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    return QString("file dialog: %1, %2")
        .arg(dialog->acceptMode() == QFileDialog::AcceptOpen ? "open" : "save", dialog->nameFilters().value(0));
  }
  if (auto* box = qobject_cast<QMessageBox*>(modal)) return "box: " + box->windowTitle();
  return QString("%1 \"%2\"").arg(modal->metaObject()->className(), modal->windowTitle());
}

// Whether the part shows the focus frame: its edge is drawn over, its middle is not.
bool FramedAt(QWidget& part, const QImage& before) {
  const QImage now = part.grab().toImage();
  const QPoint middle(now.width() / 2, now.height() / 2);
  return now.pixel(0, 0) != before.pixel(0, 0) && now.pixel(middle) == before.pixel(middle);
}

}  // namespace

class KeyboardTest final : public QObject {
  Q_OBJECT

 private slots:
  // Each row: the menu's access key and the item's, and the window the command opens (or
  // "closed" for Quit). Escape closes a dialog as a keyboard user would.
  void everyCommandByItsAccessKeys_data() {
    QTest::addColumn<Qt::Key>("menu");
    QTest::addColumn<Qt::Key>("item");
    QTest::addColumn<QString>("opens");
    QTest::newRow("Alt+F, O: Open") << Qt::Key_F << Qt::Key_O << "file dialog: open, 图像文件 (*.bmp;*.jpg;*.gif)";
    QTest::newRow("Alt+F, L: Load GIF") << Qt::Key_F << Qt::Key_L << "file dialog: open, GIF文件 (*.gif)";
    QTest::newRow("Alt+F, S: Save GIF") << Qt::Key_F << Qt::Key_S << "file dialog: save, GIF文件 (*.gif)";
    QTest::newRow("Alt+H, A: About") << Qt::Key_H << Qt::Key_A << "box: 关于 Lumikett";
    QTest::newRow("Alt+F, Q: Quit") << Qt::Key_F << Qt::Key_Q << "closed";
  }
  void everyCommandByItsAccessKeys() {
    QFETCH(Qt::Key, menu);
    QFETCH(Qt::Key, item);
    QFETCH(QString, opens);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(QTest::qWaitForWindowActive(&fixture.Window()));
    QString opened = "closed";
    ModalScript script;
    if (opens != "closed") {
      script.Then([&](QWidget* modal) {
        opened = Describe(modal);
        QTest::keyClick(modal->focusWidget() != nullptr ? modal->focusWidget() : modal, Qt::Key_Escape);
      });
    }
    QVERIFY(Type(menu, Qt::AltModifier));
    QVERIFY2(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr, "no menu opened");
    QVERIFY(Type(item));
    QVERIFY(ui_test::WentAsScripted(script));
    QCOMPARE(opened, opens);
    QCOMPARE(fixture.Window().isVisible(), opens != "closed");
  }

  // Tab goes from the view to each bar that has something to scroll and back; the frame
  // is over the part with the focus once the keyboard moved it, and a click takes it away.
  void tabMovesTheFocusAndTheFrameShowsIt() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(1000, 800));
    QVERIFY(QTest::qWaitForWindowActive(&fixture.Window()));
    QWidget* view = &fixture.PicClip();
    QCOMPARE(QApplication::focusWidget(), view);
    const QImage view_alone = view->grab().toImage();
    const QImage v_sol_alone = fixture.VSol().grab().toImage();
    const QImage h_sol_alone = fixture.HSol().grab().toImage();
    QCOMPARE(view_alone, ui_test::PatternImage(1000, 800).copy(0, 0, 296, 190));  // no frame yet

    QVERIFY(Type(Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget(), &fixture.VSol());
    QVERIFY(FramedAt(fixture.VSol(), v_sol_alone));
    QCOMPARE(view->grab().toImage(), view_alone);
    QVERIFY(Type(Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget(), &fixture.HSol());
    QVERIFY(FramedAt(fixture.HSol(), h_sol_alone));
    QCOMPARE(fixture.VSol().grab().toImage(), v_sol_alone);
    QVERIFY(Type(Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget(), view);
    QVERIFY(FramedAt(*view, view_alone));
    QVERIFY(Type(Qt::Key_Backtab));
    QCOMPARE(QApplication::focusWidget(), &fixture.HSol());

    // A click on the picture in the middle of the view, as the window system delivers one:
    // to the window, which hands it to the part under the pointer.
    const QPoint middle = view->mapTo(&fixture.Window(), view->rect().center());
    QCOMPARE(fixture.Window().childAt(middle), fixture.PicData().ClientArea());
    QTest::mouseClick(fixture.Window().windowHandle(), Qt::LeftButton, {}, middle);
    QCOMPARE(fixture.HSol().grab().toImage(), h_sol_alone);
    QCOMPARE(view->grab().toImage(), view_alone);

    // With nothing to scroll the bars are passed over.
    QVERIFY(fixture.OpenPictureOfSize(100, 100));
    view->setFocus(Qt::TabFocusReason);
    QVERIFY(Type(Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget(), view);
  }

  // Keys typed to a bar with the focus. From both bars at 100, as in the layout test's
  // table; the viewport is 296 x 190 and the bars' ends 704 and 610.
  void keysOnABar_data() {
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QPoint>("bars");
    QTest::newRow("HSol: page down goes a viewport right") << true << Qt::Key_PageDown << QPoint(396, 100);
    QTest::newRow("HSol: page up") << true << Qt::Key_PageUp << QPoint(0, 100);
    QTest::newRow("HSol: end is the right edge") << true << Qt::Key_End << QPoint(704, 100);
    QTest::newRow("HSol: home is the left edge") << true << Qt::Key_Home << QPoint(0, 100);
    QTest::newRow("HSol: right arrow, the view's step") << true << Qt::Key_Right << QPoint(120, 100);
    QTest::newRow("HSol: down arrow still scrolls down") << true << Qt::Key_Down << QPoint(100, 120);
    QTest::newRow("VSol: page down") << false << Qt::Key_PageDown << QPoint(100, 290);
    QTest::newRow("VSol: end") << false << Qt::Key_End << QPoint(100, 610);
    QTest::newRow("VSol: up arrow, the view's step") << false << Qt::Key_Up << QPoint(100, 80);
    QTest::newRow("VSol: left arrow still scrolls left") << false << Qt::Key_Left << QPoint(80, 100);
  }
  void keysOnABar() {
    QFETCH(bool, horizontal);
    QFETCH(Qt::Key, key);
    QFETCH(QPoint, bars);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(1000, 800));
    QVERIFY(QTest::qWaitForWindowActive(&fixture.Window()));
    fixture.HSol().setValue(100);
    fixture.VSol().setValue(100);
    QScrollBar& bar = horizontal ? fixture.HSol() : fixture.VSol();
    bar.setFocus(Qt::TabFocusReason);
    QVERIFY(Type(key));
    QCOMPARE(QPoint(fixture.HSol().value(), fixture.VSol().value()), bars);
    QCOMPARE(fixture.PicData().pos(), -bars);
  }
};

LUMIKETT_UI_TEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
