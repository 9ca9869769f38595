#include "codec/load_gif_picture.h"

#include <vector>

#include "codec/gif_reader.h"
#include "codec/image_buffer.h"
#include "platform/dib.h"

namespace gif {

bool LoadGifPicture(const std::string& path, platform::PictureBox& pictureBox) {
  BitmapInfo info = EmptyBitmapInfo();
  std::vector<std::uint8_t> pixels;
  if (!ReadGifFile(path, AsBytes(info), pixels)) return false;

  // The move below is in pixels whatever unit the container works in.
  platform::PictureContainer* container = pictureBox.Container();
  const platform::ScaleUnit saved_unit =
      container != nullptr ? container->ScaleMode() : platform::ScaleUnit::kPixels;
  if (container != nullptr) container->SetScaleMode(platform::ScaleUnit::kPixels);
  // Without a border the outer size is the image's size.
  const std::int16_t saved_border = pictureBox.BorderStyle();
  pictureBox.SetBorderStyle(platform::kBorderNone);
  const bool saved_auto_redraw = pictureBox.AutoRedraw();
  pictureBox.SetAutoRedraw(true);

  const std::int32_t width = info.bmiHeader.biWidth;
  const std::int32_t height = info.bmiHeader.biHeight;
  // A box that cannot take the image's size (no memory for its backing image) would show and
  // save a cut picture: that is a failed load, with the settings put back.
  const bool moved = pictureBox.Move(pictureBox.Left(), pictureBox.Top(), width, height);
  if (moved) platform::DrawDib(pictureBox.hDC(), 0, 0, AsBytes(info), pixels);

  pictureBox.SetBorderStyle(saved_border);
  if (container != nullptr) container->SetScaleMode(saved_unit);
  if (!moved) {
    pictureBox.SetAutoRedraw(saved_auto_redraw);
    return false;
  }
  pictureBox.Refresh();
  return true;
}

}  // namespace gif
