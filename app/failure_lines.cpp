/*
 * Turns failure records into the fragments that the commands set after "cannot read" or "cannot
 * write", and into whole sentences for save warnings. Each function picks a LineId from its record
 * and has Line() fill it. File errors from reading, writing, picture loading and saving all end in
 * FileErrorWords, so one cause reads the same wherever it arose.
 */
#include "app/failure_lines.h"

#include <cerrno>
#include <cstring>

#include "app/texts.h"

namespace app {

// The named errors are tested before the fallback so that they get the table's words; whatever
// remains is handed to strerror as an errno value.
std::string FileErrorWords(platform::FileError error) {
  if (!error) return Line(LineId::kNoFileError);
  if (error == platform::kFileInUse) return Line(LineId::kFileInUse);
  if (error == platform::kNotARegularFile) return Line(LineId::kNotARegularFile);
  if (error == platform::kUnsafeSymbolicLink) return Line(LineId::kUnsafeLink);
  // The return type makes a copy at once, which matters because a later strerror call may
  // overwrite the text it points to.
  return std::strerror(error.number);  // the system's own words, as every program gives them
}

std::string ReadFailureWords(const gif::GifReadResult& result) {
  switch (result.failure) {
    case gif::GifReadFailure::kNone: return Line(LineId::kNoReadFailure);
    case gif::GifReadFailure::kFile:
      // A kFile failure may carry no error; FileErrorWords would then answer "no error" in the
      // middle of a failure message.
      return result.file_error ? FileErrorWords(result.file_error) : Line(LineId::kCannotOpen);
    case gif::GifReadFailure::kEmptyFile: return Line(LineId::kEmptyFile);
    case gif::GifReadFailure::kNotAGif: return Line(LineId::kNotAGif);
    case gif::GifReadFailure::kNoImage: return Line(LineId::kNoImage);
    case gif::GifReadFailure::kUnknownBlock: return Line(LineId::kUnknownBlock);
    case gif::GifReadFailure::kUnusableRecord: return Line(LineId::kUnusableRecord);
    case gif::GifReadFailure::kTooLarge:
      return Line(LineId::kImageTooLarge, {std::to_string(result.width), std::to_string(result.height)});
    case gif::GifReadFailure::kCodeSizeTooLarge: return Line(LineId::kCodeSizeTooLarge);
    case gif::GifReadFailure::kOutOfMemory: return Line(LineId::kNoMemoryForImage);
  }
  // Reached only by a value outside the cases. With no default label, a compiler that checks
  // switches can point out an enumerator added without one.
  return Line(LineId::kUnknownError);
}

std::string WriteFailureWords(const gif::GifWriteResult& result) {
  switch (result.failure) {
    case gif::GifWriteFailure::kNone: return Line(LineId::kNoWriteFailure);
    case gif::GifWriteFailure::kNotABitmap: return Line(LineId::kNotABitmap);
    case gif::GifWriteFailure::kTooLarge: return Line(LineId::kPictureTooLarge);
    case gif::GifWriteFailure::kConversion: return Line(LineId::kNotConvertible);
    case gif::GifWriteFailure::kOutOfMemory: return Line(LineId::kNoMemoryToSave);
    case gif::GifWriteFailure::kFile:
      return result.file_error ? FileErrorWords(result.file_error) : Line(LineId::kWriteFailed);
  }
  return Line(LineId::kUnknownError);
}

std::string PictureFailureWords(const platform::PictureLoadError& error) {
  // Qt's words for a missing file are its own ("File not found"), as for a file it read.
  if (!error.file_error || error.file_error == platform::FileError{ENOENT}) return error.description;
  // What is left is a file error other than ENOENT, worded here as it is for the GIF reader and
  // writer.
  return FileErrorWords(error.file_error);
}

// Owner first, then attributes, then the folder; the result is empty when nothing was lost.
std::vector<std::string> SaveWarningLines(const platform::SaveWarnings& warnings, const std::string& path) {
  std::vector<std::string> lines;
  if (warnings.owner_error) lines.push_back(Line(LineId::kOwnerNotKept, {path, FileErrorWords(warnings.owner_error)}));
  // One line per attribute name, though all of them share the single attributes_error as their
  // reason.
  for (const std::string& name : warnings.attributes_left) {
    lines.push_back(Line(LineId::kAttributeNotKept, {path, name, FileErrorWords(warnings.attributes_error)}));
  }
  if (warnings.folder_sync_error) {
    lines.push_back(Line(LineId::kFolderNotSynced, {path, FileErrorWords(warnings.folder_sync_error)}));
  }
  return lines;
}

}  // namespace app
