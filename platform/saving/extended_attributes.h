// Carrying a file's extended attributes (its POSIX ACL among them) over to its replacement.
#pragma once

namespace platform {

// Copies every extended attribute of the file open as `from` to the file open as `to`.
// One we may not set (a namespace reserved to root, or one the target's file system does
// not hold) is skipped, as a copy by the user would skip it. Returns 0, or the errno of a
// failure that would also fail the save (no space, an I/O error).
int CopyExtendedAttributes(int from, int to);

}  // namespace platform
