// The window on a screen of device pixel ratio 2 (the suite runs with QT_SCALE_FACTOR=2): a
// picture is shown one image pixel per device pixel, never scaled, and the view scrolls to
// the device pixel, odd positions included.
#include <QAction>
#include <QFile>
#include <QScrollBar>
#include <QTest>

#include "tests/ui/modal_script.h"

#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"

using ui_test::WindowFixture;

class HighDensityTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QCOMPARE(fixture.Window().devicePixelRatioF(), 2.0);
  }

  void aPictureTakesItsOwnPixels() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    // The first client area is 312 x 206 logical pixels: the viewport 296 x 190, in device
    // pixels 592 x 380.
    QCOMPARE(fixture.PicClip().PixelGeometry(), QRect(0, 0, 592, 380));
    QVERIFY(fixture.OpenPictureOfSize(1001, 801));
    QCOMPARE(fixture.PicData().PixelGeometry(), QRect(0, 0, 1001, 801));
    QCOMPARE(fixture.HSol().maximum(), 1001 - 592);
    QCOMPARE(fixture.HSol().pageStep(), 592);
    QCOMPARE(fixture.VSol().maximum(), 801 - 380);
    QCOMPARE(fixture.VSol().pageStep(), 380);
  }

  // What the viewport shows, device pixel by device pixel, at bar positions odd and even.
  void theViewShowsThePictureUnscaled_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::newRow("at the origin") << 0 << 0;
    QTest::newRow("odd positions") << 123 << 45;
    QTest::newRow("even positions") << 200 << 100;
    QTest::newRow("both bars at their odd ends") << 409 << 421;
  }
  void theViewShowsThePictureUnscaled() {
    QFETCH(int, left);
    QFETCH(int, top);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(1001, 801));
    fixture.HSol().setValue(left);
    fixture.VSol().setValue(top);
    QCOMPARE(fixture.PicData().PixelGeometry().topLeft(), QPoint(-left, -top));
    const QImage shown = fixture.PicClip().grab().toImage();
    QCOMPARE(shown.size(), QSize(592, 380));
    const QImage picture = ui_test::PatternImage(1001, 801);
    for (const QPoint at : {QPoint(0, 0), QPoint(1, 1), QPoint(591, 379), QPoint(300, 17)}) {
      QCOMPARE(QColor(shown.pixel(at)), QColor(picture.pixel(at + QPoint(left, top))));
    }
  }

  // A picture of odd size ends within a logical pixel: the rest of that pixel is viewport.
  void theLastHalfPixelShowsTheViewport() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(301, 201));
    const QImage shown = fixture.PicClip().grab().toImage();
    const QImage picture = ui_test::PatternImage(301, 201);
    QCOMPARE(QColor(shown.pixel(300, 200)), QColor(picture.pixel(300, 200)));
    const QColor workspace = QColor::fromRgb(fixture.PicClip().BackColor());
    QCOMPARE(QColor(shown.pixel(301, 100)), workspace);
    QCOMPARE(QColor(shown.pixel(100, 201)), workspace);
  }

  // After a large picture was scrolled to its end, the box of a Load GIF shows over the new
  // picture already painted at the origin, not over the grey of an old offset.
  void theBoxOfLoadGifShowsOverTheNewPicture() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(1001, 801));
    fixture.HSol().setValue(fixture.HSol().maximum());
    fixture.VSol().setValue(fixture.VSol().maximum());
    const QString gif = fixture.Path("small.gif");
    ui_test::WriteGif(gif, 100, 80);
    QImage shown;
    ui_test::Message message;
    ui_test::ModalScript script;
    script.Then(ui_test::ChooseFile(gif)).Then([&](QWidget* modal) {
      shown = fixture.PicClip().grab().toImage();
      ui_test::Acknowledge (&message)(modal);
    });
    fixture.Window().findChild<QAction*>("mnuLoad")->trigger();
    QVERIFY(ui_test::WentAsScripted(script));
    QCOMPARE(message.text.split('\n').value(0), QString("加载成功！"));
    const QColor colour = QImage(gif).pixelColor(0, 0);
    QCOMPARE(QColor(shown.pixel(0, 0)), colour);
    QCOMPARE(QColor(shown.pixel(99, 79)), colour);
    QCOMPARE(QColor(shown.pixel(100, 80)), QColor::fromRgb(fixture.PicClip().BackColor()));
  }

  void keysScrollTheSameDistanceAsAtRatioOne() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QVERIFY(fixture.OpenPictureOfSize(1001, 801));
    QTest::keyClick(&fixture.ClientArea(), Qt::Key_Right);
    QCOMPARE(fixture.HSol().value(), 40);  // 20 logical pixels
    QCOMPARE(fixture.PicData().PixelGeometry().left(), -40);
  }
};

LUMIKETT_UI_TEST_MAIN(HighDensityTest)
#include "high_density_test.moc"
