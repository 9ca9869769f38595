/*
 * Turns the failure values of the GIF reader, the GIF writer and the file layer into the sentences
 * the window's message boxes show. The public functions choose a text by the kind of failure;
 * where the file itself failed, they hand its FileError to FileErrorText, which asks FileReason
 * for the wording that fits reading or saving. No state is kept here, so a result only has to be
 * filled by its codec call before it is passed in.
 */
#include "ui/failure_reasons.h"

#include <QStringList>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/reading/file_errors.h"
#include "ui/texts.h"

namespace ui {
namespace {

// A file error reads differently on the two sides: ENOENT is a missing file when reading and
// a missing folder when saving (the file is new then).
enum class Side { kReading, kSaving };

// The numbers are case labels, so the platform constants must differ from each other and from the
// errno values listed, or the switch does not compile.
TextId FileReason(platform::FileError error, Side side) {
  const bool reading = side == Side::kReading;
  switch (error.number) {
    // Without an error number the default text would quote 0 and strerror's words for no error, so
    // a general text stands in.
    case 0: return reading ? TextId::kCannotOpen : TextId::kCannotWrite;
    case ENOENT: return reading ? TextId::kNoSuchFile : TextId::kNoSuchFolder;
    case ENOTDIR: return TextId::kPathThroughAFile;
    case EACCES:
    case EPERM: return reading ? TextId::kNoPermissionToRead : TextId::kNoPermissionToWrite;
    case platform::kNotARegularFile.number: return TextId::kNotARegularFile;
    case EISDIR: return TextId::kAFolder;
    case platform::kFileInUse.number: return TextId::kInUse;
    case EAGAIN: return TextId::kTryAgain;
    case ELOOP: return TextId::kTooManyLinks;
    case ENAMETOOLONG: return TextId::kNameTooLong;
    case EMFILE:
    case ENFILE: return TextId::kTooManyOpenFiles;
    case EROFS: return TextId::kReadOnlyFileSystem;
    case ENOSPC: return TextId::kDiskFull;
    case EDQUOT: return TextId::kQuotaFull;
    case EFBIG: return TextId::kFileTooBig;
    case EIO: return TextId::kDiskError;
    case platform::kUnsafeSymbolicLink.number: return TextId::kUnsafeLink;
    case ENOMEM: return TextId::kSystemOutOfMemory;
    default: return TextId::kOtherFileError;
  }
}

QString FileErrorText(platform::FileError error, Side side) {
  const TextId reason = FileReason(error, side);
  // kOtherFileError doubles as the mark of an unlisted number; only its text has places for the
  // number and the words.
  if (reason != TextId::kOtherFileError) return Text(reason);
  // A rare error keeps its number and the system's own words, so that two still differ.
  return Text(reason).arg(error.number).arg(QString::fromLocal8Bit(std::strerror(error.number)));
}

}  // namespace

QString ReadFailureReason(const gif::GifReadResult& result) {
  switch (result.failure) {
    case gif::GifReadFailure::kNone: break;
    case gif::GifReadFailure::kFile: return FileErrorText(result.file_error, Side::kReading);
    case gif::GifReadFailure::kEmptyFile: return Text(TextId::kEmptyFile);
    case gif::GifReadFailure::kNotAGif: return Text(TextId::kNotAGif);
    case gif::GifReadFailure::kNoImage: return Text(TextId::kNoImage);
    case gif::GifReadFailure::kUnknownBlock: return Text(TextId::kUnknownBlock);
    case gif::GifReadFailure::kUnusableRecord: return Text(TextId::kUnusableRecord);
    case gif::GifReadFailure::kTooLarge: return Text(TextId::kImageTooLarge).arg(result.width).arg(result.height);
    case gif::GifReadFailure::kCodeSizeTooLarge: return Text(TextId::kCodeSizeTooLarge);
    case gif::GifReadFailure::kOutOfMemory: return Text(TextId::kNoMemoryForImage);
  }
  // Reached for kNone, or for a value outside the enumeration.
  return Text(TextId::kUnknown);
}

QString WriteFailureReason(const gif::GifWriteResult& result) {
  switch (result.failure) {
    case gif::GifWriteFailure::kNone: break;
    case gif::GifWriteFailure::kNotABitmap: return Text(TextId::kNotABitmap);
    case gif::GifWriteFailure::kTooLarge: return Text(TextId::kPictureTooLarge);
    case gif::GifWriteFailure::kConversion: return Text(TextId::kNotConvertible);
    case gif::GifWriteFailure::kOutOfMemory: return Text(TextId::kNoMemoryToSave);
    case gif::GifWriteFailure::kFile: return FileErrorText(result.file_error, Side::kSaving);
  }
  return Text(TextId::kUnknown);
}

// Chosen by mnuSave_Click from a picture width or height of 0, in place of WriteFailureReason.
QString NothingToSaveReason() { return Text(TextId::kNothingToSave); }

QString OpenFailureReason(platform::FileError error) { return FileErrorText(error, Side::kReading); }

QString OpenOutOfMemoryReason() { return Text(TextId::kNoMemoryForPicture); }

QString SaveWarningNotes(const platform::SaveWarnings& warnings) {
  QStringList lines;
  if (warnings.owner_error) lines << Text(TextId::kOwnerNotKept);
  for (const std::string& name : warnings.attributes_left) {
    lines << Text(TextId::kAttributeNotKept).arg(QString::fromStdString(name));
  }
  if (warnings.folder_sync_error) {
    // Taken as a saving error, so ENOENT here speaks of a missing folder.
    QString why = FileErrorText(warnings.folder_sync_error, Side::kSaving);
    if (why.endsWith(u'。')) why.chop(1);  // it stands inside the sentence
    lines << Text(TextId::kFolderNotSynced).arg(why);
  }
  // With no warnings the join gives an empty string, which the caller tests before adding a line.
  return lines.join(u'\n');
}

QString EarlyEndNote(const gif::GifReadResult& result) {
  // With 120 of 200 rows complete the note names both numbers; with 200 of 200 it is empty. The
  // failure field is not looked at, so callers ask only after a successful read.
  if (result.rows_complete >= result.height) return {};
  return Text(TextId::kEarlyEnd).arg(result.rows_complete).arg(result.height);
}

}  // namespace ui
