// Small helpers shared by the codec suites: running the encoder and decoder on bytes in
// memory, and root-code streams written at the width schedule a decoder follows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/gif_errors.h"
#include "codec/gif_records.h"
#include "codec/image_buffer.h"
#include "tests/support/gif_builder.h"

namespace codec_tests {

using testing_support::Bytes;
using testing_support::Indices;

// Encodes a picture's image part (everything after the image separator) as WriteGifFile
// asks for it: image descriptor Flags from `flags`, a global table present.
Bytes EncodeImagePart(const Indices& picture, std::uint8_t flags = 0);

struct Decoded {
  bool ok = false;
  gif::GifReadResult result;  // why it failed, or how many rows the data completed
  gif::BitmapInfo info{};
  gif::PixelArray pixels;    // as the decoder left them, bottom-up and padded
  Indices picture;           // the same, top-down without padding
  std::size_t consumed = 0;  // bytes the decoder read from the image part
};

// Decodes an image part (starting at the image descriptor) into a fresh record, zero but
// for biSize, and an empty pixel array.
Decoded DecodeImagePart(const Bytes& image_part);

// A whole file decoded through the reader, from memory.
Decoded ReadGifBytes(const Bytes& file);

// The 9-byte image descriptor, without the separator.
Bytes Descriptor(std::uint16_t width, std::uint16_t height, std::uint8_t flags = 0);

// An image part whose codes are `roots` (pixel values), after one clear code and before
// the end code, each written at the width a decoder expects at that point; `clear_first`
// false leaves out the leading clear code. No clear code is ever added: past 4096 codes the
// table stays full, as with an encoder that defers its clear code.
Bytes RootCodeImageData(const std::vector<int>& roots, int min_code_size = 8, bool clear_first = true,
                        bool end_code = true);

// Picture helpers.
Indices MakePicture(int width, int height, const std::vector<std::uint8_t>& rows);
// Every pixel drawn at random from 0..values-1, the same for the same seed.
Indices RandomIndices(int width, int height, unsigned seed, int values = 256);
std::string Hex(std::span<const std::uint8_t> bytes);

}  // namespace codec_tests
