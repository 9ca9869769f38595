#include "ui/message_box.h"

#include <QMessageBox>

namespace ui {

void ShowMessage(QWidget* owner, const QString& text, MessageIcon icon, const QString& title) {
  QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information
                                                   : QMessageBox::Critical,
                  title, text, QMessageBox::Ok, owner);
  // Plain text always: the Open error shows the loader's description, which is not markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace ui
