/*
 * Makes the pictures the quantiser tests feed in, and judges the results by plain, slow
 * calculations that share no shortcuts with the quantiser. The random pictures come from seeded
 * generators, so a failure can be repeated. Pictures may have gaps at the end of their rows,
 * whereas a result's indices are packed, so the code here steps through the two separately. Psnr
 * looks up the palette without a bounds check, so a test needs an empty answer from ShapeProblem
 * first.
 */
#include "tests/quantiser/quantiser_test_helpers.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <unordered_set>

#include "quantiser/steps.h"
#include "tests/support/sample_photos.h"

namespace quantiser_tests {

// A stride of 0 means packed rows. The buffer is sized from the member stride, not from s, so
// stride must stay declared ahead of pixels. It starts zeroed and includes the gap after the last
// row.
Picture::Picture(int w, int h, std::ptrdiff_t s)
    : width(w), height(h), stride(s != 0 ? s : w), pixels(static_cast<std::size_t>(stride * h)) {}

quantiser::QuantisedImage Quantise(const Picture& picture, int threads) {
  return quantiser::QuantiseColours(picture.pixels.data(), picture.width, picture.height, picture.stride, threads);
}

// Gives exactly count distinct colours, as long as count is at least 1 and no more than the number
// of pixels: the first count pixels take one colour each, and only the rest are drawn at random.
Picture RandomColours(int width, int height, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> colours;
  std::unordered_set<std::uint32_t> seen;
  while (static_cast<int>(colours.size()) < count) {
    const std::uint32_t c = 0xFF000000u | (random() & 0xFFFFFFu);
    if (seen.insert(c).second) colours.push_back(c);
  }
  Picture picture(width, height);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = i < colours.size() ? colours[i] : colours[random() % colours.size()];
  }
  // Spreads those first pixels over the picture, so that colours seen once do not all sit at the
  // top.
  std::shuffle(picture.pixels.begin(), picture.pixels.end(), random);
  return picture;
}

Picture Noise(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  Picture picture(width, height);
  for (std::uint32_t& p : picture.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
  return picture;
}

Picture GridNoise(unsigned seed) {
  // Random colours repeat rarely: twice the limit in pixels leaves well over the limit.
  const int side = static_cast<int>(std::sqrt(2.0 * quantiser::kMaxExactColours)) + 1;
  // The 1 added to the side makes up for the root being cut to a whole number, so side * side
  // exceeds twice the limit.
  return Noise(side, side, seed);
}

// The stride must be at least the picture's width, or columns are lost.
Picture WithStride(const Picture& picture, std::ptrdiff_t stride) {
  const std::vector<std::uint32_t> own = ColoursInOrder(picture);
  const std::unordered_set<std::uint32_t> taken(own.begin(), own.end());
  std::mt19937 random(7);
  const auto stranger = [&] {
    // Draws again until the colour is one the picture lacks, so a gap pixel read by mistake shows
    // up as a new colour.
    for (;;) {
      const std::uint32_t c = 0xFF000000u | (random() & 0xFFFFFFu);
      if (!taken.count(c)) return c;
    }
  };
  Picture wide(picture.width, picture.height, stride);
  for (int y = 0; y < picture.height; ++y) {
    // x runs on to the stride, past the width, to fill the gap of each row, the last included.
    for (int x = 0; x < stride; ++x) wide.At(x, y) = x < picture.width ? picture.At(x, y) : stranger();
  }
  return wide;
}

// Alpha is forced to FF before the lookup, so pixels differing only in alpha count as one colour.
// Gaps are not visited.
std::vector<std::uint32_t> ColoursInOrder(const Picture& picture) {
  std::vector<std::uint32_t> order;
  std::unordered_set<std::uint32_t> seen;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t c = picture.At(x, y) | 0xFF000000u;
      if (seen.insert(c).second) order.push_back(c);
    }
  }
  return order;
}

int SquaredDistance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // Both channels become signed before the subtraction, which would wrap round in unsigned
    // arithmetic. The largest sum, 3 * 255^2 = 195075, fits an int.
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

double Psnr(const Picture& picture, const quantiser::QuantisedImage& result) {
  double squared_error = 0;
  std::size_t i = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      squared_error += SquaredDistance(picture.At(x, y), result.palette[result.indices[i++]]);
    }
  }
  // The mean is over channel samples, three to a pixel, so i must not be 0. An error of one level
  // in every sample gives a mean of 1, or 48.13 dB; no error gives infinity.
  const double mean = squared_error / (3.0 * static_cast<double>(i));
  return mean == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mean);
}

int NearestByFullSearch(const std::vector<std::uint32_t>& palette, std::uint32_t colour) {
  int best = 0;
  for (int k = 1; k < static_cast<int>(palette.size()); ++k) {
    // Strictly less, so an equally near later entry never replaces an earlier one and the lowest
    // index wins.
    if (SquaredDistance(palette[k], colour) < SquaredDistance(palette[best], colour)) best = k;
  }
  return best;
}

// Describes the first problem found, or returns an empty string. The size checks come first
// because the index check is measured against the palette.
std::string ShapeProblem(const Picture& picture, const quantiser::QuantisedImage& result) {
  std::ostringstream problem;
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  if (result.palette.empty() || result.palette.size() > 256) {
    problem << "palette of " << result.palette.size() << " entries, want 1..256";
  } else if (result.indices.size() != pixels) {
    problem << result.indices.size() << " indices, want " << pixels;
  } else if (auto it = std::find_if(result.palette.begin(), result.palette.end(),
                                    [](std::uint32_t c) { return c >> 24 != 0xFF; });
             it != result.palette.end()) {
    problem << "palette entry " << (it - result.palette.begin()) << " is not opaque";
  } else if (auto at = std::find_if(result.indices.begin(), result.indices.end(),
                                    [&](std::uint8_t k) { return k >= result.palette.size(); });
             at != result.indices.end()) {
    problem << "pixel " << (at - result.indices.begin()) << " has index " << int{*at} << ", past the palette";
  }
  return problem.str();
}

// Stands for weight pixels of one colour: CC6428 with weight 2 has the sums (408, 200, 80) and the
// key (204, 100, 40).
quantiser::WeightedColour Weighted(std::uint32_t rgb, double weight) {
  const int red = quantiser::Red(rgb), green = quantiser::Green(rgb), blue = quantiser::Blue(rgb);
  return {weight,
          weight * red,
          weight * green,
          weight * blue,
          {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue)}};
}

Picture LoadSamplePhoto(const std::string& name, std::string& error) {
  const std::string path = testing_support::SamplePhotoPath(name, error);
  // The error text is already set by the path lookup. Callers must test error, since a failure
  // returns an empty picture.
  if (path.empty()) return {};
  // RGB32 holds each pixel as a 32-bit FFRRGGBB word, the layout of Picture, so rows can be copied
  // as they are. A file Qt cannot read stays a null image through the conversion and is caught
  // below.
  const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) {
    error = "Qt cannot read " + path;
    return {};
  }
  Picture picture(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    std::copy(row, row + image.width(), &picture.At(0, y));
  }
  return picture;
}

}  // namespace quantiser_tests
