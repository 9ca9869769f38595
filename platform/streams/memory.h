// Kernel memory services the codec asks for.
#pragma once

#include <cstddef>

namespace platform {

// A hint that `bytes` at `data`, not yet written, are best backed by large pages: a fresh
// pixel array of many megabytes then costs the kernel a few hundred page faults instead of
// one every 4 KiB, which on a virtual machine is most of what filling it costs. The contents
// and the meaning of the memory do not change, and nothing happens where there are no large
// pages to give.
void PreferLargePages(void* data, std::size_t bytes);

}  // namespace platform
