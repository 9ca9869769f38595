#include "platform/saving/extended_attributes.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sys/xattr.h>

#include "platform/reading/interrupted.h"

namespace platform {
namespace {

bool RemovedByWrites(const char* name) { return std::strcmp(name, "security.capability") == 0; }

bool OnlyRootMaySet(const char* name) {
  return std::strncmp(name, "trusted.", 8) == 0 || std::strncmp(name, "security.", 9) == 0;
}

// Calls `get(buffer, size)` until the buffer holds all it returns: the size asked for first
// may have grown by the time the data is read.
template <typename Get>
ssize_t ReadAll(Get get, std::vector<char>& buffer) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = RetryInterrupted([&] { return get(nullptr, 0); });
    if (size <= 0) return size;
    buffer.resize(static_cast<std::size_t>(size));
    const ssize_t got = RetryInterrupted([&] { return get(buffer.data(), buffer.size()); });
    if (got >= 0 || errno != ERANGE) return got;
  }
  errno = ERANGE;
  return -1;
}

}  // namespace

FileError CopyExtendedAttributes(int from, int to, AttributesToCopy which, SaveWarnings& warnings) {
  std::vector<char> names;
  const ssize_t listed = ReadAll([&](char* data, std::size_t size) { return ::flistxattr(from, data, size); }, names);
  if (listed < 0) {
    // A file system without extended attributes holds none to keep.
    return errno == ENOTSUP ? FileError{} : FileError{errno};
  }
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(listed); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    if (RemovedByWrites(name) != (which == AttributesToCopy::kThoseWritesRemove)) continue;
    const ssize_t size =
        ReadAll([&](char* data, std::size_t room) { return ::fgetxattr(from, name, data, room); }, value);
    if (size < 0) {
      if (errno == ENODATA) continue;  // removed since it was listed
      return {errno};
    }
    const int set =
        RetryInterrupted([&] { return ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0); });
    if (set == 0) continue;
    if (!(OnlyRootMaySet(name) && (errno == EPERM || errno == EACCES))) return {errno};
    if (warnings.attributes_left.empty()) warnings.attributes_error = {errno};
    warnings.attributes_left.emplace_back(name);
  }
  return {};
}

}  // namespace platform
