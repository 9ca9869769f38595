#include "platform/saving/extended_attributes.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/xattr.h>

namespace platform {
namespace {

bool MayBeSkipped(int error) {
  return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP || error == EINVAL;
}

// Calls `get(buffer, size)` until the buffer holds all it returns: the size asked for first
// may have grown by the time the data is read.
template <typename Get>
ssize_t ReadAll(Get get, std::vector<char>& buffer) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = get(nullptr, 0);
    if (size <= 0) return size;
    buffer.resize(static_cast<std::size_t>(size));
    const ssize_t got = get(buffer.data(), buffer.size());
    if (got >= 0 || errno != ERANGE) return got;
  }
  errno = ERANGE;
  return -1;
}

}  // namespace

int CopyExtendedAttributes(int from, int to) {
  std::vector<char> names;
  const ssize_t listed = ReadAll([&](char* data, std::size_t size) { return ::flistxattr(from, data, size); }, names);
  // Nothing we can see is nothing we can copy.
  if (listed <= 0) return 0;
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(listed); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    const ssize_t size =
        ReadAll([&](char* data, std::size_t room) { return ::fgetxattr(from, name, data, room); }, value);
    if (size < 0) continue;  // gone meanwhile, or not readable to us
    if (::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0) != 0 && !MayBeSkipped(errno)) {
      return errno;
    }
  }
  return 0;
}

}  // namespace platform
