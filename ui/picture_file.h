#pragma once

#include <QString>

#include "platform/picture.h"

namespace ui {

// The picture reader's error record, as Open's error box shows it: Qt's image reader error
// number (QImageReader::ImageReaderError) and its description.
struct PictureFileError {
  int number = 0;
  QString description;
};

// Reads a picture file for Open with Qt's image reader, as the platform's loader does, but
// keeping the reader's error number beside its description.
bool ReadPictureFile(const QString& path, platform::Picture& picture, PictureFileError& error);

}  // namespace ui
