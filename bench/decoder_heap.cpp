// The decoder's peak heap: every operator new of this program is counted (the counting heap
// of tests/support, which the memory-bound test uses too), and the peak
// during one ReadGifFile into an empty pixel array (as a fresh Load does) is set against
// the pixel array itself. The reader's file buffer is a stack object and is not heap.
//   decoder_heap   (inputs from LUMIKETT_BENCH_INPUTS, as codec_bench)
#include <cstdio>

#include "bench/bench_inputs.h"
#include "codec/gif_reader.h"
#include "tests/support/counting_allocator.h"

int main() {
  const std::vector<bench::Input> inputs = bench::LoadInputs(bench::InputFolder());
  std::printf("| input | pixel array | peak heap | peak − pixel array |\n|---|---|---|---|\n");
  int over = 0;
  for (const bench::Input& input : inputs) {
    gif::BitmapInfo info = gif::EmptyBitmapInfo();
    gif::PixelArray pixels;
    const std::size_t before = testing_support::HeapLive();
    testing_support::ResetHeapPeak();
    if (!gif::ReadGifFile(input.path, gif::AsBytes(info), pixels)) return 2;
    const std::size_t peak = testing_support::HeapPeak() - before;
    const long long extra = static_cast<long long>(peak) - static_cast<long long>(pixels.size());
    if (extra > 64 * 1024) ++over;
    std::printf("| %s | %zu | %zu | %lld B (%.1f KiB) |\n", input.name.c_str(), pixels.size(), peak, extra,
                static_cast<double>(extra) / 1024.0);
  }
  return over == 0 ? 0 : 1;
}
