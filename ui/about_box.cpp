#include "ui/about_box.h"

#include <QMessageBox>

#include "ui/message_box.h"
#include "ui/texts.h"

namespace ui {

void ShowAboutBox(QWidget* owner, const QString& application_name, const QString& further_text) {
  // As QMessageBox::about, which takes its icon from the owner's window icon, but wide
  // enough for its title.
  QMessageBox box(QMessageBox::NoIcon, Text(TextId::kAboutTitle).arg(application_name), application_name + further_text,
                  QMessageBox::Ok, owner);
  box.setIconPixmap(owner->windowIcon().pixmap(owner->windowIcon().actualSize(QSize(64, 64))));
  NameParts(box, Text(TextId::kIconOf).arg(application_name));
  KeepTitleWhole(box);
  box.exec();
}

}  // namespace ui
