// What reading or saving a GIF came to, for the command line's lines and the window's
// boxes. The procedures keep their true/false results; these records travel beside them for
// the callers that need to say why, and each caller has its own words for them: the command
// line's English (app/failure_lines.cpp), the window's Chinese (ui/failure_reasons.cpp).
#pragma once

#include <cstdint>

#include "platform/reading/file_errors.h"
#include "platform/saving/save_warnings.h"

namespace gif {

// Why a read failed.
enum class GifReadFailure {
  kNone,
  kFile,              // the file could not be opened (missing, no access, not a regular file,
                      // locked by another program...) or a read of it failed: file_error says why
  kEmptyFile,         // the file holds no byte at all
  kNotAGif,           // the first six bytes are not GIF87a or GIF89a, in any letter case
  kNoImage,           // the trailer, or the end of the file, before any image
  kUnknownBlock,      // a byte that starts neither an extension nor an image
  kUnusableRecord,    // the caller's header-and-palette record: biSize not 40, or too short
  kTooLarge,          // the image's pixel array would exceed the 1 GiB limit
  kCodeSizeTooLarge,  // an LZW minimum code size above 11
  kOutOfMemory,       // no memory for the pixel array or the string table
};

// What a read came to: why it failed, or, after a success, how far the data filled the
// image. Damaged data still reads as a success; rows_complete below height tells that it
// ended (or its end code came) before the last pixel.
struct GifReadResult {
  GifReadFailure failure = GifReadFailure::kNone;
  platform::FileError file_error{};  // a kFile failure's cause
  std::int32_t width = 0;            // the image's own size, once its descriptor has been read
  std::int32_t height = 0;
  std::int32_t rows_complete = 0;  // rows that got every pixel, in the order the file holds them
};

// Why a save failed.
enum class GifWriteFailure {
  kNone,
  kNotABitmap,   // not of type bitmap (the program itself hands in bitmaps only)
  kTooLarge,     // wider or taller than the 16-bit descriptor fields hold
  kConversion,   // it has no pixels to render as an 8-bit image
  kOutOfMemory,  // no memory for the 8-bit image, its palette's working set or the encoder's table
  kFile,         // creating, writing or replacing the file failed: file_error says why
};

// What a save came to: why it failed, or, after a success, what the new file could not keep
// (the few things a save may do without, and says: platform/saving/save_warnings.h).
struct GifWriteResult {
  GifWriteFailure failure = GifWriteFailure::kNone;
  platform::FileError file_error{};  // a kFile failure's cause
  platform::SaveWarnings warnings;
};

}  // namespace gif
