// What reading and writing files share: a lock taken within a bounded wait.
#pragma once

namespace platform {

// flock(fd, operation) retried until kLockWaitMilliseconds have passed: a peer that never
// lets go must not freeze us. False, with errno EWOULDBLOCK, once the time is up.
bool LockWithin(int fd, int operation);

}  // namespace platform
