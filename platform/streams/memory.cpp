#include "platform/streams/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void PreferLargePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Only whole large pages inside the block: the advice applies to pages, and the parts of a
  // page shared with other memory are left alone.
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kLargePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace platform
