#include "codec/gif_reader.h"

#include "codec/gif_records.h"
#include "codec/image_buffer.h"
#include "codec/lzw_decoder.h"
#include "platform/file.h"

namespace gif {
namespace {

// ASCII letters in either case; digits as they are.
bool MatchesIgnoringCase(const std::array<std::uint8_t, 3>& field, const char* expected) {
  for (int i = 0; i < 3; ++i) {
    std::uint8_t byte = field[i];
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<std::uint8_t>(byte + ('a' - 'A'));
    if (byte != static_cast<std::uint8_t>(expected[i])) return false;
  }
  return true;
}

}  // namespace

bool ReadGifFile(const std::string& path, std::span<std::uint8_t> bitmapInfo,
                 std::vector<std::uint8_t>& pixels) {
  // One open does what a probe and a second open would: it fails for a missing file or no
  // access, creates nothing, and shares the file with readers only.
  platform::InputFile file;
  if (!file.Open(path)) return false;
  return ReadGifStream(file, bitmapInfo, pixels);
}

bool ReadGifStream(platform::ByteSource& file, std::span<std::uint8_t> bitmapInfo,
                   std::vector<std::uint8_t>& pixels) {
  GifHeader header;
  ReadRecord(file, header);
  if (!MatchesIgnoringCase(header.Signature, "gif")) return false;
  if (!MatchesIgnoringCase(header.Version, "87a") && !MatchesIgnoringCase(header.Version, "89a")) {
    return false;
  }

  GifScreenDescriptor screen;
  ReadRecord(file, screen);
  // Into the caller's palette, as far as its record holds one.
  const std::span<std::uint8_t> palette =
      bitmapInfo.size() > kBitmapInfoHeaderSize ? bitmapInfo.subspan(kBitmapInfoHeaderSize) : std::span<std::uint8_t>();
  if ((screen.Flags & kColourTablePresent) && !ReadColourTable(file, screen.Flags, palette)) return false;

  for (;;) {
    const std::uint8_t introducer = file.ReadByte();
    if (introducer == kExtensionIntroducer) {
      file.ReadByte();  // the label: every extension is skipped alike
      SkipSubBlocks(file);
    } else if (introducer == kImageSeparator) {
      GifImageDescriptor image;
      return DecodeGifImage(file, image, bitmapInfo, pixels);
    } else {
      return false;  // a trailer, a 0 from the end of the file, or anything else: no image
    }
  }
}

}  // namespace gif
