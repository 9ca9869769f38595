// The window's layout and scrolling, driven through the real window offscreen.
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"

using ui_test::WindowFixture;

namespace {

// What one bar shows: enabled, and if so its range and page.
struct Bar {
  bool enabled = false;
  int maximum = 0;
  int pageStep = 0;
};

QString Describe(const QScrollBar& bar) {
  return bar.isEnabled() ? QString("enabled, max %1, page %2").arg(bar.maximum()).arg(bar.pageStep())
                         : QString("disabled");
}
QString Describe(const Bar& bar) {
  return bar.enabled ? QString("enabled, max %1, page %2").arg(bar.maximum).arg(bar.pageStep)
                     : QString("disabled");
}

}  // namespace

Q_DECLARE_METATYPE(Bar)

class LayoutTest final : public QObject {
  Q_OBJECT

 private slots:
  void firstWindow() {
    WindowFixture fixture;
    QCOMPARE(fixture.window().windowTitle(), QString("Lumikett"));
    QCOMPARE(fixture.clientArea().size(), QSize(312, 206));
    QCOMPARE(fixture.picClip().geometry(), QRect(0, 0, 296, 190));
    QCOMPARE(fixture.vSol().geometry(), QRect(296, 0, 16, 190));
    QCOMPARE(fixture.hSol().geometry(), QRect(0, 190, 296, 16));
    QCOMPARE(fixture.picData().geometry(), QRect(0, 0, 0, 0));
    QVERIFY(!fixture.hSol().isEnabled());
    QVERIFY(!fixture.vSol().isEnabled());
    const QList<QSize> sizes = fixture.window().windowIcon().availableSizes();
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
    QTest::newRow("exactly as wide and as high as the viewport")
        << QSize(296, 190) << Bar{} << Bar{};
    QTest::newRow("one pixel wider: a range of one")
        << QSize(297, 190) << Bar{true, 1, 296} << Bar{};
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
    fixture.OpenPictureOfSize(picture.width(), picture.height());
    QCOMPARE(Describe(fixture.hSol()), Describe(horizontal));
    QCOMPARE(Describe(fixture.vSol()), Describe(vertical));
    QCOMPARE(fixture.picData().pos(), QPoint(0, 0));

    fixture.hSol().setValue(fixture.hSol().maximum());
    fixture.vSol().setValue(fixture.vSol().maximum());
    const QPoint end(horizontal.enabled ? 296 - picture.width() : 0,
                     vertical.enabled ? 190 - picture.height() : 0);
    QCOMPARE(fixture.picData().pos(), end);
  }

  void scrollingMovesOnlyPicData() {
    WindowFixture fixture;
    fixture.OpenPictureOfSize(1000, 800);
    fixture.hSol().setValue(123);
    fixture.vSol().setValue(45);
    QCOMPARE(fixture.picData().geometry(), QRect(-123, -45, 1000, 800));
    QCOMPARE(fixture.picClip().geometry(), QRect(0, 0, 296, 190));
    // What the viewport shows is the picture shifted: pixel (123, 45) at its corner.
    const QImage shown = fixture.picClip().grab().toImage();
    const QImage picture = ui_test::PatternImage(1000, 800);
    QCOMPARE(shown.pixel(0, 0), picture.pixel(123, 45));
    QCOMPARE(shown.pixel(295, 189), picture.pixel(123 + 295, 45 + 189));
  }

  // A bar left with nothing to scroll shows a range of 0, not the old picture's thumb, and
  // the picture comes back to the edge with its position.
  void aBarWithNothingToScrollShowsNone_data() {
    QTest::addColumn<bool>("smallerPicture");  // else: a larger window
    QTest::newRow("the window enlarged beyond the picture") << false;
    QTest::newRow("a smaller picture opened") << true;
  }
  void aBarWithNothingToScrollShowsNone() {
    QFETCH(bool, smallerPicture);
    WindowFixture fixture;
    fixture.OpenPictureOfSize(400, 300);
    fixture.hSol().setValue(50);
    fixture.vSol().setValue(60);
    if (smallerPicture) {
      fixture.OpenPictureOfSize(100, 80);
    } else {
      fixture.SetClientSize(600, 500);
    }
    for (const QScrollBar* bar : {&fixture.hSol(), &fixture.vSol()}) {
      QVERIFY(!bar->isEnabled());
      QCOMPARE(bar->maximum(), 0);
      QCOMPARE(bar->value(), 0);
    }
    QCOMPARE(fixture.picData().pos(), QPoint(0, 0));
    if (!smallerPicture) {
      QCOMPARE(fixture.picClip().geometry(), QRect(0, 0, 584, 484));
      QCOMPARE(fixture.vSol().geometry(), QRect(584, 0, 16, 484));
      QCOMPARE(fixture.hSol().geometry(), QRect(0, 484, 584, 16));
    }
  }

  void smallerOverflowPullsThePositionDown() {
    WindowFixture fixture;
    fixture.OpenPictureOfSize(1000, 100);
    fixture.hSol().setValue(fixture.hSol().maximum());
    QCOMPARE(fixture.picData().pos(), QPoint(-704, 0));
    // Open puts the new picture at the origin, then the lowered maximum pulls the bar down
    // and the picture follows it, to its end rather than to the origin.
    fixture.OpenPictureOfSize(400, 100);
    QCOMPARE(fixture.hSol().maximum(), 104);
    QCOMPARE(fixture.hSol().value(), 104);
    QCOMPARE(fixture.picData().pos(), QPoint(-104, 0));
  }

  void aWindowSmallerThanABarKeepsTheViewport() {
    WindowFixture fixture;
    fixture.OpenPictureOfSize(1000, 800);
    fixture.SetClientSize(200, 150);
    QCOMPARE(fixture.picClip().geometry(), QRect(0, 0, 184, 134));
    fixture.SetClientSize(10, 150);
    QCOMPARE(fixture.picClip().geometry(), QRect(0, 0, 184, 134));
    QCOMPARE(fixture.vSol().geometry(), QRect(184, 0, 16, 134));
  }

  void minimisedChangesNothingAndRestoreLaysOut() {
    WindowFixture fixture;
    fixture.OpenPictureOfSize(1000, 800);
    fixture.window().showMinimized();
    QTRY_VERIFY(fixture.window().isMinimized());
    const QSize frame = fixture.window().size() - fixture.clientArea().size();
    fixture.window().resize(QSize(500, 400) + frame);
    QCOMPARE(fixture.picClip().geometry(), QRect(0, 0, 296, 190));
    QCOMPARE(fixture.hSol().maximum(), 704);
    fixture.window().showNormal();
    QTRY_VERIFY(!fixture.window().isMinimized());
    QTRY_COMPARE(fixture.picClip().geometry(), QRect(0, 0, 484, 384));
    QCOMPARE(fixture.hSol().maximum(), 516);
  }

  // The wheel and the keys move the bars, and the picture follows the bars.
  void wheelAndKeysScrollThroughTheBars_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QPoint>("bars");
    // From both bars at 100; a wheel notch is three lines of 20 pixels, a key one line.
    QTest::newRow("wheel down") << "wheel down" << QPoint(100, 160);
    QTest::newRow("wheel up") << "wheel up" << QPoint(100, 40);
    QTest::newRow("shift+wheel down goes right") << "shift wheel down" << QPoint(160, 100);
    QTest::newRow("tilt wheel right") << "wheel right" << QPoint(160, 100);
    QTest::newRow("wheel over HSol moves HSol") << "wheel down on HSol" << QPoint(160, 100);
    QTest::newRow("wheel over VSol moves VSol") << "wheel down on VSol" << QPoint(100, 160);
    QTest::newRow("down arrow") << "Down" << QPoint(100, 120);
    QTest::newRow("left arrow") << "Left" << QPoint(80, 100);
    QTest::newRow("page down: one viewport") << "PgDown" << QPoint(100, 290);
    QTest::newRow("page up stops at the top") << "PgUp" << QPoint(100, 0);
    QTest::newRow("end") << "End" << QPoint(100, 610);
    QTest::newRow("home") << "Home" << QPoint(100, 0);
  }
  void wheelAndKeysScrollThroughTheBars() {
    QFETCH(QString, input);
    QFETCH(QPoint, bars);
    WindowFixture fixture;
    fixture.OpenPictureOfSize(1000, 800);
    fixture.hSol().setValue(100);
    fixture.vSol().setValue(100);

    const auto wheel = [&](QWidget& target, QPoint angle, Qt::KeyboardModifiers modifiers) {
      const QPointF at(target.width() / 2.0, target.height() / 2.0);
      QWheelEvent event(at, target.mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(&target, &event);
    };
    static const QMap<QString, int> keys = {{"Down", Qt::Key_Down}, {"Left", Qt::Key_Left},
                                            {"PgDown", Qt::Key_PageDown}, {"PgUp", Qt::Key_PageUp},
                                            {"End", Qt::Key_End},       {"Home", Qt::Key_Home}};
    if (input == "wheel down") wheel(fixture.picData(), {0, -120}, Qt::NoModifier);
    if (input == "wheel up") wheel(fixture.picData(), {0, 120}, Qt::NoModifier);
    if (input == "shift wheel down") wheel(fixture.picData(), {0, -120}, Qt::ShiftModifier);
    if (input == "wheel right") wheel(fixture.picData(), {-120, 0}, Qt::NoModifier);
    if (input == "wheel down on HSol") wheel(fixture.hSol(), {0, -120}, Qt::NoModifier);
    if (input == "wheel down on VSol") wheel(fixture.vSol(), {0, -120}, Qt::NoModifier);
    if (keys.contains(input)) QTest::keyClick(&fixture.window(), Qt::Key(keys[input]));

    QCOMPARE(QPoint(fixture.hSol().value(), fixture.vSol().value()), bars);
    QCOMPARE(fixture.picData().pos(), -bars);
  }

  void aDisabledBarIsNotMovedByWheelOrKeys() {
    WindowFixture fixture;
    fixture.OpenPictureOfSize(100, 100);
    QTest::keyClick(&fixture.window(), Qt::Key_Down);
    QTest::keyClick(&fixture.window(), Qt::Key_End);
    QCOMPARE(fixture.vSol().value(), 0);
    QCOMPARE(fixture.picData().pos(), QPoint(0, 0));
  }
};

LUMIKETT_UI_TEST_MAIN(LayoutTest)
#include "layout_test.moc"
