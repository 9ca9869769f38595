// What every benchmark program here shares: the input folder and its pictures, read once
// and decoded once by our reader so that each rival works on the very same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/image_buffer.h"

namespace bench {

struct Input {
  std::string name;  // file name without ".gif"
  std::string path;
  std::vector<std::uint8_t> file;  // the whole file
  gif::BitmapInfo info{};          // as our reader left it
  gif::PixelArray pixels;          // bottom-up, rows padded to the stride
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t stride = 0;
  bool interlaced = false;

  std::int64_t PixelCount() const { return std::int64_t{width} * height; }
};

// The folder named by LUMIKETT_BENCH_INPUTS, else the one run.sh fills by default: inputs/
// in the build folder.
std::string InputFolder();

// Every *.gif of `folder`, sorted by name, each read and decoded. Exits with a message when
// the folder has none or a file does not decode: a benchmark of nothing proves nothing.
std::vector<Input> LoadInputs(const std::string& folder);

}  // namespace bench
