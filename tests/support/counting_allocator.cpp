/*
 * Replaces the global allocation operators with ones that keep a running count of live bytes, the
 * highest count reached, and a ceiling that can make requests fail. Each form of new ends in
 * Allocate and each form of delete in Release, which share a hidden size header in front of the
 * block. The three counters are atomics that the reporting functions read and set without a lock.
 * A block must be released with the alignment it was requested with, since the header's size
 * follows from it.
 */
#include "tests/support/counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace testing_support {
namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> limit{SIZE_MAX};

// Each block carries its size in front, so delete knows what it gives back. The header is
// as large as the alignment the block needs.
void* Allocate(std::size_t size, std::size_t alignment) {
  // The header keeps the block aligned: with a 16-byte max_align_t, a plain request for 100 bytes
  // takes 116 and returns raw + 16, the size lying just below that address.
  const std::size_t header = alignment < alignof(std::max_align_t) ? alignof(std::max_align_t) : alignment;
  if (size > SIZE_MAX - header) return nullptr;
  // The first test keeps limit - size from wrapping below zero. With a limit of 1000 and 800 bytes
  // live, a request for 300 fails because 800 > 700.
  if (size > limit.load() || live.load() > limit.load() - size) return nullptr;
  void* raw = alignment <= alignof(std::max_align_t)
                  ? std::malloc(header + size)
                  : std::aligned_alloc(alignment, (header + size + alignment - 1) / alignment * alignment);
  if (raw == nullptr) return nullptr;
  auto* block = static_cast<unsigned char*>(raw) + header;
  reinterpret_cast<std::size_t*>(block)[-1] = size;
  // Only the requested bytes are counted, not the header or padding.
  const std::size_t now = live.fetch_add(size) + size;
  std::size_t seen = peak.load();
  // A failed exchange reloads seen, so the loop also ends when another thread has already raised
  // the peak to now or higher.
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return block;
}

void Release(void* p, std::size_t alignment) {
  if (p == nullptr) return;
  const std::size_t header = alignment < alignof(std::max_align_t) ? alignof(std::max_align_t) : alignment;
  auto* block = static_cast<unsigned char*>(p);
  live.fetch_sub(reinterpret_cast<std::size_t*>(block)[-1]);
  std::free(block - header);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  // A zero-byte request is counted as one byte.
  if (void* p = Allocate(size == 0 ? 1 : size, alignment)) return p;
  throw std::bad_alloc();
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

void ResetHeapPeak() { peak.store(live.load()); }
std::size_t HeapLive() { return live.load(); }
std::size_t HeapPeak() { return peak.load(); }
void SetHeapLimit(std::size_t bytes) { limit.store(bytes); }

}  // namespace testing_support

using testing_support::AllocateOrThrow;
using testing_support::kPlain;
using testing_support::Release;

void* operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return testing_support::Allocate(size == 0 ? 1 : size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return testing_support::Allocate(size == 0 ? 1 : size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateOrThrow(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { Release(p, kPlain); }
void operator delete[](void* p) noexcept { Release(p, kPlain); }
// The size handed to sized delete is ignored; the header's own record is what gets subtracted.
void operator delete(void* p, std::size_t) noexcept { Release(p, kPlain); }
void operator delete[](void* p, std::size_t) noexcept { Release(p, kPlain); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p, kPlain); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p, kPlain); }
void operator delete(void* p, std::align_val_t a) noexcept { Release(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { Release(p, static_cast<std::size_t>(a)); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { Release(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { Release(p, static_cast<std::size_t>(a)); }
