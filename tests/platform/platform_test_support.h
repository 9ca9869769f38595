// Shared by the platform suites: pictures made to order, a GIF read back by giflib (a peer,
// not our reader), and what a folder holds.
#pragma once

#include <QImage>
#include <QList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/gif_builder.h"

namespace platform_tests {

using testing_support::Bytes;

// An 8-bit palettised picture; index(x, y) gives each pixel.
QImage IndexedImage(int width, int height, const QList<QRgb>& table, const std::function<int(int, int)>& index);
// `count` distinct opaque colours, spread over the cube, in a fixed pseudo-random order.
QList<QRgb> DistinctColours(int count, unsigned seed = 1);
// A true-colour picture whose pixels are drawn from `colours` at random.
QImage ColourfulImage(int width, int height, const QList<QRgb>& colours, unsigned seed = 1);

// A GIF as giflib decodes it: the first image, its colour table, its pixels top row first.
struct GiflibImage {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<QRgb> table;
  std::vector<std::uint8_t> indices;
  QRgb At(int x, int y) const { return table[indices[static_cast<std::size_t>(y) * width + x]]; }
};
GiflibImage DecodeWithGiflib(const std::string& path);

// The colour at every pixel, opaque, top row first.
std::vector<QRgb> Colours(const QImage& image);
std::vector<QRgb> Colours(const GiflibImage& image);

// Names in a folder, sorted; hidden files included (temporary files are hidden).
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace platform_tests
