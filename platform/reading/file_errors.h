// How a file failure travels and reads: errno values, and two of our own that strerror does
// not know. EWOULDBLOCK means a lock that another program held past kLockWaitMilliseconds.
#pragma once

#include <string>

namespace platform {

inline constexpr int kNotARegularFile = 1001;     // a FIFO, socket or device
inline constexpr int kUnsafeSymbolicLink = 1002;  // another user's link in a shared sticky folder

// One line of plain English for a file failure.
std::string DescribeFileError(int error);

}  // namespace platform
