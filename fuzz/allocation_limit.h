// While a LimitedAllocations object lives, operator new fails for any request above 16 MiB.
// A hostile file may ask for up to 1 GiB of pixels; zeroing that on every run would make
// fuzzing crawl. Failing instead keeps runs fast and exercises the decoder's refusal on an
// allocation failure. libFuzzer's own large allocations happen outside, so it is untouched.
#pragma once

#include <cstddef>

namespace fuzzing {

inline constexpr std::size_t kLargestAllocation = std::size_t{16} << 20;

class LimitedAllocations {
 public:
  LimitedAllocations();
  ~LimitedAllocations();
  LimitedAllocations(const LimitedAllocations&) = delete;
  LimitedAllocations& operator=(const LimitedAllocations&) = delete;
};

}  // namespace fuzzing
