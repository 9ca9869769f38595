// Reading a picture file with the platform's own image reader: what Open uses.
#pragma once

#include <string>

#include "platform/pictures/picture.h"
#include "platform/reading/file_errors.h"

namespace platform {

// The reader's error record, as Open's error box shows it: the error number
// (QImageReader::ImageReaderError) and the reader's own description, or, where the file
// could not be opened or read, why (the description is then Qt's for a missing file, else
// none: the caller has its own words for a file error).
struct PictureLoadError {
  int number = 0;
  std::string description;  // UTF-8
  FileError file_error{};   // as InputFile::error()
};

// Reads BMP, PNG, JPEG, GIF (its first image) and the other formats Qt reads. Icons and
// cursors come back as icon pictures, everything else as bitmaps. The file is opened as
// InputFile opens it (a regular file, shared with readers, a bounded wait for a writer's
// lock) by `path`, its bytes exactly as given. False with the reader's error record in
// `error` when the file cannot be read as a picture.
bool LoadPicture(const std::string& path, Picture& picture, PictureLoadError& error);

}  // namespace platform
