// What a save that succeeded could not keep or make sure of: the few things a save may do
// without, each of which its caller says rather than drop silently. Everything else it
// promises to keep fails the save instead.
#pragma once

#include <string>
#include <vector>

#include "platform/reading/file_errors.h"

namespace platform {

struct SaveWarnings {
  // The old file's owner and group were not given to the new file: the user may not give a
  // file away (EPERM, an ordinary user saving over another user's file). It is the user's now.
  FileError owner_error;
  // Extended attributes of the old file in a namespace the user may not set (trusted.,
  // security.), left out.
  std::vector<std::string> attributes_left;
  FileError attributes_error;  // why the first of them was refused
  // The folder's fsync failed once the new file was in place: it is saved, but its name may
  // not survive a crash.
  FileError folder_sync_error;

  bool Empty() const { return !owner_error && attributes_left.empty() && !folder_sync_error; }
};

}  // namespace platform
