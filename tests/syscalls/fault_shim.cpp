// A library preloaded (LD_PRELOAD) into the program or a test: it stands in front of the C
// library's file calls, counts and logs those made on the files of one folder, and fails the
// one call the plan names (fault_plan.h). It sees every call the process makes through the
// C library, Qt's own reads included, which a seam in the platform layer would not.
// Built without the sanitizers: it runs in front of their interceptors, not inside them.
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "tests/syscalls/fault_plan.h"

namespace {

// Finds the definition of `name` that comes after this library in the lookup order, which is the C
// library's own. Calling the function by its plain name would land in the wrapper below and
// recurse.
void* Next(const char* name) { return ::dlsym(RTLD_NEXT, name); }
// The one token gives both the symbol to look up and, through decltype, the pointer type the
// header declares for it. Each use keeps the result in a function-local static, so the lookup is
// made once per wrapper.
#define REAL(function) (reinterpret_cast<decltype(&::function)>(Next(#function)))

// How much of its count a read or write moves when the plan cuts it short.
enum class Move { kAll, kHalf, kOneByte };

// The default values describe a plan that watches nothing and fails nothing, which is what
// LoadPlan falls back to for each variable that is not set.
struct Plan {
  std::string folder;  // empty: nothing is watched
  int log_fd = -1;
  // Begin raises `counted` before it compares, so the first call is number 1 and 0 here matches
  // none.
  long fail_at = 0;
  int fail_errno = 0;
  Move fail_move = Move::kAll;
  bool no_unnamed_files = false;
  // Counts watched calls, those that may not fail included. Each also writes one log line, so the
  // N-th line of a fresh log is the call that "N:HOW" fails.
  long counted = 0;
};

// A descriptor numbered 4096 or above is never watched: calls on it go straight to the C library,
// uncounted.
constexpr int kMaxDescriptors = 4096;

// Not recursive, so a function that holds it must not call one that takes it. It is never held
// across a watched real call: Begin and End each take it for themselves.
std::mutex guard;  // the plan and the descriptor table
Plan plan;
// Indexed by descriptor number and holding names relative to the folder, such as "out.bmp".
std::string names[kMaxDescriptors];  // a watched descriptor's name; empty when not watched
// Counted sets this around the real call and the logging, so that a wrapper reached from inside
// them passes straight through.
thread_local bool inside = false;    // the shim's own calls are never counted

// On Linux the main thread's id equals the process id, and no other thread's does.
bool MainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

// Starts from nothing: the old log is closed, the count returns to 0 and descriptors opened
// earlier are no longer watched. The caller holds `guard`. It uses the real open and close because
// the shim's own would come back to the loading in progress or to the lock already held.
void LoadPlan() {
  static const auto real_open = REAL(open);
  static const auto real_close = REAL(close);
  if (plan.log_fd >= 0) real_close(plan.log_fd);
  plan = Plan();
  for (std::string& name : names) name.clear();
  if (const char* folder = std::getenv(fault_plan::kFolder)) plan.folder = folder;
  while (!plan.folder.empty() && plan.folder.back() == '/') plan.folder.pop_back();
  // O_APPEND puts lines after what the file already holds, also when a reload opens the same log
  // again. O_CLOEXEC keeps the descriptor out of programs the process starts.
  if (const char* log = std::getenv(fault_plan::kLog)) {
    plan.log_fd = real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  // atol stops at the colon: "3:5" gives fail_at 3 and fail_errno 5, while "3:short" gives fail_at
  // 3 and kHalf with fail_errno left 0. Without a colon the number is set but there is nothing to
  // inject, so call 3 runs normally.
  if (const char* fail = std::getenv(fault_plan::kFail)) {
    const char* colon = std::strchr(fail, ':');
    plan.fail_at = std::atol(fail);
    if (colon != nullptr && std::strcmp(colon + 1, fault_plan::kShort) == 0) {
      plan.fail_move = Move::kHalf;
    } else if (colon != nullptr && std::strcmp(colon + 1, fault_plan::kOneByte) == 0) {
      plan.fail_move = Move::kOneByte;
    } else if (colon != nullptr) {
      plan.fail_errno = std::atoi(colon + 1);
    }
  }
  const char* unnamed = std::getenv(fault_plan::kNoUnnamedFiles);
  plan.no_unnamed_files = unnamed != nullptr && std::strcmp(unnamed, "1") == 0;
}

// The environment is read once, at the first call that needs the plan. Later changes to it count
// only after lumikett_faults_reload.
void EnsurePlan() {
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    const std::lock_guard<std::mutex> lock(guard);
    LoadPlan();
  });
}

// The order matters: a nested call must leave before EnsurePlan, which could be loading already,
// and other threads leave before they could load the plan themselves.
bool Watching() {
  if (inside || !MainThread()) return false;
  EnsurePlan();
  return !plan.folder.empty();
}

// The name in the folder of an absolute path in it; false for any other path.
bool InFolder(const char* path, std::string& name) {
  if (path == nullptr || path[0] != '/') return false;
  const std::string text(path);
  // A link under /proc/self/fd stands for an open file, and is how linkat can give an unnamed file
  // its name. It takes the name its descriptor is watched under; 14 is the length of the prefix.
  if (text.rfind("/proc/self/fd/", 0) == 0) {
    const int fd = std::atoi(text.c_str() + 14);
    const std::lock_guard<std::mutex> lock(guard);
    if (fd < 0 || fd >= kMaxDescriptors || names[fd].empty()) return false;
    name = names[fd];
    return true;
  }
  if (text == plan.folder) {
    name = ".";
    return true;
  }
  // The slash must follow directly: with the folder /tmp/a, "/tmp/a/x" gives "x" but "/tmp/ab/x"
  // is outside. Paths are compared as text, so symbolic links and ".." are not resolved.
  if (text.size() > plan.folder.size() && text.compare(0, plan.folder.size(), plan.folder) == 0 &&
      text[plan.folder.size()] == '/') {
    name = text.substr(plan.folder.size() + 1);
    return true;
  }
  return false;
}

// Copies the name out under the lock, so the caller can use it after the descriptor is closed or
// its number reused. A negative descriptor gives false.
bool OfDescriptor(int fd, std::string& name) {
  const std::lock_guard<std::mutex> lock(guard);
  if (fd < 0 || fd >= kMaxDescriptors || names[fd].empty()) return false;
  name = names[fd];
  return true;
}

// A path as an *at call takes it: absolute, or relative to a watched folder's descriptor.
bool AtName(int dirfd, const char* path, std::string& name) {
  // As in the kernel, an absolute path makes dirfd irrelevant.
  if (path != nullptr && path[0] == '/') return InFolder(path, name);
  // Paths relative to the working directory are not watched, even if that is the folder.
  if (dirfd == AT_FDCWD) return false;
  std::string folder;
  if (!OfDescriptor(dirfd, folder)) return false;
  // An empty path means the descriptor itself (AT_EMPTY_PATH). Otherwise "x" under the folder's
  // own descriptor is "x", while under a watched subfolder "sub" it is "sub/x", and "." there is
  // "sub".
  if (path == nullptr || path[0] == '\0') {
    name = folder;
  } else if (folder == "." || std::strcmp(path, ".") == 0) {
    name = folder == "." ? std::string(path) : folder;
  } else {
    name = folder + "/" + path;
  }
  return true;
}

// Overwrites whatever name the number had, since the system hands out freed numbers again.
void Watch(int fd, const std::string& name) {
  if (fd < 0 || fd >= kMaxDescriptors) return;
  const std::lock_guard<std::mutex> lock(guard);
  names[fd] = name;
}

void Unwatch(int fd) {
  if (fd < 0 || fd >= kMaxDescriptors) return;
  const std::lock_guard<std::mutex> lock(guard);
  names[fd].clear();
}

// Error 0 with kAll means the call runs untouched.
struct Fault {
  int error = 0;  // the errno to fail with, without making the call
  Move move = Move::kAll;
};

// A call that may not fail still takes its number, so the numbering does not depend on which calls
// can fail. A plan that names such a call injects nothing.
Fault Begin(bool may_fail) {
  const std::lock_guard<std::mutex> lock(guard);
  ++plan.counted;
  if (!may_fail || plan.counted != plan.fail_at) return {};
  return {plan.fail_errno, plan.fail_move};
}

// An injected call is logged as injected whatever it then returned: a shortened read that also
// failed by itself does not show its errno. The line is built first and written in one piece under
// the lock.
void End(const char* kind, const std::string& object, const std::string& detail, const Fault& fault, bool injected,
         int error) {
  static const auto real_write = REAL(write);
  std::string line = std::string(kind) + "\t" + object + "\t" + detail + "\t";
  if (injected) {
    line += "injected ";
    if (fault.move == Move::kHalf) {
      line += fault_plan::kShort;
    } else if (fault.move == Move::kOneByte) {
      line += fault_plan::kOneByte;
    } else {
      line += std::to_string(fault.error);
    }
  } else if (error != 0) {
    line += "failed " + std::to_string(error);
  } else {
    line += "ok";
  }
  line += "\n";
  const std::lock_guard<std::mutex> lock(guard);
  if (plan.log_fd >= 0) [[maybe_unused]]
    const ssize_t ignored = real_write(plan.log_fd, line.data(), line.size());
}

// Counts one watched call, fails it if the plan says so, and logs it. `call(move)` makes
// the real call, moving what `move` says of its count; it returns a negative value on
// failure, with errno set.
template <typename Call>
auto Counted(const char* kind, const std::string& object, const std::string& detail, bool may_fail, Call call)
    -> decltype(call(Move::kAll)) {
  inside = true;
  const Fault fault = Begin(may_fail);
  // Only the read and write wrappers use the move. A "short" plan aimed at another kind, such as
  // fsync, is logged as injected although the call runs in full.
  const bool injected = fault.error != 0 || fault.move != Move::kAll;
  decltype(call(Move::kAll)) result;
  if (fault.error != 0) {
    errno = fault.error;
    result = -1;
  } else {
    result = call(fault.move);
  }
  // Taken before End, whose own write may change errno, and put back last so that the caller sees
  // the failure of its own call.
  const int error = result < 0 ? errno : 0;
  End(kind, object, detail, fault, injected, error);
  inside = false;
  errno = error;
  return result;
}

// A count of 0 or 1 cannot be cut. From 2 up, half is at least 1 (5 gives 2), so a shortened read
// never asks for 0 bytes, whose result would look like the end of the file.
std::size_t Moved(std::size_t count, Move move) {
  if (count <= 1) return count;
  switch (move) {
    case Move::kAll: return count;
    case Move::kHalf: return count / 2;
    case Move::kOneByte: return 1;
  }
  return count;
}

// O_TMPFILE contains the O_DIRECTORY bit, so all its bits are compared; a plain `&` would take
// every directory open for one.
bool TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// `at` chooses between open and openat, for the real call and for how the path is resolved. A
// successful open is then watched, which is what lets the descriptor wrappers recognise it.
int OpenAt(int dirfd, const char* path, int flags, mode_t mode, bool at) {
  static const auto real_open = REAL(open);
  static const auto real_openat = REAL(openat);
  std::string name;
  if (!Watching() || !(at ? AtName(dirfd, path, name) : InFolder(path, name))) {
    const int fd = at ? real_openat(dirfd, path, flags, mode) : real_open(path, flags, mode);
    // The number may have been a watched one that the C library closed on its own (closedir).
    Unwatch(fd);
    return fd;
  }
  const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
  const int fd = Counted("open", name, (flags & O_CLOEXEC) != 0 ? "cloexec" : "", true, [&](Move) {
    // Logged as a plain failure, not as injected, and counted like any other open, so the fault
    // numbers stay the same from run to run.
    if (unnamed && plan.no_unnamed_files) {
      errno = EOPNOTSUPP;
      return -1;
    }
    return at ? real_openat(dirfd, path, flags, mode) : real_open(path, flags, mode);
  });
  // The path of an O_TMPFILE open names a folder, so the open is logged under that folder's name
  // and later calls on the descriptor as "(unnamed)".
  if (fd >= 0) Watch(fd, unnamed ? "(unnamed)" : name);
  return fd;
}

template <typename Call>
int OnPath(const char* kind, const char* path, Call call) {
  std::string name;
  if (!Watching() || !InFolder(path, name)) return call(Move::kAll);
  return Counted(kind, name, "", true, call);
}

// The return type follows the call, because read, lseek and the attribute calls return more than
// an int can hold.
template <typename Call>
auto OnDescriptor(const char* kind, int fd, const char* detail, Call call) -> decltype(call(Move::kAll)) {
  std::string name;
  if (!Watching() || !OfDescriptor(fd, name)) return call(Move::kAll);
  return Counted(kind, name, detail != nullptr ? detail : "", true, call);
}

template <typename Call>
int OnAt(const char* kind, int dirfd, const char* path, Call call) {
  std::string name;
  if (!Watching() || !AtName(dirfd, path, name)) return call(Move::kAll);
  return Counted(kind, name, "", true, call);
}

// A link or a rename: watched when either name is.
template <typename Call>
int OnTwo(const char* kind, int from_dirfd, const char* from, int to_dirfd, const char* to, Call call) {
  std::string from_name, to_name;
  if (!Watching()) return call(Move::kAll);
  // Both names are looked up before the test, since the log needs both; a side outside the folder
  // is logged as the path was given. The descriptor table is not touched: a file opened under a
  // temporary name keeps it in the log after its rename.
  const bool from_watched = AtName(from_dirfd, from, from_name);
  const bool to_watched = AtName(to_dirfd, to, to_name);
  if (!from_watched && !to_watched) return call(Move::kAll);
  return Counted(kind, from_watched ? from_name : std::string(from), to_watched ? to_name : std::string(to), true,
                 call);
}

}  // namespace

extern "C" {

void lumikett_faults_reload() {
  // Uses up the once-only load first. Otherwise the next watched call would load the plan again
  // and restart the count.
  EnsurePlan();
  const std::lock_guard<std::mutex> lock(guard);
  LoadPlan();
}

// The mode is there only when the call may create the file.
int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = TakesMode(flags) ? va_arg(arguments, mode_t) : 0;
  va_end(arguments);
  return OpenAt(AT_FDCWD, path, flags, mode, false);
}
int openat(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = TakesMode(flags) ? va_arg(arguments, mode_t) : 0;
  va_end(arguments);
  return OpenAt(dirfd, path, flags, mode, true);
}
// Code built with _FORTIFY_SOURCE may call this name and __openat_2 in place of open and openat
// when it passes no mode, so they are wrapped too.
int __open_2(const char* path, int flags) { return OpenAt(AT_FDCWD, path, flags, 0, false); }
int __openat_2(int dirfd, const char* path, int flags) { return OpenAt(dirfd, path, flags, 0, true); }
// The 64-bit names are the same functions on a 64-bit system, as in the C library.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int dirfd, const char* path, int flags, ...) __attribute__((alias("openat")));
int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));
int __openat64_2(int dirfd, const char* path, int flags) __attribute__((alias("__openat_2")));

// The name comes off before the real close, because the number may be reused as soon as it is
// free. That happens on any thread, even where the close itself is not counted.
int close(int fd) {
  static const auto real = REAL(close);
  std::string name;
  if (OfDescriptor(fd, name)) Unwatch(fd);
  if (name.empty() || !Watching()) return real(fd);
  // Counted, never failed: after close the descriptor is gone whatever close returns.
  return Counted("close", name, "", false, [&](Move) { return real(fd); });
}

// The request is shortened, not the result: the bytes are really read and the position moves by
// what is returned, so the caller sees a genuine short read.
ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real = REAL(read);
  return OnDescriptor("read", fd, nullptr, [&](Move move) { return real(fd, buffer, Moved(count, move)); });
}
// Goes through the wrapper above, so a fortified read is counted once and can be cut short as
// well.
ssize_t __read_chk(int fd, void* buffer, size_t count, size_t) { return read(fd, buffer, count); }
ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const auto real = REAL(pread);
  return OnDescriptor("read", fd, nullptr, [&](Move move) { return real(fd, buffer, Moved(count, move), offset); });
}
ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  static const auto real = REAL(pread64);
  return OnDescriptor("read", fd, nullptr, [&](Move move) { return real(fd, buffer, Moved(count, move), offset); });
}
// On a shortened write the file really holds only the part reported, and the caller has to write
// the rest.
ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto real = REAL(write);
  return OnDescriptor("write", fd, nullptr, [&](Move move) { return real(fd, buffer, Moved(count, move)); });
}
ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto real = REAL(pwrite);
  return OnDescriptor("write", fd, nullptr, [&](Move move) { return real(fd, buffer, Moved(count, move), offset); });
}
// noexcept here and below repeats the header's declaration; C++ rejects a definition whose
// exception specification differs.
off_t lseek(int fd, off_t offset, int whence) noexcept {
  static const auto real = REAL(lseek);
  return OnDescriptor("lseek", fd, nullptr, [&](Move) { return real(fd, offset, whence); });
}
off64_t lseek64(int fd, off64_t offset, int whence) noexcept {
  static const auto real = REAL(lseek64);
  return OnDescriptor("lseek", fd, nullptr, [&](Move) { return real(fd, offset, whence); });
}
int fsync(int fd) {
  static const auto real = REAL(fsync);
  return OnDescriptor("fsync", fd, nullptr, [&](Move) { return real(fd); });
}
// Logged as the same kind as fsync, so a reader of the log cannot tell the two apart.
int fdatasync(int fd) {
  static const auto real = REAL(fdatasync);
  return OnDescriptor("fsync", fd, nullptr, [&](Move) { return real(fd); });
}
int flock(int fd, int operation) noexcept {
  static const auto real = REAL(flock);
  return OnDescriptor("flock", fd, nullptr, [&](Move) { return real(fd, operation); });
}

int stat(const char* path, struct stat* buffer) noexcept {
  static const auto real = REAL(stat);
  return OnPath("stat", path, [&](Move) { return real(path, buffer); });
}
int stat64(const char* path, struct stat64* buffer) noexcept {
  static const auto real = REAL(stat64);
  return OnPath("stat", path, [&](Move) { return real(path, buffer); });
}
// Shares the kind "stat" with the calls that follow links; the log does not say which was made.
int lstat(const char* path, struct stat* buffer) noexcept {
  static const auto real = REAL(lstat);
  return OnPath("stat", path, [&](Move) { return real(path, buffer); });
}
int lstat64(const char* path, struct stat64* buffer) noexcept {
  static const auto real = REAL(lstat64);
  return OnPath("stat", path, [&](Move) { return real(path, buffer); });
}
int fstat(int fd, struct stat* buffer) noexcept {
  static const auto real = REAL(fstat);
  return OnDescriptor("stat", fd, nullptr, [&](Move) { return real(fd, buffer); });
}
int fstat64(int fd, struct stat64* buffer) noexcept {
  static const auto real = REAL(fstat64);
  return OnDescriptor("stat", fd, nullptr, [&](Move) { return real(fd, buffer); });
}
// With an empty path this asks about the descriptor itself, and AtName then gives that
// descriptor's name.
int fstatat(int dirfd, const char* path, struct stat* buffer, int flags) noexcept {
  static const auto real = REAL(fstatat);
  return OnAt("stat", dirfd, path, [&](Move) { return real(dirfd, path, buffer, flags); });
}
int fstatat64(int dirfd, const char* path, struct stat64* buffer, int flags) noexcept {
  static const auto real = REAL(fstatat64);
  return OnAt("stat", dirfd, path, [&](Move) { return real(dirfd, path, buffer, flags); });
}
int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buffer) noexcept {
  static const auto real = REAL(statx);
  return OnAt("stat", dirfd, path, [&](Move) { return real(dirfd, path, flags, mask, buffer); });
}
int access(const char* path, int mode) noexcept {
  static const auto real = REAL(access);
  return OnPath("access", path, [&](Move) { return real(path, mode); });
}
int faccessat(int dirfd, const char* path, int mode, int flags) noexcept {
  static const auto real = REAL(faccessat);
  return OnAt("access", dirfd, path, [&](Move) { return real(dirfd, path, mode, flags); });
}
// Written out instead of going through OnPath, which returns int where this returns ssize_t.
ssize_t readlink(const char* path, char* buffer, size_t size) noexcept {
  static const auto real = REAL(readlink);
  std::string name;
  if (!Watching() || !InFolder(path, name)) return real(path, buffer, size);
  return Counted("readlink", name, "", true, [&](Move) { return real(path, buffer, size); });
}

int fchmod(int fd, mode_t mode) noexcept {
  static const auto real = REAL(fchmod);
  return OnDescriptor("fchmod", fd, nullptr, [&](Move) { return real(fd, mode); });
}
// Logged as "fchmod", so a change of mode has one kind whether made by path or by descriptor.
int chmod(const char* path, mode_t mode) noexcept {
  static const auto real = REAL(chmod);
  return OnPath("fchmod", path, [&](Move) { return real(path, mode); });
}
int fchown(int fd, uid_t owner, gid_t group) noexcept {
  static const auto real = REAL(fchown);
  return OnDescriptor("fchown", fd, nullptr, [&](Move) { return real(fd, owner, group); });
}

// A caller often asks with size 0 for the length needed and then again for the data; each is a
// counted call and can be failed separately.
ssize_t flistxattr(int fd, char* list, size_t size) noexcept {
  static const auto real = REAL(flistxattr);
  return OnDescriptor("listxattr", fd, nullptr, [&](Move) { return real(fd, list, size); });
}
// The attribute's name becomes the log's DETAIL, which tells apart the calls made for different
// attributes.
ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
  static const auto real = REAL(fgetxattr);
  return OnDescriptor("getxattr", fd, name, [&](Move) { return real(fd, name, value, size); });
}
int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
  static const auto real = REAL(fsetxattr);
  return OnDescriptor("setxattr", fd, name, [&](Move) { return real(fd, name, value, size, flags); });
}

// An unnamed file is linked either through its /proc/self/fd path or by its descriptor with an
// empty path; both resolve to "(unnamed)", with the new name as DETAIL.
int linkat(int from_dirfd, const char* from, int to_dirfd, const char* to, int flags) noexcept {
  static const auto real = REAL(linkat);
  return OnTwo("link", from_dirfd, from, to_dirfd, to,
               [&](Move) { return real(from_dirfd, from, to_dirfd, to, flags); });
}
int link(const char* from, const char* to) noexcept {
  static const auto real = REAL(link);
  return OnTwo("link", AT_FDCWD, from, AT_FDCWD, to, [&](Move) { return real(from, to); });
}
int renameat(int from_dirfd, const char* from, int to_dirfd, const char* to) noexcept {
  static const auto real = REAL(renameat);
  return OnTwo("rename", from_dirfd, from, to_dirfd, to, [&](Move) { return real(from_dirfd, from, to_dirfd, to); });
}
int renameat2(int from_dirfd, const char* from, int to_dirfd, const char* to, unsigned int flags) noexcept {
  static const auto real = REAL(renameat2);
  return OnTwo("rename", from_dirfd, from, to_dirfd, to,
               [&](Move) { return real(from_dirfd, from, to_dirfd, to, flags); });
}
// An injected failure never reaches the C library, so both names stay as they were, as after a
// real refusal.
int rename(const char* from, const char* to) noexcept {
  static const auto real = REAL(rename);
  return OnTwo("rename", AT_FDCWD, from, AT_FDCWD, to, [&](Move) { return real(from, to); });
}
// Removing a name does not unwatch descriptors still open on the file; only their close does.
int unlinkat(int dirfd, const char* path, int flags) noexcept {
  static const auto real = REAL(unlinkat);
  return OnAt("unlink", dirfd, path, [&](Move) { return real(dirfd, path, flags); });
}
int unlink(const char* path) noexcept {
  static const auto real = REAL(unlink);
  return OnPath("unlink", path, [&](Move) { return real(path); });
}

}  // extern "C"
