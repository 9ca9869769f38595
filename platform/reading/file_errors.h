// How a file failure travels and reads: errno values, and codes of our own that strerror does
// not know.
#pragma once

#include <string>

namespace platform {

inline constexpr int kNotARegularFile = 1001;     // a FIFO, socket or device
inline constexpr int kUnsafeSymbolicLink = 1002;  // another user's link in a shared sticky folder
// A lock another program held past kLockWaitMilliseconds, or a file it kept replacing while
// we waited. Only this means "in use": EAGAIN from a read, a write or an fsync is the
// system's own, and is said as the system says it.
inline constexpr int kFileInUse = 1003;

// One line of plain English for a file failure.
std::string DescribeFileError(int error);

}  // namespace platform
