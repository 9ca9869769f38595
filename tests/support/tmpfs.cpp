/*
 * Keeps a tmpfs mounted for as long as a Tmpfs object lives, and learns by a trial object of the
 * same class whether mounting works at all.
 */
#include "tests/support/tmpfs.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace testing_support {

const std::string& WhyNoTmpfs() {
  static const std::string reason = []() -> std::string {
    if (::geteuid() != 0) return "mounting a tmpfs needs root";
    std::string folder = (std::filesystem::temp_directory_path() / "lumikett-tmpfs-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return std::string("no folder to try a mount on: ") + std::strerror(errno);
    std::string why;
    {
      // The inner block ends the trial's life, and so its mount, before the rmdir, which fails on
      // a folder still mounted over. `why` is declared outside so that it outlives the trial.
      const Tmpfs trial(folder, "size=16k");
      if (!trial.Mounted()) why = std::string("mounting a tmpfs is refused here: ") + std::strerror(trial.Error());
    }
    ::rmdir(folder.c_str());
    return why;
  }();
  return reason;
}

Tmpfs::Tmpfs(const std::string& folder, const std::string& options) : folder_(folder) {
  mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  if (!mounted_) error_ = errno;
}

Tmpfs::~Tmpfs() {
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool Tmpfs::MakeReadOnly() {
  // A remount ignores the source and the type, so both may be null.
  if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) return true;
  error_ = errno;
  return false;
}

}  // namespace testing_support
