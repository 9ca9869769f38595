#include "platform/picture_loader.h"

#include <QFile>
#include <QImageReader>

#include "platform/qt_picture.h"

namespace platform {
namespace {

// Qt's own default (256 MiB) refuses an 8192 x 8192 photograph at 32 bits per pixel; 1 GiB
// matches the bound our GIF decoder puts on a picture.
constexpr int kAllocationLimitMegabytes = 1024;

}  // namespace

bool LoadPicture(const std::string& path, Picture& picture, PictureLoadError& error) {
  QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path)));
  reader.setAllocationLimit(kAllocationLimitMegabytes);
  const QByteArray format = reader.format();
  QImage image = reader.read();
  if (image.isNull()) {
    error = {static_cast<int>(reader.error()), reader.errorString().toStdString()};
    return false;
  }
  picture = (format == "ico" || format == "cur") ? IconPicture(image) : BitmapPicture(image);
  return true;
}

}  // namespace platform
