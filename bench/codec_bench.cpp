// Our GIF codec side by side with giflib and stb_image on the same inputs, in one process so
// that every rival meets the same machine. run.sh runs it with repetitions in random
// interleaved order; report.py turns the JSON into the table of medians and ratios.
//
//   decode/NAME/lumikett       ReadGifStream over the file's bytes in memory
//   decode/NAME/lumikett_file  ReadGifFile from the page cache, as the window reads
//   decode/NAME/giflib         DGifGetLine into the same bottom-up padded buffer
//   decode/NAME/stb_image      stbi_load_from_memory (RGBA out, its own buffer)
//   decode/NAME/memcpy         copying the finished pixel array into one made before: the
//                              ceiling, a single thread moving the same bytes
// Every decoder writes into an array of its own made afresh for each decode, as Load GIF
// does: ours as our reader makes it, giflib's a pixel array made just before its decode.
//   encode/NAME/lumikett       WriteGifStream of the decoded indices, a whole file in memory
//   encode/NAME/giflib         EGifPutLine of the same indices
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bench/bench_inputs.h"
#include "bench/rivals.h"
#include "codec/gif_reader.h"
#include "codec/gif_records.h"
#include "codec/gif_stream_writer.h"
#include "platform/streams/byte_stream.h"
#include "tests/support/giflib_decoder.h"

namespace {

using bench::Input;

void CountPixels(benchmark::State& state, const Input& input) {
  state.counters["Mpx/s"] =
      benchmark::Counter(static_cast<double>(input.PixelCount()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void DecodeOurs(benchmark::State& state, const Input& input) {
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  for (auto _ : state) {
    gif::PixelArray pixels;
    platform::MemorySource source(input.file);
    if (!gif::ReadGifStream(source, gif::AsBytes(info), pixels)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  CountPixels(state, input);
}

void DecodeOursFromFile(benchmark::State& state, const Input& input) {
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  for (auto _ : state) {
    gif::PixelArray pixels;
    if (!gif::ReadGifFile(input.path, gif::AsBytes(info), pixels)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  CountPixels(state, input);
}

void DecodeGiflib(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    // Not zeroed, as ours is not: giflib writes every pixel of a whole file.
    gif::PixelArray pixels(input.pixels.size());
    if (!testing_support::DecodeWithGiflibInto(input.file, pixels)) state.SkipWithError("giflib failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  CountPixels(state, input);
}

void DecodeStb(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    if (bench::StbDecode(input.file) != input.PixelCount()) state.SkipWithError("stb_image failed");
  }
  CountPixels(state, input);
}

void Copy(benchmark::State& state, const Input& input) {
  std::vector<std::uint8_t> pixels(input.pixels.size());
  for (auto _ : state) {
    std::memcpy(pixels.data(), input.pixels.data(), pixels.size());
    benchmark::ClobberMemory();
  }
  CountPixels(state, input);
}

void EncodeOurs(benchmark::State& state, const Input& input) {
  platform::MemorySink sink;
  for (auto _ : state) {
    sink.Clear();
    if (!gif::WriteGifStream(gif::AsBytes(input.info), input.pixels, sink, input.interlaced ? gif::kInterlaced : 0))
      state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(sink.Bytes().data());
  }
  state.counters["bytes"] = static_cast<double>(sink.Bytes().size());
  CountPixels(state, input);
}

void EncodeGiflib(benchmark::State& state, const Input& input) {
  std::vector<std::uint8_t> rows(input.pixels.begin(), input.pixels.end());
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    out.clear();
    if (!bench::GiflibEncode(input, rows, out)) state.SkipWithError("giflib failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  CountPixels(state, input);
}

// Each rival must see the picture ours sees, or the figures compare different work.
bool AgreeOnPixels(const Input& input) {
  std::vector<std::uint8_t> pixels(input.pixels.size());
  return testing_support::DecodeWithGiflibInto(input.file, pixels) && std::ranges::equal(pixels, input.pixels) &&
         bench::StbDecode(input.file) == input.PixelCount();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::vector<Input> inputs = bench::LoadInputs(bench::InputFolder());
  for (const Input& input : inputs) {
    if (!AgreeOnPixels(input)) {
      std::fprintf(stderr, "%s: the rivals decode different pixels\n", input.path.c_str());
      return 2;
    }
  }
  using Run = void (*)(benchmark::State&, const Input&);
  const struct {
    const char* name;
    Run run;
  } cases[] = {
      {"decode/%s/lumikett", DecodeOurs}, {"decode/%s/lumikett_file", DecodeOursFromFile},
      {"decode/%s/giflib", DecodeGiflib}, {"decode/%s/stb_image", DecodeStb},
      {"decode/%s/memcpy", Copy},         {"encode/%s/lumikett", EncodeOurs},
      {"encode/%s/giflib", EncodeGiflib},
  };
  for (const Input& input : inputs) {
    for (const auto& c : cases) {
      char name[256];
      std::snprintf(name, sizeof name, c.name, input.name.c_str());
      benchmark::RegisterBenchmark(name, c.run, input)->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
