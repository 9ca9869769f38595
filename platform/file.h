// Files as the codec and the command line use them: POSIX descriptors with advisory flock
// locks and our own buffering (never one system call per byte).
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

  // Past the end of the file, and after a read error, bytes read as 0.
  void Read(std::span<std::uint8_t> out) override;

 private:
  bool Refill();

  int fd_ = -1;
  bool exhausted_ = false;
  std::size_t begin_ = 0;  // next unread byte of buffer_
  std::size_t end_ = 0;    // bytes of buffer_ holding file data
  std::array<std::uint8_t, 32 * 1024> buffer_{};
};

// A file written whole or not at all. Bytes go to a new temporary file in the same folder
// (flock LOCK_EX held, as on any existing file at the path, so readers wait); Commit flushes
// and syncs it, gives it the old file's permission bits and renames it over the path. Without
// a successful Commit the temporary file is removed and the path is exactly as it was.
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

  // The errno of the first failure, for a message; 0 while nothing has failed.
  int error() const { return error_; }

 private:
  bool Flush();
  bool Fail(int error);

  int fd_ = -1;
  int error_ = 0;
  int target_fd_ = -1;  // the file being replaced, held locked while we write
  bool failed_ = false;
  std::string target_path_;
  std::string temporary_path_;
  std::size_t used_ = 0;
  std::array<std::uint8_t, 64 * 1024> buffer_{};
};

}  // namespace platform
