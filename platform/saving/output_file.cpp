#include "platform/saving/output_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/reading/file_errors.h"
#include "platform/reading/file_identity.h"
#include "platform/reading/file_lock.h"
#include "platform/reading/interrupted.h"
#include "platform/saving/extended_attributes.h"
#include "platform/saving/save_target.h"
#include "platform/saving/temporary_files.h"

namespace platform {
namespace {

std::atomic<bool> named_temporaries_only{false};

void CloseDescriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// An unnamed file is linked into place through its /proc entry, which needs no privilege
// (linkat with AT_EMPTY_PATH does); without /proc it cannot be linked at all.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
bool CanLinkUnnamedFiles() { return ::access("/proc/self/fd", X_OK) == 0; }

}  // namespace

void OutputFile::UseNamedTemporaryFiles(bool named) { named_temporaries_only = named; }

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Keep(FileError error) {
  if (!error) return;
  if (!error_) error_ = error;
  failed_ = true;
}

bool OutputFile::Create(const std::string& path) {
  Abandon();
  failed_ = false;
  error_ = {};
  used_ = 0;
  replaces_ = false;
  kept_mode_ = 0;
  warnings_ = {};
  Keep(Prepare(path));
  if (!failed_) return true;
  Abandon();  // keeps error_
  return false;
}

FileError OutputFile::Prepare(const std::string& path) {
  SaveTarget target;
  if (const FileError error = ResolveSaveTarget(path, target)) return error;
  // Every later step works on names in this folder, so no path grows past what OUT's own
  // length allows, and the folder cannot be swapped for another mid-save.
  folder_fd_ = RetryInterrupted([&] { return ::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (folder_fd_ < 0) return {errno};
  name_ = target.name;

  struct stat existing = {};
  if (RetryInterrupted([&] { return ::fstatat(folder_fd_, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW); }) == 0) {
    replaces_ = true;
    if (S_ISLNK(existing.st_mode)) return {ELOOP};  // a link put there since we looked
    if (!S_ISREG(existing.st_mode)) return S_ISDIR(existing.st_mode) ? FileError{EISDIR} : kNotARegularFile;
    // Replacing needs only the folder's permission: without this a file the user may not
    // write, a read-only one, would be replaced where opening it for writing fails.
    if (RetryInterrupted([&] { return ::faccessat(folder_fd_, name_.c_str(), W_OK, 0); }) != 0) return {errno};
    // Hold the old file open and locked while we write, so readers of the path wait for the
    // new one, and so that what it keeps is read from the file we replace. Without it the
    // save would drop its attributes and ACL unseen, so it fails instead. A file we may
    // write but not read is opened for writing, which changes nothing in it.
    const auto open_target = [this](int mode) {
      return RetryInterrupted(
          [&] { return ::openat(folder_fd_, name_.c_str(), mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW); });
    };
    target_fd_ = open_target(O_RDONLY);
    if (target_fd_ < 0 && errno == EACCES) target_fd_ = open_target(O_WRONLY);
    if (target_fd_ < 0) return {errno};
    if (const FileError error = LockWithin(target_fd_, LOCK_EX)) return error;
  } else if (errno != ENOENT) {
    return {errno};
  }

  RemoveStaleTemporaryFiles(folder_fd_, name_);
  if (const FileError error = CreateUnnamed()) return error;
  if (fd_ < 0) {
    if (const FileError error = CreateNamed()) return error;
  }
  return replaces_ ? CopyOldFileTraits() : FileError{};
}

FileError OutputFile::CreateUnnamed() {
  if (named_temporaries_only || !CanLinkUnnamedFiles()) return {};
  // 0666 under the umask, as any new file would get; an old file's bits are copied later.
  fd_ = RetryInterrupted([&] { return ::openat(folder_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); });
  if (fd_ >= 0) return {};
  // These say the file system (or kernel) has no unnamed files; anything else is a real
  // failure that a named file would meet too.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return {};
  return {errno};
}

FileError OutputFile::CreateNamed() {
  return WithFreshTemporaryName(name_, [this](std::string candidate) -> FileError {
    const int fd = RetryInterrupted([&] {
      return ::openat(folder_fd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    });
    if (fd < 0) return {errno};
    fd_ = fd;
    temporary_name_ = std::move(candidate);
    temporary_slot_ = RemoveOnExit(folder_fd_, temporary_name_);
    if (const FileError refused = LockWithin(fd_, LOCK_EX)) return refused;
    // Another save's clean-up may have taken the name in the instant before the lock. Any
    // other failure to look fails the save, which removes the file by its name.
    struct stat opened = {};
    struct stat named = {};
    if (RetryInterrupted([&] { return ::fstat(fd_, &opened); }) != 0) return {errno};
    if (RetryInterrupted([&] { return ::fstatat(folder_fd_, temporary_name_.c_str(), &named, AT_SYMLINK_NOFOLLOW); }) ==
        0) {
      if (SameFile(named, opened)) return {};
    } else if (errno != ENOENT) {
      return {errno};
    }
    ForgetTemporary();
    CloseDescriptor(fd_);
    return {EEXIST};
  });
}

FileError OutputFile::CopyOldFileTraits() {
  struct stat existing = {};
  if (RetryInterrupted([&] { return ::fstat(target_fd_, &existing); }) != 0) return {errno};
  // The owner is kept where we are allowed to (root); changing it clears the set-ID bits,
  // which the mode below puts back. An ordinary user saving over another user's file may
  // not give the new one away (EPERM): it becomes theirs, and the caller says so.
  if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
    if (RetryInterrupted([&] { return ::fchown(fd_, existing.st_uid, existing.st_gid); }) != 0) {
      if (errno != EPERM) return {errno};
      warnings_.owner_error = {errno};
    }
  }
  // An ACL sets mode bits of its own; the old file's mode, copied last, agrees with its ACL.
  if (const FileError error =
          CopyExtendedAttributes(target_fd_, fd_, AttributesToCopy::kAllThatWritesKeep, warnings_)) {
    return error;
  }
  kept_mode_ = existing.st_mode & 07777;
  if (RetryInterrupted([&] { return ::fchmod(fd_, kept_mode_); }) != 0) return {errno};
  return {};
}

// The kernel clears the set-user-ID and set-group-ID bits when a process without CAP_FSETID
// writes to a file, so an ordinary user's save would lose them, and removes a file's
// capabilities on any write: they go back once the last byte is written.
FileError OutputFile::RestoreWhatWritesClear() {
  if ((kept_mode_ & (S_ISUID | S_ISGID)) != 0 && RetryInterrupted([&] { return ::fchmod(fd_, kept_mode_); }) != 0) {
    return {errno};
  }
  if (!replaces_) return {};
  return CopyExtendedAttributes(target_fd_, fd_, AttributesToCopy::kThoseWritesRemove, warnings_);
}

FileError OutputFile::Flush() {
  FileError error;
  // A short write is no failure: the rest goes in the next round.
  for (std::size_t done = 0; done < used_;) {
    const ssize_t put = RetryInterrupted([&] { return ::write(fd_, buffer_.data() + done, used_ - done); });
    if (put <= 0) {
      error = {put < 0 ? errno : ENOSPC};
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  used_ = 0;
  return error;
}

bool OutputFile::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) Keep({EBADF});
  while (!failed_ && !bytes.empty()) {
    if (used_ == buffer_.size()) {
      Keep(Flush());
      if (failed_) break;
    }
    const std::size_t taken = std::min(bytes.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), taken);
    used_ += taken;
    bytes = bytes.subspan(taken);
  }
  return !failed_;
}

FileError OutputFile::LinkIntoPlace() {
  if (!temporary_name_.empty()) {
    const int renamed =
        RetryInterrupted([&] { return ::renameat(folder_fd_, temporary_name_.c_str(), folder_fd_, name_.c_str()); });
    return renamed == 0 ? FileError{} : FileError{errno};
  }
  const std::string unnamed = ProcPath(fd_);
  // A new file appears with its first name, whole: nothing else is ever seen at the path.
  if (!replaces_) {
    if (RetryInterrupted(
            [&] { return ::linkat(AT_FDCWD, unnamed.c_str(), folder_fd_, name_.c_str(), AT_SYMLINK_FOLLOW); }) == 0) {
      return {};
    }
    if (errno != EEXIST) return {errno};
  }
  // A link cannot replace a file; a rename can, so the file gets a hidden name for the
  // moment between the two. Only a kill in that moment leaves it, and the next save
  // removes it.
  return WithFreshTemporaryName(name_, [&](const std::string& hidden) -> FileError {
    const int slot = RemoveOnExit(folder_fd_, hidden);
    if (RetryInterrupted(
            [&] { return ::linkat(AT_FDCWD, unnamed.c_str(), folder_fd_, hidden.c_str(), AT_SYMLINK_FOLLOW); }) != 0) {
      const FileError link_error{errno};  // EEXIST: the name is taken, try another
      Forget(slot);
      return link_error;
    }
    const bool renamed =
        RetryInterrupted([&] { return ::renameat(folder_fd_, hidden.c_str(), folder_fd_, name_.c_str()); }) == 0;
    const FileError rename_error = renamed ? FileError{} : FileError{errno};
    if (!renamed) RetryInterrupted([&] { return ::unlinkat(folder_fd_, hidden.c_str(), 0); });
    Forget(slot);
    return rename_error;
  });
}

FileError OutputFile::PutInPlace() {
  if (const FileError error = Flush()) return error;
  if (const FileError error = RestoreWhatWritesClear()) return error;
  if (RetryInterrupted([this] { return ::fsync(fd_); }) != 0) return {errno};
  return LinkIntoPlace();
}

bool OutputFile::Commit() {
  if (fd_ < 0) Keep({EBADF});
  if (!failed_) Keep(PutInPlace());
  if (failed_) {
    Abandon();
    return false;
  }
  ForgetTemporary();
  // In place: the new file is there even if the folder cannot be synced, but after a crash
  // its name might not be, which the caller says. EINVAL: a file system that cannot sync a
  // folder at all, and has nothing more to make sure of.
  if (RetryInterrupted([this] { return ::fsync(folder_fd_); }) != 0 && errno != EINVAL) {
    warnings_.folder_sync_error = {errno};
  }
  CloseAll();
  return true;
}

void OutputFile::Abandon() {
  // An unnamed file vanishes with its descriptor; a named one goes by its name.
  if (!temporary_name_.empty()) RetryInterrupted([&] { return ::unlinkat(folder_fd_, temporary_name_.c_str(), 0); });
  ForgetTemporary();
  CloseAll();
  used_ = 0;
  failed_ = true;
}

void OutputFile::ForgetTemporary() {
  Forget(temporary_slot_);
  temporary_slot_ = -1;
  temporary_name_.clear();
}

void OutputFile::CloseAll() {
  CloseDescriptor(fd_);
  CloseDescriptor(target_fd_);
  CloseDescriptor(folder_fd_);
}

}  // namespace platform
