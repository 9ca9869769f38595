// Heap accounting for the memory-bound tests: this test program replaces the global
// operator new and delete, and counts the bytes live and the most live at once.
#pragma once

#include <cstddef>

namespace hostile {

// Restarts the peak at the bytes live now.
void ResetHeapPeak();
std::size_t HeapLive();
std::size_t HeapPeak();

}  // namespace hostile
