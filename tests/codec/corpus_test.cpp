// Every file of the corpus (tests/data/gif-corpus) through ReadGifFile, from disk, against
// what a correct reader yields (expected.tsv). The corpus holds real-world files and
// fuzzer-made, deliberately damaged ones: all of them run under the sanitizers.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "codec/gif_reader.h"
#include "codec/image_buffer.h"
#include "tests/support/corpus.h"
#include "tests/support/sha256.h"

namespace testing_support {

// The row's file, rather than its bytes, in gtest's messages.
void PrintTo(const ExpectedRow& row, std::ostream* out) { *out << row.path; }

}  // namespace testing_support

namespace {

using testing_support::ExpectedRow;

class Corpus : public ::testing::TestWithParam<ExpectedRow> {};

TEST_P(Corpus, ReaderAgreesWithTheExpectedRow) {
  const ExpectedRow& row = GetParam();
  // As Load GIF starts: a zeroed 256-entry palette for the file's tables to overlay.
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  const bool ok = gif::ReadGifFile(testing_support::CorpusDir() + "/" + row.path, gif::AsBytes(info), pixels);
  ASSERT_EQ(ok, row.ok);
  if (!ok) return;
  EXPECT_EQ(info.bmiHeader.biWidth, row.width);
  EXPECT_EQ(info.bmiHeader.biHeight, row.height);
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

INSTANTIATE_TEST_SUITE_P(GifCorpus, Corpus, ::testing::ValuesIn(testing_support::ReadExpected()), RowName);

}  // namespace
