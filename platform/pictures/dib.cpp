#include "platform/pictures/dib.h"

#include <QImage>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/bitmap/bitmap_info.h"
#include "platform/pictures/qt_device_context.h"
#include "platform/pictures/qt_picture.h"
#include "quantiser/colour_quantiser.h"

namespace platform {
namespace {

// The header of an 8-bit bottom-up buffer that carries all 256 palette entries, or nothing.
std::optional<BitmapInfoHeader> EightBitHeader(std::span<const std::uint8_t> bitmapInfo) {
  const std::optional<BitmapInfoHeader> header = ReadBitmapInfoHeader(bitmapInfo);
  if (!header || !IsEightBitBottomUp(*header) || bitmapInfo.size() < kBitmapInfoSize) return std::nullopt;
  return header;
}

RgbQuad Quad(QRgb colour) {
  return {static_cast<std::uint8_t>(qBlue(colour)), static_cast<std::uint8_t>(qGreen(colour)),
          static_cast<std::uint8_t>(qRed(colour)), 0};
}

// The bytes of each row past `width` belong to no pixel: 0, as in a fresh buffer.
void ClearPadding(int width, int height, std::int64_t stride, std::span<std::uint8_t> pixels) {
  for (int y = 0; y < height && stride > width; ++y) {
    std::memset(pixels.data() + y * stride + width, 0, static_cast<std::size_t>(stride - width));
  }
}

// Top-down rows of `width` indices each, `row_length` apart, into the bottom-up buffer.
void PutRows(const std::uint8_t* rows, std::ptrdiff_t row_length, int width, int height, std::int64_t stride,
             std::span<std::uint8_t> pixels) {
  for (int y = 0; y < height; ++y) {
    std::memcpy(pixels.data() + (height - 1 - y) * stride, rows + y * row_length, static_cast<std::size_t>(width));
  }
  ClearPadding(width, height, stride, pixels);
}

// Swaps the first and the last row, and so on inwards: bottom-up rows become top-down and
// back again.
void TurnRows(std::uint8_t* rows, int width, int height, std::int64_t stride) {
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(rows + top * stride, rows + top * stride + width, rows + bottom * stride);
  }
}

// The rows of the images DrawDib made from a pixel array it took over, while they live.
// Those are known to be writable memory of the program's own at the bitmap's stride, where an
// image Qt made may share read-only memory; a loan writes only to them.
class TakenRows {
 public:
  void Add(const void* rows) {
    const std::lock_guard lock(mutex_);
    rows_.insert(rows);
  }
  void Remove(const void* rows) {
    const std::lock_guard lock(mutex_);
    rows_.erase(rows);
  }
  bool Contains(const void* rows) {
    const std::lock_guard lock(mutex_);
    return rows_.contains(rows);
  }

 private:
  std::mutex mutex_;  // images are freed on whichever thread drops the last copy
  std::unordered_set<const void*> rows_;
};

TakenRows& Taken() {
  static TakenRows* const taken = new TakenRows;  // never destroyed: images may outlive main
  return *taken;
}

// The rows of a buffer DrawDib can draw.
struct DrawableRows {
  int width;
  int height;
  std::int64_t stride;
};

// The rows of a buffer DrawDib can draw, holding `pixel_bytes` of rows, or nothing.
std::optional<DrawableRows> Drawable(std::span<const std::uint8_t> bitmapInfo, std::size_t pixel_bytes) {
  const std::optional<BitmapInfoHeader> header = EightBitHeader(bitmapInfo);
  if (!header || header->biWidth == 0 || header->biHeight == 0) return std::nullopt;
  const std::int64_t stride = RowStride(header->biWidth, 8);
  if (static_cast<std::int64_t>(pixel_bytes) < stride * header->biHeight) return std::nullopt;
  return DrawableRows{header->biWidth, header->biHeight, stride};
}

// All 256 entries, so an index past the file's colour table takes the zeroed entry: black.
QList<QRgb> ColourTable(std::span<const std::uint8_t> bitmapInfo) {
  QList<QRgb> table(kPaletteEntries);
  const std::uint8_t* quads = bitmapInfo.data() + kBitmapInfoHeaderSize;
  for (int i = 0; i < kPaletteEntries; ++i) table[i] = qRgb(quads[4 * i + 2], quads[4 * i + 1], quads[4 * i]);
  return table;
}

// The top-down 8-bit image of the buffer, drawn with the buffer's palette.
bool DrawIndexed(DeviceContext& target, int x, int y, std::span<const std::uint8_t> bitmapInfo, QImage& image) {
  image.setColorTable(ColourTable(bitmapInfo));
  return target.DrawImage(image, QPoint(x, y));
}

}  // namespace

bool RenderPictureAsDib(const Picture& picture, std::span<std::uint8_t> bitmapInfo, std::span<std::uint8_t> pixels) {
  const std::optional<BitmapInfoHeader> header = EightBitHeader(bitmapInfo);
  const QImage source = ImageOf(picture);
  if (!header || source.isNull() || header->biWidth != source.width() || header->biHeight != source.height()) {
    return false;
  }
  const int width = source.width();
  const int height = source.height();
  const std::int64_t stride = RowStride(width, 8);
  if (static_cast<std::int64_t>(pixels.size()) < stride * height) return false;

  RgbQuad palette[kPaletteEntries] = {};
  try {
    if (IsPalettised(source)) {
      // The picture's own palette and indices: a GIF loaded and saved again is the same file.
      const QImage indexed = source.convertToFormat(QImage::Format_Indexed8);
      if (indexed.isNull()) return false;
      const QList<QRgb> table = indexed.colorTable();
      for (qsizetype i = 0; i < table.size() && i < kPaletteEntries; ++i) palette[i] = Quad(table[i]);
      PutRows(indexed.constBits(), indexed.bytesPerLine(), width, height, stride, pixels);
    } else {
      const bool direct = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
      const QImage rgb = direct ? source : source.convertToFormat(QImage::Format_ARGB32);
      if (rgb.isNull()) return false;
      // Straight into the bottom-up rows: a large picture holds no second 8-bit copy. On
      // every core the process may use (Save GIF is waited for), with the same result as on
      // one; a thread for every 64 Ki pixels at most, as starting one costs more than less.
      std::uint8_t* const top = pixels.data() + (height - 1) * stride;
      const int threads = static_cast<int>(
          std::min<std::int64_t>(QThread::idealThreadCount(), std::int64_t{width} * height / 65536 + 1));
      const std::vector<std::uint32_t> colours =
          quantiser::QuantiseColoursInto(reinterpret_cast<const std::uint32_t*>(rgb.constBits()), width, height,
                                         rgb.bytesPerLine() / 4, {top, -stride}, threads);
      if (colours.size() > kPaletteEntries) return false;
      for (std::size_t i = 0; i < colours.size(); ++i) palette[i] = Quad(colours[i]);
      ClearPadding(width, height, stride, pixels);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::memcpy(bitmapInfo.data() + kBitmapInfoHeaderSize, palette, sizeof palette);
  return true;
}

DibLoan::DibLoan(DibLoan&& other) noexcept
    : picture_(std::move(other.picture_)),
      rows_(std::exchange(other.rows_, nullptr)),
      width_(other.width_),
      height_(other.height_),
      stride_(other.stride_) {}

DibLoan::~DibLoan() {
  if (rows_ != nullptr) TurnRows(rows_, width_, height_, stride_);
}

std::span<const std::uint8_t> DibLoan::Rows() const {
  return {rows_, rows_ == nullptr ? 0 : static_cast<std::size_t>(stride_ * height_)};
}

DibLoan LendPictureAsDib(const Picture& picture, std::span<std::uint8_t> bitmapInfo) {
  DibLoan loan;
  const std::optional<BitmapInfoHeader> header = EightBitHeader(bitmapInfo);
  const QImage source = ImageOf(picture);
  if (!header || source.format() != QImage::Format_Indexed8 || header->biWidth != source.width() ||
      header->biHeight != source.height() || source.bytesPerLine() != RowStride(source.width(), 8) ||
      !Taken().Contains(source.constBits())) {
    return loan;
  }
  // The palette as RenderPictureAsDib gives it: the image's entries, the rest 0.
  RgbQuad palette[kPaletteEntries] = {};
  const QList<QRgb> table = source.colorTable();
  for (qsizetype i = 0; i < table.size() && i < kPaletteEntries; ++i) palette[i] = Quad(table[i]);
  std::memcpy(bitmapInfo.data() + kBitmapInfoHeaderSize, palette, sizeof palette);
  loan.picture_ = picture;
  // The array's own pointer: bits() would copy the rows while the box shares them.
  loan.rows_ = const_cast<std::uint8_t*>(source.constBits());
  loan.width_ = source.width();
  loan.height_ = source.height();
  loan.stride_ = source.bytesPerLine();
  TurnRows(loan.rows_, loan.width_, loan.height_, loan.stride_);
  return loan;
}

bool DrawDib(DeviceContext& target, int x, int y, std::span<const std::uint8_t> bitmapInfo,
             std::span<const std::uint8_t> pixels) {
  const std::optional<DrawableRows> rows = Drawable(bitmapInfo, pixels.size());
  if (!rows) return false;
  const auto [width, height, stride] = *rows;
  QImage image(width, height, QImage::Format_Indexed8);
  if (image.isNull()) return false;
  for (int row = 0; row < height; ++row) {
    std::memcpy(image.scanLine(row), pixels.data() + (height - 1 - row) * stride, static_cast<std::size_t>(width));
  }
  return DrawIndexed(target, x, y, bitmapInfo, image);
}

bool DrawDib(DeviceContext& target, int x, int y, std::span<const std::uint8_t> bitmapInfo, PixelArray&& pixels) {
  const std::optional<DrawableRows> rows = Drawable(bitmapInfo, pixels.size());
  if (!rows) return false;
  const auto [width, height, stride] = *rows;
  TurnRows(pixels.data(), width, height, stride);
  // Rows a multiple of 4 bytes long, from an allocation aligned for any type, as QImage
  // needs them; the image frees them when its last copy goes.
  auto* held = new PixelArray(std::move(pixels));
  QImage image(
      held->data(), width, height, stride, QImage::Format_Indexed8,
      [](void* array) {
        auto* taken = static_cast<PixelArray*>(array);
        Taken().Remove(taken->data());
        delete taken;
      },
      held);
  if (image.isNull()) {
    delete held;
    return false;
  }
  Taken().Add(held->data());
  return DrawIndexed(target, x, y, bitmapInfo, image);
}

}  // namespace platform
