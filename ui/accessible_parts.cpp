#include "ui/accessible_parts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "ui/texts.h"

namespace ui {
namespace {

// A picture box is an image: what it shows, the boxes inside it included, is its content,
// so it has no accessible children. Its name and description are the widget's own.
class PictureBoxAccessible final : public QAccessibleWidget {
 public:
  explicit PictureBoxAccessible(QWidget* box) : QAccessibleWidget(box, QAccessible::Graphic) {}

  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* PictureBoxFactory(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("platform::PictureBoxWidget") && object != nullptr && object->isWidgetType()) {
    return new PictureBoxAccessible(static_cast<QWidget*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleParts() {
  static const bool installed = [] {
    QAccessible::installFactory(PictureBoxFactory);
    return true;
  }();
  (void)installed;
}

QString ViewName(QSize picture) {
  if (picture.isEmpty()) return Text(TextId::kNoPicture);
  return Text(TextId::kPictureOfSize).arg(picture.width()).arg(picture.height());
}

}  // namespace ui
