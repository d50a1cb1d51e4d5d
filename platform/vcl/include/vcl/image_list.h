// Images and image lists: remembered, not drawn.
#pragma once

#include <vector>

#include "vcl/control.h"
#include "vcl/graphics.h"

// Keeps image data as descriptions instead of pixels: the list holds one string per image and a
// nominal size, while the image control holds a picture object and display flags. An image is
// known by its position in the list.
class TCustomImageList : public TComponent {
 public:
  explicit TCustomImageList(TComponent* AOwner);
  ~TCustomImageList() override;
  UnicodeString ClassName() const override { return u"TCustomImageList"; }
  int Width() const { return width_; }
  void SetWidth(int w) { width_ = w; }
  int Height() const { return height_; }
  void SetHeight(int h) { height_ = h; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Keeps a copy of the image's description; returns its index.
  int Add(const TBitmap* image, const TBitmap* mask);
  void Delete(int index);
  void Clear();
  // The file an image came from ("" when built in code).
  UnicodeString ImageFile(int index) const;

 private:
  // The size belongs to the whole list; changing it leaves the stored entries untouched.
  int width_ = 16;
  int height_ = 16;
  // Erasing a vector element moves later ones down: with three entries, erasing index 0 turns
  // index 2 into 1, so saved indexes go stale.
  std::vector<UnicodeString> images_;
};

class TImageList : public TCustomImageList {
 public:
  using TCustomImageList::TCustomImageList;
  UnicodeString ClassName() const override { return u"TImageList"; }
};

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  UnicodeString ClassName() const override { return u"TImage"; }
  TPicture* Picture() const { return picture_; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool s) { stretch_ = s; }
  bool Center() const { return center_; }
  void SetCenter(bool c) { center_ = c; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t) { transparent_ = t; }

 private:
  // Picture() hands out this pointer, so callers change the image through the object itself.
  TPicture* picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool transparent_ = false;
};
