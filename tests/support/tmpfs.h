// A small tmpfs over a folder, for a disk that fills up or turns read-only under a save.
// Mounting needs root, and a container may refuse it even to root: every test that mounts
// asks WhyNoTmpfs first and skips with its answer, so that they all skip alike.
#pragma once

#include <string>

namespace testing_support {

// Empty when a tmpfs can be mounted here, else why not. Found out once per process, by
// mounting one over a fresh folder and unmounting it again.
const std::string& WhyNoTmpfs();

class Tmpfs {
 public:
  // Mounts over `folder` in this process's mount namespace, so that every thread sees it
  // (the window's file dialogs read folders on threads of their own). `options` as
  // mount -o takes them, such as "size=64k,mode=0755".
  Tmpfs(const std::string& folder, const std::string& options);
  // Unmounts, detached, so that a file left open cannot keep it. A test that crashes leaves
  // the mount behind, over its temporary folder.
  ~Tmpfs();
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  bool Mounted() const { return mounted_; }
  int Error() const { return error_; }  // errno of a failed mount or remount
  bool MakeReadOnly();

 private:
  std::string folder_;
  bool mounted_ = false;
  int error_ = 0;
};

}  // namespace testing_support
