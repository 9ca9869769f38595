/*
 * Builds the small GIF records on the stack and streams them, around EncodeGifImage's output, into
 * the caller's sink.
 */
#include "bench/whole_file.h"

#include "codec/gif_records.h"
#include "codec/lzw_encoder.h"

namespace bench {

bool EncodeWholeFile(const gif::BitmapInfo& info, std::span<const std::uint8_t> pixels, bool interlaced,
                     platform::ByteSink& sink) {
  const gif::GifHeader header{{'G', 'I', 'F'}, {'8', '7', 'a'}};
  // The low three bits of 0xF7 are 7: a global table of 2^(7+1) = 256 colours.
  const gif::GifScreenDescriptor screen{static_cast<std::uint16_t>(info.bmiHeader.biWidth),
                                        static_cast<std::uint16_t>(info.bmiHeader.biHeight), 0xF7, 0, 0};
  std::uint8_t table[3 * gif::kPaletteEntries];
  for (int i = 0; i < gif::kPaletteEntries; ++i) {
    table[3 * i] = info.bmiColors[i].rgbRed;
    table[3 * i + 1] = info.bmiColors[i].rgbGreen;
    table[3 * i + 2] = info.bmiColors[i].rgbBlue;
  }
  gif::GifImageDescriptor image{0, 0, 0, 0, static_cast<std::uint8_t>(interlaced ? gif::kInterlaced : 0)};
  // The order is the file format's; the first failed write ends the chain and can leave a partial
  // file in the sink.
  return gif::WriteRecord(sink, header) && gif::WriteRecord(sink, screen) && sink.Write(table) &&
         sink.WriteByte(gif::kImageSeparator) &&
         gif::EncodeGifImage(gif::AsBytes(info), pixels, sink, image, screen) && sink.WriteByte(gif::kTrailer);
}

}  // namespace bench
