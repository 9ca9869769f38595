// The encoder's code stream, code by code, against the model of its dictionary: any change to
// which string is found, when a code is added, when the width grows or when the table is
// cleared changes the files Lumikett writes, even where every decoder still reads them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/codec/code_stream_model.h"
#include "tests/codec/test_helpers.h"

namespace codec_tests {
namespace {

std::string Values(const std::vector<Code>& codes) {
  std::string text;
  for (const Code& code : codes) text += std::to_string(code.value) + "/" + std::to_string(code.width) + " ";
  if (!text.empty()) text.pop_back();
  return text;
}

// The model itself, on streams worked out by hand.
TEST(CodeStreamModel, GivesTheHandWorkedStreams) {
  struct Case {
    const char* reason;
    Indices picture;
    bool interlaced;
    const char* want;  // value/width of each code
  };
  const Case cases[] = {
      {"one pixel", MakePicture(1, 1, {5}), false, "256/9 5/9 257/9"},
      {"2x2 of one value: the string 0 0 is found once", MakePicture(2, 2, {0, 0, 0, 0}), false,
       "256/9 0/9 258/9 0/9 257/9"},
      {"one column, top row first", MakePicture(1, 2, {7, 9}), false, "256/9 7/9 9/9 257/9"},
      {"three rows interlaced: rows 0, 2, 1", MakePicture(1, 3, {1, 2, 3}), true, "256/9 1/9 3/9 2/9 257/9"},
      {"a string found and then extended", MakePicture(7, 1, {1, 2, 1, 2, 1, 2, 1}), false,
       "256/9 1/9 2/9 258/9 260/9 257/9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(Values(ModelCodeStream(c.picture, c.interlaced)), c.want);
  }
}

// One row in which no two neighbouring pixels ever come twice: the pairs (x, x + s) for every
// odd step s. Each pixel after the first is a string not in the table, so the n-th pixel
// gives code 258 + n - 2 out, and the length of the row sets exactly where the stream ends.
Indices NoPairTwice(int length) {
  Indices picture{length, 1, Bytes(static_cast<std::size_t>(length))};
  for (int i = 0; i < length; ++i) {
    const int step = 2 * (i / 256) + 1;
    picture.rows[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i % 256) * step);
  }
  return picture;
}

// A smooth field with grain, as a photograph's indices look after quantising: neighbours close
// but rarely equal, so most prefixes get many children.
Indices PhotoLike(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  Indices picture{width, height, Bytes(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double field = 128 + 70 * std::sin(x / 23.0) * std::cos(y / 31.0) + 40 * std::sin((x + 2 * y) / 57.0);
      const int grain = static_cast<int>(random() % 9) - 4;
      picture.rows[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>(std::clamp(static_cast<int>(field) + grain, 0, 255));
    }
  }
  return picture;
}

// A flat page with lines of glyph-like strokes, their edges in a few greys, as a screenshot of
// text: long runs of the background and many short strings that branch where a stroke starts.
Indices TextOnFlat(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  Indices picture{width, height, Bytes(static_cast<std::size_t>(width) * height, 240)};
  auto set = [&](int x, int y, std::uint8_t value) {
    if (x >= 0 && x < width && y >= 0 && y < height) picture.rows[static_cast<std::size_t>(y) * width + x] = value;
  };
  for (int line = 4; line + 12 < height; line += 16) {
    for (int glyph = 3; glyph + 8 < width; glyph += 9) {
      if (random() % 6 == 0) continue;  // a space
      for (int stroke = 0; stroke < 3; ++stroke) {
        const bool across = random() % 2 == 0;
        const int x0 = glyph + static_cast<int>(random() % 6), y0 = line + static_cast<int>(random() % 10);
        const int length = 2 + static_cast<int>(random() % 6);
        for (int i = 0; i < length; ++i) {
          const int x = across ? x0 + i : x0, y = across ? y0 : y0 + i;
          set(x, y, 16);
          set(across ? x : x + 1, across ? y + 1 : y, static_cast<std::uint8_t>(120 + random() % 4 * 30));
        }
      }
    }
  }
  return picture;
}

void ExpectTheModelsStream(const Indices& picture, bool interlaced, const std::string& name) {
  const Bytes part = EncodeImagePart(picture, interlaced ? 0x40 : 0x00);
  ASSERT_FALSE(part.empty()) << name;
  EXPECT_EQ(CodeStreamDifference(part, ModelCodeStream(picture, interlaced)), "")
      << name << (interlaced ? ", interlaced" : "");
}

TEST(CodeStream, IsTheModelsOnPicturesWithLongChildLists) {
  const std::pair<const char*, Indices> pictures[] = {
      {"noise of 256 values, clearing seven times", RandomIndices(300, 100, 1)},
      {"noise of 3 values: long strings", RandomIndices(211, 97, 2, 3)},
      {"a photograph-like field with grain", PhotoLike(320, 240, 3)},
      {"text on a flat page", TextOnFlat(400, 150, 4)},
  };
  for (const auto& [name, picture] : pictures) {
    for (bool interlaced : {false, true}) ExpectTheModelsStream(picture, interlaced, name);
  }
}

TEST(CodeStream, IsTheModelsAtEveryGrowthAndClear) {
  // The row length n puts the last code added at 258 + n - 2: around 512 (9 to 10 bits),
  // 1024, 2048, 4096 (12 bits, then the clear code) and past two clears.
  for (int codes_added :
       {253, 254, 255, 256, 765, 766, 767, 768, 1789, 1790, 1791, 1792, 3837, 3838, 3839, 3840, 3841, 2 * 3839 + 1}) {
    ExpectTheModelsStream(NoPairTwice(codes_added + 1), false,
                          "a row adding " + std::to_string(codes_added) + " codes");
  }
  ExpectTheModelsStream(NoPairTwice(128 * 256), false, "every pair once, clearing eight times");
  ExpectTheModelsStream(MakePicture(1, 1, {200}), false, "one pixel");
  ExpectTheModelsStream(RandomIndices(3, 700, 5), true, "three columns, interlaced");
}

}  // namespace
}  // namespace codec_tests
