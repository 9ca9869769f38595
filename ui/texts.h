// Every text the window shows or tells a screen reader, in Simplified Chinese: the caption,
// the menus, the dialogs' filters and refusals, the boxes and the reasons they give, the
// about box and the accessible names. They stand in one table, in texts.cpp, the one file a
// wording change or a translation touches; the rest of the window names them by TextId.
#pragma once

#include <QString>

namespace ui {

enum class TextId {
  // The window and its menus.
  kProgramName,  // the caption, and the title of every box that names none
  kMenuBar,
  kFileMenu,
  kFileMenuName,  // as a screen reader says it, without the access key
  kOpen,
  kLoadGif,
  kSaveGif,
  kQuit,
  kHelpMenu,
  kHelpMenuName,
  kAbout,
  // The view and its bars, as a screen reader has them.
  kPictureView,
  kViewKeys,
  kNoPicture,
  kPictureOfSize,
  kVerticalBar,
  kHorizontalBar,
  // The file dialogs: their one file type each, and what the shared one refuses.
  kOpenFilter,
  kGifFilter,
  kReadOnlyFile,
  kWriteProtectedFolder,
  // The boxes.
  kLoaded,
  kLoadFailed,
  kSaved,
  kSaveFailed,
  kSecondsTaken,
  kAboutTitle,
  kAboutText,
  kIconOf,
  kInformationIcon,
  kErrorIcon,
  kButtons,
  // Why a file could not be read or saved, either side.
  kNoSuchFile,
  kNoSuchFolder,
  kPathThroughAFile,
  kNoPermissionToRead,
  kNoPermissionToWrite,
  kNotARegularFile,
  kAFolder,
  kInUse,
  kTryAgain,
  kTooManyLinks,
  kNameTooLong,
  kTooManyOpenFiles,
  kReadOnlyFileSystem,
  kDiskFull,
  kQuotaFull,
  kFileTooBig,
  kDiskError,
  kUnsafeLink,
  kSystemOutOfMemory,
  kCannotOpen,
  kCannotWrite,
  kOtherFileError,
  // Why the reader refused a file.
  kEmptyFile,
  kNotAGif,
  kNoImage,
  kUnknownBlock,
  kUnusableRecord,
  kImageTooLarge,
  kCodeSizeTooLarge,
  kNoMemoryForImage,
  kEarlyEnd,
  // Why the writer refused a picture, and Open's picture box.
  kNotABitmap,
  kPictureTooLarge,
  kNotConvertible,
  kNoMemoryToSave,
  kNoMemoryForPicture,
  kNothingToSave,
  // What a save that succeeded could not keep, a line each in its box.
  kOwnerNotKept,
  kAttributeNotKept,
  kFolderNotSynced,
  kUnknown,
};

// The text of `id`; where it names something, %1 and %2 stand for it, for QString::arg.
QString Text(TextId id);

}  // namespace ui
