#include "tests/support/plain_lzw_decoder.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "tests/support/row_order.h"

namespace testing_support {
namespace {

class PartReader {
 public:
  explicit PartReader(std::span<const std::uint8_t> part) : part_(part) {}
  std::uint8_t Byte() {
    const std::uint8_t byte = at_ < part_.size() ? part_[at_] : 0;
    ++at_;
    return byte;
  }
  int Little16() {
    const int low = Byte();
    return low | Byte() << 8;
  }

 private:
  std::span<const std::uint8_t> part_;
  std::size_t at_ = 0;
};

// Codes least significant bit first from the payloads of all sub-blocks, one after another.
class CodeReader {
 public:
  explicit CodeReader(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
  bool Read(int width, int& code) {
    if (position_ + static_cast<std::size_t>(width) > data_.size() * 8) return false;
    code = 0;
    for (int i = 0; i < width; ++i, ++position_) {
      code |= (data_[position_ / 8] >> (position_ % 8) & 1) << i;
    }
    return true;
  }

 private:
  std::vector<std::uint8_t> data_;
  std::size_t position_ = 0;  // in bits
};

}  // namespace

PlainDecoded PlainDecodeImagePart(std::span<const std::uint8_t> image_part) {
  PartReader part(image_part);
  part.Little16();  // left and top are not used
  part.Little16();
  PlainDecoded decoded;
  Indices& picture = decoded.picture;
  picture.width = part.Little16();
  picture.height = part.Little16();
  const std::uint8_t flags = part.Byte();
  if (flags & 0x80) {
    for (int i = 0; i < 3 * (2 << (flags & 7)); ++i) part.Byte();
  }
  const int min_code_size = part.Byte();
  if (min_code_size > 11) return decoded;
  decoded.ok = true;
  std::vector<std::uint8_t> data;
  for (std::uint8_t size = part.Byte(); size != 0; size = part.Byte()) {
    for (int i = 0; i < size; ++i) data.push_back(part.Byte());
  }
  const std::size_t width = static_cast<std::size_t>(picture.width);
  const std::size_t total = width * static_cast<std::size_t>(picture.height);
  picture.rows.assign(total, 0);
  if (total == 0) {
    decoded.rows_complete = picture.height;
    return decoded;
  }

  // The pixels in the file's order, into the rows it means.
  const std::vector<int> order = StoredRowOrder(picture.height, (flags & 0x40) != 0);
  std::size_t written = 0;
  const auto put = [&](std::uint8_t pixel) {
    picture.rows[static_cast<std::size_t>(order[written / width]) * width + written % width] = pixel;
    ++written;
  };

  const int clear = 1 << min_code_size;
  const int end = clear + 1;
  std::array<int, 4096> prefix{};
  std::array<int, 4096> depth{};  // the string's length minus one
  std::array<std::uint8_t, 4096> suffix{};
  std::array<std::uint8_t, 4098> string{};
  int code_width = 0, next = 0, limit = 0;
  const auto reset = [&] {
    for (int e = clear + 2; e < next; ++e) prefix[e] = depth[e] = suffix[e] = 0;
    code_width = min_code_size + 1;
    next = clear + 2;
    limit = 1 << code_width;
  };
  next = clear + 2;
  reset();
  CodeReader codes(std::move(data));
  bool first = true;  // after a clear code, or at the start: a root code must come
  int previous = 0;
  int code = 0;
  while (written < total && codes.Read(code_width, code)) {
    if (code == clear) {
      reset();
      first = true;
      continue;
    }
    if (first) {
      if (code > clear) break;  // the end code, or a code no table can start with
      put(static_cast<std::uint8_t>(code));
      previous = code;
      first = false;
      continue;
    }
    if (code == end) break;
    // A code not yet in the table, or beyond it, is the previous code's string and its
    // first byte; an entry never stored is a string of one byte, the code's own low byte.
    const bool known = code < next;
    int c = known ? code : previous;
    const int d = depth[static_cast<std::size_t>(c)];
    for (int i = d; i > 0; --i) {
      string[static_cast<std::size_t>(i)] = suffix[static_cast<std::size_t>(c)];
      c = prefix[static_cast<std::size_t>(c)];
    }
    string[0] = static_cast<std::uint8_t>(c);
    std::size_t length = static_cast<std::size_t>(d) + 1;
    if (!known) string[length++] = string[0];
    for (std::size_t i = 0; i < length && written < total; ++i) put(string[i]);
    if (next < 4096) {
      suffix[static_cast<std::size_t>(next)] = string[0];
      prefix[static_cast<std::size_t>(next)] = previous;
      depth[static_cast<std::size_t>(next)] = depth[static_cast<std::size_t>(previous)] + 1;
      if (++next >= limit && code_width < 12) {
        ++code_width;
        limit *= 2;
      }
    }
    previous = code;
  }
  decoded.rows_complete = static_cast<int>(written / width);
  return decoded;
}

}  // namespace testing_support
