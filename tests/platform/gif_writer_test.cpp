// WriteGifFile: the rendered picture written as the stream writer lays it out, the pictures
// it refuses, and every depth of picture saved without loss when it has at most 256 colours.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

#include <QPainter>

#include "codec/gif_stream_writer.h"
#include "codec/gif_writer.h"
#include "codec/image_buffer.h"
#include "platform/pictures/dib.h"
#include "platform/pictures/qt_device_context.h"
#include "platform/pictures/qt_picture.h"
#include "platform/streams/byte_stream.h"
#include "tests/codec/code_stream_model.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/first_difference.h"
#include "tests/support/sample_photos.h"

namespace platform_tests {
namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

std::uint16_t Little16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

TEST(GifWriter, WritesTheStreamOfTheRenderedPicture) {
  // A palettised picture renders as its own palette and indices: the file must be exactly
  // what the stream writer makes of that image buffer.
  const QList<QRgb> table = DistinctColours(256, 7);
  const QImage picture = IndexedImage(300, 200, table, [](int x, int y) { return (x * 7 + y * 3) % 256; });
  gif::BitmapInfo info = gif::EightBitBitmapInfo(300, 200);
  for (int i = 0; i < 256; ++i) {
    info.bmiColors[i] = {static_cast<std::uint8_t>(qBlue(table[i])), static_cast<std::uint8_t>(qGreen(table[i])),
                         static_cast<std::uint8_t>(qRed(table[i])), 0};
  }
  Bytes pixels(info.bmiHeader.biSizeImage);
  const std::int64_t stride = gif::RowStride(300, 8);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) pixels[(199 - y) * stride + x] = static_cast<std::uint8_t>(picture.pixelIndex(x, y));
  }
  platform::MemorySink expected;
  ASSERT_TRUE(gif::WriteGifStream(gif::AsBytes(info), pixels, expected));

  TemporaryFolder folder;
  const std::string path = folder.File("out.gif");
  ASSERT_TRUE(gif::WriteGifFile(platform::BitmapPicture(picture), path));
  EXPECT_EQ(testing_support::FirstDifference(ReadFileBytes(path), expected.Bytes()), "");

  // And the peer reads back the same picture.
  const GiflibImage decoded = DecodeFileWithGiflib(path);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(Colours(decoded), Colours(picture));
}

TEST(GifWriter, APhotographIsWrittenAsTheModelsCodeStream) {
  // A real photograph through Save GIF's whole path, its indices as giflib reads them back:
  // the code stream must be the one the model of the dictionary gives for them.
  std::string missing;
  const std::string source = testing_support::SamplePhotoPath("chelsea.png", missing);
  ASSERT_EQ(missing, "");
  TemporaryFolder folder;
  ASSERT_TRUE(gif::WriteGifFile(platform::BitmapPicture(QImage(QString::fromStdString(source))), folder.File("p.gif")));
  const Bytes file = ReadFileBytes(folder.File("p.gif"));
  const GiflibImage decoded = testing_support::DecodeWithGiflib(file);
  ASSERT_TRUE(decoded.ok);
  // Header, screen descriptor, the 256-entry table and the image separator come first; the
  // trailer last.
  constexpr std::size_t kImagePartAt = 6 + 7 + 768 + 1;
  ASSERT_GT(file.size(), kImagePartAt + 1);
  ASSERT_EQ(file[kImagePartAt - 1], 0x2C);
  const Bytes image_part(file.begin() + kImagePartAt, file.end() - 1);
  const testing_support::Indices indices{decoded.width, decoded.height, decoded.indices};
  EXPECT_EQ(codec_tests::CodeStreamDifference(image_part, codec_tests::ModelCodeStream(indices)), "");
}

TEST(GifWriter, EveryDepthSavesWithoutLossWithinTwoHundredFiftySixColours) {
  const QList<QRgb> few = DistinctColours(13, 3);
  const QImage indexed = IndexedImage(37, 23, few, [](int x, int y) { return (x + 3 * y) % 13; });
  QImage mono(41, 9, QImage::Format_Mono);
  mono.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
  for (int y = 0; y < mono.height(); ++y) {
    for (int x = 0; x < mono.width(); ++x) mono.setPixel(x, y, (x * y) % 3 == 0 ? 1 : 0);
  }
  const QImage sixteen = IndexedImage(9, 9, DistinctColours(16, 4), [](int x, int y) { return (x * y) % 16; });
  const QImage full = ColourfulImage(64, 48, DistinctColours(256, 5));
  QImage translucent_free = ColourfulImage(20, 20, DistinctColours(100, 6)).convertToFormat(QImage::Format_ARGB32);
  struct Case {
    const char* reason;
    QImage picture;
  };
  const Case cases[] = {
      {"1 bit per pixel", mono},
      {"4-bit-style palette of 16", sixteen},
      {"8 bits, 13 colours", indexed},
      {"32 bits, exactly 256 colours", full},
      {"24 bits", full.convertToFormat(QImage::Format_RGB888)},
      {"32 bits with an opaque alpha channel", translucent_free},
      {"16 bits", ColourfulImage(17, 5, {qRgb(0, 0, 0), qRgb(248, 252, 248), qRgb(8, 128, 0)})
                      .convertToFormat(QImage::Format_RGB16)},
      {"grey levels", indexed.convertToFormat(QImage::Format_Grayscale8)},
      {"one pixel", IndexedImage(1, 1, {qRgb(1, 2, 3)}, [](int, int) { return 0; })},
  };
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string path = folder.File("depth.gif");
    ASSERT_TRUE(gif::WriteGifFile(platform::BitmapPicture(c.picture), path));
    const Bytes file = ReadFileBytes(path);
    EXPECT_EQ(file[10], 0xF7);
    EXPECT_EQ(file[791], 8);
    const GiflibImage decoded = DecodeFileWithGiflib(path);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.table.size(), 256u);
    EXPECT_EQ(Colours(decoded), Colours(c.picture));
  }
}

TEST(GifWriter, APalettisedPictureKeepsItsPaletteOrderAndIndices) {
  // Duplicate and unused entries too: a reduction to distinct colours would renumber.
  QList<QRgb> table = DistinctColours(40, 9);
  table[5] = table[30];
  const QImage picture = IndexedImage(50, 10, table, [](int x, int y) { return (x * 13 + y) % 35; });
  TemporaryFolder folder;
  ASSERT_TRUE(gif::WriteGifFile(platform::BitmapPicture(picture), folder.File("p.gif")));
  const GiflibImage decoded = DecodeFileWithGiflib(folder.File("p.gif"));
  ASSERT_TRUE(decoded.ok);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(decoded.table[i], i < table.size() ? table[i] : qRgb(0, 0, 0)) << "entry " << i;
  }
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 50; ++x) {
      ASSERT_EQ(decoded.indices[y * 50 + x], picture.pixelIndex(x, y)) << x << "," << y;
    }
  }
}

TEST(GifWriter, RefusesWhatItCannotSaveAndTouchesNoFile) {
  auto metafile = std::make_shared<platform::Picture::Contents>();
  metafile->type = platform::PictureType::kMetafile;
  metafile->image = QImage(4, 4, QImage::Format_RGB32);
  const QImage small(4, 4, QImage::Format_RGB32);
  struct Case {
    const char* reason;
    platform::Picture picture;
    gif::GifWriteFailure failure;
  };
  const Case cases[] = {
      {"no picture", platform::Picture(), gif::GifWriteFailure::kNotABitmap},
      {"an icon", platform::IconPicture(small), gif::GifWriteFailure::kNotABitmap},
      {"a metafile", platform::Picture(metafile), gif::GifWriteFailure::kNotABitmap},
      {"65536 pixels wide", platform::BitmapPicture(QImage(65536, 1, QImage::Format_Indexed8)),
       gif::GifWriteFailure::kTooLarge},
      {"65536 pixels high", platform::BitmapPicture(QImage(1, 65536, QImage::Format_Indexed8)),
       gif::GifWriteFailure::kTooLarge},
      {"a bitmap without pixels", platform::BitmapPicture(QImage()), gif::GifWriteFailure::kConversion},
  };
  TemporaryFolder folder;
  const Bytes old_bytes = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
  WriteFileBytes(folder.File("old.gif"), old_bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    gif::GifWriteResult result;
    EXPECT_FALSE(gif::WriteGifFile(c.picture, folder.File("old.gif"), result));
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_FALSE(gif::WriteGifFile(c.picture, folder.File("new.gif")));
    EXPECT_EQ(ReadFileBytes(folder.File("old.gif")), old_bytes);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"old.gif"});
  }
}

// The heap limited at each of the three large blocks a save takes in turn (the 8-bit rows,
// the quantiser's working set, the encoder's table): each failure is reported as memory, not
// as a picture that cannot be converted, and the old file stays as it was.
TEST(GifWriter, ASaveWithoutMemoryFailsAsOutOfMemoryAndKeepsTheOldFile) {
  constexpr int kSide = 1000;
  constexpr std::size_t kRows = std::size_t{kSide} * kSide;  // the stride is the width
  // Indices need no quantiser: past the rows the encoder's 24 KiB table is the next block.
  const QImage indexed =
      IndexedImage(kSide, kSide, DistinctColours(256, 5), [](int x, int y) { return (x ^ y) & 255; });
  QImage photo(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) photo.setPixel(x, y, qRgb(x & 255, y & 255, (x * y) & 255));
  }
  struct Case {
    const char* reason;
    const QImage& picture;
    std::size_t room;  // heap bytes the save may take
  };
  const Case cases[] = {
      {"no room for the 8-bit rows", indexed, kRows - 1},
      {"room for the rows, not for working out a palette", photo, kRows + 4096},
      {"room for the rows, not for the encoder's table", indexed, kRows + 4096},
  };
  TemporaryFolder folder;
  const Bytes old_bytes = {'o', 'l', 'd'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    WriteFileBytes(folder.File("old.gif"), old_bytes);
    gif::GifWriteResult result;
    bool saved = true;
    {
      struct LiftOnExit {
        ~LiftOnExit() { testing_support::SetHeapLimit(SIZE_MAX); }
      } lift;
      testing_support::SetHeapLimit(testing_support::HeapLive() + c.room);
      saved = gif::WriteGifFile(platform::BitmapPicture(c.picture), folder.File("old.gif"), result);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(result.failure, gif::GifWriteFailure::kOutOfMemory);
    EXPECT_EQ(ReadFileBytes(folder.File("old.gif")), old_bytes);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"old.gif"});
    // With the heap free again the same save is made: only the memory was missing.
    EXPECT_TRUE(gif::WriteGifFile(platform::BitmapPicture(c.picture), folder.File("old.gif")));
  }
}

// What a picture box holds after Load GIF: the image DrawDib makes of the decoded rows it
// takes over.
class Capture final : public platform::DeviceContext {
 public:
  bool DrawImage(const QImage& image, QPoint) override {
    image_ = image;
    return true;
  }
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
};

QImage TakenOver(int width, int height, const std::function<int(int, int)>& index) {
  gif::BitmapInfo info = gif::EightBitBitmapInfo(width, height);
  for (int i = 0; i < 256; ++i)
    info.bmiColors[i] = {static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(255 - i), 0};
  const std::int64_t stride = gif::RowStride(width, 8);
  gif::PixelArray rows(static_cast<std::size_t>(stride * height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rows[(height - 1 - y) * stride + x] = static_cast<std::uint8_t>(index(x, y));
  }
  Capture capture;
  EXPECT_TRUE(platform::DrawDib(capture, 0, 0, gif::AsBytes(info), std::move(rows)));
  return capture.Image();
}

// A picture Load GIF put in a box lends the writer its own rows, turned bottom-up for the
// save and back after it: byte for byte the file a rendered copy gives, the rows as they
// were afterwards, the save failed or not. With the heap one byte short of a second copy of
// the rows, the larger pictures are still saved.
TEST(GifWriter, ALoadedGifIsSavedFromItsOwnRowsAndGetsThemBack) {
  struct Case {
    int width, height;
    bool no_room_for_a_copy;
  };
  const Case cases[] = {{1000, 1000, true}, {999, 501, true}, {301, 7, false}, {5, 1, false}, {1, 2, false}};
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    const QImage loaded = TakenOver(c.width, c.height, [](int x, int y) { return (x * 7 + y * 3) % 256; });
    const QImage before = loaded.copy();  // Qt's own copy: rendered, never lent
    ASSERT_TRUE(gif::WriteGifFile(platform::BitmapPicture(before), folder.File("rendered.gif")));
    {
      struct LiftOnExit {
        ~LiftOnExit() { testing_support::SetHeapLimit(SIZE_MAX); }
      } lift;
      const std::size_t rows =
          static_cast<std::size_t>(gif::RowStride(c.width, 8)) * static_cast<std::size_t>(c.height);
      if (c.no_room_for_a_copy) testing_support::SetHeapLimit(testing_support::HeapLive() + rows - 1);
      ASSERT_TRUE(gif::WriteGifFile(platform::BitmapPicture(loaded), folder.File("lent.gif")));
    }
    EXPECT_EQ(testing_support::FirstDifference(ReadFileBytes(folder.File("lent.gif")),
                                               ReadFileBytes(folder.File("rendered.gif"))),
              "");
    EXPECT_EQ(loaded, before) << "the rows are top-down again";
    gif::GifWriteResult result;
    EXPECT_FALSE(gif::WriteGifFile(platform::BitmapPicture(loaded), folder.File("missing/out.gif"), result));
    EXPECT_EQ(result.failure, gif::GifWriteFailure::kFile);
    EXPECT_EQ(loaded, before) << "and after a failed save too";
  }
}

TEST(GifWriter, TheLargestPictureTheFieldsHoldIsWritten) {
  const QImage wide = IndexedImage(65535, 2, {qRgb(9, 8, 7), qRgb(1, 2, 3)}, [](int x, int y) { return (x + y) & 1; });
  TemporaryFolder folder;
  ASSERT_TRUE(gif::WriteGifFile(platform::BitmapPicture(wide), folder.File("wide.gif")));
  const Bytes file = ReadFileBytes(folder.File("wide.gif"));
  EXPECT_EQ(Little16(file, 6), 65535);
  EXPECT_EQ(Little16(file, 786), 65535);
  const GiflibImage decoded = DecodeFileWithGiflib(folder.File("wide.gif"));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(Colours(decoded), Colours(wide));
}

TEST(GifWriter, ReplacesALargerFileWholeAndKeepsItsPermissions) {
  TemporaryFolder folder;
  const std::string path = folder.File("picture.gif");
  WriteFileBytes(path, Bytes(100000, 0xAA));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const QImage picture = IndexedImage(3, 2, {qRgb(1, 1, 1), qRgb(2, 2, 2)}, [](int x, int) { return x & 1; });
  ASSERT_TRUE(gif::WriteGifFile(platform::BitmapPicture(picture), path));

  TemporaryFolder fresh;
  ASSERT_TRUE(gif::WriteGifFile(platform::BitmapPicture(picture), fresh.File("picture.gif")));
  EXPECT_EQ(testing_support::FirstDifference(ReadFileBytes(path), ReadFileBytes(fresh.File("picture.gif"))), "")
      << "nothing of the old file remains";
  struct stat status = {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"picture.gif"});
}

TEST(GifWriter, AMissingFolderGivesFalseAndCreatesNothing) {
  TemporaryFolder folder;
  const QImage picture = IndexedImage(2, 2, {qRgb(0, 0, 0)}, [](int, int) { return 0; });
  gif::GifWriteResult result;
  EXPECT_FALSE(gif::WriteGifFile(platform::BitmapPicture(picture), folder.File("missing/out.gif"), result));
  EXPECT_EQ(result.failure, gif::GifWriteFailure::kFile);
  EXPECT_EQ(result.file_error.number, ENOENT);
  EXPECT_FALSE(FileExists(folder.File("missing")));
  EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

}  // namespace
}  // namespace platform_tests
