/*
 * Builds the file header in memory, then sends it, the bitmap info and the pixels to one output
 * file in that order, and reports success only once the commit has gone through.
 */
#include "app/bmp_file.h"

#include <cerrno>

#include "codec/image_buffer.h"
#include "platform/saving/output_file.h"

namespace app {
namespace {

constexpr std::size_t kFileHeaderSize = 14;

// Least significant byte first, whatever the machine's own order: with size 4, 1078 (0x436)
// becomes 36 04 00 00.
void PutLittle(std::uint8_t* bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

bool WriteBmpFile(const std::string& path, std::span<const std::uint8_t> bitmapInfo,
                  std::span<const std::uint8_t> pixels, BmpWriteResult& result) {
  result = {};
  // The decoder bounds pixel arrays at 1 GiB, so the total always fits the 32-bit field.
  if (bitmapInfo.size() < gif::kBitmapInfoSize || pixels.size() > static_cast<std::size_t>(gif::kMaxPixelBytes)) {
    result.file_error = {EINVAL};
    return false;
  }
  const std::uint32_t offset = kFileHeaderSize + gif::kBitmapInfoSize;
  // Bytes not named here start as zero, and the reserved ones at 6 to 9 stay so.
  std::uint8_t file_header[kFileHeaderSize] = {'B', 'M'};
  PutLittle(file_header + 2, offset + static_cast<std::uint32_t>(pixels.size()), 4);  // bfSize
  PutLittle(file_header + 10, offset, 4);                                             // bfOffBits

  platform::OutputFile file;
  if (!file.Create(path) || !file.Write(file_header) || !file.Write(bitmapInfo.first(gif::kBitmapInfoSize)) ||
      !file.Write(pixels) || !file.Commit()) {
    result.file_error = file.Error();
    return false;
  }
  result.warnings = file.Warnings();
  return true;
}

}  // namespace app
