#include "platform/file.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Takes the lock without blocking forever: a peer that never lets go must not freeze us.
bool LockWithin(int fd, int operation) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kLockWaitMilliseconds);
  for (;;) {
    if (flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void CloseDescriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot
  ::close(fd);
  return synced;
}

}  // namespace

// ---- InputFile ------------------------------------------------------------------------------

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
  Close();
  // A writer replaces a file by renaming a new one over it; if that happened while we waited
  // for the lock, we hold the old file, so open again. A few rounds are plenty.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; we refuse it below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !LockWithin(fd, LOCK_SH)) {
      CloseDescriptor(fd);
      return false;
    }
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !SameFile(opened, named)) {
      CloseDescriptor(fd);
      continue;
    }
    fd_ = fd;
    exhausted_ = false;
    begin_ = end_ = 0;
    return true;
  }
  return false;
}

void InputFile::Close() {
  CloseDescriptor(fd_);  // closing drops the lock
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

// ---- OutputFile -----------------------------------------------------------------------------

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  failed_ = true;
  return false;
}

bool OutputFile::Create(const std::string& path) {
  Abandon();
  failed_ = false;
  error_ = 0;
  used_ = 0;
  target_path_ = path;

  // Saving through a symbolic link replaces the file it points to, not the link.
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) target_path_ = resolved;
  }

  struct stat existing {};
  const bool exists = ::stat(target_path_.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {  // a folder, a device, a FIFO
    return Fail(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
  }
  // Renaming over the path needs only the folder's permission: without this a file the user
  // may not write, a read-only one, would be replaced where opening it for writing fails.
  if (exists && ::access(target_path_.c_str(), W_OK) != 0) return Fail(errno);
  if (exists) {
    // Hold the old file locked while we write, so readers of the path wait for the new one.
    target_fd_ = ::open(target_path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (target_fd_ >= 0 && !LockWithin(target_fd_, LOCK_EX)) {
      CloseDescriptor(target_fd_);
      return Fail(EWOULDBLOCK);
    }
  }

  const std::string folder = FolderOf(target_path_);
  const std::size_t slash = target_path_.find_last_of('/');
  std::string name = slash == std::string::npos ? target_path_ : target_path_.substr(slash + 1);
  // The temporary name adds 22 bytes to the file's; one near the 255-byte limit must still
  // fit. It keeps only a prefix, cut at the start of a UTF-8 character.
  constexpr std::size_t kKeptNameBytes = 200;
  if (name.size() > kKeptNameBytes) {
    std::size_t cut = kKeptNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  std::random_device entropy;
  std::mt19937_64 random(entropy());
  for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    std::string candidate = folder + "/." + name + "." + suffix + ".tmp";
    // 0666 under the umask, as any new file would get; an old file's bits are copied later.
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ >= 0) {
      temporary_path_ = std::move(candidate);
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (fd_ < 0 || !LockWithin(fd_, LOCK_EX)) {
    const int error = errno;
    Abandon();
    return Fail(error);
  }
  if (exists) {
    // Keep who may read the file; the owner is kept where we are allowed to.
    if (::fchmod(fd_, existing.st_mode & 07777) != 0) Fail(errno);
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd_, existing.st_uid, existing.st_gid);
    }
  }
  return !failed_;
}

bool OutputFile::Flush() {
  std::size_t done = 0;
  while (!failed_ && done < used_) {
    const ssize_t put = ::write(fd_, buffer_.data() + done, used_ - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      Fail(put < 0 ? errno : ENOSPC);
    }
  }
  used_ = 0;
  return !failed_;
}

bool OutputFile::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) Fail(EBADF);
  while (!failed_ && !bytes.empty()) {
    if (used_ == buffer_.size() && !Flush()) break;
    const std::size_t taken = std::min(bytes.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), taken);
    used_ += taken;
    bytes = bytes.subspan(taken);
  }
  return !failed_;
}

bool OutputFile::Commit() {
  if (fd_ < 0) Fail(EBADF);
  if (failed_ || !Flush() || (::fsync(fd_) != 0 && !Fail(errno)) ||
      (::rename(temporary_path_.c_str(), target_path_.c_str()) != 0 && !Fail(errno))) {
    Abandon();
    return false;
  }
  temporary_path_.clear();
  // The rename is done: the new file is in place even if the folder cannot be synced.
  SyncFolder(FolderOf(target_path_));
  CloseDescriptor(fd_);
  CloseDescriptor(target_fd_);
  return true;
}

void OutputFile::Abandon() {
  CloseDescriptor(fd_);
  if (!temporary_path_.empty()) ::unlink(temporary_path_.c_str());
  temporary_path_.clear();
  CloseDescriptor(target_fd_);
  used_ = 0;
  failed_ = true;
}

}  // namespace platform
