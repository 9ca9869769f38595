/*
 * Bounds the wait for a lock by polling flock without blocking, as flock itself takes no timeout.
 */
#include "platform/reading/file_lock.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <sys/file.h>

namespace platform {

FileError LockWithin(int fd, int operation) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kLockWaitMilliseconds);
  for (;;) {
    if (flock(fd, operation | LOCK_NB) == 0) return {};
    // EINTR is retried like a held lock, under the same deadline, so repeated signals cannot
    // prolong the wait.
    if (errno != EWOULDBLOCK && errno != EINTR) return {errno};
    if (Clock::now() >= deadline) return kFileInUse;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace platform
