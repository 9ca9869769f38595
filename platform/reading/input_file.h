// A file read as the codec and the command line read one: a POSIX descriptor with an
// advisory flock lock and our own buffering (never one system call per byte). The path is
// bytes, passed to the kernel exactly as given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/reading/file_errors.h"
#include "platform/streams/byte_stream.h"

namespace platform {

// A regular file opened for reading, shared with other readers only (flock LOCK_SH):
// a writer that takes LOCK_EX waits until it is closed, and it waits for such a writer.
class InputFile final : public ByteSource {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() override;

  // False for a missing file, no access, anything but a regular file (a FIFO, a folder, a
  // device: none of them can hang or flood a read), or a lock not had in time. Creates nothing.
  bool Open(const std::string& path);
  void Close();
  // Why the last Open failed, or the first read that failed since a successful one; none
  // while nothing has failed. A read error is never the end of the file: whoever reads must
  // ask this once done, and fail with it.
  FileError Error() const { return error_; }
  // The file's size when it was opened.
  std::int64_t Size() const { return size_; }
  // True once Read met the end of the file before its first byte: the file, as read after
  // any writer's lock, holds nothing (Size() was taken before that wait).
  bool ReadNothing() const { return exhausted_ && delivered_ == 0 && !error_; }

  // Past the end of the file, and after a read error, bytes read as 0.
  void Read(std::span<std::uint8_t> out) override;
  // For a reader of its own that moves about the file (Qt's image reader): the bytes at
  // `offset`, as many as `out` holds, fewer only where the file ends; -1 after a read error,
  // which error() then gives. A file is read through Read or through this, never both: they
  // share the buffer.
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out);

 private:
  bool Refill();

  int fd_ = -1;
  FileError error_;
  std::int64_t size_ = 0;
  bool exhausted_ = false;
  std::int64_t delivered_ = 0;      // bytes Refill has read
  std::size_t begin_ = 0;           // next unread byte of buffer_
  std::size_t end_ = 0;             // bytes of buffer_ holding file data
  std::int64_t buffer_offset_ = 0;  // ReadAt: where in the file buffer_ starts
  std::array<std::uint8_t, 32 * 1024> buffer_{};
};

// The first out.size() bytes of a regular file, taking no lock: a guess at what kind of file
// it is, never its content. False for anything but a regular file, or a shorter one.
bool ReadFirstBytes(const std::string& path, std::span<std::uint8_t> out);

}  // namespace platform
