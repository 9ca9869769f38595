// Whether two looks at a file saw the same file: the check that a name still leads to the
// file held open, where another process may rename or remove it at any moment.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/reading/interrupted.h"

namespace platform {

inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// `name` in the folder open as `folder_fd`, not followed if it is a link, is the file that
// `opened` describes.
inline bool NameLeadsTo(int folder_fd, const char* name, const struct stat& opened) {
  struct stat named = {};
  return RetryInterrupted([&] { return ::fstatat(folder_fd, name, &named, AT_SYMLINK_NOFOLLOW); }) == 0 &&
         SameFile(named, opened);
}

}  // namespace platform
