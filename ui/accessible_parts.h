// How the window's parts present themselves to a screen reader (AT-SPI on Linux): the
// names and roles Qt's own widgets do not give.
#pragma once

#include <QSize>
#include <QString>

namespace ui {

// Once per application, before a window is shown: the picture view is presented as one
// image, named by ViewName(), rather than as the nest of unnamed fillers its boxes are.
void InstallAccessibleParts();

// The view's name: the picture's size once one is shown ("图片 640 × 480"), else that
// there is none.
QString ViewName(QSize picture);

}  // namespace ui
