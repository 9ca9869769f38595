#include "ui/about_box.h"

#include <QMessageBox>

namespace ui {

void ShowAboutBox(QWidget* owner, const QString& applicationName, const QString& furtherText) {
  // QMessageBox::about takes its icon from the owner's window icon.
  QMessageBox::about(owner, QStringLiteral("关于 ") + applicationName,
                     applicationName + furtherText);
}

}  // namespace ui
