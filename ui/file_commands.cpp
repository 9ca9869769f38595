// The File and Help commands of FrmMain, with the menu items and dialogs that run them.
#include <QAction>
#include <QElapsedTimer>
#include <QMenuBar>

#include <cerrno>
#include <cstdint>

#include <unistd.h>

#include "codec/gif_writer.h"
#include "codec/load_gif_picture.h"
#include "platform/pictures/picture_box_widget.h"
#include "platform/pictures/picture_loader.h"
#include "platform/reading/input_file.h"
#include "ui/about_box.h"
#include "ui/failure_reasons.h"
#include "ui/file_names.h"
#include "ui/frm_main.h"
#include "ui/message_box.h"
#include "ui/picture_surface.h"
#include "ui/seconds_format.h"
#include "ui/texts.h"
#include "ui/wait_pointer.h"

namespace ui {
namespace {

// A codec call under the wait pointer, timed from the moment the pointer is set (before the
// path or the picture is fetched) to its result, then its outcome: the success text with the
// seconds taken, or the failure text, to which the caller adds why. The pointer is back
// before the message can show.
template <typename Call>
CommandOutcome RunTimed(TextId success, TextId failure, Call call) {
  WaitPointer wait;
  QElapsedTimer clock;
  clock.start();
  const bool done = call();
  const auto elapsed = static_cast<float>(static_cast<double>(clock.nsecsElapsed()) / 1e9);
  wait.Restore();
  if (done) {
    const QString seconds = Text(TextId::kSecondsTaken).arg(FormatSeconds(elapsed));
    return {true, {Text(success) + u'\n' + seconds, MessageIcon::kInformation}};
  }
  return {false, {Text(failure), MessageIcon::kCritical}};
}

// A GIF by its name or by its first bytes, so that a damaged .gif still goes to our reader
// (and gets its message) and a GIF under another name is still read by it. The peek takes
// no lock and refuses a FIFO, so it can neither wait nor hang.
bool LooksLikeGif(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > 4 && QByteArray::fromStdString(name.substr(name.size() - 4)).toLower() == ".gif") return true;
  std::uint8_t start[4];
  return platform::ReadFirstBytes(path, start) &&
         QByteArray(reinterpret_cast<const char*>(start), 4).compare("GIF8", Qt::CaseInsensitive) == 0;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  char folder[4096];
  return ::getcwd(folder, sizeof folder) != nullptr ? std::string(folder) + "/" + path : path;
}

// Open's error box text: Qt's own words where the reader got the file (its translations make
// them Chinese, "不支持的图像格式" for a file that is no picture) and for a missing one
// ("文件未找到"); the window's where the file could not even be opened.
QString OpenFailureText(const platform::PictureLoadError& error) {
  if (!error.file_error || error.file_error == platform::FileError{ENOENT}) {
    return QString::fromStdString(error.description);
  }
  return OpenFailureReason(error.file_error);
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
  CDlgOpen.SetUp(Text(TextId::kOpenFilter), false);
  CDlgSave.SetUp(Text(TextId::kGifFilter), true);

  const auto add_item = [this](QMenu* menu, const char* name, const QString& caption, void (FrmMain::*command)(),
                               const QKeySequence& shortcut = {}) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, command);
  };
  const auto add_separator = [](QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
  };

  QMenu* mnuFile = menuBar()->addMenu(Text(TextId::kFileMenu));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuFile->setAccessibleName(Text(TextId::kFileMenuName));
  add_item(mnuFile, "mnuOpen", Text(TextId::kOpen), &FrmMain::mnuOpen_Click, QKeySequence(Qt::CTRL | Qt::Key_O));
  add_separator(mnuFile, "mnuSep0_0");
  add_item(mnuFile, "mnuLoad", Text(TextId::kLoadGif), &FrmMain::mnuLoad_Click, QKeySequence(Qt::CTRL | Qt::Key_L));
  add_item(mnuFile, "mnuSave", Text(TextId::kSaveGif), &FrmMain::mnuSave_Click, QKeySequence(Qt::CTRL | Qt::Key_S));
  add_separator(mnuFile, "mnuSep0_1");
  add_item(mnuFile, "mnuQuit", Text(TextId::kQuit), &FrmMain::mnuQuit_Click, QuitKey());

  QMenu* mnuHelp = menuBar()->addMenu(Text(TextId::kHelpMenu));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  mnuHelp->setAccessibleName(Text(TextId::kHelpMenuName));
  add_item(mnuHelp, "mnuAbout", Text(TextId::kAbout), &FrmMain::mnuAbout_Click);
}

void FrmMain::mnuOpen_Click() {
  if (!CDlgOpen.ShowOpen()) return;
  if (const CommandOutcome outcome = OpenFile(FileSystemPath(CDlgOpen.FileName())); !outcome.done) {
    Tell(outcome.message);
  }
}

CommandOutcome FrmMain::OpenFile(const std::string& path) {
  WaitPointer wait;
  platform::Picture picture;
  platform::PictureLoadError error;
  bool shown = platform::LoadPicture(path, picture, error);
  // Handed over: a translucent picture is composed over the view's colour in its own pixels.
  if (shown && !PicData->TakePicture(std::move(picture))) {
    error = {0, OpenOutOfMemoryReason().toStdString(), {}};  // the box could not hold the picture
    shown = false;
  }
  wait.Restore();
  if (!shown) {
    // Titled with the reader's error number: the text may be Qt's own wording, the number
    // names the failure exactly.
    return {false, {OpenFailureText(error), MessageIcon::kCritical, QString::number(error.number)}};
  }
  ShowFromTheCorner();
  return {true, {}};  // the picture says it
}

void FrmMain::mnuLoad_Click() {
  if (!CDlgSave.ShowOpen()) return;
  Tell(LoadGifFile(FileSystemPath(CDlgSave.FileName())).message);
}

CommandOutcome FrmMain::LoadGifFile(const std::string& path) {
  gif::GifReadResult read;
  CommandOutcome outcome =
      RunTimed(TextId::kLoaded, TextId::kLoadFailed, [&] { return gif::LoadGifPicture(path, *PicData, read); });
  if (!outcome.done) {
    outcome.message.detail = ReadFailureReason(read);
  } else if (const QString note = EarlyEndNote(read); !note.isEmpty()) {
    outcome.message.text += u'\n' + note;  // shown as far as the data went, as decode warns
  }
  // Before the message: while it shows, the view shows what it speaks of, the new picture
  // at the origin and the bars fitted to it.
  ShowFromTheCorner();
  return outcome;
}

void FrmMain::mnuSave_Click() {
  if (!CDlgSave.ShowSave()) return;
  gif::GifWriteResult written;
  bool empty = false;
  CommandOutcome outcome = RunTimed(TextId::kSaved, TextId::kSaveFailed, [&] {
    const platform::Picture picture = PicData->Image();
    // The writer cannot tell an empty view from a picture it failed to render; the user can.
    empty = picture.Width() == 0 || picture.Height() == 0;
    return gif::WriteGifFile(picture, FileSystemPath(CDlgSave.FileName()), written);
  });
  if (!outcome.done) {
    outcome.message.detail = empty ? NothingToSaveReason() : WriteFailureReason(written);
  } else if (const QString notes = SaveWarningNotes(written.warnings); !notes.isEmpty()) {
    outcome.message.text += u'\n' + notes;  // saved, but without what it could not keep
  }
  Tell(outcome.message);
}

void FrmMain::mnuQuit_Click() { close(); }

void FrmMain::mnuAbout_Click() { ShowAboutBox(this, windowTitle(), u'\n' + Text(TextId::kAboutText)); }

void FrmMain::ShowFile(const std::string& path, FileArrival arrival) {
  const std::string absolute = AbsolutePath(path);
  // The dialog shows the name as text; FileSystemPath finds its bytes again.
  if (LooksLikeGif(absolute)) {
    CDlgSave.SetFileName(ShownPath(absolute));
    const CommandOutcome outcome = LoadGifFile(absolute);
    // A viewer started on a file just shows it; a drop is a command and says how it went.
    if (!outcome.done || arrival == FileArrival::kDrop) Tell(outcome.message);
  } else {
    CDlgOpen.SetFileName(ShownPath(absolute));
    if (const CommandOutcome outcome = OpenFile(absolute); !outcome.done) Tell(outcome.message);
  }
}

void FrmMain::StartWith(const std::string& path) {
  // Read before the window shows, so that it opens at the picture's size; a failure's box
  // waits until the window is on screen.
  ShowFile(path, FileArrival::kCommandLine);
  FitToPicture();
  keep_on_screen_ = true;
  show();
  // A decoration Qt draws is known now, before the window's first frame: fitted with it,
  // the window the compositor first places is one that fits.
  FitToPicture();
}

}  // namespace ui
