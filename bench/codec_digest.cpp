// Prints, for each GIF named (or found in a folder named), a digest of what our reader
// decodes and of what our encoder writes for those pixels. Run it before and after a change
// to the codec's inner loops: the two listings must be identical.
//   codec_digest FILE_OR_FOLDER...
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/gif_reader.h"
#include "codec/gif_records.h"
#include "codec/gif_stream_writer.h"
#include "codec/image_buffer.h"
#include "platform/streams/byte_stream.h"

namespace {

// FNV-1a: enough to tell two outputs apart; this is no defence against forgery.
std::uint64_t Digest(std::span<const std::uint8_t> bytes, std::uint64_t hash = 14695981039346656037ull) {
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

void Report(const std::string& path) {
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  if (!gif::ReadGifFile(path, gif::AsBytes(info), pixels)) {
    std::printf("%s refused\n", path.c_str());
    return;
  }
  const std::uint64_t decoded = Digest(pixels, Digest(gif::AsBytes(info)));
  std::uint64_t encoded[2];
  for (const bool interlaced : {false, true}) {
    platform::MemorySink sink;
    const bool ok = gif::WriteGifStream(gif::AsBytes(info), pixels, sink, interlaced ? gif::kInterlaced : 0);
    encoded[interlaced] = ok ? Digest(sink.Bytes()) : 0;
  }
  std::printf("%s %dx%d decode %016llx encode %016llx %016llx\n", path.c_str(), info.bmiHeader.biWidth,
              info.bmiHeader.biHeight, static_cast<unsigned long long>(decoded),
              static_cast<unsigned long long>(encoded[0]), static_cast<unsigned long long>(encoded[1]));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
        if (entry.is_regular_file() && entry.path().extension() == ".gif") paths.push_back(entry.path().string());
      }
    } else {
      paths.emplace_back(argv[i]);
    }
  }
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) Report(path);
  return 0;
}
