// System calls a signal may interrupt: the call is made again, as the kernel would have made
// it with SA_RESTART. A file system on a network or in user space (FUSE, NFS) can return
// EINTR from almost any call, so every call on a file but close goes through this.
#pragma once

#include <cerrno>

namespace platform {

// call() until it returns anything but -1 with errno EINTR; what it returned last.
template <typename Call>
auto RetryInterrupted(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

}  // namespace platform
