// A file written as the codec and the command line write one: a POSIX descriptor with an
// advisory flock lock and our own buffering (never one system call per byte). The path is
// bytes, passed to the kernel exactly as given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/reading/file_errors.h"
#include "platform/saving/save_warnings.h"
#include "platform/streams/byte_stream.h"

namespace platform {

// A file written whole or not at all, through the rules for symbolic links that the kernel
// applies (a link to a file replaces that file; another user's link in a sticky,
// world-writable folder is never followed). The bytes go to an unnamed file in the target's
// folder (or, where the file system cannot make one, a hidden temporary name that a signal
// or the next save removes), locked like any existing file at the path so that readers wait.
// From the start it has the old file's owner, permission bits and extended attributes; the
// set-ID bits and the file capabilities, which a write clears, are set again after the last
// one. What cannot be
// carried over fails Create, except what warnings() lists. Commit syncs it, puts it in place
// with one rename or link and syncs the folder. Without a successful Commit the path is
// exactly as it was.
class OutputFile final : public ByteSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override;

  bool Create(const std::string& path);
  bool Write(std::span<const std::uint8_t> bytes) override;
  bool Commit();
  // Drops everything written; the path is left as it was.
  void Abandon();

  // Why the first call that failed did; none while nothing has failed.
  FileError Error() const { return error_; }
  // What the save could not keep or make sure of (the owner, an attribute only root may
  // set, the folder's sync), for the caller to say after a successful Commit.
  const SaveWarnings& Warnings() const { return warnings_; }

  // Tests: make every later Create use a named temporary file, as on a file system that
  // refuses unnamed ones.
  static void UseNamedTemporaryFiles(bool named);

 private:
  // Keeps the first failure for error(); once one is kept, every call fails.
  void Keep(FileError error);
  // The steps of the calls above, each returning why it failed, none when it is done.
  FileError Prepare(const std::string& path);
  // An unnamed file in fd_; none, and no failure, where the file system makes none.
  FileError CreateUnnamed();
  FileError CreateNamed();
  FileError CopyOldFileTraits();
  FileError Flush();
  FileError RestoreWhatWritesClear();
  // The last bytes written, what writes clear set again, synced, and linked into place.
  FileError PutInPlace();
  FileError LinkIntoPlace();
  // Takes the named temporary off the removal list (the file itself stays).
  void ForgetTemporary();
  void CloseAll();

  int fd_ = -1;
  FileError error_;
  SaveWarnings warnings_;
  int folder_fd_ = -1;       // the target's folder: every name below is relative to it
  int target_fd_ = -1;       // the file being replaced, held locked while we write
  int temporary_slot_ = -1;  // the named temporary's entry in the signal-time removal list
  bool failed_ = false;
  bool replaces_ = false;       // a file is at the target name
  unsigned kept_mode_ = 0;      // the old file's mode bits (07777), set again after the last write
  std::string name_;            // the target's name in its folder
  std::string temporary_name_;  // empty for an unnamed file
  std::size_t used_ = 0;
  std::array<std::uint8_t, 64 * 1024> buffer_{};
};

}  // namespace platform
