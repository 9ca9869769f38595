#pragma once

#include <QMainWindow>

#include <optional>
#include <string>
#include <vector>

#include "ui/common_dialog.h"
#include "ui/message_box.h"

class QAction;
class QScrollBar;
class QWheelEvent;

namespace platform {
class PictureBoxWidget;
}

namespace ui {

class ClientArea;
class FocusFrame;
class PictureSurface;
class ViewScrollBar;

// What a command ends with: whether it did its work, and the box that says so.
struct CommandOutcome {
  bool done = false;
  Message message;
};

// The one window: a viewport (PicClip) holding the picture surface (PicData), a scroll bar
// at its right (VSol) and one below it (HSol), and the File and Help menus. Scrolling moves
// PicData inside PicClip, so that PicData's offset is the negated position of the bars.
class FrmMain final : public QMainWindow {
  Q_OBJECT

 public:
  explicit FrmMain(QWidget* parent = nullptr);
  ~FrmMain() override;

  // How a file reaches the window other than through its dialogs.
  enum class FileArrival {
    kCommandLine,  // shown as a viewer shows it: only a failure gets a box
    kDrop,         // a user command: the boxes of the menu command
  };
  // A GIF goes through Load GIF's path (our codec), anything else through Open's, and the
  // dialog that would have chosen the file offers it next time.
  // `path` is the name's bytes, opened exactly as given.
  void ShowFile(const std::string& path, FileArrival arrival);
  // `lumikett FILE`: the picture is put in first, the window sized to it and then shown.
  void StartWith(const std::string& path);

 protected:
  // The keys back to the window when the boxes and dialogs over it have closed
  // (boxes_on_screen.cpp).
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The keys and the wheel that scroll the view, from the view and, for the arrows and the
  // wheel, from its bars (ViewScrollBar) and the picture (PictureSurface).
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // The native window's Expose (boxes_on_screen.cpp), and the drags it is handed before the
  // widgets (file_drop.cpp).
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
  bool Wheel(QWheelEvent* event, QScrollBar* on_bar);
  // The view's accessible name, after each Open and Load GIF.
  void NameView();
  // After Open and Load GIF: the picture at the origin with both bars at 0, the layout run
  // for it, and the view named after it.
  void ShowFromTheCorner();

  void mnuOpen_Click();
  void mnuLoad_Click();
  void mnuSave_Click();
  void mnuQuit_Click();
  void mnuAbout_Click();
  // Open and Load GIF once a file has been chosen. Open's box is for a failure only: the
  // picture shows its success.
  CommandOutcome OpenFile(const std::string& path);
  CommandOutcome LoadGifFile(const std::string& path);

  // A client area that shows the whole picture with the bars beside it, as far as the
  // screen allows, and never smaller than the first one.
  void FitToPicture();
  // Once the window is on screen, a FILE start's frame is known: keep it on the screen.
  void KeepOnScreen();
  // Every box goes through here: it is shown over the window once the window is on screen
  // (until then it waits), after the view has been painted as it now is.
  void Tell(const Message& message);
  bool IsOnScreen() const;
  // Each time the window is exposed: the waiting boxes, after a FILE start's check of the
  // frame.
  void CameOnScreen();

  ClientArea* client_area_;
  FocusFrame* focus_frame_;
  platform::PictureBoxWidget* PicClip;
  PictureSurface* PicData;
  ViewScrollBar* VSol;
  ViewScrollBar* HSol;
  CommonDialog CDlgOpen;
  CommonDialog CDlgSave;          // shared by Load GIF and Save GIF, so they offer each other's file
  std::vector<Message> waiting_;  // boxes for when the window is on screen
  bool watching_exposure_ = false;
  bool keep_on_screen_ = false;
};

}  // namespace ui
