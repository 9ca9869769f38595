// Quality on real photographs: the PSNR each sample photo must reach with 256 colours.
#include <gtest/gtest.h>

#include "tests/quantiser/quantiser_test_helpers.h"

namespace quantiser_tests {
namespace {

TEST(PhotoQuality, SamplePhotosReachTheirFloor) {
  struct Case {
    const char* photo;
    double floor_db;
  };
  // Each floor lies just under what the quantiser measured (the same on any thread count):
  // 38.391, 40.283 and 40.748 dB. The box cuts alone reach 37.873, 39.873 and 40.265, one
  // Lloyd pass 38.101, 40.050 and 40.468, so losing the passes, or most of them, fails.
  // ImageMagick 6 without dithering reaches 36.8, 38.7 and 39.2 dB.
  const Case cases[] = {
      {"astronaut.png", 38.35},
      {"coffee.png", 40.24},
      {"chelsea.png", 40.70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.photo);
    std::string error;
    const Picture photo = LoadSamplePhoto(c.photo, error);
    ASSERT_EQ(error, "");
    const quantiser::QuantisedImage result = Quantise(photo);
    ASSERT_EQ(ShapeProblem(photo, result), "");
    EXPECT_EQ(result.palette.size(), 256u);
    const double psnr = Psnr(photo, result);
    EXPECT_GE(psnr, c.floor_db) << "got " << psnr << " dB, want at least " << c.floor_db;
  }
}

}  // namespace
}  // namespace quantiser_tests
