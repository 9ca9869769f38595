#include "platform/reading/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/reading/file_identity.h"
#include "platform/reading/file_lock.h"
#include "platform/reading/interrupted.h"

namespace platform {
namespace {

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then refuses it.
FileError OpenRegularFile(const std::string& path, struct stat& opened, int& fd) {
  fd = RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
  if (fd < 0) return {errno};
  FileError refused;
  if (RetryInterrupted([&] { return ::fstat(fd, &opened); }) != 0) {
    refused = {errno};
  } else if (!S_ISREG(opened.st_mode)) {
    refused = S_ISDIR(opened.st_mode) ? FileError{EISDIR} : kNotARegularFile;
  }
  if (refused) {
    ::close(fd);
    fd = -1;
  }
  return refused;
}

}  // namespace

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
  Close();
  error_ = {};
  // A writer replaces a file by renaming a new one over it; if that happened while we waited
  // for the lock, we hold the old file, so open again. A few rounds are plenty.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat opened = {};
    int fd = -1;
    error_ = OpenRegularFile(path, opened, fd);
    if (error_) return false;
    error_ = LockWithin(fd, LOCK_SH);
    if (error_) {
      ::close(fd);
      return false;
    }
    // A name we cannot look at now is no sign of a replacement: read what we hold.
    struct stat named = {};
    if (RetryInterrupted([&] { return ::stat(path.c_str(), &named); }) == 0 && !SameFile(named, opened)) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    size_ = opened.st_size;
    exhausted_ = false;
    delivered_ = 0;
    begin_ = end_ = 0;
    buffer_offset_ = 0;
    return true;
  }
  error_ = kFileInUse;  // replaced over and over: someone keeps writing it
  return false;
}

void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  fd_ = -1;
  size_ = 0;
  begin_ = end_ = 0;
}

bool InputFile::Refill() {
  if (exhausted_ || fd_ < 0) return false;
  // A read may return less than asked in the middle of a file (a network or FUSE file
  // system, /proc): only 0 is its end.
  const ssize_t got = RetryInterrupted([&] { return ::read(fd_, buffer_.data(), buffer_.size()); });
  if (got > 0) {
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
    delivered_ += got;
    return true;
  }
  // The rest of the file reads as 0 either way; an error is kept for the reader to fail with.
  if (got < 0 && !error_) error_ = {errno};
  exhausted_ = true;
  return false;
}

void InputFile::Read(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    if (begin_ == end_ && !Refill()) {
      std::memset(out.data() + filled, 0, out.size() - filled);
      return;
    }
    const std::size_t taken = std::min(out.size() - filled, end_ - begin_);
    std::memcpy(out.data() + filled, buffer_.data() + begin_, taken);
    begin_ += taken;
    filled += taken;
  }
}

std::int64_t InputFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (fd_ < 0) {
    if (!error_) error_ = {EBADF};
    return -1;
  }
  std::size_t filled = 0;
  while (filled < out.size()) {
    const std::int64_t at = offset + static_cast<std::int64_t>(filled);
    // A reader that reads a few bytes at a time, and goes back to what it peeked at, is
    // served from the buffer: one system call per buffer, not per read.
    if (at < buffer_offset_ || at >= buffer_offset_ + static_cast<std::int64_t>(end_)) {
      const ssize_t got =
          RetryInterrupted([&] { return ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(at)); });
      if (got < 0) {
        if (!error_) error_ = {errno};
        end_ = 0;
        return -1;
      }
      // Less than asked is no end of the file: the next round reads on from there.
      buffer_offset_ = at;
      end_ = static_cast<std::size_t>(got);
      if (got == 0) break;
    }
    const std::size_t from = static_cast<std::size_t>(at - buffer_offset_);
    const std::size_t taken = std::min(out.size() - filled, end_ - from);
    std::memcpy(out.data() + filled, buffer_.data() + from, taken);
    filled += taken;
  }
  return static_cast<std::int64_t>(filled);
}

bool ReadFirstBytes(const std::string& path, std::span<std::uint8_t> out) {
  struct stat opened = {};
  int fd = -1;
  if (OpenRegularFile(path, opened, fd)) return false;
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = RetryInterrupted([&] { return ::read(fd, out.data() + filled, out.size() - filled); });
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return filled == out.size();
}

}  // namespace platform
