// The window's Load GIF (a dropped GIF), Open (a dropped PNG) and Save GIF (the menu, over an
// old file that keeps much) with each of their file calls failed in turn, offscreen, in this
// process with the fault shim preloaded (the program re-executes itself with it). As for the
// command line: a normal run is logged first and every call is then failed with each error
// its kind can give. A run holds when it ends as the normal run did (the same picture in the
// view, the same saved file keeping all the old one kept, the same box) or shows one failure
// box whose reason is the table's Chinese for the cause, with the view or the old file and
// its folder as they were. EINTR and a short read or write must end as the normal run did; a
// refused fchown (EPERM), an attribute only root may set and a folder that cannot be synced
// must save, with one more line in the success box that says so.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QRgb>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "codec/gif_errors.h"
#include "platform/pictures/qt_picture.h"
#include "tests/support/corpus.h"
#include "tests/support/gif_builder.h"
#include "tests/syscalls/fault_plan.h"
#include "tests/syscalls/fault_sweep.h"
#include "tests/ui/window_fixture.h"
#include "ui/application.h"
#include "ui/failure_reasons.h"

namespace {

using fault_sweep::Call;
using fault_sweep::Difference;
using fault_sweep::Expectation;
using fault_sweep::FileState;
using fault_sweep::LeftAsBefore;
using fault_sweep::SavedAsNormal;
using fault_sweep::StateOf;
using testing_support::Bytes;
using testing_support::TemporaryFolder;

void (*reload_shim)() = nullptr;

void Arm(const std::string& folder, const std::string& log, const std::string& fail, bool named) {
  ::setenv(fault_plan::kFolder, folder.c_str(), 1);
  ::setenv(fault_plan::kLog, log.c_str(), 1);
  if (fail.empty()) {
    ::unsetenv(fault_plan::kFail);
  } else {
    ::setenv(fault_plan::kFail, fail.c_str(), 1);
  }
  ::setenv(fault_plan::kNoUnnamedFiles, named ? "1" : "0", 1);
  reload_shim();
}

void Disarm() {
  ::unsetenv(fault_plan::kFolder);
  ::unsetenv(fault_plan::kFail);
  reload_shim();
}

Bytes NoiseGif() {
  std::mt19937 random(7);
  testing_support::Indices picture{256, 300, Bytes(256 * 300)};
  for (std::uint8_t& index : picture.rows) index = static_cast<std::uint8_t>(random());
  return testing_support::EncodeToGifFile(picture);
}

QImage NoiseImage() {
  std::mt19937 random(11);
  // 256 colours, so that the GIF keeps them all without the quantiser's time.
  QImage image(240, 250, QImage::Format_Indexed8);
  QList<QRgb> colours;
  for (int i = 0; i < 256; ++i) colours << qRgb(i, (i * 7) % 256, 255 - i);
  image.setColorTable(colours);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, static_cast<uint>(random() % 256));
  }
  return image;
}

struct Box {
  QString text;
  QString reason;
};

// Answers what the command shows while it runs: the save dialog (with `path`, arming the
// shim just before it closes, so that nothing of the dialog's own is counted) and every
// message box, which it records and closes.
class Answerer final : public QObject {
 public:
  explicit Answerer(std::function<void()> arm, QString path = {}) : arm_(std::move(arm)), path_(std::move(path)) {
    connect(&timer_, &QTimer::timeout, this, &Answerer::Poll);
    timer_.start(2);
  }
  std::vector<Box> boxes;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == answered_) return;
    answered_ = modal;
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      // Typed, as a user types it: the file the dialog offered is no longer the choice.
      if (auto* list = dialog->findChild<QListView*>("listView")) list->clearSelection();
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path_);
      arm_();
      static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
      return;
    }
    // The command's calls are over once it tells its outcome; what the event loop does
    // while the box shows (a dialog's folder model catching up) is none of them.
    Disarm();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) boxes.push_back({box->text(), box->informativeText()});
    QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
  }

  QTimer timer_;
  std::function<void()> arm_;
  QString path_;
  QPointer<QWidget> answered_;
};

enum class Command { kLoadGif, kOpen, kSaveGif };

struct Outcome {
  std::vector<Box> boxes;
  QImage view;
  FileState before, out;
  std::vector<std::string> entries;
  std::vector<Call> calls;
};

QString FirstLine(const QString& text) { return text.section(u'\n', 0, 0); }

class WindowSweep {
 public:
  WindowSweep(Command command, bool named) : command_(command), named_(named) {
    shown_ = fixture_.Show();
    // Before each load or open the view shows this, so that a failure can be seen to keep it.
    earlier_ = scratch_.File("earlier.bmp");
    ui_test::PatternImage(40, 30).save(QString::fromStdString(earlier_), "BMP");
    noise_png_ = scratch_.File("noise.png");
    NoiseImage().save(QString::fromStdString(noise_png_), "PNG");
    if (command_ == Command::kSaveGif) {
      // Saved from the rows a loaded GIF lends, as the window saves a GIF it loaded.
      testing_support::WriteFileBytes(scratch_.File("shown.gif"), NoiseGif());
      fixture_.Window().ShowFile(scratch_.File("shown.gif"), ui::FrmMain::FileArrival::kCommandLine);
    }
  }

  Outcome Run(const std::string& fail) {
    TemporaryFolder work;
    const std::string log = scratch_.File("calls");
    std::remove(log.c_str());
    const auto arm = [&] { Arm(work.Path(), log, fail, named_); };
    Outcome outcome;
    if (command_ == Command::kSaveGif) {
      const std::string out = work.File("out.gif");
      testing_support::WriteFileBytes(out, Bytes(5000, 0x4F));
      const auto permissions = named_ ? fault_sweep::Permissions::kModeOnly : fault_sweep::Permissions::kAcl;
      if (const std::string problem = fault_sweep::GiveTraits(out, permissions); !problem.empty()) {
        qWarning("cannot give the old OUT its traits: %s", problem.c_str());
      }
      outcome.before = StateOf(out);
      Answerer answerer(arm, QString::fromStdString(out));
      fixture_.Window().findChild<QAction*>("mnuSave")->trigger();
      Disarm();
      outcome.boxes = answerer.boxes;
      outcome.out = StateOf(out);
    } else {
      const bool gif = command_ == Command::kLoadGif;
      const std::string in = work.File(gif ? "in.gif" : "in.png");
      testing_support::WriteFileBytes(in, gif ? NoiseGif() : testing_support::ReadFileBytes(noise_png_));
      fixture_.Window().ShowFile(earlier_, ui::FrmMain::FileArrival::kCommandLine);
      Answerer answerer([] {});
      arm();
      fixture_.Window().ShowFile(in, ui::FrmMain::FileArrival::kDrop);
      Disarm();
      outcome.boxes = answerer.boxes;
    }
    outcome.view = platform::ImageOf(fixture_.PicData().Image());
    outcome.calls = fault_sweep::ReadLog(log);
    outcome.entries = testing_support::FolderEntries(work.Path());
    return outcome;
  }

  bool Check() {
    if (!shown_) return false;  // the fixture has said so
    const Outcome normal = Run("");
    if (normal.calls.empty()) return Fail("the shim saw no call: " + Describe(normal.boxes));
    if (!Succeeded(normal)) return Fail("the normal run failed: " + Describe(normal.boxes));
    if (const std::string leaks = fault_sweep::InheritedDescriptors(normal.calls); !leaks.empty()) return Fail(leaks);
    if (command_ == Command::kSaveGif) {
      if (const std::string lost = Difference(normal.out, normal.before, false, false); !lost.empty()) {
        return Fail("the normal save lost what the old file kept: " + lost);
      }
      if (const std::string problem = fault_sweep::SyncProblems(normal.calls, "out.gif"); !problem.empty()) {
        return Fail(problem);
      }
    }
    const std::size_t placed = fault_sweep::PlacingCall(normal.calls, "out.gif");

    fault_sweep::Tally tally(Name());
    QStringList problems;
    for (std::size_t i = 0; i < normal.calls.size(); ++i) {
      const Call& call = normal.calls[i];
      for (const int failure : fault_sweep::FailuresFor(call.kind)) {
        const Outcome run = Run(fault_sweep::FailurePlan(i + 1, failure));
        const std::string why = Judge(call, failure, fault_sweep::Expect(call, failure, i, placed), run, i, normal);
        tally.Count(call.kind, why.empty());
        if (!why.empty()) {
          problems << QString("call %1 (%2 %3 %4) %5: %6")
                          .arg(i + 1)
                          .arg(QString::fromStdString(call.kind), QString::fromStdString(call.object),
                               QString::fromStdString(call.detail),
                               QString::fromStdString(fault_sweep::FailureName(failure)), QString::fromStdString(why));
        }
      }
    }
    if (problems.isEmpty()) return true;
    return Fail(QString("%1 points did not hold:\n  %2").arg(problems.size()).arg(problems.join("\n  ")).toStdString());
  }

 private:
  std::string Name() const {
    switch (command_) {
      case Command::kLoadGif: return "window Load GIF";
      case Command::kOpen: return "window Open";
      case Command::kSaveGif: return named_ ? "window Save GIF, named temporary" : "window Save GIF over an old file";
    }
    return "";
  }

  bool Fail(const std::string& why) {
    QTest::qFail(why.c_str(), __FILE__, __LINE__);
    return false;
  }

  static std::string Describe(const std::vector<Box>& boxes) {
    std::string text;
    for (const Box& box : boxes) text += "[" + box.text.toStdString() + " / " + box.reason.toStdString() + "] ";
    return boxes.empty() ? "no box" : text;
  }

  // Open says nothing when it succeeds; Load GIF and Save GIF say so in their box.
  bool Succeeded(const Outcome& run) const {
    if (command_ == Command::kOpen) return run.boxes.empty();
    const QString done = command_ == Command::kLoadGif ? "加载成功！" : "保存成功！";
    return run.boxes.size() == 1 && FirstLine(run.boxes[0].text) == done;
  }

  QString Reason(int failure) const {
    switch (command_) {
      case Command::kLoadGif: {
        gif::GifReadResult read;
        read.failure = gif::GifReadFailure::kFile;
        read.file_error = {failure};
        return ui::ReadFailureReason(read);
      }
      case Command::kOpen: return ui::OpenFailureReason({failure});
      case Command::kSaveGif: {
        gif::GifWriteResult write;
        write.failure = gif::GifWriteFailure::kFile;
        write.file_error = {failure};
        return ui::WriteFailureReason(write);
      }
    }
    return {};
  }

  std::string Judge(const Call& call, int failure, const Expectation& expect, const Outcome& run, std::size_t index,
                    const Outcome& normal) const {
    if (const std::string missed = fault_sweep::Reached(run.calls, call, index); !missed.empty()) return missed;
    const std::string boxes = Describe(run.boxes);
    if (Succeeded(run)) {
      if (run.view != normal.view) return "done, but the view shows another picture than a normal run: " + boxes;
      if (run.entries != normal.entries) return "done, but the folder holds other files than a normal run leaves";
      if (command_ != Command::kSaveGif) return "";
      if (const std::string wrong = SavedAsNormal(run.out, normal.out, run.before, expect.warning); !wrong.empty()) {
        return wrong;
      }
      const QStringList lines = run.boxes[0].text.split(u'\n');
      const QStringList usual = normal.boxes[0].text.split(u'\n');
      if (expect.warning.empty()) {
        return lines.size() == usual.size() ? "" : "saved, but the box says more than a normal run's: " + boxes;
      }
      QString marker = QString::fromStdString(expect.warning);
      if (expect.warning == "owner") marker = "所有者";
      if (expect.warning == "folder sync") marker = Reason(failure).chopped(1);  // without its full stop
      if (lines.size() != usual.size() + 1 || !lines.last().contains(marker)) {
        return "saved, but the box has no line that says what it could not do (\"" + marker.toStdString() +
               "\"): " + boxes;
      }
      return "";
    }
    if (expect.must_succeed) return "failed where the call is retried or completed: " + boxes;
    if (!expect.warning.empty()) return "failed where the save may go on with a warning: " + boxes;
    if (run.boxes.size() != 1) return "not one box: " + boxes;
    const Box& box = run.boxes[0];
    const QString want = Reason(failure);
    const bool says_why = command_ == Command::kOpen
                              ? box.text == want
                              : FirstLine(box.text) == (command_ == Command::kLoadGif ? "加载失败！" : "保存失败！") &&
                                    box.reason == want;
    if (!says_why) return "the box does not give the reason \"" + want.toStdString() + "\": " + boxes;
    // Only a lock another program holds means the file is in use.
    if (failure == EAGAIN && (box.text + box.reason).contains("另一个程序")) {
      return "says the file is in use where no lock refused it: " + boxes;
    }
    if (command_ != Command::kSaveGif) {
      const QImage earlier(QString::fromStdString(earlier_));
      if (run.view != earlier.convertToFormat(run.view.format())) return "failed, but the view changed";
      return "";
    }
    std::vector<std::string> before = {"out.gif"};
    return LeftAsBefore(run.entries, before, run.out, run.before);
  }

  Command command_;
  bool named_;
  TemporaryFolder scratch_;
  std::string earlier_, noise_png_;
  ui_test::WindowFixture fixture_;
  bool shown_ = false;
};

}  // namespace

class WindowFaultsTest final : public QObject {
  Q_OBJECT

 private slots:
  void loadGifWithEachCallFailed() { QVERIFY(WindowSweep(Command::kLoadGif, false).Check()); }
  void openWithEachCallFailed() { QVERIFY(WindowSweep(Command::kOpen, false).Check()); }
  void saveGifOverAnOldFileWithEachCallFailed() { QVERIFY(WindowSweep(Command::kSaveGif, false).Check()); }
  void saveGifWithANamedTemporaryWithEachCallFailed() { QVERIFY(WindowSweep(Command::kSaveGif, true).Check()); }
};

int main(int argc, char* argv[]) {
  reload_shim = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, fault_plan::kReloadFunction));
  if (reload_shim == nullptr) {
    // Again, with the shim in front of the C library; the sanitizers' runtime then no longer
    // comes first, which it would otherwise refuse.
    ::setenv("LD_PRELOAD", LUMIKETT_FAULT_SHIM, 1);
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string asan = std::string(options != nullptr ? options : "") + ":verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
    ::execv("/proc/self/exe", argv);
    std::perror("cannot run again with the fault shim");
    return 1;
  }
  ui::PrepareEnvironment(argc, argv);
  QApplication application(argc, argv);
  ui::Session session(application);
  WindowFaultsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_faults_test.moc"
