// The memory the window's commands take on a large picture: the resident peak of this
// process while it runs Load GIF (LoadGifPicture) or Open (LoadPicture, then the picture
// handed to the box) into a picture box set up as the window's PicData, and paints the part a
// window shows, against the resident size just before. `save` is Load GIF followed by Save
// GIF of what the box then shows (WriteGifFile of its image) to OUT. Each run is one process,
// so its peak is its own.
//   window_memory load|open FILE
//   window_memory save FILE OUT
// Prints one line: the command, the seconds it took, the resident size before, the peak, and
// the picture's size; exits 1 when the command fails.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "codec/gif_writer.h"
#include "codec/load_gif_picture.h"
#include "platform/pictures/picture_box_widget.h"
#include "platform/pictures/picture_loader.h"

namespace {

// VmRSS (resident now) or VmHWM (the resident peak) of this process, in KiB.
long StatusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field) + 1, nullptr, 10);
  }
  return -1;
}

// Restarts VmHWM at the resident size now (Linux 4.0 and later).
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const bool save = argc == 4 && std::strcmp(argv[1], "save") == 0;
  if (!save && (argc != 3 || (std::strcmp(argv[1], "load") != 0 && std::strcmp(argv[1], "open") != 0))) {
    std::fprintf(stderr, "usage: window_memory load|open FILE\n       window_memory save FILE OUT\n");
    return 2;
  }
  const bool load = save || std::strcmp(argv[1], "load") == 0;
  const std::string path = argv[2];

  // PicClip holding PicData, as FrmMain sets them up.
  platform::PictureBoxWidget clip;
  clip.resize(1280, 800);
  platform::PictureBoxWidget* data = new platform::PictureBoxWidget(&clip);
  data->SetAutoSize(true);
  data->SetAutoRedraw(true);
  QImage screen(1280, 800, QImage::Format_RGB32);
  clip.render(&screen);

  ResetPeak();
  const long before = StatusKib("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  bool done;
  if (load) {
    done = gif::LoadGifPicture(path, *data);
  } else {
    platform::Picture picture;
    platform::PictureLoadError error;
    // As Open hands it over: the picture is no longer the caller's.
    done = platform::LoadPicture(path, picture, error) && data->TakePicture(std::move(picture));
  }
  // What a window shows of it: the top-left corner, painted from the persistent image.
  if (done) clip.render(&screen);
  if (done && save) done = gif::WriteGifFile(data->Image(), argv[3]);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peak = StatusKib("VmHWM:");
  const QSize size = data->Backing().Size();
  std::printf("%s %.3f s, resident before %ld KiB, peak %ld KiB, picture %dx%d\n", argv[1], seconds, before, peak,
              size.width(), size.height());
  return done ? 0 : 1;
}
