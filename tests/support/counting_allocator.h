// Heap accounting for the memory bounds (a test and a benchmark): the global operator new
// and delete replaced by ones that count the bytes live and the most live at once. Only a
// program that calls one of these functions takes this member of the static library, and
// then the replacement holds for the whole program; every other program keeps the usual
// operator new.
#pragma once

#include <cstddef>

namespace testing_support {

// Restarts the peak at the bytes live now.
void ResetHeapPeak();
std::size_t HeapLive();
std::size_t HeapPeak();

// From now on an allocation that would take the live bytes above `bytes` fails as a full
// heap does (bad_alloc, or null for the nothrow forms); SIZE_MAX lifts the limit.
void SetHeapLimit(std::size_t bytes);

}  // namespace testing_support
