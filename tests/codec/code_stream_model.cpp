#include "tests/codec/code_stream_model.h"

#include <map>
#include <sstream>
#include <utility>

#include "tests/support/row_order.h"

namespace codec_tests {

std::vector<Code> ModelCodeStream(const Indices& picture, bool interlaced) {
  constexpr int kClear = 256, kEnd = 257, kFirstString = 258, kMaxWidth = 12;
  std::vector<Code> codes;
  std::map<std::pair<int, int>, int> strings;  // (code of a string, pixel) -> code of the longer one
  int width = 9, next = kFirstString;
  codes.push_back({kClear, width});

  int prefix = -1;  // no pixel yet
  for (int y : testing_support::StoredRowOrder(picture.height, interlaced)) {
    for (int x = 0; x < picture.width; ++x) {
      const int pixel = picture.rows[static_cast<std::size_t>(y) * picture.width + x];
      if (prefix < 0) {
        prefix = pixel;
        continue;
      }
      const auto found = strings.find({prefix, pixel});
      if (found != strings.end()) {
        prefix = found->second;
        continue;
      }
      codes.push_back({prefix, width});
      strings[{prefix, pixel}] = next++;
      // The width grows after the code 2^width itself has been given out; past 12 bits the
      // table starts again behind a clear code of 12 bits.
      if (next > (1 << width)) {
        if (width < kMaxWidth) {
          ++width;
        } else {
          codes.push_back({kClear, width});
          strings.clear();
          width = 9;
          next = kFirstString;
        }
      }
      prefix = pixel;
    }
  }
  if (prefix >= 0) codes.push_back({prefix, width});
  codes.push_back({kEnd, width});
  return codes;
}

std::string CodeStreamDifference(const Bytes& image_part, const std::vector<Code>& want) {
  constexpr std::size_t kCodeSizeAt = 9;  // after the 9-byte descriptor
  if (image_part.size() <= kCodeSizeAt || image_part[kCodeSizeAt] != 8) return "no code size 8 after the descriptor";
  Bytes stream;
  std::size_t at = kCodeSizeAt + 1;
  for (;;) {
    if (at >= image_part.size()) return "the sub-blocks run past the end of the image part";
    const std::size_t size = image_part[at];
    if (size == 0) break;
    if (at + 1 + size > image_part.size()) return "a sub-block runs past the end of the image part";
    stream.insert(stream.end(), image_part.begin() + static_cast<std::ptrdiff_t>(at + 1),
                  image_part.begin() + static_cast<std::ptrdiff_t>(at + 1 + size));
    at += 1 + size;
  }
  if (at + 1 != image_part.size()) return "bytes after the block terminator";

  // The codes are read at the widths the model gives them: a width that differs shows up as
  // the first code read wrongly.
  std::uint64_t bits = 0;
  int held = 0;
  std::size_t position = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    while (held < want[i].width && position < stream.size()) {
      bits |= std::uint64_t{stream[position++]} << held;
      held += 8;
    }
    std::ostringstream where;
    where << "code " << i << " of " << want.size() << " (" << want[i].width << " bits): ";
    if (held < want[i].width) return where.str() + "the stream ended, want " + std::to_string(want[i].value);
    const int got = static_cast<int>(bits & ((std::uint64_t{1} << want[i].width) - 1));
    bits >>= want[i].width;
    held -= want[i].width;
    if (got != want[i].value) {
      where << "got " << got << ", want " << want[i].value;
      return where.str();
    }
  }
  if (position != stream.size() || held >= 8) {
    return std::to_string(stream.size() - position + static_cast<std::size_t>(held / 8)) + " bytes after the end code";
  }
  if (bits != 0) return "the last byte's bits above the end code are not 0";
  return "";
}

}  // namespace codec_tests
