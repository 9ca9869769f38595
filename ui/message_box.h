#pragma once

#include <QString>

class QWidget;

namespace ui {

enum class MessageIcon { Information, Critical };

// The window's message boxes: one OK button, modal to the owner, and the program's name as
// title unless another is given. Returns once OK is pressed.
void ShowMessage(QWidget* owner, const QString& text, MessageIcon icon,
                 const QString& title = QStringLiteral("Lumikett"));

}  // namespace ui
