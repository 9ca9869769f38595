// Reaching into the real window the way a user sees it: its parts by their names.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QScrollBar>
#include <QString>

#include <memory>

#include "platform/pictures/picture_box_widget.h"
#include "tests/support/corpus.h"
#include "ui/frm_main.h"

namespace ui_test {

// Its helpers return false, with the test's failure recorded, when they could not do what
// they say (helper_failure.h): a test checks each, QVERIFY(fixture.Show()).
class WindowFixture {
 public:
  WindowFixture();  // the window, not yet shown

  // Shows the window with its first size; true once it is on screen.
  [[nodiscard]] bool Show();
  // Starts the window as `lumikett FILE` does; true once it is on screen.
  [[nodiscard]] bool StartWith(const QString& file);

  ui::FrmMain& Window() { return *window_; }
  QWidget& ClientArea() const;
  platform::PictureBoxWidget& PicClip() const;
  platform::PictureBoxWidget& PicData() const;
  QScrollBar& HSol() const;
  QScrollBar& VSol() const;

  // Resizes the window so that the area below the menu bar has this size.
  [[nodiscard]] bool SetClientSize(int width, int height);
  // Puts a picture of this size into PicData through Open's path (a BMP file).
  [[nodiscard]] bool OpenPictureOfSize(int width, int height);
  // A file in the fixture's own folder; the folder itself for an empty name.
  QString Path(const QString& name) const;

 private:
  // Removed by the bytes of its names: QTemporaryDir leaves a file whose name is not UTF-8.
  testing_support::TemporaryFolder folder_;
  std::unique_ptr<ui::FrmMain> window_;
  int opened_ = 0;
};

// A picture whose every pixel differs from its neighbours, so a shift or a scaling shows.
QImage PatternImage(int width, int height);

// A GIF of this size whose pixels are all index 0.
void WriteGif(const QString& path, int width, int height);

}  // namespace ui_test
