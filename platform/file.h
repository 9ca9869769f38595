// Files as the codec and the command line use them: POSIX descriptors with advisory flock
// locks and our own buffering (never one system call per byte). Paths are bytes, passed to
// the kernel exactly as given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/byte_stream.h"

namespace platform {

// How long an open waits for a lock another process holds before it gives up, so that a
// stuck peer costs the user a failed load or save rather than a frozen window.
inline constexpr int kLockWaitMilliseconds = 5000;

// File failures travel as errno values, and as these two of our own, which strerror does
// not know. EWOULDBLOCK means a lock held by another program past kLockWaitMilliseconds.
inline constexpr int kNotARegularFile = 1001;     // a FIFO, socket or device
inline constexpr int kUnsafeSymbolicLink = 1002;  // another user's link in a shared sticky folder

// One line of plain English for a file failure.
std::string DescribeFileError(int error);

// A regular file opened for reading, shared with other readers only (flock LOCK_SH):
// a writer that takes LOCK_EX waits until it is closed, and it waits for such a writer.
class InputFile final : public ByteSource {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() override;

  // False for a missing file, no access, anything but a regular file (a FIFO, a folder, a
  // device: none of them can hang or flood a read), or a lock not had in time. Creates nothing.
  bool Open(const std::string& path);
  void Close();
  bool is_open() const { return fd_ >= 0; }
  // The errno (or kNotARegularFile) of the last failed Open; 0 after a successful one.
  int error() const { return error_; }
  // The open descriptor, for a reader of its own that reads from its start (Qt's image
  // reader); -1 when closed. Still ours: Close (or the destructor) closes it.
  int descriptor() const { return fd_; }

  // Past the end of the file, and after a read error, bytes read as 0.
  void Read(std::span<std::uint8_t> out) override;

 private:
  bool Refill();

  int fd_ = -1;
  int error_ = 0;
  bool exhausted_ = false;
  std::size_t begin_ = 0;  // next unread byte of buffer_
  std::size_t end_ = 0;    // bytes of buffer_ holding file data
  std::array<std::uint8_t, 32 * 1024> buffer_{};
};

// The first out.size() bytes of a regular file, taking no lock: a guess at what kind of file
// it is, never its content. False for anything but a regular file, or a shorter one.
bool ReadFirstBytes(const std::string& path, std::span<std::uint8_t> out);

// A file written whole or not at all, through the rules for symbolic links that the kernel
// applies (a link to a file replaces that file; another user's link in a sticky,
// world-writable folder is never followed). The bytes go to an unnamed file in the target's
// folder (or, where the file system cannot make one, a hidden temporary name that a signal
// or the next save removes), locked like any existing file at the path so that readers wait.
// From the start it has the old file's owner, permission bits and extended attributes; the
// set-ID bits, which a write clears, are set again after the last one. Commit syncs it and
// puts it in place with one rename or link. Without a successful Commit the path is exactly
// as it was.
class OutputFile final : public ByteSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override;

  bool Create(const std::string& path);
  bool Write(std::span<const std::uint8_t> bytes) override;
  bool Commit();
  // Drops everything written; the path is left as it was.
  void Abandon();

  // The errno (or one of our own codes) of the first failure; 0 while nothing has failed.
  int error() const { return error_; }

  // Tests: make every later Create use a named temporary file, as on a file system that
  // refuses unnamed ones.
  static void UseNamedTemporaryFiles(bool named);

 private:
  bool Flush();
  bool Fail(int error);
  bool Prepare(const std::string& path);
  bool CreateUnnamed();
  bool CreateNamed();
  bool CopyOldFileTraits();
  bool RestoreSetIdBits();
  bool LinkIntoPlace();

  int fd_ = -1;
  int error_ = 0;
  int folder_fd_ = -1;  // the target's folder: every name below is relative to it
  int target_fd_ = -1;  // the file being replaced, held locked while we write
  int temporary_slot_ = -1;  // the named temporary's entry in the signal-time removal list
  bool failed_ = false;
  bool replaces_ = false;  // a file is at the target name
  unsigned kept_mode_ = 0;  // the old file's mode bits (07777), set again after the last write
  std::string name_;            // the target's name in its folder
  std::string temporary_name_;  // empty for an unnamed file
  std::size_t used_ = 0;
  std::array<std::uint8_t, 64 * 1024> buffer_{};
};

}  // namespace platform
