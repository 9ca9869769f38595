#include "ui/message_box.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>

#include "ui/texts.h"

namespace ui {
namespace {

// A window manager draws the title with its own font, beside an icon and three buttons, and
// cuts it when the box is narrower: "Lu… tt" over a short text. So a box is at least this
// much wider than its title in a bold font, which covers that frame with room to spare.
constexpr int kTitleBarExtras = 160;

int TitleWidth(const QMessageBox& box) {
  QFont bold = box.font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
}

}  // namespace

void ShowMessage(QWidget* owner, const Message& message) {
  QMessageBox box(message.icon == MessageIcon::kInformation ? QMessageBox::Information : QMessageBox::Critical,
                  message.title, message.text, QMessageBox::Ok, owner);
  // Plain text always: the Open error shows the loader's description, which is not markup.
  box.setTextFormat(Qt::PlainText);
  // Before the title's floor: both go into the box's layout, the floor as its last row.
  if (!message.detail.isEmpty()) box.setInformativeText(message.detail);
  NameParts(box, Text(message.icon == MessageIcon::kInformation ? TextId::kInformationIcon : TextId::kErrorIcon));
  KeepTitleWhole(box);
  box.exec();
}

void KeepTitleWhole(QMessageBox& box) {
  // QMessageBox fixes its own size from its layout when shown, so the floor goes into the
  // layout, as a row of its own.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(TitleWidth(box), 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
}

void NameParts(QMessageBox& box, const QString& icon_name) {
  // QMessageBox's object names for them are the one handle Qt gives.
  if (auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) icon->setAccessibleName(icon_name);
  if (auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"))) {
    buttons->setAccessibleName(Text(TextId::kButtons));
  }
}

}  // namespace ui
