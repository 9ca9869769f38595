// Pictures for the quantiser tests, and what a correct result must satisfy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quantiser/colour_quantiser.h"
#include "quantiser/steps.h"

namespace quantiser_tests {

// Rows of 0xAARRGGBB pixels, `stride` pixels apart, as QuantiseColours reads them.
struct Picture {
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
  std::vector<std::uint32_t> pixels;

  Picture() = default;
  Picture(int w, int h, std::ptrdiff_t s = 0);
  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y * stride + x)]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * stride + x)]; }
};

quantiser::QuantisedImage Quantise(const Picture& picture, int threads = 1);

// `count` distinct random colours (fixed by `seed`), each used at least once, scattered.
Picture RandomColours(int width, int height, int count, unsigned seed);
// Every pixel a random colour of the whole RGB cube.
Picture Noise(int width, int height, unsigned seed);
// Noise with more distinct colours than the quantiser keeps exactly, so it takes the grid.
Picture GridNoise(unsigned seed);
// The same pixels, rows `stride` apart, the gaps filled with colours found nowhere else.
Picture WithStride(const Picture& picture, std::ptrdiff_t stride);

// The picture's colours (alpha forced to 0xFF) in the order they first appear, top row first.
std::vector<std::uint32_t> ColoursInOrder(const Picture& picture);

// Peak signal-to-noise ratio in dB over R, G and B of every pixel, peak 255.
double Psnr(const Picture& picture, const quantiser::QuantisedImage& result);

int SquaredDistance(std::uint32_t a, std::uint32_t b);
// The nearest palette entry by a full search; the lowest index on a tie.
int NearestByFullSearch(const std::vector<std::uint32_t>& palette, std::uint32_t colour);

// An empty string when the result has the right shape: 1..256 entries, all opaque, one index
// per pixel, each inside the palette; otherwise what is wrong.
std::string ShapeProblem(const Picture& picture, const quantiser::QuantisedImage& result);

// `weight` pixels of the colour 0xRRGGBB, as gathering gives them to the later steps.
quantiser::WeightedColour Weighted(std::uint32_t rgb, double weight);

// scikit-image's sample photo `name` as RGB32; an empty picture and `error` set when missing.
Picture LoadSamplePhoto(const std::string& name, std::string& error);

}  // namespace quantiser_tests
