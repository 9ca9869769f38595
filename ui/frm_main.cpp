#include "ui/frm_main.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/pictures/picture_box_widget.h"
#include "ui/accessible_parts.h"
#include "ui/client_area.h"
#include "ui/focus_frame.h"
#include "ui/picture_surface.h"
#include "ui/texts.h"
#include "ui/view_scroll_bar.h"

namespace ui {
namespace {

constexpr int kFirstClientWidth = 312;
constexpr int kFirstClientHeight = 206;
constexpr int kBarThickness = 16;
// What an arrow key or one line of a wheel notch scrolls. The bars' own arrow buttons keep
// their step of one pixel.
constexpr int kLineStep = 20;
constexpr int kWheelNotch = 120;  // angle-delta units of one notch

// Wayland tells a client neither where its window is nor the desktop's work area: the
// output is all a screen reports. A window that would fill the output is kept this far
// inside it on each axis, as much as the common desktops' panels and docks take (GNOME's
// top bar, KDE's and weston's panel), so that it is not pushed partly off the output.
constexpr int kUnknownWorkAreaPercent = 90;

// On Wayland the compositor alone places windows: move() does nothing, and a window's
// position reads as the output's corner.
bool PlacesItsOwnWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The largest frame a window may take on `screen`, its decoration included.
QSize Room(const QScreen& screen) {
  const QSize available = screen.availableGeometry().size();
  if (PlacesItsOwnWindows()) return available;
  return available * kUnknownWorkAreaPercent / 100;
}

QIcon WindowIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48}) {
    icon.addFile(QStringLiteral(":/icons/lumikett-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

FrmMain::FrmMain(QWidget* parent)
    : QMainWindow(parent),
      client_area_(new ClientArea(this)),
      focus_frame_(new FocusFrame(this)),
      CDlgOpen(this),
      CDlgSave(this) {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(Text(TextId::kProgramName));
  setWindowIcon(WindowIcon());
  client_area_->setObjectName(QStringLiteral("ClientArea"));
  client_area_->setAccessibleName(Text(TextId::kPictureView));
  setCentralWidget(client_area_);

  PicClip = new platform::PictureBoxWidget(client_area_);
  PicClip->setObjectName(QStringLiteral("PicClip"));
  // The view takes the keys it scrolls with; the window handles them (keyPressEvent).
  PicClip->setFocusPolicy(Qt::StrongFocus);
  PicClip->setAccessibleName(ViewName(QSize()));
  PicClip->setAccessibleDescription(Text(TextId::kViewKeys));
  // The application workspace colour: the role Qt's own MDI area paints its background with.
  PicClip->SetBackColor(palette().color(QPalette::Dark).rgb());
  PicData = new PictureSurface(PicClip);
  PicData->setObjectName(QStringLiteral("PicData"));
  PicData->SetAutoSize(true);
  PicData->SetAutoRedraw(true);

  VSol = new ViewScrollBar(Qt::Vertical, client_area_);
  VSol->setObjectName(QStringLiteral("VSol"));
  VSol->resize(kBarThickness, VSol->height());
  HSol = new ViewScrollBar(Qt::Horizontal, client_area_);
  HSol->setObjectName(QStringLiteral("HSol"));
  HSol->resize(HSol->width(), kBarThickness);
  VSol->setAccessibleName(Text(TextId::kVerticalBar));
  HSol->setAccessibleName(Text(TextId::kHorizontalBar));
  for (QScrollBar* bar : {VSol, HSol}) {
    // Reached by Tab only: a click on a bar leaves the keys with the view.
    bar->setFocusPolicy(Qt::TabFocus);
    bar->setRange(0, 0);
  }
  setTabOrder(PicClip, VSol);
  setTabOrder(VSol, HSol);
  focus_frame_->Frame({PicClip, VSol, HSol});
  PicData->ScrollWith(HSol, VSol);
  setAcceptDrops(true);
  // valueChanged is both Change and Scroll: bars track the thumb while it is dragged.
  connect(HSol, &QScrollBar::valueChanged, this, &FrmMain::HSol_Change);
  connect(VSol, &QScrollBar::valueChanged, this, &FrmMain::VSol_Change);
  // The wheel anywhere over the view scrolls it, whichever part is under the pointer: what
  // the picture and the bars are handed, and what comes up from the view's other parts
  // (wheelEvent). Over a bar it moves that bar.
  connect(PicData, &PictureSurface::WheelTurned, this, [this](QWheelEvent* event) { Wheel(event, nullptr); });
  connect(HSol, &ViewScrollBar::WheelTurned, this, [this](QWheelEvent* event) { Wheel(event, HSol); });
  connect(VSol, &ViewScrollBar::WheelTurned, this, [this](QWheelEvent* event) { Wheel(event, VSol); });
  connect(client_area_, &ClientArea::Resized, this, &FrmMain::FrmMain_Resize);

  // Load: an empty PicData collapses to nothing at the origin, then the commands are set up.
  if (PicData->Picture().Type() == platform::PictureType::kNone) PicData->Move(0, 0, 0, 0);
  CreateCommands();
  menuBar()->setAccessibleName(Text(TextId::kMenuBar));

  // The menu bar sits above the client area; no position: the window system places us.
  resize(kFirstClientWidth, kFirstClientHeight + menuBar()->sizeHint().height());
  PicClip->setFocus();
}

FrmMain::~FrmMain() = default;

void FrmMain::FrmMain_Resize() {
  if (isMinimized()) return;

  // The picture boxes count in device pixels, the pixels of the picture itself, so that it is
  // shown sharp at any device pixel ratio; the bars and the client area are laid out in
  // logical pixels. The ratio converts between them here and nowhere else.
  const double ratio = devicePixelRatioF();
  // Each step stands alone: one the box refuses (a negative size, when the client area is
  // smaller than a bar) is skipped, and the next works with the sizes as they now are.
  PicClip->Move(0, 0, (client_area_->width() - VSol->width()) * ratio,
                (client_area_->height() - HSol->height()) * ratio);
  const int clip_width = static_cast<int>(std::lround(PicClip->Width() / ratio));
  const int clip_height = static_cast<int>(std::lround(PicClip->Height() / ratio));
  VSol->setGeometry(clip_width, 0, VSol->width(), clip_height);
  HSol->setGeometry(0, clip_height, clip_width, HSol->height());

  const auto fit = [](QScrollBar* bar, double picture_size, double viewport_size) {
    const long overflow = std::lround(picture_size - viewport_size);
    if (overflow < 1) {
      // Nothing to scroll: a range of 0, so the bar shows no old thumb, and the position
      // it pulls to 0 brings the picture back to the edge.
      bar->setEnabled(false);
      bar->setRange(0, 0);
      return;
    }
    // Lowering the maximum below the position pulls the position down, and valueChanged
    // moves the picture with it.
    bar->setMaximum(static_cast<int>(overflow));
    if (viewport_size >= 1) bar->setPageStep(static_cast<int>(viewport_size));
    bar->setEnabled(true);
  };
  fit(HSol, PicData->ScaleWidth(), PicClip->ScaleWidth());
  fit(VSol, PicData->ScaleHeight(), PicClip->ScaleHeight());
  PicData->ShowDragPointer();
}

void FrmMain::ShowFromTheCorner() {
  // The bars go to 0 with the picture, so that both show the same place and the next
  // scroll starts from the corner, not from where the old picture was.
  HSol->setValue(0);
  VSol->setValue(0);
  PicData->Move(0, 0);
  FrmMain_Resize();
  NameView();
}

void FrmMain::FitToPicture() {
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  const double ratio = devicePixelRatioF();
  // The picture box counts device pixels; the window is sized in logical ones.
  const QSize picture(static_cast<int>(std::ceil(PicData->PixelGeometry().width() / ratio)),
                      static_cast<int>(std::ceil(PicData->PixelGeometry().height() / ratio)));
  const QSize bars(VSol->width(), HSol->height());
  const QSize menu(0, menuBar()->sizeHint().height());
  // Before the window is first shown its frame is not known (0 here). A decoration Qt
  // draws itself (Wayland without server-side decorations) is known once show() returns,
  // and StartWith() fits the window again then; a window manager's frame, once the window
  // is on screen, and KeepOnScreen() takes it off.
  const QSize frame = frameGeometry().size() - size();
  const QSize room = Room(*screen) - frame - menu;
  const QSize client = (picture + bars).boundedTo(room).expandedTo(QSize(kFirstClientWidth, kFirstClientHeight));
  resize(client + menu);
}

void FrmMain::KeepOnScreen() {
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  QRect frame = frameGeometry();
  const QSize margins = frame.size() - size();
  const QSize least(kFirstClientWidth, kFirstClientHeight + menuBar()->sizeHint().height());
  const QSize inner = size().boundedTo(Room(*screen) - margins).expandedTo(least);
  // Where the compositor places the window, only its size is ours to keep.
  if (!PlacesItsOwnWindows()) {
    if (inner != size()) resize(inner);
    return;
  }
  if (available.contains(frame)) return;
  frame.setSize(inner + margins);
  // Moved only as far as it must be to lie on the screen; move() places the frame.
  // (A frame larger than the screen, at the least size, keeps to its top-left corner.)
  frame.moveLeft(std::max(available.left(), std::min(frame.left(), available.right() - frame.width() + 1)));
  frame.moveTop(std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height() + 1)));
  resize(inner);
  move(frame.topLeft());
}

void FrmMain::HSol_Change(int value) { PicData->SetLeft(-value); }
void FrmMain::VSol_Change(int value) { PicData->SetTop(-value); }

void FrmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Restoring a minimised window need not resize it, but the layout runs again all the same.
  if (event->type() == QEvent::WindowStateChange &&
      (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) && !isMinimized()) {
    FrmMain_Resize();
  }
}

void FrmMain::ScrollBy(QScrollBar* bar, int pixels) {
  if (bar->isEnabled()) bar->setValue(bar->value() + pixels);
}

int FrmMain::LineStep() const { return static_cast<int>(std::lround(kLineStep * devicePixelRatioF())); }

void FrmMain::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left: ScrollBy(HSol, -LineStep()); break;
    case Qt::Key_Right: ScrollBy(HSol, LineStep()); break;
    case Qt::Key_Up: ScrollBy(VSol, -LineStep()); break;
    case Qt::Key_Down: ScrollBy(VSol, LineStep()); break;
    case Qt::Key_PageUp: ScrollBy(VSol, -VSol->pageStep()); break;
    case Qt::Key_PageDown: ScrollBy(VSol, VSol->pageStep()); break;
    case Qt::Key_Home: ScrollBy(VSol, -VSol->value()); break;
    case Qt::Key_End: ScrollBy(VSol, VSol->maximum() - VSol->value()); break;
    default: QMainWindow::keyPressEvent(event); return;
  }
  event->accept();
}

bool FrmMain::Wheel(QWheelEvent* event, QScrollBar* on_bar) {
  const QPoint pixels = event->pixelDelta();
  const QPoint angle = event->angleDelta();
  const auto to_pixels = [&](int pixel_delta, int angle_delta) {
    // The bars count in device pixels; the wheel's pixel deltas are logical.
    if (!pixels.isNull()) return static_cast<int>(std::lround(pixel_delta * devicePixelRatioF()));
    return angle_delta * QApplication::wheelScrollLines() * LineStep() / kWheelNotch;
  };
  int dx = to_pixels(pixels.x(), angle.x());
  int dy = to_pixels(pixels.y(), angle.y());
  // Shift turns the wheel sideways; over a bar the wheel moves that bar.
  const bool sideways = (event->modifiers() & Qt::ShiftModifier) || on_bar == HSol;
  if (sideways && dx == 0) std::swap(dx, dy);
  if (on_bar == VSol && dy == 0) std::swap(dx, dy);
  if (dx == 0 && dy == 0) return false;
  // Wheel up or left shows what lies above or to the left.
  if (std::abs(dx) > std::abs(dy)) {
    ScrollBy(HSol, -dx);
  } else {
    ScrollBy(VSol, -dy);
  }
  event->accept();
  return true;
}

void FrmMain::wheelEvent(QWheelEvent* event) {
  if (!Wheel(event, nullptr)) QMainWindow::wheelEvent(event);
}

void FrmMain::NameView() { PicClip->setAccessibleName(ViewName(PicData->PixelGeometry().size())); }

}  // namespace ui
