// The decoder's peak heap: every operator new of this program is counted, and the peak
// during one ReadGifFile into an empty pixel array (as a fresh Load does) is set against
// the pixel array itself. The reader's file buffer is a stack object and is not heap.
//   decoder_heap   (inputs from LUMIKETT_BENCH_INPUTS, as codec_bench)
#include <cstdio>
#include <cstdlib>
#include <new>

#include "bench/bench_inputs.h"
#include "codec/gif_reader.h"

namespace {

std::size_t live_bytes = 0;
std::size_t peak_bytes = 0;

// Each block carries its size in front, so that delete can count it back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size;
  live_bytes += size;
  if (live_bytes > peak_bytes) peak_bytes = live_bytes;
  return block + kHeader;
}

void Release(void* pointer) {
  if (pointer == nullptr) return;
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  live_bytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

int main() {
  const std::vector<bench::Input> inputs = bench::LoadInputs(bench::InputFolder());
  std::printf("| input | pixel array | peak heap | peak − pixel array |\n|---|---|---|---|\n");
  int over = 0;
  for (const bench::Input& input : inputs) {
    gif::BitmapInfo info = gif::EmptyBitmapInfo();
    std::vector<std::uint8_t> pixels;
    const std::size_t before = live_bytes;
    peak_bytes = live_bytes;
    if (!gif::ReadGifFile(input.path, gif::AsBytes(info), pixels)) return 2;
    const std::size_t peak = peak_bytes - before;
    const long long extra = static_cast<long long>(peak) - static_cast<long long>(pixels.size());
    if (extra > 64 * 1024) ++over;
    std::printf("| %s | %zu | %zu | %lld B (%.1f KiB) |\n", input.name.c_str(), pixels.size(), peak, extra,
                static_cast<double>(extra) / 1024.0);
  }
  return over == 0 ? 0 : 1;
}
