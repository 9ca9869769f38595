// What a test asks of a file from outside: the reader's verdict on it, whether anyone holds
// a lock on it or has just opened it, and how many descriptors this process has open; and a
// save of raw bytes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/reading/file_errors.h"
#include "tests/support/hostile_gifs.h"

namespace hostile {

using testing_support::Bytes;

struct Read {
  bool ok = false;
  int width = -1;
  int first_pixel = -1;  // the first byte of the pixel array
};

// ReadGifFile on the path into a fresh buffer.
Read ReadPath(const std::string& path);

// Whether some open descriptor, in any process, holds a flock lock on the file at `path`.
bool LockedByAnyone(const std::string& path);

int OpenDescriptors();

// Tells when the file at `path` is opened, by anyone, after the watch was set (inotify's
// IN_OPEN): set it before another process is told to go, and that process's open of the file
// is an event the test waits for, at any load, rather than a time it guesses.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // False when the watch could not be set or no open came before the deadline.
  bool WaitForOpen(int deadline_milliseconds = 30000);

 private:
  int fd_ = -1;
};

// OutputFile's Create, Write and Commit of `bytes` at `path`: no failure, or the failure of the
// step that failed.
platform::FileError SaveBytes(const std::string& path, const Bytes& bytes);

// The text of the symbolic link at `path`, or "" when it is none.
std::string LinkText(const std::string& path);

// A 2 x 1 GIF87a file whose pixels are both `value`.
Bytes TinyGif(std::uint8_t value);

}  // namespace hostile
