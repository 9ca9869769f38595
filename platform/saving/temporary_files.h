// The hidden temporary files a save names where the file system cannot make unnamed ones:
// their names, their removal when a signal ends the process mid-save, and the removal of
// ones a killed process left behind.
#pragma once

#include <cerrno>
#include <string>

#include "platform/reading/file_errors.h"

namespace platform {

// ".NAME.<16 hex digits>.tmp" for a save to NAME, in NAME's folder. A long NAME keeps only a
// prefix, so that the temporary name fits wherever NAME does.
std::string TemporaryName(const std::string& name);

// How many fresh names a save tries: two saves drawing the same 64 random bits is rare, so
// running out means something keeps taking the names.
inline constexpr int kTemporaryNameTries = 16;

// Calls attempt(temporary name) with a fresh TemporaryName(name) each time, until it returns
// anything but EEXIST (no failure when done, or the failure of the save), at most
// kTemporaryNameTries times. Returns what the last attempt returned.
template <typename Attempt>
FileError WithFreshTemporaryName(const std::string& name, Attempt attempt) {
  constexpr FileError kTaken{EEXIST};
  FileError error = kTaken;
  for (int tries = 0; tries < kTemporaryNameTries && error == kTaken; ++tries) error = attempt(TemporaryName(name));
  return error;
}

// Puts the file `name` in the folder open as `folder_fd` on the list that SIGINT, SIGTERM,
// SIGHUP and exit() remove before the process ends (signals that would have ended it
// anyway; one the program ignores or handles itself is left alone). Returns a slot for
// Forget, or -1 when the list is full. The folder must stay open until Forget.
int RemoveOnExit(int folder_fd, const std::string& name);
void Forget(int slot);

// Removes the temporary files of saves to `name` in the folder open as `folder_fd` that are
// ours (our user's, by our naming) and that no process holds locked: what a process killed
// mid-save left there.
void RemoveStaleTemporaryFiles(int folder_fd, const std::string& name);

}  // namespace platform
