/*
 * Gathers the GIF files to benchmark, each with its raw bytes and its decoded pixels in memory.
 * LoadInputs lists the folder, sorts the paths, then reads and decodes each file and takes its
 * size from the header the decoder filled in. An empty list, a file that cannot be opened or a
 * failed decode ends the program with status 2, so a caller gets at least one input.
 */
#include "bench/bench_inputs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "codec/gif_reader.h"
#include "codec/gif_records.h"

namespace bench {
namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(2);
}

std::vector<std::uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The image descriptor's interlace bit, found by walking the blocks before the first image.
bool IsInterlaced(const std::vector<std::uint8_t>& file) {
  // The 6-byte signature and the 7-byte screen descriptor, whose flags are byte 10. A global table
  // of 256 entries moves the position to 13 + 768 = 781.
  std::size_t at = 13;
  if (file.size() > 10 && (file[10] & gif::kColourTablePresent)) {
    at += 3 * static_cast<std::size_t>(gif::ColourTableEntries(file[10]));
  }
  while (at < file.size() && file[at] == gif::kExtensionIntroducer) {
    // Past the introducer and the label, to sub-blocks that each start with their length; a zero
    // length ends them.
    at += 2;
    while (at < file.size() && file[at] != 0) at += file[at] + 1u;
    ++at;
  }
  return at + 9 < file.size() && file[at] == gif::kImageSeparator && (file[at + 9] & gif::kInterlaced);
}

}  // namespace

std::string InputFolder() {
  const char* folder = std::getenv("LUMIKETT_BENCH_INPUTS");
  return folder != nullptr && *folder != '\0' ? folder : LUMIKETT_BENCH_DEFAULT_INPUTS;
}

std::vector<Input> LoadInputs(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code error;
  // With an error code passed, a folder that cannot be opened gives no entries instead of an
  // exception, and the empty list is reported below.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".gif") paths.push_back(entry.path().string());
  }
  if (paths.empty()) Fail("no .gif inputs in " + folder + " (bench/make_inputs.sh builds them)");
  // Directory order is unspecified; sorting keeps the runs comparable.
  std::sort(paths.begin(), paths.end());

  std::vector<Input> inputs;
  for (const std::string& path : paths) {
    Input input;
    input.path = path;
    input.name = std::filesystem::path(path).stem().string();
    input.file = ReadWhole(path);
    input.info = gif::EmptyBitmapInfo();
    if (!gif::ReadGifFile(path, gif::AsBytes(input.info), input.pixels)) Fail("cannot decode " + path);
    input.width = input.info.bmiHeader.biWidth;
    input.height = input.info.bmiHeader.biHeight;
    input.stride = gif::RowStride(input.width, 8);
    input.interlaced = IsInterlaced(input.file);
    inputs.push_back(std::move(input));
  }
  return inputs;
}

}  // namespace bench
