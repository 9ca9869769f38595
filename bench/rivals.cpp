/*
 * Runs giflib's encoder and stb_image's GIF decoder entirely in memory, so that no disk time
 * enters their figures.
 */
#include "bench/rivals.h"

#include <gif_lib.h>
#include <stb/stb_image.h>

#include "tests/support/row_order.h"

namespace bench {
namespace {

// giflib's output callback: UserData is the vector handed to EGifOpen, and returning less than
// `count` would tell giflib that the write failed.
int WriteToMemory(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

}  // namespace

bool GiflibEncode(const Input& input, std::vector<std::uint8_t>& rows, std::vector<std::uint8_t>& out) {
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
  if (gif == nullptr) return false;
  EGifSetGifVersion(gif, false);  // GIF87a, as ours writes
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {input.info.bmiColors[i].rgbRed, input.info.bmiColors[i].rgbGreen, input.info.bmiColors[i].rgbBlue};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  bool written = map != nullptr && EGifPutScreenDesc(gif, input.width, input.height, 8, 0, map) == GIF_OK &&
                 EGifPutImageDesc(gif, 0, 0, input.width, input.height, input.interlaced, nullptr) == GIF_OK;
  for (const int y : testing_support::StoredRowOrder(input.height, input.interlaced)) {
    // y counts from the top while the pixel array is bottom-up: at height 4, y = 0 takes the row
    // at 3 * stride.
    written = written && EGifPutLine(gif, rows.data() + (input.height - 1 - y) * input.stride, input.width) == GIF_OK;
  }
  GifFreeMapObject(map);
  // The close stands first in the && so that it runs even when `written` is already false.
  return EGifCloseFile(gif, &error) == GIF_OK && written;
}

std::int64_t StbDecode(const std::vector<std::uint8_t>& file) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* rgba = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 0);
  if (rgba == nullptr) return 0;
  stbi_image_free(rgba);
  return std::int64_t{width} * height;
}

}  // namespace bench
