// The pixel array of a bitmap (bitmap_info.h): the bytes of its rows, one container that
// the decoder fills, the codec's callers hold and a picture box takes over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// std::allocator, but an element constructed without a value is default-initialised: a
// byte so made holds whatever the memory held. Growing a pixel array then costs nothing
// before its rows are written, where a plain byte vector would write every byte with 0 (for
// a 1 GiB picture, a second of faulting in pages that the decoder then writes again).
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };

  DefaultInitAllocator() = default;
  template <typename U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

  template <typename U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }

  // A block of 32 MiB or more starts on a large page, so that every large page of it can be
  // backed by one (platform::PreferLargePages): its first touch then costs a fault every 2 MiB
  // instead of every 4 KiB. The C library maps every block that large afresh, so it pays each
  // time; a smaller one it mostly hands back from memory already touched, which the larger,
  // aligned request would give up for a fresh mapping.
  static constexpr std::size_t kLargePage = std::size_t{2} << 20;
  static constexpr std::size_t kAlignedFrom = std::size_t{32} << 20;
  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kAlignedFrom) return std::allocator<T>::allocate(count);
    if (count > std::allocator_traits<std::allocator<T>>::max_size(*this)) throw std::bad_array_new_length();
    return static_cast<T*>(::operator new (bytes, std::align_val_t{kLargePage}));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kAlignedFrom) return std::allocator<T>::deallocate(block, count);
    ::operator delete (block, std::align_val_t{kLargePage});
  }
};

// resize() and the size constructor leave the new bytes undefined: whoever grows the array
// writes every byte of it (the decoder does, padding included). Give a value, as in
// PixelArray(n, 0), for bytes that must start as something.
using PixelArray = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

}  // namespace platform
