#include "codec/gif_stream_writer.h"

#include <optional>

#include "codec/gif_records.h"
#include "codec/image_buffer.h"
#include "codec/lzw_encoder.h"

namespace gif {

bool WriteGifStream(std::span<const std::uint8_t> bitmapInfo, std::span<const std::uint8_t> pixels,
                    platform::ByteSink& file, std::uint8_t image_flags) {
  // The encoder's own checks, made before the framing so that a refusal writes nothing.
  const std::optional<BitmapInfoHeader> header = EncodableHeader(bitmapInfo, pixels);
  if (!header) return false;

  const GifHeader signature{{'G', 'I', 'F'}, {'8', '7', 'a'}};
  // The checks keep both sides within the 16-bit fields.
  const GifScreenDescriptor screen{static_cast<std::uint16_t>(header->biWidth),
                                   static_cast<std::uint16_t>(header->biHeight), kEightBitScreenFlags, 0, 0};
  GifImageDescriptor image{0, 0, 0, 0, image_flags};
  return WriteRecord(file, signature) && WriteRecord(file, screen) &&
         WriteColourTable(file, screen.Flags, bitmapInfo.subspan(kBitmapInfoHeaderSize)) &&
         file.WriteByte(kImageSeparator) && EncodeGifImage(bitmapInfo, pixels, file, image, screen) &&
         file.WriteByte(kTrailer);
}

}  // namespace gif
