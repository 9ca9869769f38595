// How a file failure travels: errno's values, and causes of our own that errno has no number
// for. What the user reads of one is the command line's (app/) or the window's (ui/).
#pragma once

namespace platform {

// Why a call on a file failed: the errno it set, or one of the causes below. The default is
// no failure. As with std::error_code, it tests true when it is a failure, so that a step
// reads `if (const FileError error = Step()) return error;`.
struct FileError {
  int number = 0;  // errno's value, or one of the numbers below; 0 for none

  explicit operator bool() const { return number != 0; }
  bool operator==(const FileError&) const = default;
};

inline constexpr FileError kNotARegularFile{1001};     // a FIFO, socket or device
inline constexpr FileError kUnsafeSymbolicLink{1002};  // another user's link in a shared sticky folder
// A lock another program held past kLockWaitMilliseconds, or a file it kept replacing while
// we waited. Only this means "in use": EAGAIN from a read, a write or an fsync is the
// system's own, and is said as the system says it.
inline constexpr FileError kFileInUse{1003};

}  // namespace platform
