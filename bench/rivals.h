// The peers our codec is measured against, each driven the way its own documentation
// suggests, on the same bytes and into the same kind of buffer as ours. giflib's decoding is
// testing_support::DecodeWithGiflibInto, the reading the tests compare with.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/bench_inputs.h"

namespace bench {

// giflib: a whole GIF87a file of the input's indices, EGifPutLine per row in stored order
// (interlaced when the input is). `rows` is a writable copy of the input's pixel array,
// since EGifPutLine takes its line by non-const pointer.
bool GiflibEncode(const Input& input, std::vector<std::uint8_t>& rows, std::vector<std::uint8_t>& out);

// stb_image's GIF loader, which yields RGBA: the number of pixels it decoded, 0 on failure.
std::int64_t StbDecode(const std::vector<std::uint8_t>& file);

}  // namespace bench
