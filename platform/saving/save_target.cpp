#include "platform/saving/save_target.h"

#include <cerrno>
#include <cstddef>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/reading/file_errors.h"
#include "platform/reading/interrupted.h"

namespace platform {
namespace {

// The kernel's own limit on links in one path walk.
constexpr int kMaxLinks = 40;

void Split(const std::string& path, SaveTarget& target) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    target = {".", path};
  } else {
    target = {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
  }
}

// A link planted in /tmp by one user must not redirect another user's save: the kernel
// refuses such links only when fs.protected_symlinks is set, so the rule is applied here.
bool MayFollow(const struct stat& link, const struct stat& folder) {
  const bool shared_sticky = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared_sticky || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

}  // namespace

FileError ResolveSaveTarget(const std::string& path, SaveTarget& target) {
  if (path.empty()) return {ENOENT};
  // "name/" can only be a folder, which is never a file to save into.
  if (path.back() == '/') return {EISDIR};
  std::string current = path;
  for (int links = 0;; ++links) {
    Split(current, target);
    struct stat entry = {};
    if (RetryInterrupted([&] { return ::lstat(current.c_str(), &entry); }) != 0) {
      // A missing name is a file to create; its folder is checked when it is opened.
      return errno == ENOENT ? FileError{} : FileError{errno};
    }
    if (!S_ISLNK(entry.st_mode)) return {};
    if (links == kMaxLinks) return {ELOOP};
    struct stat folder = {};
    if (RetryInterrupted([&] { return ::stat(target.folder.c_str(), &folder); }) != 0) return {errno};
    if (!MayFollow(entry, folder)) return kUnsafeSymbolicLink;

    std::vector<char> text(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : 255) + 1);
    const ssize_t length = RetryInterrupted([&] { return ::readlink(current.c_str(), text.data(), text.size()); });
    if (length < 0) return {errno};
    if (static_cast<std::size_t>(length) == text.size()) return {ENAMETOOLONG};  // changed meanwhile
    const std::string destination(text.data(), static_cast<std::size_t>(length));
    if (destination.empty()) return {ENOENT};
    current = destination.front() == '/' ? destination : target.folder + "/" + destination;
    if (current.back() == '/') return {EISDIR};
  }
}

}  // namespace platform
