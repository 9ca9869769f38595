/*
 * Words a FileError as text, matching the program's own causes before strerror, which knows only
 * errno's numbers.
 */
#include "platform/reading/file_errors.h"

#include <cstring>

namespace platform {

std::string DescribeFileError(FileError error) {
  if (error == FileError{}) return "no error";
  if (error == kFileInUse) return "the file is in use by another program (it holds a lock on it)";
  if (error == kNotARegularFile) return "not a regular file";
  if (error == kUnsafeSymbolicLink) return "refusing to follow a symbolic link that another user made in a shared folder";
  // Copied into the returned string, since a later strerror call may overwrite its buffer.
  return std::strerror(error.number);
}

}  // namespace platform
