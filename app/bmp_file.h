#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/reading/file_errors.h"
#include "platform/saving/save_warnings.h"

namespace app {

// What writing a BMP came to, as the codec's GifWriteResult says it of a GIF: why it failed,
// or, after a success, what the new file could not keep of the old one.
struct BmpWriteResult {
  platform::FileError file_error{};
  platform::SaveWarnings warnings;
};

// Writes an image buffer as an uncompressed 8-bit BMP: the 14-byte file header, the whole
// 1064-byte BITMAPINFO (all 256 palette entries) and the bottom-up padded rows, whole or not
// at all. False when the file cannot be written (EINVAL for a buffer it cannot describe).
bool WriteBmpFile(const std::string& path, std::span<const std::uint8_t> bitmapInfo,
                  std::span<const std::uint8_t> pixels, BmpWriteResult& result);

}  // namespace app
