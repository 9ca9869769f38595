#include "ui/failure_reasons.h"

#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/reading/file_errors.h"

namespace ui {
namespace {

// Every reason a box gives. A file error reads differently on the two sides: ENOENT is a
// missing file when reading and a missing folder when saving (the file is new then).
enum class Reason {
  // The file system, either side.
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
  // The reader.
  kNotAGif,
  kNoImage,
  kUnknownBlock,
  kUnusableRecord,
  kImageTooLarge,
  kCodeSizeTooLarge,
  kNoMemoryForImage,
  kEarlyEnd,
  // The writer, and Open's picture box.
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

struct ReasonText {
  Reason reason;
  const char* text;  // UTF-8; %1 and %2 stand for the numbers each one names
};

// The window's words for each reason, in the order of Reason.
constexpr ReasonText kReasonTexts[] = {
    {Reason::kNoSuchFile, "文件不存在。"},
    {Reason::kNoSuchFolder, "文件夹不存在。"},
    {Reason::kPathThroughAFile, "路径中的一级不是文件夹。"},
    {Reason::kNoPermissionToRead, "没有读取此文件的权限。"},
    {Reason::kNoPermissionToWrite, "没有在此处写入的权限。"},
    {Reason::kNotARegularFile, "不是普通文件。"},
    {Reason::kAFolder, "这是一个文件夹。"},
    {Reason::kInUse, "文件正被另一个程序使用。"},
    {Reason::kTryAgain, "系统暂时无法完成此操作（资源暂时不可用），请稍后再试。"},
    {Reason::kTooManyLinks, "符号链接过多（超过 40 层，或成环）。"},
    {Reason::kNameTooLong, "文件名太长。"},
    {Reason::kTooManyOpenFiles, "打开的文件太多。"},
    {Reason::kReadOnlyFileSystem, "文件系统是只读的。"},
    {Reason::kDiskFull, "磁盘已满。"},
    {Reason::kQuotaFull, "磁盘配额已用完。"},
    {Reason::kFileTooBig, "文件超出了文件系统允许的大小。"},
    {Reason::kDiskError, "磁盘读写出错。"},
    {Reason::kUnsafeLink, "拒绝跟随另一个用户在共享文件夹中创建的符号链接。"},
    {Reason::kSystemOutOfMemory, "系统内存不足。"},
    {Reason::kCannotOpen, "文件无法打开。"},
    {Reason::kCannotWrite, "文件无法写入。"},
    {Reason::kOtherFileError, "系统错误 %1：%2"},
    {Reason::kNotAGif, "这不是 GIF 文件：它不以 GIF87a 或 GIF89a 开头。"},
    {Reason::kNoImage, "文件中没有图像。"},
    {Reason::kUnknownBlock, "文件在图像应开始处有一个未知的块。"},
    {Reason::kUnusableRecord, "交给读取器的图像记录不可用。"},
    {Reason::kImageTooLarge, "图像为 %1 × %2 像素，超出一幅图片可占用的 1 GiB。"},
    {Reason::kCodeSizeTooLarge, "图像的 LZW 最小码长大于 11。"},
    {Reason::kNoMemoryForImage, "内存不足，无法容纳此图像。"},
    {Reason::kEarlyEnd, "图像数据提前结束：%2 行中有 %1 行完整。"},
    {Reason::kNotABitmap, "图片不是位图。"},
    {Reason::kPictureTooLarge, "图片的宽或高超过 65535 像素。"},
    {Reason::kNotConvertible, "图片无法转换为 256 色。"},
    {Reason::kNoMemoryToSave, "内存不足，无法保存此图片。"},
    {Reason::kNoMemoryForPicture, "内存不足"},
    {Reason::kNothingToSave, "视图中没有可保存的图片。"},
    {Reason::kOwnerNotKept, "文件已保存，但未能保留原来的所有者和组：只有 root 能把文件交给别的用户，现在它属于你。"},
    {Reason::kAttributeNotKept, "文件已保存，但未能保留扩展属性 %1：只有 root 能设置它。"},
    {Reason::kFolderNotSynced, "文件已保存，但所在的文件夹未能同步到磁盘（%1），断电后新文件可能丢失。"},
    {Reason::kUnknown, "未知错误。"},
};

constexpr bool InReasonOrder() {
  std::size_t index = 0;
  for (const ReasonText& row : kReasonTexts) {
    if (static_cast<std::size_t>(row.reason) != index++) return false;
  }
  return index == static_cast<std::size_t>(Reason::kUnknown) + 1;
}
static_assert(InReasonOrder(), "one text per reason, in the order of Reason");

QString Text(Reason reason) {
  return QString::fromUtf8(kReasonTexts[static_cast<std::size_t>(reason)].text);
}

enum class Side { kReading, kSaving };

Reason FileReason(platform::FileError error, Side side) {
  const bool reading = side == Side::kReading;
  switch (error.number) {
    case 0: return reading ? Reason::kCannotOpen : Reason::kCannotWrite;
    case ENOENT: return reading ? Reason::kNoSuchFile : Reason::kNoSuchFolder;
    case ENOTDIR: return Reason::kPathThroughAFile;
    case EACCES:
    case EPERM: return reading ? Reason::kNoPermissionToRead : Reason::kNoPermissionToWrite;
    case platform::kNotARegularFile.number: return Reason::kNotARegularFile;
    case EISDIR: return Reason::kAFolder;
    case platform::kFileInUse.number: return Reason::kInUse;
    case EAGAIN: return Reason::kTryAgain;
    case ELOOP: return Reason::kTooManyLinks;
    case ENAMETOOLONG: return Reason::kNameTooLong;
    case EMFILE:
    case ENFILE: return Reason::kTooManyOpenFiles;
    case EROFS: return Reason::kReadOnlyFileSystem;
    case ENOSPC: return Reason::kDiskFull;
    case EDQUOT: return Reason::kQuotaFull;
    case EFBIG: return Reason::kFileTooBig;
    case EIO: return Reason::kDiskError;
    case platform::kUnsafeSymbolicLink.number: return Reason::kUnsafeLink;
    case ENOMEM: return Reason::kSystemOutOfMemory;
    default: return Reason::kOtherFileError;
  }
}

QString FileErrorText(platform::FileError error, Side side) {
  const Reason reason = FileReason(error, side);
  if (reason != Reason::kOtherFileError) return Text(reason);
  // A rare error keeps its number and the system's own words, so that two still differ.
  return Text(reason).arg(error.number).arg(QString::fromLocal8Bit(std::strerror(error.number)));
}

}  // namespace

QString ReadFailureReason(const gif::GifReadResult& result) {
  switch (result.failure) {
    case gif::GifReadFailure::kNone: break;
    case gif::GifReadFailure::kFile: return FileErrorText(result.file_error, Side::kReading);
    case gif::GifReadFailure::kNotAGif: return Text(Reason::kNotAGif);
    case gif::GifReadFailure::kNoImage: return Text(Reason::kNoImage);
    case gif::GifReadFailure::kUnknownBlock: return Text(Reason::kUnknownBlock);
    case gif::GifReadFailure::kUnusableRecord: return Text(Reason::kUnusableRecord);
    case gif::GifReadFailure::kTooLarge:
      return Text(Reason::kImageTooLarge).arg(result.width).arg(result.height);
    case gif::GifReadFailure::kCodeSizeTooLarge: return Text(Reason::kCodeSizeTooLarge);
    case gif::GifReadFailure::kOutOfMemory: return Text(Reason::kNoMemoryForImage);
  }
  return Text(Reason::kUnknown);
}

QString WriteFailureReason(const gif::GifWriteResult& result) {
  switch (result.failure) {
    case gif::GifWriteFailure::kNone: break;
    case gif::GifWriteFailure::kNotABitmap: return Text(Reason::kNotABitmap);
    case gif::GifWriteFailure::kTooLarge: return Text(Reason::kPictureTooLarge);
    case gif::GifWriteFailure::kConversion: return Text(Reason::kNotConvertible);
    case gif::GifWriteFailure::kOutOfMemory: return Text(Reason::kNoMemoryToSave);
    case gif::GifWriteFailure::kFile: return FileErrorText(result.file_error, Side::kSaving);
  }
  return Text(Reason::kUnknown);
}

QString NothingToSaveReason() { return Text(Reason::kNothingToSave); }

QString OpenFailureReason(platform::FileError error) { return FileErrorText(error, Side::kReading); }

QString OpenOutOfMemoryReason() { return Text(Reason::kNoMemoryForPicture); }

QString SaveWarningNotes(const platform::SaveWarnings& warnings) {
  QStringList lines;
  if (warnings.owner_error) lines << Text(Reason::kOwnerNotKept);
  for (const std::string& name : warnings.attributes_left) {
    lines << Text(Reason::kAttributeNotKept).arg(QString::fromStdString(name));
  }
  if (warnings.folder_sync_error) {
    QString why = FileErrorText(warnings.folder_sync_error, Side::kSaving);
    if (why.endsWith(u'。')) why.chop(1);  // it stands inside the sentence
    lines << Text(Reason::kFolderNotSynced).arg(why);
  }
  return lines.join(u'\n');
}

QString EarlyEndNote(const gif::GifReadResult& result) {
  if (result.rows_complete >= result.height) return {};
  return Text(Reason::kEarlyEnd).arg(result.rows_complete).arg(result.height);
}

}  // namespace ui
