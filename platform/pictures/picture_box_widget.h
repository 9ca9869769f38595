// A picture box on Qt Widgets: a child widget with a border, a persistent backing image it
// repaints from (one image pixel per device pixel, never scaled), an inner area that holds
// and clips child controls, and positions in its container's unit.
//
// A box's pixel is a device pixel, the unit a picture's own pixels are in: a picture of
// 300 x 200 pixels makes a box of 300 x 200 pixels at any device pixel ratio, shown sharp,
// and positions are exact to the device pixel. The widget's logical geometry follows from
// that; at a ratio of 1 the two are the same.
#pragma once

#include <QColor>
#include <QWidget>

#include "platform/pictures/backing_image.h"
#include "platform/pictures/picture_box.h"
#include "platform/pictures/qt_device_context.h"

namespace platform {

class PictureBoxWidget : public QWidget, public PictureBox {
  Q_OBJECT

 public:
  // A box created inside another box goes into that box's inner area, and that box is its
  // Container. Any other parent that is a PictureContainer is the container too.
  explicit PictureBoxWidget(QWidget* parent = nullptr);
  ~PictureBoxWidget() override;

  // PictureContainer: the unit of this box's children and of its inner size.
  ScaleUnit ScaleMode() const override { return scale_mode_; }
  void SetScaleMode(ScaleUnit unit) override { scale_mode_ = unit; }

  // PictureBox
  PictureContainer* Container() const override;
  platform::Picture Picture() const override { return picture_; }
  bool SetPicture(const platform::Picture& picture) override;
  bool AutoSize() const override { return auto_size_; }
  void SetAutoSize(bool on) override;
  platform::Picture Image() const override;
  // SetPicture, taking the picture over so that a large one is held once: a translucent
  // 32-bit picture that fills the box is composed over the back colour in its own pixels
  // (in a copy of them while anyone else holds them), and Picture() is then the picture as
  // composed, its transparency gone. Any other is assigned as SetPicture does. What is left
  // of `picture` is not to be used.
  bool TakePicture(platform::Picture&& picture);
  bool Move(double left, double top) override;
  bool Move(double left, double top, double width, double height) override;
  double Left() const override;
  double Top() const override;
  void SetLeft(double left) override;
  void SetTop(double top) override;
  double Width() const override;
  double Height() const override;
  double ScaleWidth() const override;
  double ScaleHeight() const override;
  std::int16_t BorderStyle() const override { return border_style_; }
  bool SetBorderStyle(std::int16_t style) override;
  bool AutoRedraw() const override { return auto_redraw_; }
  void SetAutoRedraw(bool on) override { auto_redraw_ = on; }
  DeviceContext& hDC() override;
  void Refresh() override;

  // Qt side.
  // Where child controls go: the inner area, which clips them.
  QWidget* ClientArea() const { return client_area_; }
  QRgb BackColor() const { return backing_.Background(); }
  // Clears the backing image to the colour and paints the assigned picture again.
  bool SetBackColor(QRgb colour);
  const BackingImage& Backing() const { return backing_; }
  // The inner area in the box's pixels, from its outer top-left corner.
  QRect InnerRect() const;
  // The outer rectangle in the box's pixels, in its parent's inner area.
  QRect PixelGeometry() const { return pixel_geometry_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class BoxDeviceContext;

  int BorderWidth() const;
  ScaleUnit ContainerUnit() const;
  // Sets the outer geometry in pixels, with the backing image following the inner size.
  void SetPixelGeometry(const QRect& outer);
  // Places the widget where pixel_geometry_ says, at the current device pixel ratio.
  void ApplyGeometry();
  void FollowInnerSize();
  bool DrawIntoBox(const QImage& image, QPoint at);
  // Assigns the image, with `take` its pixels taken over where they can be, and remembers
  // `picture` as the one assigned unless it is null.
  bool Show(QImage& image, bool take, const platform::Picture* picture);

  QWidget* client_area_;
  QRect pixel_geometry_{0, 0, 0, 0};
  // Where the box's pixel origin lies inside the widget, in device pixels: a position that
  // falls between two logical pixels is made up for when painting.
  QPointF device_shift_{0, 0};
  bool applying_geometry_ = false;
  std::unique_ptr<BoxDeviceContext> device_context_;
  BackingImage backing_;
  QImage transient_;  // drawn while AutoRedraw was off: shown until the next repaint only
  platform::Picture picture_;
  ScaleUnit scale_mode_ = ScaleUnit::kPixels;
  std::int16_t border_style_ = kBorderNone;
  bool auto_redraw_ = false;
  bool auto_size_ = false;
};

}  // namespace platform
