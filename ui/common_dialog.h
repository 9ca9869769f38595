#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// One of the window's file dialogs: its filter and its refusal rule are set up once, and it
// offers the file last chosen in it again the next time it is shown. It is always Qt's own
// dialog (never a desktop theme's); as a save dialog it asks before an existing file is
// replaced. It adds no extension to a typed name; a typed name of a file that does not
// exist is accepted.
class CommonDialog {
 public:
  explicit CommonDialog(QWidget* owner) : owner_(owner) {}

  // `filter` is a list of description|patterns pairs, all separated by '|', the patterns of
  // one pair by ';': "GIF文件 (*.gif)|*.gif". With `refuse_write_protected` the dialog will
  // not return a read-only file or a file in a write-protected folder.
  void SetUp(const QString& filter, bool refuse_write_protected);

  // Each runs the dialog modally: true once a file was chosen (FileName() is its full
  // path), false when it was cancelled.
  bool ShowOpen();
  bool ShowSave();

  const QString& FileName() const { return file_name_; }
  void SetFileName(const QString& path) { file_name_ = path; }

 private:
  bool Show(bool save);

  QWidget* owner_;
  QStringList descriptions_;
  QList<QStringList> patterns_;  // per description
  bool refuse_write_protected_ = false;
  QString file_name_;
};

}  // namespace ui
