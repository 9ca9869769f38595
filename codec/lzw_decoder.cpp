#include "codec/lzw_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "codec/image_buffer.h"
#include "codec/lzw_bits.h"
#include "codec/lzw_code_stream.h"
#include "codec/row_walk.h"
#include "platform/streams/memory.h"

namespace gif {
namespace {

using decoding::CodeStreamDecoder;
using decoding::SubBlocks;

// The image's descriptor, local colour table and code size, read and checked into `info`, a
// copy of the caller's record, so that a refusal changes nothing of the caller's: why the
// image is refused, or no failure with `info` the record the image will have.
GifReadFailure ReadImageStart(platform::ByteSource& file, GifImageDescriptor& imageDescriptor,
                              std::span<const std::uint8_t> bitmapInfo, BitmapInfo& info, std::int32_t& MinCodeSize) {
  // The caller's record must hold at least the header it claims.
  if (!ReadBitmapInfoHeader(bitmapInfo)) return GifReadFailure::kUnusableRecord;
  const std::size_t record_size = std::min(bitmapInfo.size(), kBitmapInfoSize);
  std::memcpy(&info, bitmapInfo.data(), record_size);

  ReadRecord(file, imageDescriptor);
  BitmapInfoHeader& header = info.bmiHeader;
  header.biWidth = imageDescriptor.Width;  // unsigned 16-bit: up to 65535
  header.biHeight = imageDescriptor.Height;

  // Into the copy, but only as far as the caller's record holds a palette: the copy goes
  // back to that record.
  const std::size_t palette_held = record_size - kBitmapInfoHeaderSize;
  const std::span<std::uint8_t> palette(reinterpret_cast<std::uint8_t*>(info.bmiColors), palette_held);
  if ((imageDescriptor.Flags & kColourTablePresent) && !ReadColourTable(file, imageDescriptor.Flags, palette)) {
    return GifReadFailure::kUnusableRecord;
  }

  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = 0;
  const std::int64_t size_image = RowStride(header.biWidth, 8) * header.biHeight;
  if (size_image > kMaxPixelBytes) return GifReadFailure::kTooLarge;
  header.biSizeImage = static_cast<std::uint32_t>(size_image);

  // The code size byte follows directly; it is read here so that a size the string table
  // cannot hold is refused before the caller's buffers change.
  MinCodeSize = file.ReadByte();
  if (MinCodeSize > kMaxMinCodeSize) return GifReadFailure::kCodeSizeTooLarge;
  return GifReadFailure::kNone;
}

// The string table and `size` bytes of pixels: no failure, or kOutOfMemory with `pixels` as
// they were. Neither an array large enough, used as it is, nor a fresh one is written
// before decoding: the strings write what they reach and the rest is zeroed after.
GifReadFailure MakeRoom(SubBlocks& blocks, std::int32_t MinCodeSize, std::size_t size,
                        std::unique_ptr<CodeStreamDecoder>& decoder, platform::PixelArray& pixels) {
  try {
    decoder = std::make_unique<CodeStreamDecoder>(blocks, MinCodeSize);
    if (pixels.capacity() >= size) {
      pixels.resize(size);
    } else {
      PixelArray fresh;
      fresh.reserve(size);
      platform::PreferLargePages(fresh.data(), size);
      fresh.resize(size);
      pixels.swap(fresh);
    }
  } catch (const std::bad_alloc&) {
    return GifReadFailure::kOutOfMemory;
  }
  return GifReadFailure::kNone;
}

}  // namespace

bool DecodeGifImage(platform::ByteSource& file, GifImageDescriptor& imageDescriptor, std::span<std::uint8_t> bitmapInfo,
                    platform::PixelArray& pixels) {
  GifReadResult result;
  return DecodeGifImage(file, imageDescriptor, bitmapInfo, pixels, result);
}

bool DecodeGifImage(platform::ByteSource& file, GifImageDescriptor& imageDescriptor, std::span<std::uint8_t> bitmapInfo,
                    platform::PixelArray& pixels, GifReadResult& result) {
  result = {};
  BitmapInfo info{};
  std::int32_t MinCodeSize = 0;
  SubBlocks blocks(file);
  std::unique_ptr<CodeStreamDecoder> decoder;
  const BitmapInfoHeader& header = info.bmiHeader;
  result.failure = ReadImageStart(file, imageDescriptor, bitmapInfo, info, MinCodeSize);
  result.width = header.biWidth;
  result.height = header.biHeight;
  if (result.failure == GifReadFailure::kNone) {
    result.failure = MakeRoom(blocks, MinCodeSize, header.biSizeImage, decoder, pixels);
  }
  if (result.failure != GifReadFailure::kNone) return false;
  std::memcpy(bitmapInfo.data(), &info, std::min(bitmapInfo.size(), kBitmapInfoSize));
  // From here on the result is true: damaged data decodes as far as it goes.

  // Rows without pixels are complete however little data there is.
  result.rows_complete = header.biHeight;
  if (header.biWidth > 0 && header.biHeight > 0) {
    const std::int64_t stride = RowStride(header.biWidth, 8);
    RowWalk walk(header.biHeight, stride, (imageDescriptor.Flags & kInterlaced) != 0);
    decoder->DecodeRows(pixels.data(), header.biWidth, stride, header.biHeight, walk);
    result.rows_complete = walk.RowsDone();
    decoder->ClearUnreached();
  }
  blocks.SkipRest();
  return true;
}

}  // namespace gif
