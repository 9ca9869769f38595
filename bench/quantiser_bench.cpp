// Save GIF's colour reduction on a 4096x3072 photograph: a 2x2 collage of scikit-image's
// sample photos (python3-skimage), each scaled up smoothly to fill its quarter, as a camera
// picture would be. Beside it the reduction plus the LZW encode, as Save GIF runs them, and
// the lossless path for a picture that already has 256 colours.
//
// The photos are found as the tests find them (tests/support/sample_photos.h).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "codec/image_buffer.h"
#include "codec/lzw_encoder.h"
#include "platform/streams/byte_stream.h"
#include "quantiser/colour_quantiser.h"
#include "tests/support/sample_photos.h"

namespace {

std::string missing_photos;  // what is missing when a photo is, for the skip message

// Null when a photo is missing.
QImage PhotoCollage(int width, int height) {
  // Two of the photos carry an sRGB profile libpng calls incorrect; its warning is noise here.
  QLoggingCategory::setFilterRules("qt.gui.imageio=false");
  const char* names[] = {"astronaut.png", "coffee.png", "chelsea.png", "motorcycle_left.png"};
  QImage collage(width, height, QImage::Format_RGB32);
  QPainter painter(&collage);
  const int tile_width = width / 2, tile_height = height / 2;
  for (int i = 0; i < 4; ++i) {
    const std::string path = testing_support::SamplePhotoPath(names[i], missing_photos);
    const QImage photo(QString::fromStdString(path));
    if (photo.isNull()) {
      if (missing_photos.empty()) missing_photos = "Qt cannot read " + path;
      return {};
    }
    const QImage filled =
        photo.scaled(tile_width, tile_height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect middle((filled.width() - tile_width) / 2, (filled.height() - tile_height) / 2, tile_width, tile_height);
    painter.drawImage(QPoint(i % 2 * tile_width, i / 2 * tile_height), filled, middle);
  }
  return collage;
}

const QImage& Photo() {
  static const QImage photo = PhotoCollage(4096, 3072);
  return photo;
}

void Quantise(benchmark::State& state, const QImage& picture, int threads = 1) {
  if (picture.isNull()) {
    state.SkipWithError(missing_photos.c_str());
    return;
  }
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(picture.constBits());
  const std::ptrdiff_t stride = picture.bytesPerLine() / 4;
  for (auto _ : state) {
    quantiser::QuantisedImage result =
        quantiser::QuantiseColours(pixels, picture.width(), picture.height(), stride, threads);
    benchmark::DoNotOptimize(result.indices.data());
  }
  state.SetItemsProcessed(state.iterations() * picture.width() * picture.height());
  state.counters["pixels"] = static_cast<double>(picture.width()) * picture.height();
}

// On 1, 2, 4 and all the machine's threads.
void BM_QuantisePhoto(benchmark::State& state) { Quantise(state, Photo(), static_cast<int>(state.range(0))); }
BENCHMARK(BM_QuantisePhoto)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What Save GIF does with the photo: reduce it, lay the indices out as the bottom-up image
// buffer and LZW-encode it into memory.
void BM_QuantiseAndEncodePhoto(benchmark::State& state) {
  const QImage& photo = Photo();
  if (photo.isNull()) {
    state.SkipWithError(missing_photos.c_str());
    return;
  }
  const int width = photo.width(), height = photo.height();
  const auto stride = static_cast<std::size_t>(gif::RowStride(width, 8));
  gif::BitmapInfo info = gif::EightBitBitmapInfo(width, height);
  std::vector<std::uint8_t> rows(stride * height);
  platform::MemorySink sink;
  for (auto _ : state) {
    const quantiser::QuantisedImage result =
        quantiser::QuantiseColours(reinterpret_cast<const std::uint32_t*>(photo.constBits()), width, height,
                                   photo.bytesPerLine() / 4, static_cast<int>(std::thread::hardware_concurrency()));
    for (std::size_t k = 0; k < result.palette.size(); ++k) {
      const std::uint32_t c = result.palette[k];
      info.bmiColors[k] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c >> 16), 0};
    }
    for (int y = 0; y < height; ++y) {
      std::copy_n(&result.indices[static_cast<std::size_t>(y) * width], width, &rows[(height - 1 - y) * stride]);
    }
    sink.Clear();
    gif::GifImageDescriptor image{};
    const gif::GifScreenDescriptor screen{static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0xF7,
                                          0, 0};
    if (!gif::EncodeGifImage(gif::AsBytes(info), rows, sink, image, screen)) {
      state.SkipWithError("the encoder refused the image buffer");
      return;
    }
    benchmark::DoNotOptimize(sink.Bytes().data());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_QuantiseAndEncodePhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

// Already 256 colours (Qt's own cube conversion of the same photo): the palette is kept.
void BM_QuantiseFewColours(benchmark::State& state) {
  static const QImage few = [] {
    const QImage& photo = Photo();
    if (photo.isNull()) return QImage();
    return photo.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither).convertToFormat(QImage::Format_RGB32);
  }();
  Quantise(state, few);
}
BENCHMARK(BM_QuantiseFewColours)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
