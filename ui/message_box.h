#pragma once

#include <QString>

#include "ui/texts.h"

class QMessageBox;
class QWidget;

namespace ui {

enum class MessageIcon { kInformation, kCritical };

// A box the window shows: one OK button, and the program's name as title unless another is
// given.
struct Message {
  QString text;
  MessageIcon icon = MessageIcon::kInformation;
  QString title = Text(TextId::kProgramName);
  QString detail{};  // the box's informative text, below the text: why a command failed
};

// Shows the box modal to `owner`, centred over it, and returns once OK is pressed.
void ShowMessage(QWidget* owner, const Message& message);

// Makes a box wide enough that a window manager shows its whole title. Call it before the
// box is shown, after its text and icon are set.
void KeepTitleWhole(QMessageBox& box);

// Names for a screen reader the parts of the box Qt leaves unnamed: its icon (`icon_name`)
// and the row of its buttons. Call it after the icon is set.
void NameParts(QMessageBox& box, const QString& icon_name);

}  // namespace ui
