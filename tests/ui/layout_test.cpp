// The window's layout and scrolling, driven through the real window offscreen.
#include <QAction>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "tests/ui/modal_script.h"
#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"

using ui_test::ModalScript;
using ui_test::WindowFixture;

namespace {

// What one bar shows: enabled, and if so its range and page.
struct Bar {
  bool enabled = false;
  int maximum = 0;
  int page_step = 0;
};

QString Describe(const QScrollBar& bar) {
  return bar.isEnabled() ? QString("enabled, max %1, page %2").arg(bar.maximum()).arg(bar.pageStep())
                         : QString("disabled");
}
QString Describe(const Bar& bar) {
  return bar.enabled ? QString("enabled, max %1, page %2").arg(bar.maximum).arg(bar.page_step) : QString("disabled");
}

// One input the view takes: the wheel turned over one of its parts, or a key pressed.
struct Input {
  enum class Part { kPicture, kHSol, kVSol };
  Part part = Part::kPicture;  // where the wheel turns
  QPoint angle;                // the wheel's angle delta
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  Qt::Key key = Qt::Key_unknown;  // a key instead of the wheel
};

constexpr int kNotch = 120;  // the angle delta of one notch of the wheel

Input Wheel(Input::Part part, QPoint notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {part, notches * kNotch, modifiers, Qt::Key_unknown};
}
Input Key(Qt::Key key) { return {Input::Part::kPicture, {}, Qt::NoModifier, key}; }

// A wheel turned towards the user is a negative angle: it shows what lies below.
constexpr QPoint kDown(0, -1), kUp(0, 1), kRight(-1, 0);

void Send(WindowFixture& fixture, const Input& input) {
  if (input.key != Qt::Key_unknown) {
    QTest::keyClick(&fixture.Window(), input.key);
    return;
  }
  QWidget& target = input.part == Input::Part::kHSol   ? static_cast<QWidget&>(fixture.HSol())
                    : input.part == Input::Part::kVSol ? static_cast<QWidget&>(fixture.VSol())
                                                       : static_cast<QWidget&>(fixture.PicData());
  const QPointF at(target.width() / 2.0, target.height() / 2.0);
  QWheelEvent event(at, target.mapToGlobal(at), QPoint(), input.angle, Qt::NoButton, input.modifiers, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(&target, &event);
}

QPoint Bars(WindowFixture& fixture) { return {fixture.HSol().value(), fixture.VSol().value()}; }

}  // namespace

Q_DECLARE_METATYPE(Bar)
Q_DECLARE_METATYPE(Input)

class LayoutTest final : public QObject {
  Q_OBJECT

 private slots:
  void firstWindow() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QCOMPARE(fixture.Window().windowTitle(), QString("Lumikett"));
    QCOMPARE(fixture.ClientArea().size(), QSize(312, 206));
    QCOMPARE(fixture.PicClip().geometry(), QRect(0, 0, 296, 190));
    QCOMPARE(fixture.VSol().geometry(), QRect(296, 0, 16, 190));
    QCOMPARE(fixture.HSol().geometry(), QRect(0, 190, 296, 16));
    QCOMPARE(fixture.PicData().geometry(), QRect(0, 0, 0, 0));
    QVERIFY(!fixture.HSol().isEnabled());
    QVERIFY(!fixture.VSol().isEnabled());
    const QList<QSize> sizes = fixture.Window().windowIcon().availableSizes();
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)}) {
      QVERIFY2(sizes.contains(size), qPrintable(QString("no %1-pixel icon").arg(size.width())));
    }
  }

  // Each row: a picture put in through Open, then the bars as the layout leaves them, and
  // with every enabled bar at its end, the picture's last pixels at the viewport's edge.
  void pictureInViewport_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<Bar>("horizontal");
    QTest::addColumn<Bar>("vertical");
    // The first viewport is 296 x 190.
    QTest::newRow("exactly as wide and as high as the viewport") << QSize(296, 190) << Bar{} << Bar{};
    QTest::newRow("one pixel wider: a range of one") << QSize(297, 190) << Bar{true, 1, 296} << Bar{};
    QTest::newRow("one pixel higher") << QSize(296, 191) << Bar{} << Bar{true, 1, 190};
    QTest::newRow("wider, not higher: only HSol") << QSize(900, 100) << Bar{true, 604, 296} << Bar{};
    QTest::newRow("higher, not wider: only VSol") << QSize(100, 700) << Bar{} << Bar{true, 510, 190};
    QTest::newRow("both axes") << QSize(1000, 800) << Bar{true, 704, 296} << Bar{true, 610, 190};
    // Our bars are 32-bit: a picture far beyond 32767 pixels still scrolls to its end.
    QTest::newRow("beyond a 16-bit range") << QSize(40000, 2) << Bar{true, 39704, 296} << Bar{};
  }
  void pictureInViewport() {
    QFETCH(QSize, picture);
    QFETCH(Bar, horizontal);
    QFETCH(Bar, vertical);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(picture.width(), picture.height()));
    QCOMPARE(Describe(fixture.HSol()), Describe(horizontal));
    QCOMPARE(Describe(fixture.VSol()), Describe(vertical));
    QCOMPARE(fixture.PicData().pos(), QPoint(0, 0));

    fixture.HSol().setValue(fixture.HSol().maximum());
    fixture.VSol().setValue(fixture.VSol().maximum());
    const QPoint end(horizontal.enabled ? 296 - picture.width() : 0, vertical.enabled ? 190 - picture.height() : 0);
    QCOMPARE(fixture.PicData().pos(), end);
  }

  void scrollingMovesOnlyPicData() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(1000, 800));
    fixture.HSol().setValue(123);
    fixture.VSol().setValue(45);
    QCOMPARE(fixture.PicData().geometry(), QRect(-123, -45, 1000, 800));
    QCOMPARE(fixture.PicClip().geometry(), QRect(0, 0, 296, 190));
    // What the viewport shows is the picture shifted: pixel (123, 45) at its corner.
    const QImage shown = fixture.PicClip().grab().toImage();
    const QImage picture = ui_test::PatternImage(1000, 800);
    QCOMPARE(shown.pixel(0, 0), picture.pixel(123, 45));
    QCOMPARE(shown.pixel(295, 189), picture.pixel(123 + 295, 45 + 189));
  }

  // A bar left with nothing to scroll shows a range of 0, not the old picture's thumb, and
  // the picture comes back to the edge with its position.
  void aBarWithNothingToScrollShowsNone_data() {
    QTest::addColumn<bool>("smaller_picture");  // else: a larger window
    QTest::newRow("the window enlarged beyond the picture") << false;
    QTest::newRow("a smaller picture opened") << true;
  }
  void aBarWithNothingToScrollShowsNone() {
    QFETCH(bool, smaller_picture);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(400, 300));
    fixture.HSol().setValue(50);
    fixture.VSol().setValue(60);
    if (smaller_picture) {
      QVERIFY(fixture.OpenPictureOfSize(100, 80));
    } else {
      QVERIFY(fixture.SetClientSize(600, 500));
    }
    for (const QScrollBar* bar : {&fixture.HSol(), &fixture.VSol()}) {
      QVERIFY(!bar->isEnabled());
      QCOMPARE(bar->maximum(), 0);
      QCOMPARE(bar->value(), 0);
    }
    QCOMPARE(fixture.PicData().pos(), QPoint(0, 0));
    if (!smaller_picture) {
      QCOMPARE(fixture.PicClip().geometry(), QRect(0, 0, 584, 484));
      QCOMPARE(fixture.VSol().geometry(), QRect(584, 0, 16, 484));
      QCOMPARE(fixture.HSol().geometry(), QRect(0, 484, 584, 16));
    }
  }

  // After both bars were scrolled to their ends, a new picture shows its top-left corner with
  // both bars at 0, however it came and whatever its size; the next key scrolls from there.
  void aNewPictureShowsItsCornerWithTheBarsAtZero_data() {
    QTest::addColumn<QString>("how");  // "open", "load" (the menu's dialogs) or "drop"
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QPoint>("maxima");
    // The first picture is 1000 x 800, a GIF; the viewport is 296 x 190.
    QTest::newRow("Load GIF of the same file") << "load"
                                               << "first.gif" << QSize(1000, 800) << QPoint(704, 610);
    QTest::newRow("Open of another picture of that size") << "open"
                                                          << "same.bmp" << QSize(1000, 800) << QPoint(704, 610);
    QTest::newRow("a drop of a smaller one that still overflows")
        << "drop"
        << "smaller.gif" << QSize(400, 300) << QPoint(104, 110);
    QTest::newRow("Open of a larger one") << "open"
                                          << "larger.bmp" << QSize(2000, 1500) << QPoint(1704, 1310);
  }
  void aNewPictureShowsItsCornerWithTheBarsAtZero() {
    QFETCH(QString, how);
    QFETCH(QString, name);
    QFETCH(QSize, picture);
    QFETCH(QPoint, maxima);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    const QString first = fixture.Path("first.gif");
    ui_test::WriteGif(first, 1000, 800);
    const QString path = fixture.Path(name);
    if (name.endsWith(".bmp")) {
      QVERIFY(ui_test::PatternImage(picture.width(), picture.height()).save(path, "BMP"));
    } else if (path != first) {
      ui_test::WriteGif(path, picture.width(), picture.height());
    }
    {
      ModalScript script;
      fixture.Window().ShowFile(QFile::encodeName(first).toStdString(), ui::FrmMain::FileArrival::kCommandLine);
      QVERIFY(ui_test::WentAsScripted(script));
    }
    QTest::keyClick(&fixture.Window(), Qt::Key_End);
    fixture.HSol().setValue(fixture.HSol().maximum());
    QCOMPARE(fixture.PicData().pos(), QPoint(-704, -610));

    ui_test::Message box;
    ModalScript script;
    if (how != "drop") script.Then(ui_test::ChooseFile(path));
    if (name.endsWith(".gif")) script.Then(ui_test::Acknowledge(&box));
    if (how == "drop") {
      fixture.Window().ShowFile(QFile::encodeName(path).toStdString(), ui::FrmMain::FileArrival::kDrop);
    } else {
      fixture.Window().findChild<QAction*>(how == "open" ? "mnuOpen" : "mnuLoad")->trigger();
    }
    QVERIFY(ui_test::WentAsScripted(script));
    QCOMPARE(fixture.PicData().size(), picture);
    QCOMPARE(QPoint(fixture.HSol().maximum(), fixture.VSol().maximum()), maxima);
    QCOMPARE(Bars(fixture), QPoint(0, 0));
    QCOMPARE(fixture.PicData().pos(), QPoint(0, 0));
    QTest::keyClick(&fixture.Window(), Qt::Key_Up);
    QCOMPARE(Bars(fixture), QPoint(0, 0));
    QTest::keyClick(&fixture.Window(), Qt::Key_Down);
    QTest::keyClick(&fixture.Window(), Qt::Key_Right);
    QCOMPARE(Bars(fixture), QPoint(20, 20));
    QCOMPARE(fixture.PicData().pos(), QPoint(-20, -20));
  }

  void aWindowSmallerThanABarKeepsTheViewport() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(1000, 800));
    QVERIFY(fixture.SetClientSize(200, 150));
    QCOMPARE(fixture.PicClip().geometry(), QRect(0, 0, 184, 134));
    QVERIFY(fixture.SetClientSize(10, 150));
    QCOMPARE(fixture.PicClip().geometry(), QRect(0, 0, 184, 134));
    QCOMPARE(fixture.VSol().geometry(), QRect(184, 0, 16, 134));
  }

  void minimisedChangesNothingAndRestoreLaysOut() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(1000, 800));
    fixture.Window().showMinimized();
    // qWaitFor, not QTRY_*: Qt 6.8's macros narrow their timeout's long to an int in the
    // file that uses them, which -Wconversion reports. A comparison after a wait says what
    // a wait that ran out found.
    QVERIFY(QTest::qWaitFor([&] { return fixture.Window().isMinimized(); }));
    const QSize frame = fixture.Window().size() - fixture.ClientArea().size();
    fixture.Window().resize(QSize(500, 400) + frame);
    QCOMPARE(fixture.PicClip().geometry(), QRect(0, 0, 296, 190));
    QCOMPARE(fixture.HSol().maximum(), 704);
    fixture.Window().showNormal();
    QVERIFY(QTest::qWaitFor([&] { return !fixture.Window().isMinimized(); }));
    static_cast<void>(QTest::qWaitFor([&] { return fixture.PicClip().geometry() == QRect(0, 0, 484, 384); }));
    QCOMPARE(fixture.PicClip().geometry(), QRect(0, 0, 484, 384));
    QCOMPARE(fixture.HSol().maximum(), 516);
  }

  // The wheel and the keys move the bars, and the picture follows the bars.
  void wheelAndKeysScrollThroughTheBars_data() {
    using Part = Input::Part;
    QTest::addColumn<Input>("input");
    QTest::addColumn<QPoint>("bars");
    // From both bars at 100; a wheel notch is three lines of 20 pixels, a key one line.
    QTest::newRow("wheel down") << Wheel(Part::kPicture, kDown) << QPoint(100, 160);
    QTest::newRow("wheel up") << Wheel(Part::kPicture, kUp) << QPoint(100, 40);
    QTest::newRow("shift+wheel down goes right") << Wheel(Part::kPicture, kDown, Qt::ShiftModifier) << QPoint(160, 100);
    QTest::newRow("tilt wheel right") << Wheel(Part::kPicture, kRight) << QPoint(160, 100);
    QTest::newRow("wheel over HSol moves HSol") << Wheel(Part::kHSol, kDown) << QPoint(160, 100);
    QTest::newRow("wheel over VSol moves VSol") << Wheel(Part::kVSol, kDown) << QPoint(100, 160);
    QTest::newRow("down arrow") << Key(Qt::Key_Down) << QPoint(100, 120);
    QTest::newRow("left arrow") << Key(Qt::Key_Left) << QPoint(80, 100);
    QTest::newRow("page down: one viewport") << Key(Qt::Key_PageDown) << QPoint(100, 290);
    QTest::newRow("page up stops at the top") << Key(Qt::Key_PageUp) << QPoint(100, 0);
    QTest::newRow("end") << Key(Qt::Key_End) << QPoint(100, 610);
    QTest::newRow("home") << Key(Qt::Key_Home) << QPoint(100, 0);
  }
  void wheelAndKeysScrollThroughTheBars() {
    QFETCH(Input, input);
    QFETCH(QPoint, bars);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(1000, 800));
    fixture.HSol().setValue(100);
    fixture.VSol().setValue(100);
    Send(fixture, input);
    QCOMPARE(Bars(fixture), bars);
    QCOMPARE(fixture.PicData().pos(), -bars);
  }

  // Beside a disabled bar the other one can scroll: an input meant for the disabled one,
  // over the picture or over the bar itself, moves neither.
  void aDisabledBarIsNotMovedByWheelOrKeys_data() {
    using Part = Input::Part;
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<Input>("input");
    const QSize wide(1000, 100), tall(100, 800), small(100, 100);
    QTest::newRow("VSol disabled: wheel down") << wide << Wheel(Part::kPicture, kDown);
    QTest::newRow("VSol disabled: wheel over VSol") << wide << Wheel(Part::kVSol, kDown);
    QTest::newRow("VSol disabled: down arrow") << wide << Key(Qt::Key_Down);
    QTest::newRow("VSol disabled: page down") << wide << Key(Qt::Key_PageDown);
    QTest::newRow("VSol disabled: end") << wide << Key(Qt::Key_End);
    QTest::newRow("HSol disabled: shift+wheel") << tall << Wheel(Part::kPicture, kDown, Qt::ShiftModifier);
    QTest::newRow("HSol disabled: tilt wheel") << tall << Wheel(Part::kPicture, kRight);
    QTest::newRow("HSol disabled: wheel over HSol") << tall << Wheel(Part::kHSol, kDown);
    QTest::newRow("HSol disabled: right arrow") << tall << Key(Qt::Key_Right);
    QTest::newRow("both disabled: wheel down") << small << Wheel(Part::kPicture, kDown);
    QTest::newRow("both disabled: end") << small << Key(Qt::Key_End);
  }
  void aDisabledBarIsNotMovedByWheelOrKeys() {
    QFETCH(QSize, picture);
    QFETCH(Input, input);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(picture.width(), picture.height()));
    QVERIFY(!fixture.HSol().isEnabled() || !fixture.VSol().isEnabled());
    for (QScrollBar* bar : {&fixture.HSol(), &fixture.VSol()}) {
      if (bar->isEnabled()) bar->setValue(100);
    }
    const QPoint bars = Bars(fixture);
    Send(fixture, input);
    QCOMPARE(Bars(fixture), bars);
    QCOMPARE(fixture.PicData().pos(), -bars);
  }
};

LUMIKETT_UI_TEST_MAIN(LayoutTest)
#include "layout_test.moc"
