// image_part_seeds OUT_DIR IN_DIR...: writes, for each GIF file under the input folders that
// gets as far as an image separator, the bytes after that separator into OUT_DIR. Those are
// the decoder fuzzer's seeds: real image parts rather than whole files it would mostly
// misread as a descriptor.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/gif_records.h"
#include "platform/streams/byte_stream.h"

namespace {

// The offset just after the first image separator, or 0 when the file has none.
std::size_t ImagePartOffset(const std::vector<std::uint8_t>& bytes) {
  platform::MemorySource file(bytes);
  gif::GifHeader header;
  gif::GifScreenDescriptor screen;
  gif::ReadRecord(file, header);
  gif::ReadRecord(file, screen);
  if (screen.Flags & gif::kColourTablePresent) {
    std::vector<std::uint8_t> table(3 * static_cast<std::size_t>(gif::ColourTableEntries(screen.Flags)));
    file.Read(table);
  }
  for (;;) {
    const std::uint8_t introducer = file.ReadByte();
    if (file.Position() > bytes.size()) return 0;
    if (introducer == gif::kImageSeparator) return file.Position();
    if (introducer != gif::kExtensionIntroducer) return 0;
    file.ReadByte();
    gif::SkipSubBlocks(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: image_part_seeds OUT_DIR IN_DIR...\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1];
  fs::create_directories(out);
  int written = 0;
  for (int i = 2; i < argc; ++i) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[i])) {
      if (!entry.is_regular_file() || entry.path().extension() != ".gif") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
      const std::size_t offset = ImagePartOffset(bytes);
      if (offset == 0) continue;
      std::ofstream seed(out / ("part-" + std::to_string(written++)), std::ios::binary);
      seed.write(reinterpret_cast<const char*>(bytes.data() + offset),
                 static_cast<std::streamsize>(bytes.size() - offset));
    }
  }
  std::printf("%d image parts written to %s\n", written, out.c_str());
  return 0;
}
