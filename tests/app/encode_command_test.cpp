// `lumikett encode`: pictures Qt reads come out as GIFs giflib decodes to the same colours,
// and GIFs with the indices and the palette they had.
#include <gtest/gtest.h>

#include <QImageWriter>

#include <sstream>

#include "app/encode_command.h"
#include "codec/gif_writer.h"
#include "platform/pictures/picture_loader.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/corpus_difference.h"

namespace {

using platform_tests::ColourfulImage;
using platform_tests::Colours;
using platform_tests::DecodeFileWithGiflib;
using platform_tests::DistinctColours;
using platform_tests::GiflibImage;
using platform_tests::IndexedImage;
using testing_support::TemporaryFolder;

// The image format follows from the suffix of `path`. A failed ASSERT leaves only this helper, not
// the test that called it, so the caller still goes on to its next step.
void Save(const QImage& image, const std::string& path) {
  QImageWriter writer(QString::fromStdString(path));
  ASSERT_TRUE(writer.write(image)) << path << ": " << writer.errorString().toStdString();
}

// Runs the command inside the test process and returns its status, 0 being what the tests take as
// success. The error text is collected in a string and handed over only when `message` is given.
int Encode(const std::string& input, const std::string& output, std::string* message = nullptr) {
  std::ostringstream errors;
  const int status = app::RunEncodeCommand(input, output, errors);
  if (message != nullptr) *message = errors.str();
  return status;
}

TEST(EncodeCommand, PicturesOfAtMost256ColoursKeepEveryColour) {
  const QList<QRgb> palette = DistinctColours(256, 21);
  // Since 5 is odd, the 97 pixels of a row all get different indices, and the shift of 11 per row
  // lets the rows together use all 256. Pixel (2, 3) gets 10 + 33 = 43.
  const QImage indexed = IndexedImage(97, 61, palette, [](int x, int y) { return (x * 5 + y * 11) % 256; });
  struct Case {
    const char* name;
    QImage picture;
  };
  // No picture here has more than 256 colours, so a single GIF colour table can hold each one
  // without loss.
  const Case cases[] = {
      {"true-colour.png", ColourfulImage(120, 80, DistinctColours(200, 22))},
      {"palette.png", indexed},
      {"grey.png", indexed.convertToFormat(QImage::Format_Grayscale8)},
      {"two-colours.png", IndexedImage(33, 7, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, [](int x, int) { return x % 2; })},
      {"palette.bmp", indexed},
      {"true-colour.bmp", ColourfulImage(31, 17, DistinctColours(256, 23))},
  };
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Save(c.picture, folder.File(c.name));
    // Every case writes the same out.gif, so a failed status must end the test before the previous
    // case's file is decoded in its place.
    ASSERT_EQ(Encode(folder.File(c.name), folder.File("out.gif")), 0);
    const GiflibImage decoded = DecodeFileWithGiflib(folder.File("out.gif"));
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.width, c.picture.width());
    ASSERT_EQ(decoded.height, c.picture.height());
    // Against the file as Qt reads it back, which is what was encoded.
    EXPECT_EQ(Colours(decoded), Colours(QImage(QString::fromStdString(folder.File(c.name)))));
  }
}

TEST(EncodeCommand, APalettisedPngKeepsItsPaletteOrderAndIndices) {
  const QList<QRgb> palette = DistinctColours(64, 24);
  const QImage picture = IndexedImage(40, 30, palette, [](int x, int y) { return (x * y) % 64; });
  TemporaryFolder folder;
  Save(picture, folder.File("in.png"));
  ASSERT_EQ(Encode(folder.File("in.png"), folder.File("out.gif")), 0);
  const GiflibImage decoded = DecodeFileWithGiflib(folder.File("out.gif"));
  ASSERT_TRUE(decoded.ok);
  const QImage read_back(QString::fromStdString(folder.File("in.png")));
  // An image without a colour table has a colour count of 0, and the palette loop below would then
  // pass without comparing anything.
  ASSERT_EQ(read_back.format(), QImage::Format_Indexed8);
  for (int i = 0; i < read_back.colorCount(); ++i) EXPECT_EQ(decoded.table[i], read_back.color(i)) << i;
  for (int y = 0; y < 30; ++y) {
    // Indices lie row by row: pixel (3, 2) is at 2 * 40 + 3 = 83. Comparing indices catches a
    // reordered palette, which equal colours would hide.
    for (int x = 0; x < 40; ++x) ASSERT_EQ(decoded.indices[y * 40 + x], read_back.pixelIndex(x, y));
  }
}

// A GIF is read as Load GIF reads it, so the file encode writes holds the indices and the
// palette a correct reader makes of the old one: every corpus file that has a picture,
// against expected.tsv, read back by giflib.
TEST(EncodeCommand, AGifKeepsItsPaletteAndIndicesExactly) {
  TemporaryFolder folder;
  int pictures = 0;
  std::vector<std::string> differing;
  for (const testing_support::ExpectedRow& row : testing_support::ReadExpected()) {
    // An image without pixels is none to save; Qt's reader gives it the screen's size.
    if (!row.ok || row.width == 0 || row.height == 0) continue;
    ++pictures;
    std::string message;
    if (Encode(testing_support::CorpusFile(row.path), folder.File("out.gif"), &message) != 0) {
      differing.push_back(row.path + ": encode failed: " + message);
      continue;
    }
    const GiflibImage decoded = DecodeFileWithGiflib(folder.File("out.gif"));
    std::vector<std::uint8_t> palette;
    for (const std::uint32_t entry : decoded.table) {
      palette.insert(palette.end(), {static_cast<std::uint8_t>(entry >> 16), static_cast<std::uint8_t>(entry >> 8),
                                     static_cast<std::uint8_t>(entry)});
    }
    if (!decoded.ok || decoded.width != row.width || decoded.height != row.height) {
      differing.push_back(row.path + ": not its size");
    } else if (const std::string difference = testing_support::CorpusDifference(row, decoded.indices, palette);
               !difference.empty()) {
      differing.push_back(row.path + ": " + difference);
    }
  }
  EXPECT_GT(pictures, 150);
  std::string listed;
  for (std::size_t i = 0; i < differing.size() && i < 10; ++i) listed += "\n  " + differing[i];
  EXPECT_TRUE(differing.empty()) << differing.size() << " of " << pictures << " files differ, among them:" << listed;
}

TEST(EncodeCommand, APhotographIsReducedToAFullPalette) {
  // Up to 4000 colours on 4096 pixels, far more than a GIF table holds. JPEG is lossy as well, so
  // only the size and the table length are checked, not the colours.
  const QImage photo = ColourfulImage(64, 64, DistinctColours(4000, 25));
  TemporaryFolder folder;
  Save(photo, folder.File("photo.jpg"));
  ASSERT_EQ(Encode(folder.File("photo.jpg"), folder.File("out.gif")), 0);
  const GiflibImage decoded = DecodeFileWithGiflib(folder.File("out.gif"));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, 64);
  EXPECT_EQ(decoded.table.size(), 256u);
}

TEST(EncodeCommand, AnIconIsSavedAsTheViewWouldShowIt) {
  // The loader tells an icon from a bitmap, and the writer refuses the icon itself; what Open
  // puts into the view, and so what encode saves, is a bitmap of it.
  const QImage icon = IndexedImage(16, 16, DistinctColours(4, 26), [](int x, int y) { return (x / 4 + y / 4) % 4; });
  TemporaryFolder folder;
  Save(icon, folder.File("in.ico"));
  platform::Picture picture;
  platform::PictureLoadError error;
  ASSERT_TRUE(platform::LoadPicture(folder.File("in.ico"), picture, error)) << error.description;
  EXPECT_EQ(picture.Type(), platform::PictureType::kIcon);
  // Written to a name of its own, so that the out.gif decoded below can only come from the encode
  // command.
  EXPECT_FALSE(gif::WriteGifFile(picture, folder.File("direct.gif")));
  ASSERT_EQ(Encode(folder.File("in.ico"), folder.File("out.gif")), 0);
  const GiflibImage decoded = DecodeFileWithGiflib(folder.File("out.gif"));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(Colours(decoded), Colours(icon));
}

}  // namespace
