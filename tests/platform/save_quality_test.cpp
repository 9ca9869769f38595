// Save GIF of a photograph: the colour reduction must stay close to the source. PSNR over R,
// G and B of every pixel, the saved GIF decoded by giflib against the source PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "app/encode_command.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/sample_photos.h"

namespace platform_tests {
namespace {

double Psnr(const std::vector<QRgb>& want, const std::vector<QRgb>& got) {
  double squares = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    for (int shift : {16, 8, 0}) {
      const double difference = double((want[i] >> shift) & 0xFF) - double((got[i] >> shift) & 0xFF);
      squares += difference * difference;
    }
  }
  const double mean = squares / (3.0 * static_cast<double>(want.size()));
  return mean == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mean);
}

TEST(SaveQuality, PhotographsKeepTheirColoursClosely) {
  struct Case {
    const char* name;
    double floor_db;
  };
  // Just under what Save GIF measured: 38.391, 40.283 and 40.748 dB (the quantiser's own
  // figures; the box cuts without the Lloyd passes give 37.873, 39.873 and 40.265).
  // ImageMagick 6 reaches 36.8, 38.7 and 39.2 dB on these; Qt's own fixed cube about 23.
  const Case cases[] = {{"astronaut.png", 38.35}, {"coffee.png", 40.24}, {"chelsea.png", 40.70}};
  testing_support::TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string missing;
    const std::string source = testing_support::SamplePhotoPath(c.name, missing);
    ASSERT_EQ(missing, "");
    std::ostringstream errors;
    ASSERT_EQ(app::RunEncodeCommand(source, folder.File("out.gif"), errors), 0) << errors.str();
    const GiflibImage decoded = DecodeFileWithGiflib(folder.File("out.gif"));
    ASSERT_TRUE(decoded.ok);
    const double psnr = Psnr(Colours(QImage(QString::fromStdString(source))), Colours(decoded));
    std::cout << c.name << ": " << psnr << " dB\n";
    EXPECT_GE(psnr, c.floor_db);
  }
}

}  // namespace
}  // namespace platform_tests
