#pragma once

#include <QMainWindow>

#include "ui/common_dialog.h"

class QAction;
class QScrollBar;

namespace platform {
class PictureBoxWidget;
}

namespace ui {

// The one window: a viewport (PicClip) holding the picture surface (PicData), a scroll bar
// at its right (VSol) and one below it (HSol), and the File and Help menus. Scrolling moves
// PicData inside PicClip, so that PicData's offset is the negated position of the bars.
class FrmMain final : public QMainWindow {
  Q_OBJECT

 public:
  explicit FrmMain(QWidget* parent = nullptr);
  ~FrmMain() override;

  // A file named on the command line: a GIF goes through Load GIF's path (our codec),
  // anything else through Open's, with the same messages as the menu commands.
  void ShowFile(const QString& path);

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The menus with their commands and the dialogs those commands show (file_commands.cpp).
  void CreateCommands();

  // FrmMain Resize: places the viewport and the bars, and gives each bar the range of
  // its axis' overflow. Also run after Open and Load GIF.
  void FrmMain_Resize();
  void HSol_Change(int value);
  void VSol_Change(int value);
  // Moves a bar as the keyboard and the wheel do: within its range, never while disabled.
  static void ScrollBy(QScrollBar* bar, int pixels);
  // What an arrow key or one line of the wheel scrolls, in the bars' device pixels.
  int LineStep() const;
  bool Wheel(QWheelEvent* event, QScrollBar* onBar);

  void mnuOpen_Click();
  void mnuLoad_Click();
  void mnuSave_Click();
  void mnuQuit_Click();
  void mnuAbout_Click();
  // Open and Load GIF once a file has been chosen.
  void OpenFile(const QString& path);
  void LoadGifFile(const QString& path);

  QWidget* clientArea_;
  platform::PictureBoxWidget* PicClip;
  platform::PictureBoxWidget* PicData;
  QScrollBar* VSol;
  QScrollBar* HSol;
  CommonDialog CDlgOpen;
  CommonDialog CDlgSave;  // shared by Load GIF and Save GIF, so they offer each other's file
};

}  // namespace ui
