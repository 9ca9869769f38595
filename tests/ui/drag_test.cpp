// Dragging the picture with the mouse, through the real window offscreen: the picture follows
// the pointer, the bars follow as their thumbs would, and the pointer shows what a press does.
// Run at device pixel ratio 1 and 2 (the bars count device pixels, the pointer logical ones).
#include <QScrollBar>
#include <QTest>

#include <cmath>

#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"

using ui_test::WindowFixture;

namespace {

// The pointer at a point of the screen, with the left button held: sent to the widget that
// took the press, as the window system sends it, however far the picture under it moved.
void MoveTo(QWidget* grabber, QPoint global) { QTest::mouseMove(grabber, grabber->mapFromGlobal(global)); }

// Both bars, and where PicData lies in its viewport (in the box's pixels): a drag must leave
// the offset at the negated bar positions, as moving the bars does.
QString State(WindowFixture& fixture) {
  return QString("bars %1, %2; picture at %3, %4")
      .arg(fixture.HSol().value())
      .arg(fixture.VSol().value())
      .arg(fixture.PicData().PixelGeometry().left())
      .arg(fixture.PicData().PixelGeometry().top());
}
QString Want(int horizontal, int vertical) {
  return QString("bars %1, %2; picture at %3, %4").arg(horizontal).arg(vertical).arg(-horizontal).arg(-vertical);
}

Qt::CursorShape Pointer(const QWidget& widget) { return widget.cursor().shape(); }

}  // namespace

class DragTest final : public QObject {
  Q_OBJECT

 private slots:
  // A picture larger than the view both ways: the picture moves with the pointer, both bars
  // follow, and each stops at its end.
  void aDragMovesThePictureAndBothBars() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(900, 700));
    const double ratio = fixture.Window().devicePixelRatioF();
    const auto device = [ratio](int logical) { return static_cast<int>(std::lround(logical * ratio)); };
    const int h_max = fixture.HSol().maximum(), v_max = fixture.VSol().maximum();
    QVERIFY(h_max > device(100) && v_max > device(100));
    QWidget* picture = fixture.PicData().ClientArea();
    QCOMPARE(Pointer(*picture), Qt::OpenHandCursor);

    const QPoint start = picture->mapToGlobal(QPoint(120, 90));
    QTest::mousePress(picture, Qt::LeftButton, {}, picture->mapFromGlobal(start));
    QCOMPARE(Pointer(*picture), Qt::ClosedHandCursor);
    QCOMPARE(State(fixture), Want(0, 0));

    struct Step {
      QPoint by;  // the pointer from where it was pressed, in logical pixels
      int horizontal, vertical;
      const char* reason;
    };
    const Step steps[] = {
        {{-30, -20}, device(30), device(20), "left and up: the bars move right and down"},
        {{-45, 0}, device(45), 0, "back to the first row, further left"},
        {{-5000, -5000}, h_max, v_max, "far beyond the picture: each bar at its end"},
        {{10, 7}, 0, 0, "past the start: each bar at 0"},
        {{-1, -1}, device(1), device(1), "one logical pixel"},
    };
    for (const Step& step : steps) {
      MoveTo(picture, start + step.by);
      QVERIFY2(
          State(fixture) == Want(step.horizontal, step.vertical),
          qPrintable(
              QString("%1: got %2, want %3").arg(step.reason, State(fixture), Want(step.horizontal, step.vertical))));
      QCOMPARE(Pointer(*picture), Qt::ClosedHandCursor);
    }
    MoveTo(picture, start + QPoint(-60, -40));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, picture->mapFromGlobal(start + QPoint(-60, -40)));
    QCOMPARE(Pointer(*picture), Qt::OpenHandCursor);
    QCOMPARE(State(fixture), Want(device(60), device(40)));

    // The pointer alone moves nothing once the button is up; the next drag starts from the
    // bars as they are.
    MoveTo(picture, start);
    QCOMPARE(State(fixture), Want(device(60), device(40)));
    const QPoint again = picture->mapToGlobal(QPoint(50, 50));
    QTest::mousePress(picture, Qt::LeftButton, {}, picture->mapFromGlobal(again));
    MoveTo(picture, again + QPoint(20, 10));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, picture->mapFromGlobal(again + QPoint(20, 10)));
    QCOMPARE(State(fixture), Want(device(40), device(30)));

    // The bars, the wheel and the keys go on as before, and the offset with them.
    fixture.HSol().setValue(7);
    QTest::keyClick(&fixture.ClientArea(), Qt::Key_Down);
    QCOMPARE(fixture.PicData().PixelGeometry().topLeft(), QPoint(-7, -fixture.VSol().value()));
    QVERIFY(fixture.VSol().value() > device(30));
  }

  // Each row: a picture, where the press lands, and a drag that must move nothing. The
  // pointer shows the arrow wherever a press cannot drag.
  void pressesThatDoNotDrag_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("pointer");
    QTest::newRow("a picture that fits") << QSize(100, 80) << "picture" << int(Qt::LeftButton) << int(Qt::ArrowCursor);
    QTest::newRow("the view's background beside a wide picture")
        << QSize(900, 60) << "background" << int(Qt::LeftButton) << int(Qt::ArrowCursor);
    QTest::newRow("the right button on a large picture")
        << QSize(900, 700) << "picture" << int(Qt::RightButton) << int(Qt::OpenHandCursor);
  }
  void pressesThatDoNotDrag() {
    QFETCH(QSize, picture);
    QFETCH(QString, where);
    QFETCH(int, button);
    QFETCH(int, pointer);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(picture.width(), picture.height()));
    fixture.HSol().setValue(3);
    const QString before = State(fixture);
    QWidget* target = where == "picture" ? fixture.PicData().ClientArea() : fixture.PicClip().ClientArea();
    // Over the background: below the picture, inside the viewport.
    const QPoint at = where == "picture" ? QPoint(20, 20) : QPoint(20, fixture.PicClip().ClientArea()->height() - 10);
    QCOMPARE(int(Pointer(*target)), pointer);
    const auto pressed = static_cast<Qt::MouseButton>(button);
    QTest::mousePress(target, pressed, {}, at);
    QTest::mouseMove(target, at + QPoint(-40, -30));
    QCOMPARE(State(fixture), before);
    QTest::mouseRelease(target, pressed, {}, at + QPoint(-40, -30));
    QCOMPARE(int(Pointer(*target)), pointer);
  }

  // Only one bar to move: the hand still shows, and the drag moves that bar alone.
  void aPictureWiderThanTheViewDragsSideways() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(900, 60));
    QVERIFY(fixture.HSol().isEnabled() && !fixture.VSol().isEnabled());
    QWidget* picture = fixture.PicData().ClientArea();
    QCOMPARE(Pointer(*picture), Qt::OpenHandCursor);
    const QPoint start = picture->mapToGlobal(QPoint(30, 30));
    QTest::mousePress(picture, Qt::LeftButton, {}, picture->mapFromGlobal(start));
    MoveTo(picture, start + QPoint(-25, -25));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, picture->mapFromGlobal(start + QPoint(-25, -25)));
    const int moved = static_cast<int>(std::lround(25 * fixture.Window().devicePixelRatioF()));
    QCOMPARE(State(fixture), Want(moved, 0));
  }

  // The hand follows the layout: a window grown past the picture shows the arrow, and one
  // made small again the hand.
  void thePointerFollowsTheLayout() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(800, 600));  // larger than the first view at ratio 1 and 2
    QWidget* picture = fixture.PicData().ClientArea();
    QCOMPARE(Pointer(*picture), Qt::OpenHandCursor);
    QVERIFY(fixture.SetClientSize(900, 700));
    QVERIFY(!fixture.HSol().isEnabled() && !fixture.VSol().isEnabled());
    QCOMPARE(Pointer(*picture), Qt::ArrowCursor);
    QVERIFY(fixture.SetClientSize(312, 206));
    QCOMPARE(Pointer(*picture), Qt::OpenHandCursor);
  }
};

LUMIKETT_UI_TEST_MAIN(DragTest)
#include "drag_test.moc"
