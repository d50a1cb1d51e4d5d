/*
 * Keeps an image list as the file names of its bitmaps, and gives the image control a picture that
 * it owns and deletes.
 */
#include "vcl/image_list.h"

#include "vcl/exception.h"
#include "vcl/sysutils.h"

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
TCustomImageList::~TCustomImageList() = default;

// Returns the new index. A null image still takes a place, with an empty name, and the mask is
// ignored.
int TCustomImageList::Add(const TBitmap* image, const TBitmap* /*mask*/) {
  images_.push_back(image != nullptr ? image->FileName() : UnicodeString());
  return Count() - 1;
}

// Images after the deleted one move down by one index.
void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  images_.erase(images_.begin() + index);
}

void TCustomImageList::Clear() { images_.clear(); }

UnicodeString TCustomImageList::ImageFile(int index) const {
  if (index < 0 || index >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  return images_[static_cast<size_t>(index)];
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(new TPicture) {
  SetBoundsQuietly(0, 0, 105, 105);
}

TImage::~TImage() { delete picture_; }
