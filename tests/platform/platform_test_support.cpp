/*
 * Builds test pictures in memory and flattens pictures into lists of colours. Each random
 * generator is seeded afresh inside its call, so equal arguments repeat the same colours. Both
 * flattened lists run row by row, putting pixel (x, y) at y * width + x, so they can be compared
 * entry by entry.
 */
#include "tests/platform/platform_test_support.h"

#include <QBuffer>

#include <algorithm>
#include <random>
#include <string_view>

namespace platform_tests {

QImage IndexedImage(int width, int height, const QList<QRgb>& table, const std::function<int(int, int)>& index) {
  QImage image(width, height, QImage::Format_Indexed8);
  image.setColorTable(table);
  for (int y = 0; y < height; ++y) {
    // One call per pixel, left to right and top down, so a callable drawing random numbers stays
    // repeatable.
    for (int x = 0; x < width; ++x) image.scanLine(y)[x] = static_cast<std::uint8_t>(index(x, y));
  }
  return image;
}

QList<QRgb> DistinctColours(int count, unsigned seed) {
  std::mt19937 random(seed);
  QList<QRgb> colours;
  while (colours.size() < count) {
    const QRgb colour = 0xFF000000u | (random() & 0xFFFFFFu);
    // Repeats are dropped and drawn again, so the list reaches exactly `count`.
    if (!colours.contains(colour)) colours.push_back(colour);
  }
  return colours;
}

QImage ColourfulImage(int width, int height, const QList<QRgb>& colours, unsigned seed) {
  std::mt19937 random(seed);
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    // `colours` must not be empty: the remainder would divide by zero.
    for (int x = 0; x < width; ++x) row[x] = colours[static_cast<qsizetype>(random() % colours.size())];
  }
  return image;
}

Bytes DamagedPng() {
  QImage picture(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y) {
    // 63 * 4 = 252 still fits a channel; x * y reaches 3969 and is masked.
    for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 255));
  }
  QByteArray saved;
  QBuffer buffer(&saved);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  Bytes bytes(saved.begin(), saved.end());
  const std::size_t data = std::string_view(saved.constData(), saved.size()).find("IDAT");
  // The match is at the chunk's type, four bytes before its data, so this flips the data's 17th
  // byte.
  if (data != std::string_view::npos && data + 20 < bytes.size()) bytes[data + 20] ^= 0xFF;  // inside the rows
  return bytes;
}

std::vector<QRgb> Colours(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  std::vector<QRgb> colours;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) colours.push_back(row[x] | 0xFF000000u);
  }
  return colours;
}

std::vector<QRgb> Colours(const GiflibImage& image) {
  std::vector<QRgb> colours;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) colours.push_back(image.At(x, y));
  }
  return colours;
}

}  // namespace platform_tests
