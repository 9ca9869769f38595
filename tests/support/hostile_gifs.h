// Whole GIF files shaped to cost a decoder as much as possible for their size: long chains,
// endless extensions, runs of clear codes, the longest strings LZW allows, and pictures that
// declare far more pixels than their data holds. For the hostile tests and benchmark.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/support/code_packer.h"

namespace testing_support {

// width x height of noise, encoded by our own encoder: a large file a reader must accept.
Bytes EncodedNoise(int width, int height, std::uint32_t seed = 1);

// A tiny code stream (one pixel) under a descriptor that declares width x height.
Bytes DeclaredSizeTinyStream(std::uint16_t width, std::uint16_t height);

// About `bytes` of data sub-blocks holding nothing but 9-bit clear codes.
Bytes ClearCodeRun(std::size_t bytes);

// About `bytes` of clear code, root code, clear code, ...: every table reset after one code.
// The picture is large enough that every root code lands in it.
Bytes AlternatingClearAndRoot(std::size_t bytes);

// A 1 x 1 picture whose one pixel is followed by about `bytes` of sub-blocks to skip.
Bytes SkippedSubBlocks(std::size_t bytes);

// About `bytes` of comment extensions, four sub-blocks each, then a 1 x 1 image.
Bytes ExtensionChain(std::size_t bytes);

// `tables` rounds of: a clear code, root 0, then every code equal to NextCode, so each string
// is one longer than the last, up to the 3839 bytes a full table allows. The picture is
// width x height; decoding stops once it is full.
Bytes DeepestStrings(int tables, std::uint16_t width, std::uint16_t height);

}  // namespace testing_support
