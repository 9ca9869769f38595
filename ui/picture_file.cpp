#include "ui/picture_file.h"

#include <QImageReader>

#include "platform/qt_picture.h"

namespace ui {
namespace {

// Qt's own default (256 MiB) would refuse an 8192 x 8192 photograph; 1 GiB is the bound
// the GIF decoder puts on a picture.
constexpr int kAllocationLimitMegabytes = 1024;

}  // namespace

bool ReadPictureFile(const QString& path, platform::Picture& picture, PictureFileError& error) {
  QImageReader reader(path);
  reader.setAllocationLimit(kAllocationLimitMegabytes);
  const QByteArray format = reader.format();
  const QImage image = reader.read();
  if (image.isNull()) {
    error = {static_cast<int>(reader.error()), reader.errorString()};
    return false;
  }
  // Icons stay icons, so that Save GIF refuses them as it refuses any picture but a bitmap.
  picture = (format == "ico" || format == "cur") ? platform::IconPicture(image)
                                                 : platform::BitmapPicture(image);
  return true;
}

}  // namespace ui
