// Where a save to a path lands once symbolic links are followed as the kernel follows them.
#pragma once

#include <string>

#include "platform/reading/file_errors.h"

namespace platform {

struct SaveTarget {
  std::string folder;  // the folder the file is (or will be) in
  std::string name;    // its name there: never a symbolic link when resolved
};

// Follows the links at the end of `path` (the folders on the way are the kernel's to walk):
// a link to a file leads to that file, a dangling one to the file it names, which a save
// then creates. Fails with ELOOP after 40 links, kUnsafeSymbolicLink for a link in a
// sticky, world-writable folder owned neither by us nor by the folder's owner (the rule of
// fs.protected_symlinks, applied whatever that setting is), or the errno of a failed look-up.
FileError ResolveSaveTarget(const std::string& path, SaveTarget& target);

}  // namespace platform
