/*
 * Replaces the global operator new and delete, so that a switch can make large requests fail
 * throughout the program. The new operators end in Allocate or AllocateAligned, which read the
 * flag that LimitedAllocations sets and clears, and throw std::bad_alloc on refusal. Memory comes
 * from the C heap, so each delete is a plain free.
 */
#include "fuzz/allocation_limit.h"

#include <cstdlib>
#include <new>

namespace fuzzing {
namespace {

// A flag, not a count, so these objects must not nest: the first destructor to run lifts the
// limit.
bool limited = false;

void* Allocate(std::size_t size) {
  // Exactly 16777216 bytes still pass; one more throws.
  if (limited && size > kLargestAllocation) throw std::bad_alloc();
  // malloc(0) may return null, which would look like a failure here, so an empty request takes one
  // byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

// Large pixel arrays are aligned (platform/bitmap/pixel_array.h): limited alike.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (limited && size > kLargestAllocation) throw std::bad_alloc();
  const auto align = static_cast<std::size_t>(alignment);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at
  // 64 become 128.
  if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}

}  // namespace

LimitedAllocations::LimitedAllocations() { limited = true; }
LimitedAllocations::~LimitedAllocations() { limited = false; }

}  // namespace fuzzing

void* operator new(std::size_t size) { return fuzzing::Allocate(size); }
void* operator new[](std::size_t size) { return fuzzing::Allocate(size); }
// Every plain form is replaced, so that each allocation is freed by its own kind.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // An exception leaving a noexcept function would end the program, so the refusal becomes null
  // here.
  try {
    return fuzzing::Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void* operator new(std::size_t size, std::align_val_t alignment) { return fuzzing::AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return fuzzing::AllocateAligned(size, alignment); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
