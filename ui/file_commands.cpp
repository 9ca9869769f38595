// The File and Help commands of FrmMain, with the menu items and dialogs that run them.
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>

#include "codec/gif_writer.h"
#include "codec/load_gif_picture.h"
#include "platform/picture_box_widget.h"
#include "platform/picture_loader.h"
#include "ui/about_box.h"
#include "ui/frm_main.h"
#include "ui/message_box.h"
#include "ui/seconds_format.h"
#include "ui/wait_pointer.h"

namespace ui {
namespace {

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A codec call under the wait pointer, timed from the moment the pointer is set (before the
// path or the picture is fetched) to its result, then its outcome: the success text with the
// seconds taken, or the failure text. The pointer is back before the message can show.
template <typename Call>
CommandOutcome RunTimed(const QString& success, const QString& failure, Call call) {
  WaitPointer wait;
  QElapsedTimer clock;
  clock.start();
  const bool done = call();
  const auto elapsed = static_cast<float>(static_cast<double>(clock.nsecsElapsed()) / 1e9);
  wait.Restore();
  if (done) {
    return {true, {success + QStringLiteral("\n时间：") + FormatSeconds(elapsed), MessageIcon::Information}};
  }
  return {false, {failure, MessageIcon::Critical}};
}

// A GIF by its name or by its first bytes, so that a damaged .gif still goes to our reader
// (and gets its message) and a GIF under another name is still read by it.
bool LooksLikeGif(const QString& path) {
  if (QFileInfo(path).suffix().compare(QStringLiteral("gif"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  QFile file(path);
  return file.open(QIODevice::ReadOnly) &&
         file.read(4).compare(QByteArrayLiteral("GIF8"), Qt::CaseInsensitive) == 0;
}

// The desktop's Quit key. Only themes with X11 key bindings name one (Ctrl+Q); the bare
// platforms (offscreen, minimal) name none, and there the window still has Ctrl+Q.
QKeySequence QuitKey() {
  const QList<QKeySequence> bound = QKeySequence::keyBindings(QKeySequence::Quit);
  return bound.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : bound.first();
}

}  // namespace

void FrmMain::CreateCommands() {
  // Dialog set-up: each dialog's one file type, and the shared one refuses what it could
  // not write.
  CDlgOpen.SetUp(QStringLiteral("图像文件 (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif"), false);
  CDlgSave.SetUp(QStringLiteral("GIF文件 (*.gif)|*.gif"), true);

  const auto addItem = [this](QMenu* menu, const char* name, const QString& caption,
                              void (FrmMain::*command)(), const QKeySequence& shortcut = {}) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, command);
  };
  const auto addSeparator = [](QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
  };

  QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  addItem(mnuFile, "mnuOpen", QStringLiteral("打开(&O)"), &FrmMain::mnuOpen_Click,
          QKeySequence(Qt::CTRL | Qt::Key_O));
  addSeparator(mnuFile, "mnuSep0_0");
  addItem(mnuFile, "mnuLoad", QStringLiteral("加载GIF(&L)"), &FrmMain::mnuLoad_Click,
          QKeySequence(Qt::CTRL | Qt::Key_L));
  addItem(mnuFile, "mnuSave", QStringLiteral("保存GIF(&S)"), &FrmMain::mnuSave_Click,
          QKeySequence(Qt::CTRL | Qt::Key_S));
  addSeparator(mnuFile, "mnuSep0_1");
  addItem(mnuFile, "mnuQuit", QStringLiteral("退出(&Q)"), &FrmMain::mnuQuit_Click, QuitKey());

  QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  addItem(mnuHelp, "mnuAbout", QStringLiteral("关于(&A)"), &FrmMain::mnuAbout_Click);
}

void FrmMain::mnuOpen_Click() {
  if (!CDlgOpen.ShowOpen()) return;
  if (const std::optional<Message> failure = OpenFile(CDlgOpen.FileName())) Tell(*failure);
}

std::optional<Message> FrmMain::OpenFile(const QString& path) {
  WaitPointer wait;
  platform::Picture picture;
  platform::PictureLoadError error;
  bool shown = platform::LoadPicture(LocalPath(path), picture, error);
  if (shown && !PicData->SetPicture(picture)) {
    error = {0, "内存不足"};  // the box could not hold the picture
    shown = false;
  }
  wait.Restore();
  if (!shown) {
    return Message{QString::fromStdString(error.description), MessageIcon::Critical,
                   QString::number(error.number)};
  }
  PicData->Move(0, 0);
  FrmMain_Resize();
  return std::nullopt;
}

void FrmMain::mnuLoad_Click() {
  if (!CDlgSave.ShowOpen()) return;
  Tell(LoadGifFile(CDlgSave.FileName()).message);
}

CommandOutcome FrmMain::LoadGifFile(const QString& path) {
  const CommandOutcome outcome = RunTimed(QStringLiteral("加载成功！"), QStringLiteral("加载失败！"), [&] {
    return gif::LoadGifPicture(LocalPath(path), *PicData);
  });
  // Before the message: while it shows, the view shows what it speaks of, the new picture
  // at the origin and the bars fitted to it.
  PicData->Move(0, 0);
  FrmMain_Resize();
  return outcome;
}

void FrmMain::mnuSave_Click() {
  if (!CDlgSave.ShowSave()) return;
  Tell(RunTimed(QStringLiteral("保存成功！"), QStringLiteral("保存失败！"), [&] {
         return gif::WriteGifFile(PicData->Image(), LocalPath(CDlgSave.FileName()));
       }).message);
}

void FrmMain::mnuQuit_Click() { close(); }

void FrmMain::mnuAbout_Click() {
  ShowAboutBox(this, windowTitle(), QStringLiteral("\n作者：Ostrevi"));
}

void FrmMain::ShowFile(const QString& path, FileArrival arrival) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (LooksLikeGif(absolute)) {
    CDlgSave.SetFileName(absolute);
    const CommandOutcome outcome = LoadGifFile(absolute);
    // A viewer started on a file just shows it; a drop is a command and says how it went.
    if (!outcome.done || arrival == FileArrival::kDrop) Tell(outcome.message);
  } else {
    CDlgOpen.SetFileName(absolute);
    if (const std::optional<Message> failure = OpenFile(absolute)) Tell(*failure);
  }
}

void FrmMain::StartWith(const QString& path) {
  // Read before the window shows, so that it opens at the picture's size; a failure's box
  // waits until the window is on screen.
  ShowFile(path, FileArrival::kCommandLine);
  FitToPicture();
  keepOnScreen_ = true;
  show();
}

}  // namespace ui
