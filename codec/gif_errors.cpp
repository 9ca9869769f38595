/*
 * Turns the failure records of a GIF read or save into short English phrases. Each function
 * switches on the failure kind and returns fixed text, except that a file failure takes its words
 * from the platform's file error and an oversized image has its dimensions put in. The limits
 * quoted are typed into the text, so they have to be changed together with the codec's constants.
 */
#include "codec/gif_errors.h"

#include "platform/reading/file_errors.h"

namespace gif {

std::string DescribeGifReadFailure(const GifReadResult& result) {
  switch (result.failure) {
    case GifReadFailure::kNone: return "no error";
    case GifReadFailure::kFile:
      // A kFile result whose file_error is unset still gets a usable phrase.
      return result.file_error ? platform::DescribeFileError(result.file_error) : "the file cannot be opened";
    case GifReadFailure::kNotAGif: return "it does not start with GIF87a or GIF89a";
    case GifReadFailure::kNoImage: return "it holds no image";
    case GifReadFailure::kUnknownBlock: return "it has an unknown block where an image should start";
    case GifReadFailure::kUnusableRecord: return "the image buffer handed to the reader is unusable";
    case GifReadFailure::kTooLarge:
      return "its image of " + std::to_string(result.width) + " x " + std::to_string(result.height) +
             " pixels needs more than the 1 GiB a picture may take";
    case GifReadFailure::kCodeSizeTooLarge: return "its LZW minimum code size is above 11";
    case GifReadFailure::kOutOfMemory: return "not enough memory for its image";
  }
  // Reached only for a value outside the enumerators, since every case above returns.
  return "unknown error";
}

std::string DescribeGifWriteFailure(const GifWriteResult& result) {
  switch (result.failure) {
    case GifWriteFailure::kNone: return "no error";
    case GifWriteFailure::kNotABitmap: return "the picture is not a bitmap";
    case GifWriteFailure::kTooLarge: return "the picture is wider or taller than 65535 pixels";
    case GifWriteFailure::kConversion: return "the picture cannot be converted to 256 colours";
    case GifWriteFailure::kOutOfMemory: return "not enough memory to save the picture";
    case GifWriteFailure::kFile:
      return result.file_error ? platform::DescribeFileError(result.file_error) : "write failed";
  }
  return "unknown error";
}

}  // namespace gif
