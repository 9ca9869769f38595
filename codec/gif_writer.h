#pragma once

#include <string>

#include "platform/picture.h"

namespace gif {

// Why a save failed, for the command line's message.
enum class GifWriteFailure {
  kNone,
  kNotABitmap,  // an icon, a metafile, or no picture at all
  kTooLarge,    // wider or taller than the 16-bit descriptor fields hold
  kConversion,  // the platform could not render it as an 8-bit image (or it has no pixels)
  kFile,        // creating, writing or replacing the file failed; see file_error
};

struct GifWriteError {
  GifWriteFailure failure = GifWriteFailure::kNone;
  int file_error = 0;  // errno of the file failure
};

// Saves a bitmap picture as a GIF87a file: one 8-bit image with a 256-entry global colour
// table, no extensions. The file is written whole or not at all: the bytes go to a new file
// beside the path, which replaces the path only once they are all on disk, so any failure
// leaves an existing file at the path exactly as it was and no partial file behind. The
// picture is never changed.
bool WriteGifFile(const platform::Picture& picture, const std::string& path);
bool WriteGifFile(const platform::Picture& picture, const std::string& path, GifWriteError& error);

// One line of plain English for the command line.
std::string DescribeGifWriteError(const GifWriteError& error);

}  // namespace gif
