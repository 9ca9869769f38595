#include "ui/common_dialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>

#include <sys/stat.h>

#include "ui/file_names.h"
#include "ui/texts.h"

namespace ui {
namespace {

// Write-protected: no write access for us, or every write bit off, which makes a file or
// folder read-only even to root, as the read-only attribute does.
bool IsReadOnly(const QFileInfo& info) {
  constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  return !info.isWritable() || (info.permissions() & kAnyWrite) == 0;
}

// Qt's own first size (about 600 x 400) cuts the size, type and date columns; this shows
// them whole, within the screen the owner is on.
QSize FirstSize(const QWidget* owner) {
  constexpr QSize kRoomy(900, 560);
  // What a window manager's frame takes around the dialog, so that it fits as a whole.
  constexpr QSize kFrameRoom(40, 80);
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return kRoomy;
  return kRoomy.boundedTo(screen->availableGeometry().size() - kFrameRoom);
}

// Qt gives the size, type and date columns fixed widths that cut "379.5 KiB" and the date at
// any dialog size; let them take what their text needs and the name the rest. The detail
// view is reached by its object name in Qt's dialog, as UsePatterns reaches the model: a Qt
// without it keeps its own widths.
void ShowWholeColumns(QFileDialog& dialog) {
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (details == nullptr) return;
  QHeaderView* header = details->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

class FileDialog final : public QFileDialog {
 public:
  FileDialog(QWidget* owner, bool refuse_write_protected)
      : QFileDialog(owner), refuse_write_protected_(refuse_write_protected) {}

  // Qt takes a filter's patterns from its description, split at spaces only, so the
  // description "(*.bmp;*.jpg;*.gif)" would match nothing: apply the real patterns to
  // the list after Qt has applied its own.
  // This leans on an internal of Qt's widget dialog: QFileDialog has no public call for the
  // patterns apart from the description, so we reach the QFileSystemModel it keeps as a
  // child. A Qt without that child leaves the list filtered by the description alone (no
  // file listed); the filter test of the window's commands fails then.
  void UsePatterns(const QStringList& patterns) {
    if (auto* model = findChild<QFileSystemModel*>()) model->setNameFilters(patterns);
  }

  void accept() override {
    const QString path = selectedFiles().value(0);
    const QFileInfo info(path);
    // A folder is not a choice: Qt's accept() opens it.
    if (refuse_write_protected_ && !path.isEmpty() && !info.isDir()) {
      if (info.exists() && IsReadOnly(info)) {
        Refuse(Text(TextId::kReadOnlyFile).arg(path));
        return;
      }
      // A folder that does not exist is no reason to refuse: the command reports it.
      const QFileInfo folder(info.absolutePath());
      if (folder.exists() && IsReadOnly(folder)) {
        Refuse(Text(TextId::kWriteProtectedFolder).arg(path));
        return;
      }
    }
    if (acceptMode() == AcceptSave && !path.isEmpty() && !info.exists() && !ConfirmReplacingByBytes(path)) return;
    QFileDialog::accept();
  }

 private:
  // Qt asks before replacing a file only if the name it shows exists; a name that is not
  // UTF-8 shows with U+FFFD and never does, although the save will replace the file it
  // names. So the same question is asked here for such a file.
  bool ConfirmReplacingByBytes(const QString& path) {
    if (!path.contains(QChar(0xFFFD))) return true;
    const std::string bytes = FileSystemPath(path);
    struct stat existing = {};
    if (bytes.empty() || ::stat(bytes.c_str(), &existing) != 0) return true;
    const QString question =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
    return QMessageBox::warning(this, windowTitle(), question.arg(QFileInfo(path).fileName()),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  }

  void Refuse(const QString& text) { QMessageBox::warning(this, windowTitle(), text); }

  bool refuse_write_protected_;
};

}  // namespace

void CommonDialog::SetUp(const QString& filter, bool refuse_write_protected) {
  refuse_write_protected_ = refuse_write_protected;
  descriptions_.clear();
  patterns_.clear();
  const QStringList parts = filter.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    descriptions_ << parts[i];
    patterns_ << parts[i + 1].split(u';', Qt::SkipEmptyParts);
  }
}

bool CommonDialog::ShowOpen() { return Show(false); }
bool CommonDialog::ShowSave() { return Show(true); }

bool CommonDialog::Show(bool save) {
  FileDialog dialog(owner_, refuse_write_protected_);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Saving over an existing file asks first (Qt's own question); opening never asks.
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(descriptions_);
  if (!patterns_.isEmpty()) dialog.UsePatterns(patterns_.first());
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [this, &dialog](const QString& description) {
    const qsizetype index = descriptions_.indexOf(description);
    if (index >= 0) dialog.UsePatterns(patterns_[index]);
  });
  if (!file_name_.isEmpty()) dialog.selectFile(file_name_);
  dialog.resize(FirstSize(owner_));
  ShowWholeColumns(dialog);

  if (dialog.exec() != QDialog::Accepted) return false;
  const QString chosen = dialog.selectedFiles().value(0);
  if (chosen.isEmpty()) return false;
  file_name_ = chosen;
  return true;
}

}  // namespace ui
