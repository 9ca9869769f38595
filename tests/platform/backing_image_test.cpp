// The backing image taking a picture over: the same pixels as composing a copy, in the
// picture's own memory, and never in memory that someone else still holds.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <random>
#include <string>

#include "platform/pictures/backing_image.h"

namespace platform_tests {
namespace {

using platform::BackingImage;

constexpr QRgb kBackground = 0xFF3366CC;

// Random colours; alpha random where `translucent` says so for the row, else 255.
QImage Picture(int width, int height, QImage::Format format, bool (*translucent)(int row), unsigned seed) {
  QImage image(width, height, QImage::Format_ARGB32);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const auto bits = static_cast<std::uint32_t>(random());
      row[x] = translucent(y) ? bits : bits | 0xFF000000u;
    }
  }
  return image.convertToFormat(format);
}

// Which rows of a picture are translucent.
bool EveryRow(int) { return true; }
bool NoRow(int) { return false; }

QImage AssignedCopy(const QImage& picture) {
  BackingImage backing(kBackground);
  backing.Resize(picture.size());
  EXPECT_TRUE(backing.Assign(picture));
  return backing.Image();
}

TEST(BackingImage, TakingAPictureOverGivesWhatComposingACopyGives) {
  // Rows of 1501 pixels: four MiB of band hold 698 of them, so 800 rows make two bands.
  struct Case {
    const char* reason;
    int width, height;
    QImage::Format format;
    bool (*translucent)(int row);
  };
  const Case cases[] = {
      {"translucent ARGB32", 1501, 800, QImage::Format_ARGB32, [](int) { return true; }},
      {"opaque ARGB32", 1501, 800, QImage::Format_ARGB32, [](int) { return false; }},
      {"ARGB32 translucent in its second band only", 1501, 800, QImage::Format_ARGB32,
       [](int row) { return row == 750; }},
      {"ARGB32 translucent in its first band only", 1501, 800, QImage::Format_ARGB32, [](int row) { return row == 3; }},
      {"premultiplied ARGB32", 1501, 800, QImage::Format_ARGB32_Premultiplied, [](int row) { return row % 2 == 0; }},
      {"RGBA8888, channels in another order", 333, 91, QImage::Format_RGBA8888, [](int) { return true; }},
      {"one column", 1, 300, QImage::Format_ARGB32, [](int) { return true; }},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    QImage picture = Picture(c.width, c.height, c.format, c.translucent, seed++);
    const QImage expected = AssignedCopy(picture.copy());  // a copy, so that nothing else holds picture
    const uchar* const pixels = picture.constBits();
    BackingImage backing(kBackground);
    backing.Resize(picture.size());
    ASSERT_TRUE(backing.Assign(std::move(picture)));
    const QImage& got = backing.Image();
    EXPECT_EQ(got.format(), QImage::Format_RGB32);
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(got.constBits(), pixels) << "composed in the picture's own memory";
  }
}

TEST(BackingImage, APictureSomeoneElseHoldsIsNotChanged) {
  const QImage held = Picture(64, 48, QImage::Format_ARGB32, EveryRow, 7);
  const QImage before = held.copy();
  QImage handed = held;  // shares held's pixels
  BackingImage backing(kBackground);
  backing.Resize(held.size());
  ASSERT_TRUE(backing.Assign(std::move(handed)));
  EXPECT_TRUE(held == before);
  EXPECT_TRUE(backing.Image() == AssignedCopy(before));
}

// An opaque picture is shown from its own pixels, beside nothing; drawing into the box then
// copies them first, and the picture stays as it was.
TEST(BackingImage, AnOpaquePictureIsShownFromItsOwnPixels) {
  for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
    SCOPED_TRACE(format);
    const QImage picture = Picture(40, 30, format, NoRow, 8);
    const QImage before = picture.copy();
    BackingImage backing(kBackground);
    backing.Resize(picture.size());
    ASSERT_TRUE(backing.Assign(picture));
    EXPECT_EQ(backing.Image().constBits(), picture.constBits());
    EXPECT_TRUE(backing.Image() == AssignedCopy(before));

    QImage red(3, 3, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(backing.Draw(red, QPoint(5, 5)));
    EXPECT_EQ(backing.Image().pixel(6, 6), qRgb(255, 0, 0));
    EXPECT_TRUE(picture == before);
  }
}

}  // namespace
}  // namespace platform_tests
