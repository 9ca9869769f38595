#include "codec/gif_reader.h"

#include "codec/gif_records.h"
#include "codec/image_buffer.h"
#include "codec/lzw_decoder.h"
#include "platform/reading/input_file.h"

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

bool ReadGifFile(const std::string& path, std::span<std::uint8_t> bitmapInfo, platform::PixelArray& pixels,
                 GifReadResult* result) {
  // One open does what a probe and a second open would: it fails for a missing file or no
  // access, creates nothing, and shares the file with readers only.
  platform::InputFile file;
  if (!file.Open(path)) {
    if (result != nullptr) *result = {GifReadFailure::kFile, file.error()};
    return false;
  }
  const bool read = ReadGifStream(file, bitmapInfo, pixels, result);
  // The stream read the rest as 0 after a read error, as it reads the end of a file; what it
  // made of those zeros (no GIF, an early end) is not the file's content, the error is.
  if (file.error()) {
    if (result != nullptr) *result = {GifReadFailure::kFile, file.error()};
    return false;
  }
  return read;
}

bool ReadGifStream(platform::ByteSource& file, std::span<std::uint8_t> bitmapInfo, platform::PixelArray& pixels,
                   GifReadResult* result) {
  if (result != nullptr) *result = {};
  const auto fail = [result](GifReadFailure failure) {
    if (result != nullptr) result->failure = failure;
    return false;
  };
  GifHeader header;
  ReadRecord(file, header);
  if (!MatchesIgnoringCase(header.Signature, "gif")) return fail(GifReadFailure::kNotAGif);
  if (!MatchesIgnoringCase(header.Version, "87a") && !MatchesIgnoringCase(header.Version, "89a")) {
    return fail(GifReadFailure::kNotAGif);
  }

  GifScreenDescriptor screen;
  ReadRecord(file, screen);
  // Into the caller's palette, as far as its record holds one.
  const std::span<std::uint8_t> palette =
      bitmapInfo.size() > kBitmapInfoHeaderSize ? bitmapInfo.subspan(kBitmapInfoHeaderSize) : std::span<std::uint8_t>();
  if ((screen.Flags & kColourTablePresent) && !ReadColourTable(file, screen.Flags, palette)) {
    return fail(GifReadFailure::kUnusableRecord);
  }

  for (;;) {
    const std::uint8_t introducer = file.ReadByte();
    if (introducer == kExtensionIntroducer) {
      file.ReadByte();  // the label: every extension is skipped alike
      SkipSubBlocks(file);
    } else if (introducer == kImageSeparator) {
      GifImageDescriptor image;
      return DecodeGifImage(file, image, bitmapInfo, pixels, result);
    } else if (introducer == kTrailer || introducer == 0) {
      return fail(GifReadFailure::kNoImage);  // the file's end reads as 0
    } else {
      return fail(GifReadFailure::kUnknownBlock);
    }
  }
}

}  // namespace gif
