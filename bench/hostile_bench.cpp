// Decoding time on hostile files against the cost of reading them: each case should cost a
// small multiple of reading its bytes, and the same few nanoseconds per file byte plus
// pixel whatever its shape (long chains, extension runs, clear-code runs, the longest
// strings, declared sizes far beyond the data).
//
// Counters: file_MB and Mpixels (the picture returned), read_ms (reading the bytes through
// platform::InputFile), x_read (ReadGifFile over that), ns_per_unit (time over file bytes
// plus pixels).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codec/gif_reader.h"
#include "codec/image_buffer.h"
#include "platform/reading/input_file.h"
#include "tests/support/hostile_gifs.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct Input {
  std::string name;
  std::function<testing_support::Bytes()> make;
  std::string path = {};  // where it is written, once made
  std::size_t size = 0;
};

std::string folder;

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor: the file's bytes through the same buffered reader, nothing decoded.
void ReadBytes(const std::string& path, std::size_t size) {
  platform::InputFile file;
  if (!file.Open(path)) std::abort();
  std::vector<std::uint8_t> chunk(64 * 1024);
  for (std::size_t done = 0; done < size; done += chunk.size()) file.Read(chunk);
  benchmark::DoNotOptimize(chunk.data());
}

void ReadGif(benchmark::State& state, const Input* input) {
  double read_seconds = 1e9;
  for (int i = 0; i < 3; ++i)
    read_seconds = std::min(read_seconds, Seconds([&] { ReadBytes(input->path, input->size); }));

  double total = 0;
  std::size_t pixels_returned = 0;
  for (auto _ : state) {
    gif::BitmapInfo info = gif::EmptyBitmapInfo();
    gif::PixelArray pixels;
    const auto start = std::chrono::steady_clock::now();
    gif::ReadGifFile(input->path, gif::AsBytes(info), pixels);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pixels_returned = pixels.size();
    benchmark::DoNotOptimize(pixels.data());
  }
  const double per_read = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(input->size) * state.iterations());
  state.counters["file_MB"] = static_cast<double>(input->size) / 1e6;
  state.counters["Mpixels"] = static_cast<double>(pixels_returned) / 1e6;
  state.counters["read_ms"] = read_seconds * 1e3;
  state.counters["x_read"] = per_read / read_seconds;
  state.counters["ns_per_unit"] = per_read * 1e9 / static_cast<double>(input->size + pixels_returned);
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumikett-hostile-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  folder = pattern;

  // Each shape at two sizes: a linear decoder shows the same ns_per_unit at both.
  static std::vector<Input> inputs = {
      {"encoded_noise_1000x750", [] { return testing_support::EncodedNoise(1000, 750); }},
      {"encoded_noise_4000x3000", [] { return testing_support::EncodedNoise(4000, 3000); }},
      {"sub_block_chain_10MB_skipped", [] { return testing_support::SkippedSubBlocks(10 * kMiB); }},
      {"sub_block_chain_50MB_skipped", [] { return testing_support::SkippedSubBlocks(50 * kMiB); }},
      {"extension_chain_10MB", [] { return testing_support::ExtensionChain(10 * kMiB); }},
      {"extension_chain_50MB", [] { return testing_support::ExtensionChain(50 * kMiB); }},
      {"clear_codes_10MB", [] { return testing_support::ClearCodeRun(10 * kMiB); }},
      {"clear_codes_50MB", [] { return testing_support::ClearCodeRun(50 * kMiB); }},
      {"clear_and_root_codes_10MB", [] { return testing_support::AlternatingClearAndRoot(10 * kMiB); }},
      {"clear_and_root_codes_50MB", [] { return testing_support::AlternatingClearAndRoot(50 * kMiB); }},
      {"deepest_strings_2_tables", [] { return testing_support::DeepestStrings(2, 4096, 3600); }},
      {"deepest_strings_8_tables", [] { return testing_support::DeepestStrings(8, 4096, 14400); }},
      {"declared_65535x65535_refused", [] { return testing_support::DeclaredSizeTinyStream(65535, 65535); }},
      {"declared_8192x8192_tiny_stream", [] { return testing_support::DeclaredSizeTinyStream(8192, 8192); }},
      {"declared_32767x32767_tiny_stream", [] { return testing_support::DeclaredSizeTinyStream(32767, 32767); }},
  };
  for (Input& input : inputs) {
    const testing_support::Bytes bytes = input.make();
    input.path = folder + "/" + input.name + ".gif";
    input.size = bytes.size();
    std::FILE* out = std::fopen(input.path.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return 1;
    std::fclose(out);
    benchmark::RegisterBenchmark(("ReadGifFile/" + input.name).c_str(), ReadGif, &input)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
