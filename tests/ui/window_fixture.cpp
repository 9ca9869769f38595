/*
 * Drives the real main window for tests and makes the picture files they feed it. The window is
 * built in the constructor but stays hidden until Show or StartWith, which wait for it to be
 * exposed. Parts are looked up afresh by object name on each access, and the helpers that resize
 * or open compare what those parts then report with what was asked. On a mismatch or a timeout the
 * result of Fail becomes the helper's own return value.
 */
#include "tests/ui/window_fixture.h"

#include <QFile>
#include <QSize>
#include <QTest>

#include "tests/support/corpus.h"
#include "tests/support/gif_builder.h"
#include "tests/ui/helper_failure.h"

namespace ui_test {

WindowFixture::WindowFixture() : window_(std::make_unique<ui::FrmMain>()) {}

bool WindowFixture::Show() {
  window_->show();
  return QTest::qWaitForWindowExposed(window_.get()) || Fail("the window never came on screen");
}

bool WindowFixture::StartWith(const QString& file) {
  window_->StartWith(QFile::encodeName(file).toStdString());
  return QTest::qWaitForWindowExposed(window_.get()) ||
         Fail("the window started with " + file + " never came on screen");
}

QString WindowFixture::Path(const QString& name) const {
  const QString folder = QFile::decodeName(QByteArray::fromStdString(folder_.Path()));
  return name.isEmpty() ? folder : folder + "/" + name;
}

// Searches children at any depth; a child with the name but another type counts as missing. qFatal
// ends the test program, so callers can use the reference unchecked.
template <typename T>
static T& Named(QObject& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  if (child == nullptr) qFatal("the window has no %s", name);
  return *child;
}

QWidget& WindowFixture::ClientArea() const { return Named<QWidget>(*window_, "ClientArea"); }
platform::PictureBoxWidget& WindowFixture::PicClip() const {
  return Named<platform::PictureBoxWidget>(*window_, "PicClip");
}
platform::PictureBoxWidget& WindowFixture::PicData() const {
  return Named<platform::PictureBoxWidget>(*window_, "PicData");
}
QScrollBar& WindowFixture::HSol() const { return Named<QScrollBar>(*window_, "HSol"); }
QScrollBar& WindowFixture::VSol() const { return Named<QScrollBar>(*window_, "VSol"); }

static QString Text(QSize size) { return QString("%1 x %2").arg(size.width()).arg(size.height()); }

bool WindowFixture::SetClientSize(int width, int height) {
  const QSize want(width, height);
  // What the window takes beyond the client area: a window of 800 x 630 around an area of 800 x
  // 600 gives 0 x 30, so asking for 300 x 200 resizes the window to 300 x 230.
  const QSize frame = window_->size() - ClientArea().size();
  window_->resize(want + frame);
  // The layout may follow only once events run, so this processes them until the size matches or
  // the wait times out.
  if (QTest::qWaitFor([&] { return ClientArea().size() == want; })) return true;
  return Fail("the area below the menu bar is " + Text(ClientArea().size()) + ", want " + Text(want));
}

bool WindowFixture::OpenPictureOfSize(int width, int height) {
  const QSize want(width, height);
  // The counter gives each call a new file name, picture1.bmp, then picture2.bmp.
  const QString path = Path(QString("picture%1.bmp").arg(++opened_));
  if (!PatternImage(width, height).save(path, "BMP")) return Fail("cannot write " + path);
  window_->ShowFile(QFile::encodeName(path).toStdString(), ui::FrmMain::FileArrival::kCommandLine);
  const QSize got = PicData().PixelGeometry().size();
  return got == want || Fail("PicData holds " + Text(got) + " pixels after Open of a picture of " + Text(want));
}

QImage PatternImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Stepping right adds 37 to red modulo 256, stepping down adds 59 to green: pixel (7, 0) has
      // red 259 & 255 = 3, green 0 and blue 77.
      image.setPixel(x, y, qRgb((x * 37) & 255, (y * 59) & 255, ((x + y) * 11) & 255));
    }
  }
  return image;
}

void WriteGif(const QString& path, int width, int height) {
  testing_support::Indices picture;
  picture.width = width;
  picture.height = height;
  // The cast widens the product before it is computed, so large sizes do not overflow int.
  picture.rows.assign(static_cast<std::size_t>(width) * height, 0);
  testing_support::WriteFileBytes(QFile::encodeName(path).toStdString(), testing_support::EncodeToGifFile(picture));
}

}  // namespace ui_test
