// The names a screen reader is given for the window's parts, through Qt's accessibility
// interfaces offscreen: the picture view's name as pictures come and go, and the boxes'
// icons. The AT-SPI test reads them from the real program, where Qt also tells the reader
// of each change (offscreen, with no reader, it tells nobody).
#include <QAccessible>
#include <QFile>
#include <QTest>

#include "tests/ui/modal_script.h"
#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"

using ui_test::ModalScript;
using ui_test::WindowFixture;

namespace {

QAccessibleInterface* Interface(QObject& object) { return QAccessible::queryAccessibleInterface(&object); }

}  // namespace

class AccessibleNamesTest final : public QObject {
  Q_OBJECT

 private slots:
  void partsAreNamed() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QAccessibleInterface* view = Interface(fixture.PicClip());
    QCOMPARE(view->role(), QAccessible::Graphic);
    QCOMPARE(view->text(QAccessible::Name), QString("没有图片"));
    QVERIFY(!view->text(QAccessible::Description).isEmpty());
    // The picture inside the view is what the view shows, not a part of its own.
    QCOMPARE(view->childCount(), 0);
    QVERIFY(view->state().focusable);
    QCOMPARE(Interface(fixture.ClientArea())->text(QAccessible::Name), QString("图片视图"));
    QCOMPARE(Interface(fixture.VSol())->text(QAccessible::Name), QString("垂直滚动条"));
    QCOMPARE(Interface(fixture.HSol())->text(QAccessible::Name), QString("水平滚动条"));
  }

  void theViewIsNamedByThePictureItShows() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(640, 480));
    QCOMPARE(Interface(fixture.PicClip())->text(QAccessible::Name), QString("图片 640 × 480"));

    // A GIF that cannot be read leaves the picture, and its name, as they were.
    const QString damaged = fixture.Path("damaged.gif");
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("GIF89a") == 6);
    file.close();
    ui_test::Message box;
    ModalScript script;
    script.Then(ui_test::Acknowledge(&box));
    fixture.Window().ShowFile(QFile::encodeName(damaged).toStdString(), ui::FrmMain::FileArrival::kDrop);
    QVERIFY(ui_test::WentAsScripted(script));
    QCOMPARE(box.text, QString("加载失败！"));
    QCOMPARE(Interface(fixture.PicClip())->text(QAccessible::Name), QString("图片 640 × 480"));

    const QString gif = fixture.Path("small.gif");
    ui_test::WriteGif(gif, 300, 200);
    fixture.Window().ShowFile(QFile::encodeName(gif).toStdString(), ui::FrmMain::FileArrival::kCommandLine);
    QCOMPARE(Interface(fixture.PicClip())->text(QAccessible::Name), QString("图片 300 × 200"));
  }

  // The icon of each kind of box, which Qt leaves unnamed, and the row of its buttons.
  void boxesNameTheirIcons() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QString icon, buttons;
    ModalScript script;
    script.Then([&](QWidget* modal) {
      if (QWidget* label = modal->findChild<QWidget*>("qt_msgboxex_icon_label")) icon = label->accessibleName();
      if (QWidget* row = modal->findChild<QWidget*>("qt_msgbox_buttonbox")) buttons = row->accessibleName();
      ui_test::Message ignored;
      ui_test::Acknowledge (&ignored)(modal);
    });
    fixture.Window().ShowFile(QFile::encodeName(fixture.Path("missing.gif")).toStdString(),
                              ui::FrmMain::FileArrival::kCommandLine);
    QVERIFY(ui_test::WentAsScripted(script));
    QCOMPARE(icon, QString("错误"));
    QCOMPARE(buttons, QString("按钮"));
  }
};

LUMIKETT_UI_TEST_MAIN(AccessibleNamesTest)
#include "accessible_names_test.moc"
