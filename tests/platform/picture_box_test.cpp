// The picture box widget: its geometry in its container's unit, its border, its backing
// image, clipping of its children, and LoadGifPicture drawing a GIF into it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QPainter>

#include "codec/gif_reader.h"
#include "codec/gif_writer.h"
#include "codec/load_gif_picture.h"
#include "platform/pictures/dib.h"
#include "platform/pictures/picture_box_widget.h"
#include "platform/pictures/qt_picture.h"
#include "tests/codec/test_helpers.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/corpus_difference.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/first_difference.h"
#include "tests/support/gif_builder.h"

namespace platform_tests {
namespace {

using platform::PictureBoxWidget;
using platform::ScaleUnit;
using testing_support::GifBuilder;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

// What the widget shows, one image pixel per device pixel.
QImage Shown(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Everything LoadGifPicture may change, to compare before and after.
struct BoxState {
  // The first four are in the container's unit and the scale sizes in the box's own, so a
  // container left in another unit shows up in the positions as well as in container_unit.
  double left, top, width, height, scale_width, scale_height;
  std::int16_t border;
  bool auto_redraw;
  ScaleUnit container_unit;
  QImage backing;
  // QImage's own operator compares size and pixels, not the address of the data, so a backing
  // image rebuilt with the same content counts as unchanged.
  bool operator==(const BoxState&) const = default;
};

// Reads everything through the box's getters. A box without a container reports pixels, so the
// unit field has a value in that case too.
BoxState StateOf(PictureBoxWidget& box) {
  return {box.Left(),
          box.Top(),
          box.Width(),
          box.Height(),
          box.ScaleWidth(),
          box.ScaleHeight(),
          box.BorderStyle(),
          box.AutoRedraw(),
          box.Container() != nullptr ? box.Container()->ScaleMode() : ScaleUnit::kPixels,
          box.Backing().Image()};
}

// A viewport holding a picture box, as the window has them.
struct Viewport {
  // The order of the two members matters: clip must exist before data is built inside it, and data
  // is destroyed first. A Qt parent deletes the children it still has, which would be wrong for a
  // member.
  Viewport() : clip(), data(&clip) {
    clip.Move(0, 0, 400, 300);
    clip.SetBackColor(qRgb(128, 128, 128));
  }
  PictureBoxWidget clip;
  PictureBoxWidget data;
};

TEST(PictureBox, ABoxInsideABoxHasItAsContainerAndWorksInItsUnit) {
  Viewport view;
  EXPECT_EQ(view.data.Container(), &view.clip);
  EXPECT_EQ(view.clip.Container(), nullptr);
  EXPECT_EQ(view.data.parentWidget(), view.clip.ClientArea());

  view.clip.SetScaleMode(ScaleUnit::kTwips);
  // One pixel is 15 twips here, so 1500 x 750 becomes 100 x 50. The assertion stops the test
  // early, since the checks below start from this geometry.
  ASSERT_TRUE(view.data.Move(150, 300, 1500, 750));  // twips: 10, 20, 100 x 50 pixels
  EXPECT_EQ(view.data.geometry(), QRect(10, 20, 100, 50));
  EXPECT_EQ(view.data.Left(), 150);
  EXPECT_EQ(view.data.Width(), 1500);
  EXPECT_EQ(view.data.ScaleWidth(), 100) << "the inner size is in the box's own unit: pixels";
  // -300 / 15 = -20: a position may be negative, unlike a size.
  view.data.SetLeft(-300);
  EXPECT_EQ(view.data.geometry(), QRect(-20, 20, 100, 50)) << "only the left changes";
  view.data.SetTop(15);
  EXPECT_EQ(view.data.geometry(), QRect(-20, 1, 100, 50));

  // Changing the unit moves nothing. The same place now reads as -20 where it read as -300 in
  // twips.
  view.clip.SetScaleMode(ScaleUnit::kPixels);
  EXPECT_EQ(view.data.Left(), -20);
  EXPECT_FALSE(view.data.Move(0, 0, -1, 10)) << "a negative size is refused";
  EXPECT_EQ(view.data.geometry(), QRect(-20, 1, 100, 50));
}

TEST(PictureBox, TheBorderSitsOutsideTheInnerArea) {
  // This box has no container, so its outer sizes are in pixels.
  PictureBoxWidget box;
  ASSERT_TRUE(box.Move(0, 0, 30, 20));
  EXPECT_EQ(box.ScaleWidth(), 30);
  EXPECT_EQ(box.ScaleHeight(), 20);
  EXPECT_EQ(box.Backing().Size(), QSize(30, 20));

  EXPECT_FALSE(box.SetBorderStyle(2));
  ASSERT_TRUE(box.SetBorderStyle(platform::kBorderFixedSingle));
  // Adding the border grows the box outwards by one pixel on each side: 30 inside becomes 32
  // outside. Keeping the inner area means the backing image need not be resized.
  EXPECT_EQ(box.ScaleWidth(), 30) << "the inner area and its image stay";
  EXPECT_EQ(box.Width(), 32);
  EXPECT_EQ(box.Backing().Size(), QSize(30, 20));
  // Move sets the outer size, so the border now takes its two pixels from the inside: 30 - 2 = 28
  // and 20 - 2 = 18.
  ASSERT_TRUE(box.Move(0, 0, 30, 20));
  EXPECT_EQ(box.ScaleWidth(), 28);
  EXPECT_EQ(box.ScaleHeight(), 18);
  EXPECT_EQ(box.ClientArea()->geometry(), QRect(1, 1, 28, 18));
}

TEST(PictureBox, ResizingKeepsWhatWasDrawnAtTheTopLeft) {
  PictureBoxWidget box;
  // With AutoRedraw on, drawing through hDC goes into the backing image, which is what this test
  // reads. It has to be on before the drawing below.
  box.SetAutoRedraw(true);
  ASSERT_TRUE(box.SetBackColor(qRgb(0, 0, 255)));
  box.Move(0, 0, 4, 4);
  const QImage red = IndexedImage(4, 4, {qRgb(255, 0, 0)}, [](int, int) { return 0; });
  ASSERT_TRUE(box.hDC().DrawImage(red, QPoint(0, 0)));
  // Growing from 4 x 4 to 6 x 5 keeps the red square and fills the new strip with the back colour.
  box.Move(0, 0, 6, 5);
  box.Move(0, 0, 3, 3);  // cut: what lay outside is gone
  box.Move(0, 0, 5, 5);
  const QImage backing = box.Backing().Image();
  ASSERT_EQ(backing.size(), QSize(5, 5));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      // The smallest size passed through decides what is left: (2, 2) is still red, while (3, 2)
      // was red once but was cut at 3 x 3 and came back blue.
      EXPECT_EQ(backing.pixel(x, y), x < 3 && y < 3 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x << "," << y;
    }
  }
}

TEST(PictureBox, AssignedPictureTypeAndAutoSize) {
  PictureBoxWidget box;
  box.Move(5, 6, 10, 10);
  EXPECT_EQ(box.Picture().Type(), platform::PictureType::kNone);

  const QImage image = ColourfulImage(40, 30, DistinctColours(5));
  // AutoSize is set before the picture so that assigning the picture resizes the 10 x 10 box.
  box.SetAutoSize(true);
  ASSERT_TRUE(box.SetPicture(platform::BitmapPicture(image)));
  EXPECT_EQ(box.Picture().Type(), platform::PictureType::kBitmap);
  EXPECT_EQ(box.geometry(), QRect(5, 6, 40, 30)) << "sized to the picture, position kept";
  // Colours compares both images as RGB32, so the backing image may use another pixel format than
  // the picture.
  EXPECT_EQ(Colours(box.Backing().Image()), Colours(image));
  const platform::Picture backing = box.Image();
  EXPECT_EQ(backing.Type(), platform::PictureType::kBitmap);
  EXPECT_EQ(backing.Width(), 40);

  // Picture gives back the kind that was assigned, while Image wraps the backing image, so after
  // an icon the two types differ.
  ASSERT_TRUE(box.SetPicture(platform::IconPicture(image.copy(0, 0, 8, 8))));
  EXPECT_EQ(box.Picture().Type(), platform::PictureType::kIcon);
  EXPECT_EQ(box.Image().Type(), platform::PictureType::kBitmap) << "the backing image is always a bitmap";
}

TEST(PictureBox, TransparentPartsOfAPictureShowTheBackColour) {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 255));
  // Alpha 0 over blue has to give pure blue. The black stored under it would show if alpha were
  // ignored.
  image.setPixel(1, 0, qRgba(0, 0, 0, 0));
  PictureBoxWidget box;
  box.SetAutoSize(true);
  ASSERT_TRUE(box.SetBackColor(qRgb(0, 0, 255)));
  ASSERT_TRUE(box.SetPicture(platform::BitmapPicture(image)));
  EXPECT_EQ(box.Backing().Image().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(box.Backing().Image().pixel(1, 0), qRgb(0, 0, 255));
}

// A translucent picture in every shade of alpha, its pixels told apart.
QImage TranslucentImage(int width, int height) {
  // Alpha is the low byte of x * y: the first row and column are fully transparent, and (15, 17)
  // is fully opaque because 15 * 17 = 255.
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgba(x * 7 & 255, y * 11 & 255, (x + y) & 255, (x * y) & 255));
  }
  return image;
}

// Open hands its picture over: a translucent one is composed over the back colour where its
// pixels are, into what SetPicture's copy gives; a picture someone else holds is left as it
// was, and a picture that needs no composing is assigned as SetPicture assigns it.
TEST(PictureBox, TakingAPictureOverComposesItInItsOwnPixels) {
  const QRgb back = qRgb(40, 90, 160);
  // This box goes through SetPicture and serves as the reference for the colours that TakePicture
  // must produce.
  PictureBoxWidget expected;
  expected.SetAutoSize(true);
  ASSERT_TRUE(expected.SetBackColor(back));
  ASSERT_TRUE(expected.SetPicture(platform::BitmapPicture(TranslucentImage(64, 48))));

  PictureBoxWidget box;
  box.SetAutoSize(true);
  ASSERT_TRUE(box.SetBackColor(back));
  // The image is built as a temporary, so the picture is its sole holder. That is the condition
  // for composing in place; a second reference would force a copy and change the address.
  platform::Picture picture = platform::BitmapPicture(TranslucentImage(64, 48));
  // The address is noted before the move because picture is not to be read afterwards. constBits
  // does not detach shared data, as bits could, so looking at it does not disturb the check.
  const uchar* const own = platform::ImageOf(picture).constBits();
  ASSERT_TRUE(box.TakePicture(std::move(picture)));
  EXPECT_EQ(box.Backing().Image().constBits(), own) << "composed in the picture's pixels, not a copy";
  EXPECT_EQ(Colours(box.Backing().Image()), Colours(expected.Backing().Image()));
  EXPECT_EQ(box.geometry(), QRect(0, 0, 64, 48));
  EXPECT_EQ(platform::ImageOf(box.Picture()).constBits(), own) << "the picture is held once, as composed";
  EXPECT_EQ(box.Picture().Type(), platform::PictureType::kBitmap);

  // QImage shares its data on copy, so held and the picture made from it refer to the same pixels.
  // Composing must therefore happen in a separate copy.
  const QImage held = TranslucentImage(64, 48);
  ASSERT_TRUE(box.TakePicture(platform::BitmapPicture(held)));
  // The comparison is with a newly built image, since held itself is what might have been altered.
  EXPECT_EQ(held, TranslucentImage(64, 48)) << "pixels someone else holds are not changed";
  EXPECT_EQ(Colours(box.Backing().Image()), Colours(expected.Backing().Image()));

  // An indexed image with an opaque table has no transparency, so the picture should come back
  // equal, indices and table included, and still be an icon.
  const QImage indexed = IndexedImage(20, 10, DistinctColours(4), [](int x, int y) { return (x + y) % 4; });
  ASSERT_TRUE(box.TakePicture(platform::IconPicture(indexed)));
  EXPECT_EQ(platform::ImageOf(box.Picture()), indexed) << "nothing to compose: the picture as assigned";
  EXPECT_EQ(box.Picture().Type(), platform::PictureType::kIcon);
  EXPECT_EQ(box.geometry(), QRect(0, 0, 20, 10));
}

TEST(PictureBox, RepaintsItsBackingImageUnscaledAndKeepsIt) {
  Viewport view;
  const QImage image = IndexedImage(60, 40, DistinctColours(7, 2), [](int x, int y) { return (x / 3 + y) % 7; });
  view.data.SetAutoSize(true);
  ASSERT_TRUE(view.data.SetPicture(platform::BitmapPicture(image)));
  view.clip.show();
  EXPECT_EQ(Colours(Shown(view.data)), Colours(image));
  // Showing again needs a new paint, which has to come from the backing image.
  view.clip.hide();  // covered and shown again
  view.clip.show();
  view.data.Refresh();
  EXPECT_EQ(Colours(Shown(view.data)), Colours(image));
  EXPECT_EQ(Colours(view.data.Image().Held()->image), Colours(image));
}

TEST(PictureBox, PaintsOneImagePixelPerDevicePixel) {
  // A screen of device pixel ratio 2: the picture must not be scaled up and blurred.
  const QImage image = IndexedImage(20, 10, DistinctColours(20, 4), [](int x, int) { return x; });
  PictureBoxWidget box;
  box.SetAutoSize(true);
  ASSERT_TRUE(box.SetPicture(platform::BitmapPicture(image)));
  // Twice the box's size at ratio 2 is 40 x 20 device pixels for 20 x 10 logical ones, so an
  // unscaled picture covers the top left quarter.
  QImage screen(box.size() * 2, QImage::Format_RGB32);
  screen.setDevicePixelRatio(2);
  screen.fill(Qt::black);
  box.render(&screen);
  // copy counts device pixels. Each column has its own colour, so scaling by two would give
  // columns 0, 0, 1, 1 and so on, and the comparison would fail.
  EXPECT_EQ(Colours(screen.copy(0, 0, 20, 10)), Colours(image));
}

TEST(PictureBox, ClipsAChildAtANegativePosition) {
  Viewport view;
  view.clip.Move(0, 0, 20, 10);
  const QImage image = IndexedImage(50, 30, DistinctColours(50, 3), [](int x, int) { return x; });
  view.data.SetAutoSize(true);
  ASSERT_TRUE(view.data.SetPicture(platform::BitmapPicture(image)));
  // The box keeps its size and starts outside the viewport, so viewport pixel (0, 0) shows picture
  // pixel (25, 5).
  view.data.Move(-25, -5);
  view.clip.show();
  const QImage shown = Shown(view.clip);
  ASSERT_EQ(shown.size(), QSize(20, 10));
  EXPECT_EQ(Colours(shown), Colours(image.copy(25, 5, 20, 10))) << "the part inside the viewport";
}

TEST(PictureBox, DrawingWithoutAutoRedrawLastsUntilTheNextRepaint) {
  PictureBoxWidget box;
  box.Move(0, 0, 4, 4);
  box.show();
  const QImage red = IndexedImage(4, 4, {qRgb(255, 0, 0)}, [](int, int) { return 0; });
  box.hDC().DrawImage(red, QPoint(0, 0));
  // Each call of Shown grabs the widget anew. The first grab still shows what was drawn directly;
  // the second is painted from the backing image, which is white.
  EXPECT_EQ(Shown(box).pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(Shown(box).pixel(1, 1), qRgb(255, 255, 255)) << "repainted from the backing image";
  EXPECT_EQ(box.Backing().Image().pixel(1, 1), qRgb(255, 255, 255));

  box.SetAutoRedraw(true);
  // At (2, 2) just the top left 2 x 2 pixels of the red image fit in the 4 x 4 box, so (3, 3)
  // turns red and (1, 1) stays white.
  box.hDC().DrawImage(red, QPoint(2, 2));
  EXPECT_EQ(Shown(box).pixel(3, 3), qRgb(255, 0, 0));
  // The second grab matters here: with AutoRedraw on, the drawing is in the backing image and does
  // not vanish.
  EXPECT_EQ(Shown(box).pixel(3, 3), qRgb(255, 0, 0));
  EXPECT_EQ(box.Backing().Image().pixel(1, 1), qRgb(255, 255, 255)) << "clipped at its place";
}

// ---- LoadGifPicture ---------------------------------------------------------------------------

// 4 colours in the table; the picture uses indices 0..7.
Bytes GifWithShortTable() {
  GifBuilder gif;
  // In the GIF format the top bit of 0x81 announces a global colour table and its low three bits,
  // 1, give the size: 2 to the power 1 + 1 = 4 entries. Indices 4 to 7 therefore have no colour of
  // their own.
  gif.Header("GIF89a").Screen(8, 1, 0x81).ColourTable(4).Image(8, 1, 0x00);
  gif.Raw(codec_tests::RootCodeImageData({0, 1, 2, 3, 4, 5, 6, 7}, 3)).Trailer();
  return gif.Built();
}

TEST(LoadGifPicture, DrawsTheImageAtItsSizeAndPutsTheSettingsBack) {
  Viewport view;
  view.clip.SetScaleMode(ScaleUnit::kTwips);
  // The box starts at 20 x 20 pixels, so the load has to resize it to the picture.
  view.data.Move(75, 150, 300, 300);  // 5, 10 pixels
  view.data.SetBorderStyle(platform::kBorderFixedSingle);
  ASSERT_FALSE(view.data.AutoRedraw());

  // x ^ y runs through all 256 values, so the whole palette is in use and a wrong entry would
  // show.
  const QImage image = IndexedImage(300, 200, DistinctColours(256, 8), [](int x, int y) { return (x ^ y) & 255; });
  TemporaryFolder folder;
  ASSERT_TRUE(gif::WriteGifFile(platform::BitmapPicture(image), folder.File("in.gif")));
  ASSERT_TRUE(gif::LoadGifPicture(folder.File("in.gif"), view.data));

  EXPECT_EQ(view.clip.ScaleMode(), ScaleUnit::kTwips) << "the container is back in its unit";
  EXPECT_EQ(view.data.Left(), 75);
  EXPECT_EQ(view.data.Top(), 150);
  EXPECT_EQ(view.data.ScaleWidth(), 300);
  EXPECT_EQ(view.data.ScaleHeight(), 200);
  EXPECT_EQ(view.data.BorderStyle(), platform::kBorderFixedSingle);
  // AutoRedraw was off before the load and is on afterwards, unlike the unit, position and border,
  // which come back as they were.
  EXPECT_TRUE(view.data.AutoRedraw());
  EXPECT_EQ(Colours(view.data.Backing().Image()), Colours(image));

  view.clip.show();
  view.clip.hide();
  view.clip.show();
  // The grab includes the border, so the picture starts at (1, 1).
  EXPECT_EQ(Colours(Shown(view.data).copy(1, 1, 300, 200)), Colours(image)) << "survives a repaint";
}

// Load GIF holds a large picture once: the rows the decoder filled stay allocated while the
// box shows them and go with the box. A copy into the box's image (Qt's heap, which the
// counting heap does not see) would free them as the load returns.
TEST(LoadGifPicture, TheBoxTakesTheDecodedRowsOver) {
  constexpr int kWidth = 1000, kHeight = 700;  // the stride is the width
  constexpr std::size_t kRows = std::size_t{kWidth} * kHeight;
  const codec_tests::Indices picture = codec_tests::RandomIndices(kWidth, kHeight, 3);
  TemporaryFolder folder;
  WriteFileBytes(folder.File("in.gif"), testing_support::EncodeToGifFile(picture));
  // Signed, because a difference between two readings may be negative.
  const auto live = [] { return static_cast<std::int64_t>(testing_support::HeapLive()); };
  std::int64_t before = 0;
  {
    PictureBoxWidget box;
    // Measured once the box exists, so its own construction is not counted as part of the load.
    before = live();
    ASSERT_TRUE(gif::LoadGifPicture(folder.File("in.gif"), box));
    // The rows take 1000 * 700 = 700000 bytes, so at least that much must still be live after the
    // load has returned.
    EXPECT_GE(live() - before, static_cast<std::int64_t>(kRows)) << "the decoded rows are what the box holds";
    const QImage& backing = box.Backing().Image();
    ASSERT_EQ(backing.size(), QSize(kWidth, kHeight));
    for (const int y : {0, kHeight / 2, kHeight - 1}) {
      for (const int x : {0, kWidth / 3, kWidth - 1}) {
        // The expected indices are stored top row first without padding: (333, 350) is at 350 *
        // 1000 + 333 = 350333.
        EXPECT_EQ(backing.pixelIndex(x, y), picture.rows[static_cast<std::size_t>(y) * kWidth + x]) << x << "," << y;
      }
    }
  }
  // The box is gone here. Small allocations that outlive it are tolerated, as long as they stay
  // below the size of the rows.
  EXPECT_LT(live() - before, static_cast<std::int64_t>(kRows)) << "and they go with the box";
}

// DrawDib with the rows moved in draws the buffer itself, turned top-down, for even and odd
// heights and rows with padding.
TEST(DrawDib, AMovedBufferIsShownFromItsOwnRows) {
  for (const auto& [width, height] : {std::pair{7, 5}, std::pair{8, 4}, std::pair{1, 1}, std::pair{30, 11}}) {
    // Rows are padded to a multiple of four bytes: widths 7, 8, 1 and 30 give strides of 8, 8, 4
    // and 32.
    const std::int64_t stride = gif::RowStride(width, 8);
    gif::BitmapInfo info = gif::EightBitBitmapInfo(width, height);
    for (int i = 0; i < 256; ++i) {
      // The entry's fields run blue, green, red, so entry i is red 255 - i and blue i, as the
      // check at the end expects.
      info.bmiColors[i] = {static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(255 - i), 0};
    }
    gif::PixelArray rows(static_cast<std::size_t>(stride * height), 0);
    for (int y = 0; y < height; ++y) {  // bottom-up: picture row y is memory row height - 1 - y
      for (int x = 0; x < width; ++x) {
        // For 7 x 5, picture row 0 goes to memory row 4, at bytes 32 to 38. The cast keeps the low
        // eight bits: at (29, 10) the value 474 is stored as 218.
        rows[static_cast<std::size_t>((height - 1 - y) * stride + x)] = static_cast<std::uint8_t>(x * 16 + y);
      }
    }
    // Moving the vector hands over its buffer without relocating it, so this address stays
    // comparable after the call.
    const std::uint8_t* const buffer = rows.data();
    PictureBoxWidget box;
    box.SetAutoRedraw(true);
    // The box gets exactly the DIB's size, so the DIB covers the whole backing image.
    box.Move(0, 0, width, height);
    ASSERT_TRUE(platform::DrawDib(box.hDC(), 0, 0, gif::AsBytes(info), std::move(rows)));
    const QImage& backing = box.Backing().Image();
    SCOPED_TRACE(::testing::Message() << width << "x" << height);
    EXPECT_EQ(backing.format(), QImage::Format_Indexed8);
    EXPECT_EQ(backing.constBits(), buffer) << "the decoded rows themselves, not a copy";
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int index = x * 16 + y;
        // index may exceed 255 here, but qRgb keeps the low eight bits of each channel: for 474,
        // blue is 218 and red is -219, which becomes 37 = 255 - 218.
        ASSERT_EQ(backing.pixel(x, y), qRgb(255 - index, 0, index)) << x << "," << y;
      }
    }
  }
}

TEST(LoadGifPicture, IndicesBeyondAShortColourTableDrawBlack) {
  TemporaryFolder folder;
  WriteFileBytes(folder.File("short.gif"), GifWithShortTable());
  PictureBoxWidget box;
  ASSERT_TRUE(gif::LoadGifPicture(folder.File("short.gif"), box));
  ASSERT_EQ(box.Backing().Size(), QSize(8, 1));
  for (int x = 0; x < 8; ++x) {
    // The builder's table: entry i = (i, 255 - i, 7 i).
    const QRgb want = x < 4 ? qRgb(x, 255 - x, 7 * x) : qRgb(0, 0, 0);
    // Pixel 2 has entry 2, which is (2, 253, 14); pixel 4 is the first one past the table and must
    // be black.
    EXPECT_EQ(box.Backing().Image().pixel(x, 0), want) << "pixel " << x;
  }
}

TEST(LoadGifPicture, AFailedReadChangesNothing) {
  TemporaryFolder folder;
  // A complete header and screen of 1 x 1, but with a version that is neither 87a nor 89a.
  WriteFileBytes(folder.File("not.gif"), {'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0});
  // Valid from header to trailer, yet without an image, so the read fails later than it does for
  // the other two names.
  WriteFileBytes(folder.File("no-image.gif"), GifBuilder().Header("GIF87a").Screen(1, 1, 0).Trailer().Built());
  Viewport view;
  view.clip.SetScaleMode(ScaleUnit::kTwips);
  view.data.Move(30, 45, 150, 150);
  view.data.SetBorderStyle(platform::kBorderFixedSingle);
  // Twips, a border, AutoSize and a picture all differ from a new box, so a load that changed one
  // of them before failing would be noticed.
  view.data.SetAutoSize(true);
  view.data.SetPicture(platform::BitmapPicture(ColourfulImage(9, 9, DistinctColours(3))));
  // Taken after the whole setup and compared after every name, so the three failures together must
  // leave no trace either.
  const BoxState before = StateOf(view.data);
  for (const char* name : {"missing.gif", "not.gif", "no-image.gif"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(gif::LoadGifPicture(folder.File(name), view.data));
    EXPECT_TRUE(StateOf(view.data) == before);
  }
}

// A GIF written by Lumikett, loaded into a box and saved from it again, is the same file.
TEST(LoadGifPicture, LoadThenSaveGivesTheSameFile) {
  std::vector<QImage> pictures = {
      IndexedImage(1, 1, {qRgb(4, 5, 6)}, [](int, int) { return 0; }),
      IndexedImage(123, 45, DistinctColours(256, 11), [](int x, int y) { return (x * 31 + y * 17) % 256; }),
      IndexedImage(700, 3, DistinctColours(3, 12), [](int x, int) { return x / 100 % 3; }),
  };
  pictures.push_back(ColourfulImage(80, 60, DistinctColours(200, 13)));  // saved through the exact reduction
  TemporaryFolder folder;
  Viewport view;
  // The same box serves every round, so each load after the first starts with the size and
  // settings the previous one left.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(gif::WriteGifFile(platform::BitmapPicture(pictures[i]), folder.File("first.gif")));
    ASSERT_TRUE(gif::LoadGifPicture(folder.File("first.gif"), view.data));
    // Saves Image, the backing image, so the bytes can match just if indices and palette came
    // through the box unchanged.
    ASSERT_TRUE(gif::WriteGifFile(view.data.Image(), folder.File("again.gif")));
    EXPECT_EQ(testing_support::FirstDifference(testing_support::ReadFileBytes(folder.File("again.gif")),
                                               testing_support::ReadFileBytes(folder.File("first.gif"))),
              "");
  }
}

// Any GIF of the corpus survives Load GIF and Save GIF: the saved file holds the same
// indices and palette as the original decodes to.
TEST(LoadGifPicture, CorpusFilesSaveWithoutLoss) {
  TemporaryFolder folder;
  Viewport view;
  int saved = 0;
  for (const testing_support::ExpectedRow& row : testing_support::ReadExpected()) {
    // Files that are expected to fail or have an empty side leave nothing to save.
    if (!row.ok || row.width == 0 || row.height == 0) continue;
    SCOPED_TRACE(row.path);
    ASSERT_TRUE(gif::LoadGifPicture(testing_support::CorpusFile(row.path), view.data));
    ASSERT_TRUE(gif::WriteGifFile(view.data.Image(), folder.File("saved.gif")));
    gif::BitmapInfo info = gif::EmptyBitmapInfo();
    gif::PixelArray pixels;
    // Reads the saved file back, so the comparison below is between what it holds and the recorded
    // decoding of the original.
    ASSERT_TRUE(gif::ReadGifFile(folder.File("saved.gif"), gif::AsBytes(info), pixels));
    EXPECT_EQ(testing_support::CorpusDifference(row, testing_support::TopDownRows(info, pixels),
                                                testing_support::PaletteRgb(info)),
              "");
    ++saved;
  }
  // Without this a missing or nearly empty corpus would pass, since the loop would check little or
  // nothing.
  EXPECT_GT(saved, 100);
}

}  // namespace
}  // namespace platform_tests
