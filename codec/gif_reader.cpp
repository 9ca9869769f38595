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

// The header, the screen descriptor, the global colour table and any extensions: no
// failure once the file stands just after an image separator, else why there is no image
// to read.
GifReadFailure ReadUpToImage(platform::ByteSource& file, std::span<std::uint8_t> bitmapInfo) {
  GifHeader header;
  ReadRecord(file, header);
  if (!MatchesIgnoringCase(header.Signature, "gif")) return GifReadFailure::kNotAGif;
  if (!MatchesIgnoringCase(header.Version, "87a") && !MatchesIgnoringCase(header.Version, "89a")) {
    return GifReadFailure::kNotAGif;
  }

  GifScreenDescriptor screen;
  ReadRecord(file, screen);
  // Into the caller's palette, as far as its record holds one.
  const std::span<std::uint8_t> palette =
      bitmapInfo.size() > kBitmapInfoHeaderSize ? bitmapInfo.subspan(kBitmapInfoHeaderSize) : std::span<std::uint8_t>();
  if ((screen.Flags & kColourTablePresent) && !ReadColourTable(file, screen.Flags, palette)) {
    return GifReadFailure::kUnusableRecord;
  }

  for (;;) {
    const std::uint8_t introducer = file.ReadByte();
    if (introducer == kExtensionIntroducer) {
      file.ReadByte();  // the label: every extension is skipped alike
      SkipSubBlocks(file);
    } else if (introducer == kImageSeparator) {
      return GifReadFailure::kNone;
    } else if (introducer == kTrailer || introducer == 0) {
      return GifReadFailure::kNoImage;  // the file's end reads as 0
    } else {
      return GifReadFailure::kUnknownBlock;
    }
  }
}

}  // namespace

bool ReadGifFile(const std::string& path, std::span<std::uint8_t> bitmapInfo, platform::PixelArray& pixels) {
  GifReadResult result;
  return ReadGifFile(path, bitmapInfo, pixels, result);
}

bool ReadGifFile(const std::string& path, std::span<std::uint8_t> bitmapInfo, platform::PixelArray& pixels,
                 GifReadResult& result) {
  // One open does what a probe and a second open would: it fails for a missing file or no
  // access, creates nothing, and shares the file with readers only.
  platform::InputFile file;
  if (!file.Open(path)) {
    result = {GifReadFailure::kFile, file.Error()};
    return false;
  }
  const bool read = ReadGifStream(file, bitmapInfo, pixels, result);
  // The stream read the rest as 0 after a read error, as it reads the end of a file; what it
  // made of those zeros (no GIF, an early end) is not the file's content, the error is.
  if (file.Error()) {
    result = {GifReadFailure::kFile, file.Error()};
    return false;
  }
  // Said apart from a file that is no GIF: an empty file is what a failed copy or download
  // leaves, and its first six bytes read as zeros.
  if (!read && file.ReadNothing()) {
    result = {GifReadFailure::kEmptyFile};
    return false;
  }
  return read;
}

bool ReadGifStream(platform::ByteSource& file, std::span<std::uint8_t> bitmapInfo, platform::PixelArray& pixels) {
  GifReadResult result;
  return ReadGifStream(file, bitmapInfo, pixels, result);
}

bool ReadGifStream(platform::ByteSource& file, std::span<std::uint8_t> bitmapInfo, platform::PixelArray& pixels,
                   GifReadResult& result) {
  result = {};
  result.failure = ReadUpToImage(file, bitmapInfo);
  if (result.failure != GifReadFailure::kNone) return false;
  GifImageDescriptor image;
  return DecodeGifImage(file, image, bitmapInfo, pixels, result);
}

}  // namespace gif
