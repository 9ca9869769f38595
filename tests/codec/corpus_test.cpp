// Every file of the corpus (tests/data/gif-corpus) through ReadGifFile, from disk, against
// what a correct reader yields (expected.tsv). The corpus holds real-world files and
// fuzzer-made, deliberately damaged ones: all of them run under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "codec/gif_reader.h"
#include "codec/image_buffer.h"
#include "tests/support/case_names.h"
#include "tests/support/corpus.h"
#include "tests/support/corpus_difference.h"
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
  const bool ok = gif::ReadGifFile(testing_support::CorpusFile(row.path), gif::AsBytes(info), pixels);
  ASSERT_EQ(ok, row.ok);
  if (!ok) return;
  EXPECT_EQ(info.bmiHeader.biWidth, row.width);
  EXPECT_EQ(info.bmiHeader.biHeight, row.height);
  ASSERT_EQ(pixels.size(), info.bmiHeader.biSizeImage);
  EXPECT_EQ(testing_support::CorpusDifference(row, testing_support::TopDownRows(info, pixels),
                                              testing_support::PaletteRgb(info)),
            "");
}

// The number keeps two paths that differ only in punctuation apart.
std::string RowName(const ::testing::TestParamInfo<ExpectedRow>& info) {
  return std::to_string(info.index) + "_" + testing_support::CaseName(info.param.path);
}

INSTANTIATE_TEST_SUITE_P(GifCorpus, Corpus, ::testing::ValuesIn(testing_support::ReadExpected()), RowName);

// The folder and the table name the same files, each once: a GIF without a row would go
// untested, and a row without its file is what CorpusFile above refuses.
TEST(CorpusFolder, EveryGifHasOneRowAndEveryRowItsFile) {
  const std::vector<std::string> files = testing_support::CorpusGifFiles();
  std::vector<std::string> rows;
  for (const ExpectedRow& row : testing_support::ReadExpected()) rows.push_back(row.path);
  std::sort(rows.begin(), rows.end());
  ASSERT_FALSE(files.empty()) << "no GIF in " << testing_support::CorpusDir();

  std::vector<std::string> without_row, without_file;
  std::set_difference(files.begin(), files.end(), rows.begin(), rows.end(), std::back_inserter(without_row));
  std::set_difference(rows.begin(), rows.end(), files.begin(), files.end(), std::back_inserter(without_file));
  EXPECT_TRUE(without_row.empty()) << "no row in expected.tsv for " << ::testing::PrintToString(without_row);
  EXPECT_TRUE(without_file.empty()) << "rows without a file, or twice: " << ::testing::PrintToString(without_file);
}

// A failed row is named by its first differing pixel only where the plain reading gives the
// row; so it must give every row, a file added to the corpus included.
TEST(CorpusFolder, ThePlainReadingGivesEveryRow) {
  for (const ExpectedRow& row : testing_support::ReadExpected()) {
    if (!row.ok) continue;
    SCOPED_TRACE(row.path);
    const testing_support::PlainReading plain =
        testing_support::ReadPlainly(testing_support::ReadFileBytes(testing_support::CorpusFile(row.path)));
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.width, row.width);
    EXPECT_EQ(plain.height, row.height);
    EXPECT_EQ(testing_support::Sha256Hex(plain.indices), row.index_sha256);
    EXPECT_EQ(testing_support::Sha256Hex(plain.palette), row.palette_sha256);
  }
}

}  // namespace
