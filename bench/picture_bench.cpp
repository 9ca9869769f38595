// Load GIF and Save GIF as the window runs them, beside what Qt's own reader does with the
// same files. Needs no display: Qt runs on its offscreen platform here.
//
//   load/NAME/lumikett   LoadGifPicture: our reader and decoder, drawn into a picture box
//   load/NAME/qt_reader  QImageReader on the same file, the reader Open uses
//   load/NAME/qt_open    Open as a whole: LoadPicture, then the picture assigned to a box
//   save/NAME/lumikett   WriteGifFile of a true-colour photo: 256 colours, encode, file
//
// The save input is save_photo_4096x3072.png in the input folder (run.sh makes it).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_inputs.h"
#include "codec/gif_writer.h"
#include "codec/load_gif_picture.h"
#include "platform/pictures/picture_box_widget.h"
#include "platform/pictures/picture_loader.h"
#include "platform/pictures/qt_picture.h"
#include "tests/support/corpus.h"

namespace {

using bench::Input;

void CountPixels(benchmark::State& state, std::int64_t pixels) {
  state.counters["Mpx/s"] =
      benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void LoadOurs(benchmark::State& state, const Input& input) {
  platform::PictureBoxWidget box;
  for (auto _ : state) {
    if (!gif::LoadGifPicture(input.path, box)) state.SkipWithError("LoadGifPicture failed");
  }
  CountPixels(state, input.PixelCount());
}

void LoadQtReader(benchmark::State& state, const Input& input) {
  const QString path = QString::fromStdString(input.path);
  for (auto _ : state) {
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) state.SkipWithError("QImageReader failed");
    benchmark::DoNotOptimize(image.constBits());
  }
  CountPixels(state, input.PixelCount());
}

void LoadQtOpen(benchmark::State& state, const Input& input) {
  platform::PictureBoxWidget box;
  box.SetAutoSize(true);
  for (auto _ : state) {
    platform::Picture picture;
    platform::PictureLoadError error;
    if (!platform::LoadPicture(input.path, picture, error) || !box.SetPicture(picture)) {
      state.SkipWithError("Open failed");
    }
  }
  CountPixels(state, input.PixelCount());
}

void SaveOurs(benchmark::State& state, const QImage& photo, const std::string& out) {
  const platform::Picture picture = platform::BitmapPicture(photo);
  for (auto _ : state) {
    if (!gif::WriteGifFile(picture, out)) state.SkipWithError("WriteGifFile failed");
  }
  CountPixels(state, std::int64_t{photo.width()} * photo.height());
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  const std::string folder = bench::InputFolder();
  const std::vector<Input> inputs = bench::LoadInputs(folder);
  for (const Input& input : inputs) {
    benchmark::RegisterBenchmark(("load/" + input.name + "/lumikett").c_str(), LoadOurs, input)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("load/" + input.name + "/qt_reader").c_str(), LoadQtReader, input)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("load/" + input.name + "/qt_open").c_str(), LoadQtOpen, input)
        ->Unit(benchmark::kMillisecond);
  }

  const std::string photo_path = folder + "/save_photo_4096x3072.png";
  const QImage photo(QString::fromStdString(photo_path));
  // A folder of this run's own: benchmarks of other checkouts may save at the same time.
  const testing_support::TemporaryFolder scratch;
  const std::string out = scratch.File("saved.gif");
  if (photo.isNull()) {
    std::fprintf(stderr, "no %s: Save GIF is not measured\n", photo_path.c_str());
  } else {
    benchmark::RegisterBenchmark("save/photo_4096x3072/lumikett", SaveOurs, photo, out)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
