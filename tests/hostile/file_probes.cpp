/*
 * Looks at files through the reader, through flock, inotify and readlink, and through this
 * process's own descriptor list, and writes small files for the tests to read. Apart from
 * OpenWatch, which keeps its descriptor until it is destroyed, the probes close what they open, so
 * they do not disturb a count taken before and after.
 */
#include "tests/hostile/file_probes.h"

#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "codec/gif_reader.h"
#include "codec/image_buffer.h"
#include "platform/saving/output_file.h"
#include "tests/support/gif_builder.h"

namespace hostile {

Read ReadPath(const std::string& path) {
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  Read read;
  read.ok = gif::ReadGifFile(path, gif::AsBytes(info), pixels);
  if (read.ok) read.width = info.bmiHeader.biWidth;
  if (read.ok && !pixels.empty()) read.first_pixel = pixels[0];
  return read;
}

bool LockedByAnyone(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. A path that cannot be
  // opened, such as a socket, counts as not locked.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  // An exclusive request fails against shared and exclusive locks alike, including one held
  // through another open of the file in this process. If it succeeds, closing the descriptor drops
  // the lock again.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

// The count includes ".", ".." and the descriptor of the listing itself, so it is meant for
// comparing two calls.
int OpenDescriptors() {
  DIR* folder = ::opendir("/proc/self/fd");
  int count = 0;
  while (::readdir(folder) != nullptr) ++count;
  ::closedir(folder);
  return count;
}

OpenWatch::OpenWatch(const std::string& path) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
  if (fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

OpenWatch::~OpenWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool OpenWatch::WaitForOpen(int deadline_milliseconds) {
  if (fd_ < 0) return false;
  pollfd ready{fd_, POLLIN, 0};
  int got = 0;
  // A signal can interrupt poll; the wait then starts again with the full deadline.
  while ((got = ::poll(&ready, 1, deadline_milliseconds)) < 0 && errno == EINTR) {
  }
  if (got != 1) return false;
  alignas(inotify_event) char events[4096];
  return ::read(fd_, events, sizeof events) > 0;
}

platform::FileError SaveBytes(const std::string& path, const Bytes& bytes) {
  platform::OutputFile file;
  // The chain stops at the first step that fails, so Error is asked right after that step.
  if (!file.Create(path) || !file.Write(bytes) || !file.Commit()) return file.Error();
  return {};
}

std::string LinkText(const std::string& path) {
  char text[4096];
  const ssize_t length = ::readlink(path.c_str(), text, sizeof text);
  // readlink writes no closing zero, so the length it returns sets the end of the string.
  return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

Bytes TinyGif(std::uint8_t value) { return testing_support::EncodeToGifFile({2, 1, {value, value}}); }

}  // namespace hostile
