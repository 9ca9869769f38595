// Carrying a file's extended attributes (its POSIX ACL among them) over to its replacement.
#pragma once

#include "platform/reading/file_errors.h"
#include "platform/saving/save_warnings.h"

namespace platform {

// The kernel removes some attributes when a file is written (its capabilities,
// security.capability), so those are copied once the last byte is written and the rest
// before the first.
enum class AttributesToCopy { kAllThatWritesKeep, kThoseWritesRemove };

// Copies the extended attributes of the file open as `from` to the file open as `to`. Fails
// the save for an attribute that cannot be listed, read or set, the ACL among them (without
// it the mode's group bits, which show the ACL's mask, would widen the owning group's
// access). The one exception is an attribute in a namespace only root may set (trusted.,
// security.): refused with EPERM or EACCES, it is left out, its name added to the warnings'
// attributes_left and the first refusal kept as their attributes_error.
FileError CopyExtendedAttributes(int from, int to, AttributesToCopy which, SaveWarnings& warnings);

}  // namespace platform
