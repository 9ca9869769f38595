#include "tests/ui/modal_script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMetaObject>
#include <QTest>

#include "tests/ui/helper_failure.h"

namespace ui_test {
namespace {

constexpr int kPollMilliseconds = 10;
// A step that waits this long for its window fails: the command did not show it.
constexpr int kGiveUpTicks = 1000;

void CloseLater(QWidget* modal, const char* how) { QMetaObject::invokeMethod(modal, how, Qt::QueuedConnection); }

const ModalScript* running = nullptr;  // the one script that answers windows now

}  // namespace

ModalScript::ModalScript() {
  if (running != nullptr) {
    qFatal(
        "a modal script started while another still answers windows: finish the first "
        "(WentAsScripted or Finish) before the next command");
  }
  running = this;
  connect(&timer_, &QTimer::timeout, this, &ModalScript::Poll);
  timer_.start(kPollMilliseconds);
}

ModalScript::~ModalScript() {
  if (running == this) running = nullptr;
  // A test that failed before it came to check its script has said why already.
  if (!finished_ && !QTest::currentTestFailed()) {
    QTest::qFail("a modal script was never finished and checked", __FILE__, __LINE__);
  }
}

ModalScript& ModalScript::Then(Step step) {
  if (finished_) {
    qFatal("a step added to a finished modal script: give each command a script of its own");
  }
  steps_.push_back(std::move(step));
  return *this;
}

QStringList ModalScript::Finish() {
  if (!finished_) {
    // The window queues some work a step later: a drop's command, so that the drop is
    // answered first, and the boxes that waited until it came on screen. It runs now, while
    // this script still answers what it shows.
    QCoreApplication::sendPostedEvents();
    // A window still to come is answered inside this wait.
    (void)QTest::qWaitFor([this] { return steps_.empty(); }, kGiveUpTicks * kPollMilliseconds);
    timer_.stop();
    finished_ = true;
    if (running == this) running = nullptr;
  }
  return Problems();
}

QStringList ModalScript::Problems() const {
  QStringList problems = unexpected_;
  if (!steps_.empty()) {
    problems << QString("%1 scripted window(s) never appeared").arg(steps_.size());
  }
  return problems;
}

void ModalScript::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // The window being answered is still up (its answer is on its way), or nothing is.
  if (modal == nullptr || modal == current_) {
    if (!steps_.empty() && ++idle_ticks_ > kGiveUpTicks) {
      unexpected_ << "gave up waiting for a scripted window";
      steps_.clear();
      abandoned_ = true;
    }
    if (abandoned_ && modal != nullptr) CloseLater(modal, "reject");
    return;
  }
  // A window that comes back to the top (a dialog after the warning it showed) is a new
  // appearance of it and takes the next step, once it has stayed on top for a second poll:
  // a dialog seen for one poll between its question closing and its own accept() is on its
  // way out, not back.
  if (modal != candidate_) {
    candidate_ = modal;
    return;
  }
  candidate_ = nullptr;
  current_ = modal;
  idle_ticks_ = 0;
  if (steps_.empty()) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    unexpected_ << QString("unexpected %1 \"%2\"")
                       .arg(modal->metaObject()->className(), box != nullptr ? box->text() : modal->windowTitle());
    CloseLater(modal, "reject");
    return;
  }
  const Step step = std::move(steps_.front());
  steps_.pop_front();
  step(modal);
}

bool WentAsScripted(ModalScript& script) {
  const QStringList problems = script.Finish();
  return problems.isEmpty() || Fail(problems.join("; "));
}

ModalScript::Step ChooseFile(const QString& path, QString* offered) {
  return [path, offered](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr) {
      CloseLater(modal, "reject");
      return;
    }
    if (offered != nullptr) *offered = dialog->selectedFiles().value(0);
    // A user types a name only after the dialog has listed its folder. Typed at once, a name
    // races that listing: a file of the same name in the folder the dialog opened in can end
    // up selected, and a selection beats the typed text. So, first into the file's folder.
    const QFileInfo file(path);
    if (file.absoluteDir().exists()) dialog->setDirectory(file.absolutePath());
    // As typing does: a file the dialog had selected for us is no longer the choice.
    if (auto* list = dialog->findChild<QListView*>("listView")) list->clearSelection();
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
    CloseLater(dialog, "accept");
  };
}

ModalScript::Step ForceChoice(const QString& path) {
  return [path](QWidget* modal) {
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) dialog->selectFile(path);
    QMetaObject::invokeMethod(
        modal, [modal] { static_cast<QDialog*>(modal)->done(QDialog::Accepted); }, Qt::QueuedConnection);
  };
}

ModalScript::Step Cancel(QString* offered) {
  return [offered](QWidget* modal) {
    if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr && offered) {
      *offered = dialog->selectedFiles().value(0);
    }
    CloseLater(modal, "reject");
  };
}

bool ShowFolder(QFileDialog& dialog, const QString& folder) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (model == nullptr) return Fail("the file dialog has no file system model");
  const QString wanted = QFileInfo(folder).canonicalFilePath();
  bool loaded = false;
  const QMetaObject::Connection connection =
      QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [&](const QString& path) {
        if (QFileInfo(path).canonicalFilePath() == wanted) loaded = true;
      });
  dialog.setDirectory(folder);
  const bool read = QTest::qWaitFor([&] { return loaded; }, 10000);
  QObject::disconnect(connection);
  return read || Fail("the file dialog never finished reading " + folder);
}

namespace {

// What a box shows, or which other window came instead.
Message Seen(QWidget* modal) {
  auto* box = qobject_cast<QMessageBox*>(modal);
  if (box == nullptr) {
    Message other;
    other.text = QString("(a %1, not a message box)").arg(modal->metaObject()->className());
    return other;
  }
  return {box->text(), box->icon(), box->windowTitle(), QGuiApplication::overrideCursor() == nullptr};
}

}  // namespace

ModalScript::Step Acknowledge(Message* seen) {
  return [seen](QWidget* modal) {
    *seen = Seen(modal);
    CloseLater(modal, qobject_cast<QMessageBox*>(modal) != nullptr ? "accept" : "reject");
  };
}

ModalScript::Step Answer(QMessageBox::StandardButton button, Message* seen) {
  return [button, seen](QWidget* modal) {
    if (seen != nullptr) *seen = Seen(modal);
    auto* box = qobject_cast<QMessageBox*>(modal);
    QAbstractButton* press = box != nullptr ? box->button(button) : nullptr;
    if (press == nullptr) {
      CloseLater(modal, "reject");
      return;
    }
    CloseLater(press, "click");
  };
}

}  // namespace ui_test
