/*
 * Appends GIF records to one byte buffer in exactly the order the calls are made, and turns index
 * pictures into bitmap buffers or encoded files. The builder methods return the builder for
 * chaining and do not check that flags, tables and data agree, so the caller decides whether the
 * result is well formed. EncodeToGifFile takes the other route: ToImageBuffer lays the picture out
 * and the codec's writer produces the file.
 */
#include "tests/support/gif_builder.h"

#include <algorithm>
#include <stdexcept>

#include "codec/gif_records.h"
#include "codec/gif_stream_writer.h"
#include "platform/streams/byte_stream.h"

namespace testing_support {

GifBuilder& GifBuilder::Header(const std::string& six_letters) {
  bytes_.insert(bytes_.end(), six_letters.begin(), six_letters.end());
  return *this;
}

// Sizes go low byte first, so a width of 300 is stored as 2C 01. The flags are written as given: a
// caller that announces a global table must append one of matching length with ColourTable.
GifBuilder& GifBuilder::Screen(std::uint16_t width, std::uint16_t height, std::uint8_t flags) {
  bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                               static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), flags, 0, 0});
  return *this;
}

GifBuilder& GifBuilder::ColourTable(int entries, int seed) {
  for (int i = 0; i < entries; ++i) {
    // The cast wraps modulo 256: entry 40 with seed 0 is (40, 215, 24), as 280 - 256 = 24.
    bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>(i * 7 + seed)});
  }
  return *this;
}

GifBuilder& GifBuilder::Extension(std::uint8_t label, const std::vector<Bytes>& sub_blocks) {
  bytes_.insert(bytes_.end(), {gif::kExtensionIntroducer, label});
  for (const Bytes& block : sub_blocks) {
    // The length has one byte, so a block should hold 1 to 255 bytes; a length of 0 reads as the
    // terminator and ends the extension there.
    bytes_.push_back(static_cast<std::uint8_t>(block.size()));
    bytes_.insert(bytes_.end(), block.begin(), block.end());
  }
  bytes_.push_back(0);
  return *this;
}

GifBuilder& GifBuilder::Image(std::uint16_t width, std::uint16_t height, std::uint8_t flags) {
  bytes_.insert(bytes_.end(), {gif::kImageSeparator, 0, 0, 0, 0, static_cast<std::uint8_t>(width),
                               static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(height),
                               static_cast<std::uint8_t>(height >> 8), flags});
  return *this;
}

GifBuilder& GifBuilder::ImageData(std::uint8_t min_code_size, std::span<const std::uint8_t> code_bytes,
                                  std::size_t block_size) {
  bytes_.push_back(min_code_size);
  const Bytes blocks = SubBlocks(code_bytes, block_size);
  bytes_.insert(bytes_.end(), blocks.begin(), blocks.end());
  return *this;
}

GifBuilder& GifBuilder::Raw(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

GifBuilder& GifBuilder::Trailer() {
  bytes_.push_back(gif::kTrailer);
  return *this;
}

// Expects picture.rows to hold width * height bytes. Both outputs are overwritten.
void ToImageBuffer(const Indices& picture, gif::BitmapInfo& info, Bytes& pixels) {
  info = gif::EightBitBitmapInfo(picture.width, picture.height);
  const std::int64_t stride = gif::RowStride(picture.width, 8);
  for (int i = 0; i < gif::kPaletteEntries; ++i) {
    // The second component wraps too: entry 100 becomes (100, 44, 155, 0).
    info.bmiColors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                         static_cast<std::uint8_t>(255 - i), 0};
  }
  pixels.assign(info.bmiHeader.biSizeImage, 0);
  for (int y = 0; y < picture.height; ++y) {
    // Rows are flipped: in a picture of 3 rows, the top one lands at 2 * stride. Padding bytes
    // keep the zero from assign.
    std::copy_n(picture.rows.begin() + static_cast<std::ptrdiff_t>(y) * picture.width, picture.width,
                pixels.begin() + (picture.height - 1 - y) * stride);
  }
}

Bytes EncodeToGifFile(const Indices& picture, bool interlaced) {
  gif::BitmapInfo info;
  Bytes pixels;
  ToImageBuffer(picture, info, pixels);
  platform::MemorySink sink;
  // A refusal throws, so a test cannot go on with a partial file.
  if (!gif::WriteGifStream(gif::AsBytes(info), pixels, sink, interlaced ? gif::kInterlaced : 0)) {
    throw std::runtime_error("WriteGifStream refused a test picture");
  }
  return sink.Bytes();
}

}  // namespace testing_support
