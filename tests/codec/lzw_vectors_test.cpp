// Known byte vectors of the image part: what the encoder must write for a picture, and what
// the decoder must make of those bytes (and of hand-built streams no encoder of ours writes).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/codec/test_helpers.h"
#include "tests/support/case_names.h"
#include "tests/support/gif_builder.h"

namespace codec_tests {
namespace {

using testing_support::Code;
using testing_support::PackCodes;
using testing_support::SubBlocks;

struct Vector {
  const char* reason;
  bool encoder_writes_it;  // false: a stream only the decoder is asked to read
  std::uint16_t width, height;
  std::uint8_t flags;  // image descriptor Flags (0x40: interlaced)
  Bytes rows;          // top row first
  Bytes data;          // from the code size byte to the terminator
};

Bytes Data(int min_code_size, const std::vector<Code>& codes) {
  Bytes data{static_cast<std::uint8_t>(min_code_size)};
  const Bytes blocks = SubBlocks(PackCodes(codes));
  data.insert(data.end(), blocks.begin(), blocks.end());
  return data;
}

// One row a case, laid out by hand: the picture, then its stream with a comment per code.
// clang-format off
const Vector kVectors[] = {
    {"1x1 pixel 5: codes 256, 5, 257 at 9 bits", true, 1, 1, 0x00, {5},
     {0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00}},
    {"2x2 of pixel 0: codes 256, 0, 258, 0, 257", true, 2, 2, 0x00, {0, 0, 0, 0},
     {0x08, 0x06, 0x00, 0x01, 0x08, 0x04, 0x10, 0x10, 0x00}},
    {"1 wide, 2 high, 7 over 9: row padding never taken as pixels", true, 1, 2, 0x00, {7, 9},
     {0x08, 0x05, 0x00, 0x0F, 0x24, 0x08, 0x08, 0x00}},
    {"1 wide, 3 high interlaced: rows walked 0, 2, 1 (codes 256, 1, 3, 2, 257)", true, 1, 3, 0x40, {1, 2, 3},
     {0x08, 0x06, 0x00, 0x03, 0x0C, 0x10, 0x10, 0x10, 0x00}},
    // clear, 1, 2 (stores 6 = 12), 6 (stores 7 = 21; width grows to 4), 7 (stores 8), end.
    {"min code size 2: 3-bit codes until entry 7 is stored, then 4", false, 6, 1, 0x00, {1, 2, 1, 2, 2, 1},
     Data(2, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {7, 4}, {5, 4}})},
    // clear, 1, 2 (6 = 12), 6 (7 = 21), 8 = NextCode: 12 + 1, then 8 again, end.
    {"a code equal to NextCode is the previous string and its first byte", false, 10, 1, 0x00,
     {1, 2, 1, 2, 1, 2, 1, 1, 2, 1},
     Data(2, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {8, 4}, {8, 4}, {5, 4}})},
    // clear, 1, 2 (6 = 12), 1 (7 = 21; 4 bits on), 11 beyond NextCode 8: the previous string
    // and its first byte (8 = 11); then 9 = NextCode with 11, never stored, as the previous
    // code: its entry is empty, a string of its own low byte.
    {"a code beyond NextCode is read as NextCode, and as the previous code it is its own low byte", false, 7, 1,
     0x00, {1, 2, 1, 1, 1, 11, 11}, Data(2, {{4, 3}, {1, 3}, {2, 3}, {1, 3}, {11, 4}, {9, 4}, {5, 4}})},
    {"a run of clear codes acts as one", false, 2, 1, 0x00, {3, 3},
     Data(8, {{256, 9}, {256, 9}, {256, 9}, {3, 9}, {3, 9}, {257, 9}})},
    {"a clear code and the end code: every pixel 0", false, 2, 2, 0x00, {0, 0, 0, 0},
     Data(8, {{256, 9}, {257, 9}})},
    {"the end code before the rows are full: the rest stays 0", false, 3, 2, 0x00, {4, 4, 0, 0, 0, 0},
     Data(8, {{256, 9}, {4, 9}, {4, 9}, {257, 9}})},
    // 1 2 3 (258 = 12, 259 = 23), then 258 258: a string of 2 at column 2 of 3 crosses the end.
    {"a string runs on at the start of the next row", false, 3, 3, 0x00, {1, 2, 3, 1, 2, 1, 2, 0, 0},
     Data(8, {{256, 9}, {1, 9}, {2, 9}, {3, 9}, {258, 9}, {258, 9}, {257, 9}})},
    {"the data stops at the terminator with no end code: the last string is written", false, 4, 1, 0x00,
     {7, 8, 7, 8}, Data(8, {{256, 9}, {7, 9}, {8, 9}, {258, 9}})},
    {"no clear code first: decoded as if one had come first", false, 3, 1, 0x00, {9, 9, 9},
     Data(8, {{9, 9}, {258, 9}, {257, 9}})},
    {"1x8 interlaced: rows filled 0, 4, 2, 6, 1, 3, 5, 7", false, 1, 8, 0x40, {10, 14, 12, 15, 11, 16, 13, 17},
     RootCodeImageData({10, 11, 12, 13, 14, 15, 16, 17})},
    {"1x1 interlaced: row 0 only, then decoding ends", false, 1, 1, 0x40, {42}, RootCodeImageData({42, 43, 44})},
};
// clang-format on

// The vector's reason, rather than its bytes, in gtest's messages and in its test's name.
void PrintTo(const Vector& v, std::ostream* out) { *out << v.reason; }
std::string VectorName(const ::testing::TestParamInfo<Vector>& info) {
  return testing_support::CaseName(info.param.reason);
}

std::vector<Vector> EncoderVectors() {
  std::vector<Vector> rows;
  for (const Vector& v : kVectors) {
    if (v.encoder_writes_it) rows.push_back(v);
  }
  return rows;
}

class LzwVectors : public ::testing::TestWithParam<Vector> {};
class LzwEncoderVectors : public ::testing::TestWithParam<Vector> {};

TEST_P(LzwVectors, DecoderYieldsThePicture) {
  const Vector& v = GetParam();
  SCOPED_TRACE(v.reason);
  Bytes part = Descriptor(v.width, v.height, v.flags);
  part.insert(part.end(), v.data.begin(), v.data.end());
  const Decoded decoded = DecodeImagePart(part);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.picture.width, v.width);
  EXPECT_EQ(decoded.picture.height, v.height);
  EXPECT_EQ(Hex(decoded.picture.rows), Hex(v.rows));
  // Every byte up to and including the terminator is read, and nothing after it.
  EXPECT_EQ(decoded.consumed, part.size());
}

TEST_P(LzwEncoderVectors, EncoderWritesTheBytes) {
  const Vector& v = GetParam();
  SCOPED_TRACE(v.reason);
  const Bytes part = EncodeImagePart(MakePicture(v.width, v.height, v.rows), v.flags);
  const Bytes want_descriptor = Descriptor(v.width, v.height, v.flags);
  ASSERT_GE(part.size(), want_descriptor.size());
  EXPECT_EQ(Hex(Bytes(part.begin(), part.begin() + 9)), Hex(want_descriptor));
  EXPECT_EQ(Hex(Bytes(part.begin() + 9, part.end())), Hex(v.data));
}

INSTANTIATE_TEST_SUITE_P(Vectors, LzwVectors, ::testing::ValuesIn(kVectors), VectorName);
INSTANTIATE_TEST_SUITE_P(Vectors, LzwEncoderVectors, ::testing::ValuesIn(EncoderVectors()), VectorName);

}  // namespace
}  // namespace codec_tests
