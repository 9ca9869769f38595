#include "platform/pictures/libpng_error_filter.h"

#include <cstring>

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

}  // namespace

LibpngErrorFilter::LibpngErrorFilter() : saved_(stderr) {
  if (std::FILE* quiet = WithoutLibpngErrors()) stderr = quiet;
}

LibpngErrorFilter::~LibpngErrorFilter() {
  std::fflush(stderr);
  stderr = saved_;
}

}  // namespace platform
