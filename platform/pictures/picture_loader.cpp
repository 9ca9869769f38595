#include "platform/pictures/picture_loader.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <cerrno>

#include "platform/pictures/qt_picture.h"
#include "platform/reading/input_file.h"

namespace platform {
namespace {

// Qt's own default (256 MiB) refuses an 8192 x 8192 photograph at 32 bits per pixel; 1 GiB
// matches the bound our GIF decoder puts on a picture.
constexpr int kAllocationLimitMegabytes = 1024;

}  // namespace

bool LoadPicture(const std::string& path, Picture& picture, PictureLoadError& error) {
  // Qt's reader would open by a name converted to text, and would wait on a FIFO forever:
  // the file is opened here by its bytes and handed over as an open file.
  InputFile input;
  if (!input.Open(path)) {
    const bool missing = input.error() == ENOENT;
    error = {missing ? QImageReader::FileNotFoundError : QImageReader::DeviceError,
             missing ? QCoreApplication::translate("QImageReader", "File not found").toStdString()
                     : DescribeFileError(input.error()),
             input.error()};
    return false;
  }
  // The name is never opened: Qt's reader takes only its suffix, as a hint for formats
  // without a signature, exactly as it does when it opens a file by name.
  QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!file.open(input.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    error = {QImageReader::DeviceError, file.errorString().toStdString(), 0};
    return false;
  }
  QImageReader reader(&file);
  reader.setAllocationLimit(kAllocationLimitMegabytes);
  const QByteArray format = reader.format();
  QImage image = reader.read();
  if (image.isNull()) {
    error = {static_cast<int>(reader.error()), reader.errorString().toStdString(), 0};
    return false;
  }
  picture = (format == "ico" || format == "cur") ? IconPicture(image) : BitmapPicture(image);
  return true;
}

}  // namespace platform
