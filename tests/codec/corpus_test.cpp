// Every file of the shared corpus, through the decode command exactly as a user runs it,
// against what a correct reader yields (expected.tsv). The corpus holds real-world files
// and fuzzer-made, deliberately damaged ones: all of them run under the sanitizers.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "app/decode_command.h"
#include "tests/support/corpus.h"
#include "tests/support/sha256.h"

namespace {

using testing_support::ExpectedRow;

class Corpus : public ::testing::TestWithParam<ExpectedRow> {};

std::int32_t Little32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::int32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

TEST_P(Corpus, DecodeAgreesWithTheExpectedRow) {
  const ExpectedRow& row = GetParam();
  testing_support::TemporaryFolder folder;
  const std::string out = folder.File("out.bmp");
  std::ostringstream errors;
  const int status = app::RunDecodeCommand(testing_support::CorpusDir() + "/" + row.path, out, errors);
  if (!row.ok) {
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(testing_support::FileExists(out));
    return;
  }
  ASSERT_EQ(status, 0) << errors.str();
  const std::vector<std::uint8_t> bmp = testing_support::ReadFileBytes(out);
  ASSERT_GE(bmp.size(), 14u + 1064u);
  gif::BitmapInfo info;
  std::memcpy(&info, bmp.data() + 14, sizeof info);
  EXPECT_EQ(info.bmiHeader.biWidth, row.width);
  EXPECT_EQ(info.bmiHeader.biHeight, row.height);
  EXPECT_EQ(Little32(bmp, 10), 1078);
  const std::vector<std::uint8_t> pixels(bmp.begin() + 1078, bmp.end());
  ASSERT_EQ(pixels.size(), info.bmiHeader.biSizeImage);
  EXPECT_EQ(testing_support::Sha256Hex(testing_support::TopDownRows(info, pixels)), row.index_sha256);
  EXPECT_EQ(testing_support::Sha256Hex(testing_support::PaletteRgb(info)), row.palette_sha256);
}

std::string RowName(const ::testing::TestParamInfo<ExpectedRow>& info) {
  std::string name = std::to_string(info.index) + "_" + info.param.path;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(SharedCorpus, Corpus, ::testing::ValuesIn(testing_support::ReadExpected()), RowName);

}  // namespace
