// What reading and writing files share: a lock taken within a bounded wait.
#pragma once

#include "platform/reading/file_errors.h"

namespace platform {

// How long an open waits for a lock another process holds before it gives up, so that a
// stuck peer costs the user a failed load or save rather than a frozen window.
inline constexpr int kLockWaitMilliseconds = 5000;

// flock(fd, operation) retried until kLockWaitMilliseconds have passed: a peer that never
// lets go must not freeze us. No failure once locked; kFileInUse once the time is up, or the
// errno of a failure that is no lock held elsewhere.
FileError LockWithin(int fd, int operation);

}  // namespace platform
