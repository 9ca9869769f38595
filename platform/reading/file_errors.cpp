#include "platform/reading/file_errors.h"

#include <cstring>

namespace platform {

std::string DescribeFileError(int error) {
  switch (error) {
    case 0: return "no error";
    case kFileInUse: return "the file is in use by another program (it holds a lock on it)";
    case kNotARegularFile: return "not a regular file";
    case kUnsafeSymbolicLink:
      return "refusing to follow a symbolic link that another user made in a shared folder";
    default: return std::strerror(error);
  }
}

}  // namespace platform
