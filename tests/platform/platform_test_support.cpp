#include "tests/platform/platform_test_support.h"

#include <gif_lib.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace platform_tests {

QImage IndexedImage(int width, int height, const QList<QRgb>& table, const std::function<int(int, int)>& index) {
  QImage image(width, height, QImage::Format_Indexed8);
  image.setColorTable(table);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.scanLine(y)[x] = static_cast<std::uint8_t>(index(x, y));
  }
  return image;
}

QList<QRgb> DistinctColours(int count, unsigned seed) {
  std::mt19937 random(seed);
  QList<QRgb> colours;
  while (colours.size() < count) {
    const QRgb colour = 0xFF000000u | (random() & 0xFFFFFFu);
    if (!colours.contains(colour)) colours.push_back(colour);
  }
  return colours;
}

QImage ColourfulImage(int width, int height, const QList<QRgb>& colours, unsigned seed) {
  std::mt19937 random(seed);
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = colours[static_cast<qsizetype>(random() % colours.size())];
  }
  return image;
}

GiflibImage DecodeWithGiflib(const std::string& path) {
  GiflibImage result;
  int error = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &error);
  if (file == nullptr) return result;
  if (DGifSlurp(file) == GIF_OK && file->ImageCount >= 1) {
    const SavedImage& image = file->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : file->SColorMap;
    result.width = image.ImageDesc.Width;
    result.height = image.ImageDesc.Height;
    if (map != nullptr) {
      for (int i = 0; i < map->ColorCount; ++i) {
        result.table.push_back(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
      }
    }
    result.indices.assign(image.RasterBits, image.RasterBits + static_cast<std::size_t>(result.width) * result.height);
    result.ok = !result.table.empty() &&
                std::all_of(result.indices.begin(), result.indices.end(),
                            [&](std::uint8_t i) { return i < result.table.size(); });
  }
  DGifCloseFile(file, &error);
  return result;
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

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform_tests
