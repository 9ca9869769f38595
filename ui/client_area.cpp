/*
 * Announces each resize through Resized, after QWidget has handled the event itself.
 */
#include "ui/client_area.h"

#include <QResizeEvent>

namespace ui {

ClientArea::ClientArea(QWidget* parent) : QWidget(parent) {}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit Resized();
}

}  // namespace ui
