// Building GIF files by hand for tests, block by block, and pictures of palette indices.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/image_buffer.h"
#include "tests/support/code_packer.h"

namespace testing_support {

class GifBuilder {
 public:
  GifBuilder& Header(const std::string& six_letters = "GIF89a");
  GifBuilder& Screen(std::uint16_t width, std::uint16_t height, std::uint8_t flags);
  // `entries` RGB triples, entry i = (i, 255 - i, i * 7 + seed) so that tables differ.
  GifBuilder& ColourTable(int entries, int seed = 0);
  GifBuilder& Extension(std::uint8_t label, const std::vector<Bytes>& sub_blocks);
  // The image separator and descriptor.
  GifBuilder& Image(std::uint16_t width, std::uint16_t height, std::uint8_t flags);
  // The minimum code size, then the code bytes as sub-blocks and the terminator.
  GifBuilder& ImageData(std::uint8_t min_code_size, std::span<const std::uint8_t> code_bytes,
                        std::size_t block_size = 255);
  GifBuilder& Raw(std::span<const std::uint8_t> bytes);
  GifBuilder& Trailer();

  const ::testing_support::Bytes& Built() const { return bytes_; }

 private:
  ::testing_support::Bytes bytes_;
};

// A picture as palette indices, top row first, `width` bytes a row.
struct Indices {
  int width = 0;
  int height = 0;
  Bytes rows;
};

// The picture as an image buffer: a zeroed 256-entry palette and bottom-up padded rows.
void ToImageBuffer(const Indices& picture, gif::BitmapInfo& info, Bytes& pixels);

// A whole GIF87a file of the picture as the writer lays it out (WriteGifStream).
Bytes EncodeToGifFile(const Indices& picture, bool interlaced = false);

}  // namespace testing_support
