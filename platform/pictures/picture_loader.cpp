#include "platform/pictures/picture_loader.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>

#include <unistd.h>

#include "platform/pictures/qt_picture.h"
#include "platform/reading/input_file.h"
#include "platform/reading/interrupted.h"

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

// libpng prints its own errors to stderr ("libpng error: ...") before Qt's reader reports
// the failure, so a damaged PNG would get two lines. While a picture is read, stderr is this
// stream, which passes every other line on; it is never closed, so that another thread that
// took it meanwhile can still write to it.
ssize_t PassOnAllButLibpngErrors(void*, const char* text, size_t size) {
  constexpr char kLibpngError[] = "libpng error: ";
  if (size >= sizeof kLibpngError - 1 && std::memcmp(text, kLibpngError, sizeof kLibpngError - 1) == 0) {
    return static_cast<ssize_t>(size);
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = RetryInterrupted([&] { return ::write(STDERR_FILENO, text + done, size - done); });
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return static_cast<ssize_t>(size);
}

FILE* WithoutLibpngErrors() {
  static FILE* const stream = [] {
    FILE* opened = ::fopencookie(nullptr, "w", {nullptr, PassOnAllButLibpngErrors, nullptr, nullptr});
    // Line by line, so that each write above sees a whole line.
    if (opened != nullptr) std::setvbuf(opened, nullptr, _IOLBF, BUFSIZ);
    return opened;
  }();
  return stream;
}

class LibpngErrorsSilenced {
 public:
  LibpngErrorsSilenced() : saved_(stderr) {
    if (FILE* quiet = WithoutLibpngErrors()) stderr = quiet;
  }
  ~LibpngErrorsSilenced() {
    std::fflush(stderr);
    stderr = saved_;
  }
  LibpngErrorsSilenced(const LibpngErrorsSilenced&) = delete;
  LibpngErrorsSilenced& operator=(const LibpngErrorsSilenced&) = delete;

 private:
  FILE* saved_;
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
    const LibpngErrorsSilenced quiet;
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
