#include "codec/load_gif_picture.h"

#include <utility>

#include "codec/gif_reader.h"
#include "codec/image_buffer.h"
#include "platform/pictures/dib.h"

namespace gif {

bool LoadGifPicture(const std::string& path, platform::PictureBox& pictureBox) {
  GifReadResult result;
  return LoadGifPicture(path, pictureBox, result);
}

bool LoadGifPicture(const std::string& path, platform::PictureBox& pictureBox, GifReadResult& result) {
  BitmapInfo info = EmptyBitmapInfo();
  PixelArray pixels;
  if (!ReadGifFile(path, AsBytes(info), pixels, result)) return false;

  // The move below is in pixels whatever unit the container works in.
  platform::PictureContainer* container = pictureBox.Container();
  const platform::ScaleUnit saved_unit = container != nullptr ? container->ScaleMode() : platform::ScaleUnit::kPixels;
  if (container != nullptr) container->SetScaleMode(platform::ScaleUnit::kPixels);
  // Without a border the outer size is the image's size.
  const std::int16_t saved_border = pictureBox.BorderStyle();
  pictureBox.SetBorderStyle(platform::kBorderNone);
  const bool saved_auto_redraw = pictureBox.AutoRedraw();
  pictureBox.SetAutoRedraw(true);

  const std::int32_t width = info.bmiHeader.biWidth;
  const std::int32_t height = info.bmiHeader.biHeight;
  const double left = pictureBox.Left(), top = pictureBox.Top();
  const double old_width = pictureBox.Width(), old_height = pictureBox.Height();
  pictureBox.Move(left, top, width, height);
  // A picture that cannot be drawn (no memory for it) would leave an empty box to be shown
  // and later saved as if it were the file: that is a failed load, with the box put back.
  // The box takes the decoded rows over, so a large picture is held once.
  const bool drawn =
      platform::DrawDib(pictureBox.hDC(), 0, 0, AsBytes(info), std::move(pixels)) || width == 0 || height == 0;
  if (!drawn) pictureBox.Move(left, top, old_width, old_height);

  pictureBox.SetBorderStyle(saved_border);
  if (container != nullptr) container->SetScaleMode(saved_unit);
  if (!drawn) {
    pictureBox.SetAutoRedraw(saved_auto_redraw);
    result.failure = GifReadFailure::kOutOfMemory;
    return false;
  }
  pictureBox.Refresh();
  return true;
}

}  // namespace gif
