#include "ui/about_box.h"

#include <QMessageBox>

#include "ui/message_box.h"

namespace ui {

void ShowAboutBox(QWidget* owner, const QString& applicationName, const QString& furtherText) {
  // As QMessageBox::about, which takes its icon from the owner's window icon, but wide
  // enough for its title.
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("关于 ") + applicationName,
                  applicationName + furtherText, QMessageBox::Ok, owner);
  box.setIconPixmap(owner->windowIcon().pixmap(owner->windowIcon().actualSize(QSize(64, 64))));
  NameParts(box, applicationName + QStringLiteral(" 图标"));
  KeepTitleWhole(box);
  box.exec();
}

}  // namespace ui
