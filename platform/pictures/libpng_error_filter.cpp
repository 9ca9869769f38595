#include "platform/pictures/libpng_error_filter.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include <unistd.h>

#include "platform/reading/interrupted.h"

namespace platform {
namespace {

ssize_t PassOnAllButLibpngErrors(void*, const char* text, size_t size) {
  constexpr char kLibpngError[] = "libpng error: ";
  if (size >= sizeof kLibpngError - 1 && std::memcmp(text, kLibpngError, sizeof kLibpngError - 1) == 0) {
    return static_cast<ssize_t>(size);
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = RetryInterrupted([&] { return ::write(STDERR_FILENO, text + done, size - done); });
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return static_cast<ssize_t>(size);
}

// Never closed, so that another thread that took it meanwhile can still write to it.
std::FILE* WithoutLibpngErrors() {
  static std::FILE* const stream = [] {
    std::FILE* opened = ::fopencookie(nullptr, "w", {nullptr, PassOnAllButLibpngErrors, nullptr, nullptr});
    // Line by line, so that each write above sees a whole line.
    if (opened != nullptr) std::setvbuf(opened, nullptr, _IOLBF, BUFSIZ);
    return opened;
  }();
  return stream;
}

// The filters alive and the stream the first of them found. A filter that saved whatever
// stderr was when it came would give a later one's filter back as stderr when it ended first.
struct Swap {
  std::mutex mutex;
  int filters = 0;
  std::FILE* saved = nullptr;
};

Swap& TheSwap() {
  static Swap swap;
  return swap;
}

}  // namespace

LibpngErrorFilter::LibpngErrorFilter() {
  Swap& swap = TheSwap();
  const std::lock_guard lock(swap.mutex);
  if (swap.filters++ > 0) return;
  swap.saved = stderr;
  if (std::FILE* quiet = WithoutLibpngErrors()) stderr = quiet;
}

LibpngErrorFilter::~LibpngErrorFilter() {
  Swap& swap = TheSwap();
  const std::lock_guard lock(swap.mutex);
  if (--swap.filters > 0) return;
  std::fflush(stderr);
  stderr = swap.saved;
}

}  // namespace platform
