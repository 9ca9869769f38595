#include "platform/pictures/picture_loader.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <span>

#include "platform/pictures/libpng_error_filter.h"
#include "platform/pictures/qt_picture.h"
#include "platform/reading/input_file.h"

namespace platform {
namespace {

// Qt's own default (256 MiB) refuses an 8192 x 8192 photograph at 32 bits per pixel; 1 GiB
// matches the bound our GIF decoder puts on a picture.
constexpr int kAllocationLimitMegabytes = 1024;

// The file as Qt's reader sees it: a QFile, so that its name's suffix hints at the format
// as when Qt opens a file by name, but never opened by Qt (it would open by a name converted
// to text, and wait on a FIFO forever). Every byte comes from our positional reads of the
// file InputFile opened, so a read error keeps its errno for the message, and Qt's file
// engine makes no call of its own on the file.
class ReadingFile final : public QFile {
 public:
  ReadingFile(const QString& name, InputFile& input) : QFile(name), input_(input) {}
  ~ReadingFile() override { close(); }

  // Unbuffered, as QBuffer is: each read asks readData for the bytes at pos().
  bool Open() { return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
  void close() override { QIODevice::close(); }
  bool isSequential() const override { return false; }
  qint64 pos() const override { return QIODevice::pos(); }
  bool seek(qint64 offset) override { return QIODevice::seek(offset); }
  bool atEnd() const override { return QIODevice::atEnd(); }
  qint64 size() const override { return input_.Size(); }

 protected:
  qint64 readData(char* data, qint64 length) override {
    return input_.ReadAt(pos(), std::span(reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(length)));
  }
  qint64 readLineData(char* data, qint64 length) override { return QIODevice::readLineData(data, length); }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  InputFile& input_;
};

}  // namespace

bool LoadPicture(const std::string& path, Picture& picture, PictureLoadError& error) {
  InputFile input;
  if (!input.Open(path)) {
    // Qt's words for a missing file, as when Qt opens one by name; the others are the caller's.
    const bool missing = input.Error() == FileError{ENOENT};
    error = {missing ? QImageReader::FileNotFoundError : QImageReader::DeviceError,
             missing ? QCoreApplication::translate("QImageReader", "File not found").toStdString() : std::string(),
             input.Error()};
    return false;
  }
  ReadingFile file(QFile::decodeName(QByteArray::fromStdString(path)), input);
  if (!file.Open()) {
    error = {QImageReader::DeviceError, file.errorString().toStdString(), {}};
    return false;
  }
  QImageReader reader(&file);
  reader.setAllocationLimit(kAllocationLimitMegabytes);
  QImage image;
  QByteArray format;
  {
    const LibpngErrorFilter quiet;
    format = reader.format();
    image = reader.read();
  }
  // A read error is the cause, whatever the reader made of the bytes it did not get.
  if (input.Error()) {
    error = {QImageReader::DeviceError, {}, input.Error()};
    return false;
  }
  if (image.isNull()) {
    error = {static_cast<int>(reader.error()), reader.errorString().toStdString(), {}};
    return false;
  }
  picture = (format == "ico" || format == "cur") ? IconPicture(image) : BitmapPicture(image);
  return true;
}

}  // namespace platform
