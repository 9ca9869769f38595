#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/reading/file_errors.h"
#include "platform/saving/save_warnings.h"

namespace app {

// Writes an image buffer as an uncompressed 8-bit BMP: the 14-byte file header, the whole
// 1064-byte BITMAPINFO (all 256 palette entries) and the bottom-up padded rows, whole or not
// at all. False, with `error` set, when the file cannot be written; after a true result
// `warnings` holds what the new file could not keep of an old one.
bool WriteBmpFile(const std::string& path, std::span<const std::uint8_t> bitmapInfo,
                  std::span<const std::uint8_t> pixels, platform::FileError& error, platform::SaveWarnings& warnings);

}  // namespace app
