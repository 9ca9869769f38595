/*
 * Feeds an in-memory GIF to giflib and stops after the first image. ReadFirstImage drives the
 * library and asks a callback where each row belongs, so the same walk can fill either a freshly
 * allocated index array or a caller's bottom-up buffer. The callback runs only after the image's
 * size and colour table are known, which lets it allocate or check space on its first call.
 */
#include "tests/support/giflib_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "codec/image_buffer.h"
#include "tests/support/row_order.h"

namespace testing_support {
namespace {

// Position stays at or below bytes.size(), so the subtraction in ReadMemory cannot wrap.
struct MemoryReader {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

// giflib's InputFunc over a MemoryReader passed as DGifOpen's user data.
int ReadMemory(GifFileType* gif, GifByteType* out, int wanted) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  // Near the end of the data fewer bytes than wanted are returned, which giflib takes as a read
  // error.
  const std::size_t taken = std::min(reader->bytes.size() - reader->position, static_cast<std::size_t>(wanted));
  std::memcpy(out, reader->bytes.data() + reader->position, taken);
  reader->position += taken;
  return static_cast<int>(taken);
}

// Walks the records to the first image, fills `image` but for its indices, then reads each
// row in stored order into row_at(y), y counted from the top; row_at may return nullptr to
// refuse the picture.
template <typename RowAt>
bool ReadFirstImage(std::span<const std::uint8_t> file, GiflibImage& image, RowAt row_at) {
  // giflib keeps a pointer to this local through UserData, so it must live until DGifCloseFile.
  MemoryReader reader{file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadMemory, &error);
  if (gif == nullptr) return false;
  bool whole = false;
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  do {
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) break;
    if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) break;
      image.width = gif->Image.Width;
      image.height = gif->Image.Height;
      image.interlaced = gif->Image.Interlace;
      // A local table wins over the global one; with neither, map is null and the table stays
      // empty.
      const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
      for (int i = 0; map != nullptr && i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        image.table.push_back(0xFF000000u | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue);
      }
      whole = true;
      // giflib delivers interlaced rows as stored, so each needs its true position: for 8 rows the
      // order is 0, 4, 2, 6, 1, 3, 5, 7.
      for (const int y : StoredRowOrder(image.height, image.interlaced)) {
        std::uint8_t* row = row_at(y);
        if (row == nullptr || DGifGetLine(gif, row, image.width) == GIF_ERROR) {
          whole = false;
          break;
        }
      }
      break;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* extension;
      if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) break;
      // The sub-blocks have to be consumed up to the terminator, where giflib sets extension to
      // null, before the next record type can be read.
      while (extension != nullptr) {
        if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) break;
      }
    }
  } while (record != TERMINATE_RECORD_TYPE);
  DGifCloseFile(gif, &error);
  return whole;
}

}  // namespace

GiflibImage DecodeWithGiflib(std::span<const std::uint8_t> file) {
  GiflibImage image;
  const bool whole = ReadFirstImage(file, image, [&](int y) {
    // Allocation waits for the first row because the size comes from the image descriptor.
    if (image.indices.empty()) image.indices.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    return image.indices.data() + static_cast<std::size_t>(y) * image.width;
  });
  // The range check is what lets At look up a colour without its own test: with a 4-entry table,
  // an index of 4 makes ok false.
  image.ok = whole && std::all_of(image.indices.begin(), image.indices.end(),
                                  [&](std::uint8_t i) { return i < image.table.size(); });
  return image;
}

GiflibImage DecodeFileWithGiflib(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return DecodeWithGiflib(file);
}

// Unlike DecodeWithGiflib, this does not compare the indices with the table's length.
bool DecodeWithGiflibInto(std::span<const std::uint8_t> file, std::span<std::uint8_t> pixels) {
  GiflibImage image;
  std::int64_t stride = 0;
  return ReadFirstImage(file, image, [&](int y) -> std::uint8_t* {
    // A stride of zero marks the first call, so the buffer is measured once, before any row is
    // written; a null return makes ReadFirstImage report false.
    if (stride == 0) {
      stride = gif::RowStride(image.width, 8);
      if (static_cast<std::int64_t>(pixels.size()) < stride * image.height) return nullptr;
    }
    return pixels.data() + (image.height - 1 - y) * stride;
  });
}

}  // namespace testing_support
