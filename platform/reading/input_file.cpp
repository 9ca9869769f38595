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

namespace platform {
namespace {

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then refuses it.
int OpenRegularFile(const std::string& path, struct stat& opened, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  const bool examined = ::fstat(fd, &opened) == 0;
  if (!examined || !S_ISREG(opened.st_mode)) {
    error = !examined ? errno : S_ISDIR(opened.st_mode) ? EISDIR : kNotARegularFile;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
  Close();
  error_ = 0;
  // A writer replaces a file by renaming a new one over it; if that happened while we waited
  // for the lock, we hold the old file, so open again. A few rounds are plenty.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat opened {};
    int fd = OpenRegularFile(path, opened, error_);
    if (fd < 0) return false;
    if (!LockWithin(fd, LOCK_SH)) {
      error_ = errno;
      ::close(fd);
      return false;
    }
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !SameFile(named, opened)) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    exhausted_ = false;
    begin_ = end_ = 0;
    return true;
  }
  error_ = EWOULDBLOCK;  // replaced over and over: someone keeps writing it
  return false;
}

void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  fd_ = -1;
  begin_ = end_ = 0;
}

bool InputFile::Refill() {
  if (exhausted_ || fd_ < 0) return false;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    // End of file or a read error: either way the rest of the file reads as 0.
    exhausted_ = true;
    return false;
  }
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

bool ReadFirstBytes(const std::string& path, std::span<std::uint8_t> out) {
  struct stat opened {};
  int error = 0;
  const int fd = OpenRegularFile(path, opened, error);
  if (fd < 0) return false;
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = ::read(fd, out.data() + filled, out.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return filled == out.size();
}

}  // namespace platform
