// giflib doing what `lumikett encode` does with an 8-bit BMP, as a whole process: the file
// read whole, its palette written as the global colour table of a GIF87a file, its rows
// top to bottom with EGifPutLine. whole_process.py times the two side by side.
//   giflib_encode IN.bmp OUT.gif
// Takes only the BMPs `lumikett decode` writes: uncompressed, 8 bits, bottom-up.
#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

std::uint32_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

bool ReadWhole(const char* path, std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::uint8_t chunk[1 << 16];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + count);
  const bool read = std::ferror(file) == 0;
  return std::fclose(file) == 0 && read;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: giflib_encode IN.bmp OUT.gif\n");
    return 2;
  }
  std::vector<std::uint8_t> bmp;
  constexpr std::size_t kHeaders = 14 + 40;
  if (!ReadWhole(argv[1], bmp) || bmp.size() < kHeaders || bmp[0] != 'B' || bmp[1] != 'M') {
    std::fprintf(stderr, "giflib_encode: %s is no BMP\n", argv[1]);
    return 1;
  }
  const std::uint32_t offset = Little(bmp, 10, 4);
  const auto width = static_cast<std::int32_t>(Little(bmp, 18, 4));
  const auto height = static_cast<std::int32_t>(Little(bmp, 22, 4));
  const std::uint32_t colours_used = Little(bmp, 46, 4);
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  if (Little(bmp, 14, 4) != 40 || Little(bmp, 28, 2) != 8 || Little(bmp, 30, 4) != 0 || width <= 0 || height <= 0 ||
      width > 65535 || height > 65535 || colours_used > 256 ||
      bmp.size() < offset + stride * static_cast<std::size_t>(height) || offset < kHeaders + 4 * 256) {
    std::fprintf(stderr, "giflib_encode: %s is not an uncompressed 8-bit bottom-up BMP\n", argv[1]);
    return 1;
  }
  GifColorType colours[256] = {};
  for (std::size_t i = 0; i < (colours_used == 0 ? 256 : colours_used); ++i) {
    const std::uint8_t* quad = bmp.data() + kHeaders + 4 * i;  // blue, green, red, 0
    colours[i] = {quad[2], quad[1], quad[0]};
  }

  int error = 0;
  GifFileType* gif = EGifOpenFileName(argv[2], false, &error);
  if (gif == nullptr) {
    std::fprintf(stderr, "giflib_encode: cannot create %s: %s\n", argv[2], GifErrorString(error));
    return 1;
  }
  EGifSetGifVersion(gif, false);  // GIF87a, as ours writes
  ColorMapObject* map = GifMakeMapObject(256, colours);
  bool written = map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
                 EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  for (std::int32_t y = 0; y < height && written; ++y) {
    written =
        EGifPutLine(gif, bmp.data() + offset + static_cast<std::size_t>(height - 1 - y) * stride, width) == GIF_OK;
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK || !written) {
    std::fprintf(stderr, "giflib_encode: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
