#include "platform/saving/temporary_files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/reading/file_identity.h"
#include "platform/reading/interrupted.h"

namespace platform {
namespace {

constexpr std::size_t kHexDigits = 16;
constexpr const char kSuffix[] = ".tmp";
// "." NAME "." digits ".tmp": what a temporary name adds to the NAME it keeps.
constexpr std::size_t kDecorationBytes = 2 + kHexDigits + sizeof kSuffix - 1;
// What a temporary name keeps of NAME; with its decoration it stays a legal name however
// long NAME is.
constexpr std::size_t kKeptNameBytes = 200;
static_assert(kKeptNameBytes + kDecorationBytes <= NAME_MAX);

std::string KeptPrefix(const std::string& name) {
  std::string kept = name;
  if (kept.size() > kKeptNameBytes) {
    // Cut at the start of a UTF-8 character, so that a listing still shows a readable name.
    std::size_t cut = kKeptNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;
    kept.resize(cut);
  }
  return "." + kept + ".";
}

bool IsTemporaryNameFor(const char* entry, const std::string& prefix) {
  const std::size_t length = std::strlen(entry);
  if (length != prefix.size() + kHexDigits + sizeof kSuffix - 1) return false;
  if (std::memcmp(entry, prefix.data(), prefix.size()) != 0) return false;
  for (std::size_t i = 0; i < kHexDigits; ++i) {
    const char c = entry[prefix.size() + i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return std::strcmp(entry + prefix.size() + kHexDigits, kSuffix) == 0;
}

// The removal list. A signal handler may read it at any moment, so each slot is claimed,
// filled and only then marked armed, and the handler reads armed slots only.
enum SlotState : int { kFree, kFilling, kArmed };
struct Slot {
  std::atomic<int> state{kFree};
  int folder_fd = -1;
  char name[NAME_MAX + 1] = {};
};
constexpr int kSlots = 16;
Slot slots[kSlots];

void RemoveArmed() {
  for (Slot& slot : slots) {
    if (slot.state.load() == kArmed) ::unlinkat(slot.folder_fd, slot.name, 0);
  }
}

extern "C" void RemoveAndEnd(int signal_number) {
  const int saved_errno = errno;
  RemoveArmed();
  // Ended by the same signal, as the default action would have: the shell sees the cause.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

void InstallOnce() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction current = {};
      if (::sigaction(signal_number, nullptr, &current) != 0) continue;
      // Ignored (nohup) or handled by the program: its choice, not ours to override.
      if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) {
        struct sigaction ours = {};
        ours.sa_handler = RemoveAndEnd;
        ::sigemptyset(&ours.sa_mask);
        ::sigaction(signal_number, &ours, nullptr);
      }
    }
    // A program that calls exit() mid-save (Qt does when its display goes away) runs no
    // destructors of the save in progress.
    std::atexit(RemoveArmed);
  });
}

}  // namespace

std::string TemporaryName(const std::string& name) {
  static std::mt19937_64 random{std::random_device{}()};
  static std::mutex guard;
  unsigned long long value;
  {
    const std::lock_guard<std::mutex> lock(guard);
    value = random();
  }
  char digits[kHexDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", value);
  return KeptPrefix(name) + digits + kSuffix;
}

int RemoveOnExit(int folder_fd, const std::string& name) {
  if (name.size() > NAME_MAX) return -1;
  InstallOnce();
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (slots[i].state.compare_exchange_strong(expected, kFilling)) {
      slots[i].folder_fd = folder_fd;
      std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
      slots[i].state.store(kArmed);
      return i;
    }
  }
  return -1;
}

void Forget(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].state.store(kFree);
}

void RemoveStaleTemporaryFiles(int folder_fd, const std::string& name) {
  const int listing_fd = RetryInterrupted([&] { return ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (listing_fd < 0) return;
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return;
  }
  const std::string prefix = KeptPrefix(name);
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryNameFor(entry->d_name, prefix)) continue;
    constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    // Its mode may be the old file's, readable or only writable by us.
    const auto open_entry = [&](int mode) {
      return RetryInterrupted([&] { return ::openat(folder_fd, entry->d_name, mode | kFlags); });
    };
    int fd = open_entry(O_RDONLY);
    if (fd < 0 && errno == EACCES) fd = open_entry(O_WRONLY);
    if (fd < 0) continue;
    struct stat opened = {};
    // A saving process holds its temporary file locked from just after creating it to the
    // end; it checks afterwards that its name still leads to it, so one taken away in that
    // instant costs it another name, not its save.
    if (RetryInterrupted([&] { return ::fstat(fd, &opened); }) == 0 && S_ISREG(opened.st_mode) &&
        opened.st_uid == ::geteuid() && RetryInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0 &&
        NameLeadsTo(folder_fd, entry->d_name, opened)) {
      RetryInterrupted([&] { return ::unlinkat(folder_fd, entry->d_name, 0); });
    }
    ::close(fd);
  }
  ::closedir(listing);
}

}  // namespace platform
