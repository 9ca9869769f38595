#include "bench/rivals.h"

#include <gif_lib.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>

#include "tests/support/giflib_memory.h"

namespace bench {
namespace {

int WriteToMemory(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

// Picture rows in the order a GIF stores them, calling `row(y)` for each.
template <typename Row>
bool ForEachStoredRow(int height, bool interlaced, Row row) {
  if (!interlaced) {
    for (int y = 0; y < height; ++y) {
      if (!row(y)) return false;
    }
    return true;
  }
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) {
      if (!row(y)) return false;
    }
  }
  return true;
}

}  // namespace

bool GiflibDecode(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& pixels) {
  testing_support::GiflibMemoryReader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, testing_support::ReadGiflibMemory, &error);
  if (gif == nullptr) return false;
  bool decoded = false;
  GifRecordType record;
  do {
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) break;
    if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) break;
      const int width = gif->Image.Width;
      const int height = gif->Image.Height;
      const std::int64_t stride = gif::RowStride(width, 8);
      if (pixels.size() < static_cast<std::size_t>(stride * height)) break;
      decoded = ForEachStoredRow(height, gif->Image.Interlace, [&](int y) {
        return DGifGetLine(gif, pixels.data() + (height - 1 - y) * stride, width) == GIF_OK;
      });
      break;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* extension;
      if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) break;
      while (extension != nullptr) {
        if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) break;
      }
    }
  } while (record != TERMINATE_RECORD_TYPE);
  DGifCloseFile(gif, &error);
  return decoded;
}

bool GiflibEncode(const Input& input, std::vector<std::uint8_t>& rows, std::vector<std::uint8_t>& out) {
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
  if (gif == nullptr) return false;
  EGifSetGifVersion(gif, false);  // GIF87a, as ours writes
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {input.info.bmiColors[i].rgbRed, input.info.bmiColors[i].rgbGreen,
                  input.info.bmiColors[i].rgbBlue};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  bool written = map != nullptr && EGifPutScreenDesc(gif, input.width, input.height, 8, 0, map) == GIF_OK &&
                 EGifPutImageDesc(gif, 0, 0, input.width, input.height, input.interlaced, nullptr) == GIF_OK;
  written = written && ForEachStoredRow(input.height, input.interlaced, [&](int y) {
              return EGifPutLine(gif, rows.data() + (input.height - 1 - y) * input.stride, input.width) == GIF_OK;
            });
  GifFreeMapObject(map);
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
