#pragma once

#include <QWidget>

class QResizeEvent;

namespace ui {

// The window's central widget, below the menu bar: the view and its bars fill it, and each
// change of its size lays them out again (FrmMain_Resize).
class ClientArea final : public QWidget {
  Q_OBJECT

 public:
  explicit ClientArea(QWidget* parent);

 signals:
  void Resized();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace ui
