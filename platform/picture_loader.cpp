#include "platform/picture_loader.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <cerrno>

#include "platform/file.h"
#include "platform/qt_picture.h"

namespace platform {
namespace {

// Qt's own default (256 MiB) refuses an 8192 x 8192 photograph at 32 bits per pixel; 1 GiB
// matches the bound our GIF decoder puts on a picture.
constexpr int kAllocationLimitMegabytes = 1024;

// What Qt's reader takes from a file's name: its suffix, as a hint for formats without a
// signature. Content still decides where a signature says otherwise.
QByteArray SuffixOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return QByteArray::fromStdString(path.substr(dot + 1)).toLower();
}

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
  QFile file;
  if (!file.open(input.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    error = {QImageReader::DeviceError, file.errorString().toStdString(), 0};
    return false;
  }
  QImageReader reader(&file, SuffixOf(path));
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
