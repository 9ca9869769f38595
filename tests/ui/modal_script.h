// Answering the real dialogs and message boxes a command opens, from a timer, while the
// command's own modal loop runs.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <type_traits>

class QFileDialog;

namespace ui_test {

// The windows of one command. A script answers every modal window that appears while it
// runs, so only one may run at a time, and it is finished before the next command starts:
// a second script started while one runs stops the suite (a script that lived on would
// take the next command's windows as its own unexpected ones and close them).
class ModalScript final : public QObject {
 public:
  // Each step is handed the next modal window that appears and must close it (through
  // one of the Answer helpers below, which close it once the step has returned).
  using Step = std::function<void(QWidget* modal)>;

  ModalScript();  // answers from here on
  ~ModalScript() override;

  ModalScript& Then(Step step);
  // Lets the work the window queued for later run (a drop's command, the boxes that waited
  // for the window to come on screen), waits until every step has had its window, and stops
  // answering. Returns the steps left unanswered and every modal window that came with no
  // step left (those are closed at once), as readable lines; empty when the command went as
  // scripted.
  QStringList Finish();

 private:
  void Poll();
  QStringList Problems() const;

  QTimer timer_;
  std::deque<Step> steps_;
  QPointer<QWidget> current_;    // the modal window the last step answered
  QPointer<QWidget> candidate_;  // on top at the last poll, not yet answered
  QStringList unexpected_;
  int idle_ticks_ = 0;
  bool abandoned_ = false;  // from then on every modal window is closed
  bool finished_ = false;
};

// Finishes the script; false, with its problems as the test's failure, when the command did
// not go as scripted. A test checks it: QVERIFY(WentAsScripted(script)).
[[nodiscard]] bool WentAsScripted(ModalScript& script);

// What a command showed the user in a message box, and whether the wait pointer was off.
struct Message {
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  bool default_pointer = false;
};

// Types `path` into a file dialog and presses its accept button (through the dialog's own
// accept(), refusals included).
ModalScript::Step ChooseFile(const QString& path, QString* offered = nullptr);
// Closes the dialog as accepted with `path` selected, bypassing the dialog's own checks:
// a file system that changes between the choice and the command.
ModalScript::Step ForceChoice(const QString& path);
ModalScript::Step Cancel(QString* offered = nullptr);
// Shows `folder` in a file dialog and returns once the dialog's model has read all of it (it
// reads in a thread of its own and fills the list as the reads come in); false, with the
// test's failure recorded, when it never does.
[[nodiscard]] bool ShowFolder(QFileDialog& dialog, const QString& folder);
// Records a message box and presses OK.
ModalScript::Step Acknowledge(Message* seen);
// Records a question box and presses one of its buttons.
ModalScript::Step Answer(QMessageBox::StandardButton button, Message* seen = nullptr);

}  // namespace ui_test
