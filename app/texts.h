// Every line the command line prints, in English: the commands' lines and the reasons
// beneath them (the reader's, the writer's, the file errors, what a save could not keep), the
// usage errors, the help's own text and the viewer's line when no display opens. They stand
// in one table, in texts.cpp, the one file a wording change touches; the rest of the program
// names them by LineId. The window's texts, in Chinese, are ui/texts.cpp.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace app {

enum class LineId {
  // decode and encode.
  kCannotRead,
  kCannotReadAsGif,
  kCannotWrite,
  kWarning,
  kEndedEarly,
  kNoMemoryForPicture,
  // Why a file could not be read or written, where the system's own words do not say it.
  kNoFileError,
  kFileInUse,
  kNotARegularFile,
  kUnsafeLink,
  // Why the reader refused a file.
  kNoReadFailure,
  kCannotOpen,
  kEmptyFile,
  kNotAGif,
  kNoImage,
  kUnknownBlock,
  kUnusableRecord,
  kImageTooLarge,
  kCodeSizeTooLarge,
  kNoMemoryForImage,
  // Why the writer refused a picture.
  kNoWriteFailure,
  kNotABitmap,
  kPictureTooLarge,
  kNotConvertible,
  kNoMemoryToSave,
  kWriteFailed,
  kUnknownError,
  // What a save that succeeded could not keep.
  kOwnerNotKept,
  kAttributeNotKept,
  kFolderNotSynced,
  // The command line itself.
  kUsage,
  kMissingValue,
  kUnknownOption,
  kDecodeTakes,
  kEncodeTakes,
  kViewerShowsOne,
  kWriteError,
  kWriteErrorBecause,
  // The help, the window system's options the full help adds, the version.
  kHelp,
  kWindowSystemOptions,
  kVersion,
  // The viewer, when no display opens.
  kCannotOpenDisplay,
  kNoDisplayNamed,
  kDisplayNotSet,
  kNoPlatformReason,
};

// The line of `id`, with %1, %2 and %3 replaced by `fills` in turn; what a fill holds is never
// read as a placeholder.
std::string Line(LineId id, std::initializer_list<std::string_view> fills = {});

}  // namespace app
