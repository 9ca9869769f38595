// A picture object as the codec and the window pass it around: what kind of picture it is
// and the bitmap behind it. The contents are the platform's (a Qt image); this side only
// names them, so the codec can hold and describe a picture without knowing Qt.
#pragma once

#include <memory>

namespace platform {

// The numbers a picture's type reports. Only a bitmap can be saved as GIF; the others stay
// distinguishable so that the writer can refuse them.
enum class PictureType : int {
  kNone = 0,
  kBitmap = 1,
  kMetafile = 2,
  kIcon = 3,
};

// Cheap to copy: copies share the same immutable contents.
class Picture {
 public:
  struct Contents;  // defined by the platform implementation

  Picture() = default;  // a picture of type none
  explicit Picture(std::shared_ptr<const Contents> contents);

  PictureType Type() const;
  // The bitmap's size in pixels; 0 for a picture without one.
  int Width() const;
  int Height() const;

  const struct Contents* Held() const { return contents_.get(); }

 private:
  std::shared_ptr<const Contents> contents_;
};

}  // namespace platform
