// Where two byte buffers first differ, for a failure message that names the place instead
// of printing both buffers (or two hashes of them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace testing_support {

// Empty when `got` and `want` hold the same bytes. Otherwise one line: the offset of the
// first byte that differs (and, for rows of `row_bytes` each, its row and column), the bytes
// around it in both, and how many bytes differ in all, as
//   "byte 4123 of 6000 (row 13, column 223) and 17 more differ: got ...0a 0b [1f] 0d..., want ...0a 0b [0c] 0d..."
// Compare it with "", so that a test reads EXPECT_EQ(FirstDifference(got, want, width), "").
std::string FirstDifference(std::span<const std::uint8_t> got, std::span<const std::uint8_t> want,
                            std::size_t row_bytes = 0);

}  // namespace testing_support
