#pragma once

#include <QString>

class QWidget;

namespace ui {

// The platform's standard about box, modal and owned by `owner`, whose window icon it shows:
// the application name on the first line, then the further text.
void ShowAboutBox(QWidget* owner, const QString& application_name, const QString& further_text);

}  // namespace ui
