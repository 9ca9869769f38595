// Every pixel must get the palette entry a full search would pick, the lowest index on a tie:
// the mapping skips most of the palette, and a skipped entry that was nearest is a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <ios>
#include <random>

#include "quantiser/steps.h"
#include "tests/quantiser/quantiser_test_helpers.h"

namespace quantiser_tests {
namespace {

// Counts pixels whose index differs from the full search, describing the first.
int Mismatches(const Picture& picture, const std::vector<std::uint32_t>& palette,
               const std::vector<std::uint8_t>& indices, const char* reason) {
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t colour = picture.At(x, y);
      // The indices are packed, width to a row, whatever the stride of the picture.
      const int got = indices[y * picture.width + x];
      // Indices are compared, not distances: an entry just as near but higher in the palette
      // counts as wrong, which is how the tie rule is tested.
      const int want = NearestByFullSearch(palette, colour);
      if (got != want && wrong++ == 0) {
        ADD_FAILURE() << reason << ": colour " << std::hex << (colour & 0xFFFFFFu) << std::dec << " got " << got
                      << " (distance " << SquaredDistance(palette[got], colour) << "), want " << want << " (distance "
                      << SquaredDistance(palette[want], colour) << ")";
      }
    }
  }
  return wrong;
}

// Draws each channel from base to base + spread - 1, capped at 255: base F0 with spread 16 covers
// 240 to 255. The spread must not be 0, as it is the divisor. Entries may repeat, and a seed gives
// the same palette on each run.
std::vector<std::uint32_t> RandomPalette(int count, std::uint32_t base, std::uint32_t spread, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> palette;
  for (int i = 0; i < count; ++i) {
    std::uint32_t c = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      c |= std::min<std::uint32_t>(255, (base >> shift & 0xFF) + static_cast<std::uint32_t>(random() % spread))
           << shift;
    }
    palette.push_back(c);
  }
  return palette;
}

TEST(NearestColour, MappingMatchesAFullSearch) {
  struct Case {
    const char* reason;
    std::vector<std::uint32_t> palette;
  };
  std::vector<std::uint32_t> duplicates = RandomPalette(128, 0, 256, 1);
  duplicates.insert(duplicates.end(), duplicates.begin(), duplicates.end());  // ties everywhere
  // Entries 64 levels apart: the colours halfway between two are equidistant from both.
  std::vector<std::uint32_t> lattice;
  // Levels 0, 64, 128 and 192 give 64 entries, blue varying fastest. Colour (32, 0, 0) lies 32
  // from both entry 0, black, and entry 16, red 64, so the answer must be 0.
  for (std::uint32_t r = 0; r < 256; r += 64)
    for (std::uint32_t g = 0; g < 256; g += 64)
      for (std::uint32_t b = 0; b < 256; b += 64) lattice.push_back(0xFF000000u | r << 16 | g << 8 | b);
  const Case cases[] = {
      {"one entry", {0xFF7F7F7F}},
      {"two entries", {0xFF000000, 0xFFFFFFFF}},
      {"256 entries spread over the cube", RandomPalette(256, 0, 256, 2)},
      {"256 entries crowded into one corner", RandomPalette(256, 0xF0F0F0, 16, 3)},
      {"a few entries far apart", RandomPalette(5, 0, 256, 4)},
      {"every entry twice", duplicates},
      {"entries on a lattice", lattice},
  };
  // One picture serves all the palettes: 262144 random pixels over the whole cube, so even a
  // crowded or tiny palette is asked about colours far from its entries.
  const Picture picture = Noise(512, 512, 5);
  quantiser::WorkerPool pool(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // One byte a pixel, allocated here for the mapping to fill. The row step passed with it is the
    // picture's width, the layout Mismatches reads.
    std::vector<std::uint8_t> indices(picture.pixels.size());
    quantiser::MapToPalette({picture.pixels.data(), picture.width, picture.height, picture.stride}, c.palette,
                            {indices.data(), picture.width}, pool);
    EXPECT_EQ(Mismatches(picture, c.palette, indices, c.reason), 0);
  }
}

// Here the palette comes from the quantiser itself. The check is against the final, rounded
// palette, so indices left over from the grouping of colours would fail wherever another entry had
// ended up nearer.
TEST(NearestColour, QuantisedPicturesUseTheNearestEntry) {
  struct Case {
    const char* reason;
    Picture picture;
  };
  const Case cases[] = {
      {"colours kept exactly", RandomColours(200, 200, 3000, 6)},
      {"colours gathered on the grid", GridNoise(7)},
  };
  // Without more colours than the exact limit, the second case would not reach the grid and would
  // only repeat the first path.
  ASSERT_GT(ColoursInOrder(cases[1].picture).size(), quantiser::kMaxExactColours);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const quantiser::QuantisedImage result = Quantise(c.picture);
    ASSERT_EQ(ShapeProblem(c.picture, result), "");
    // Safe to index only after ShapeProblem came back empty, since a mismatch report looks up the
    // palette at the index it got.
    EXPECT_EQ(Mismatches(c.picture, result.palette, result.indices, c.reason), 0);
  }
}

}  // namespace
}  // namespace quantiser_tests
