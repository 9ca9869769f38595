#include "tests/support/first_difference.h"

#include <algorithm>
#include <cstdio>

namespace testing_support {
namespace {

constexpr std::size_t kAround = 8;  // bytes shown on either side of the first difference

// The bytes of `bytes` from `from` up to `to`, in hex, the one at `at` in brackets ("[end]"
// where `bytes` ends first).
std::string Excerpt(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t at, std::size_t to) {
  std::string text = from > 0 ? "..." : "";
  for (std::size_t i = from; i < std::min(to, bytes.size()); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, i == at ? "[%02x]" : "%02x", bytes[i]);
    if (i > from) text += ' ';
    text += hex;
  }
  if (at >= bytes.size()) text += at > from ? " [end]" : "[end]";
  if (to < bytes.size()) text += "...";
  return text;
}

}  // namespace

std::string FirstDifference(std::span<const std::uint8_t> got, std::span<const std::uint8_t> want,
                            std::size_t row_bytes) {
  const std::size_t common = std::min(got.size(), want.size());
  const std::size_t at =
      static_cast<std::size_t>(std::mismatch(got.begin(), got.begin() + common, want.begin()).first - got.begin());
  if (at == common && got.size() == want.size()) return "";

  std::size_t more = 0;  // after the first, within the length both have
  for (std::size_t i = at + 1; i < common; ++i) more += got[i] != want[i] ? 1 : 0;
  std::string text = "byte " + std::to_string(at) + " of " + std::to_string(want.size());
  if (got.size() != want.size()) text += " (got " + std::to_string(got.size()) + " bytes)";
  if (row_bytes > 0) {
    text += " (row " + std::to_string(at / row_bytes) + ", column " + std::to_string(at % row_bytes) + ")";
  }
  text += more > 0 ? " and " + std::to_string(more) + " more differ" : " differs";
  const std::size_t from = at > kAround ? at - kAround : 0;
  const std::size_t to = at + kAround + 1;
  return text + ": got " + Excerpt(got, from, at, to) + ", want " + Excerpt(want, from, at, to);
}

}  // namespace testing_support
