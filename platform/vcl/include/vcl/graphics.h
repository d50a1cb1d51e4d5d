// Fonts, brushes, pens, canvases and pictures. Nothing is rendered: a
// canvas keeps the texts, fills and focus rectangles it is asked to draw,
// with the font or brush of the moment, for tests and the host program
// (vcl_standin::CanvasItems); text measurement follows one deterministic
// rule (TCanvas::TextWidth, see platform/vcl/README.md).
#pragma once

#include <functional>
#include <memory>

#include "vcl/object.h"
#include "vcl/types.h"

class TFont : public TObject {
 public:
  TFont();  // "MS Sans Serif", Height -11, PixelsPerInch of the screen
  UnicodeString ClassName() const override { return u"TFont"; }

  const UnicodeString& Name() const { return name_; }
  void SetName(const UnicodeString& name);
  // Height in pixels; negative = character height without internal leading
  // (the usual form). Size in points = -Height * 72 / PixelsPerInch, rounded.
  int Height() const { return height_; }
  void SetHeight(int height);
  int Size() const;
  void SetSize(int points);  // Height = -round(points * PixelsPerInch / 72)
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset charset) { charset_ = charset; }
  void Assign(const TFont* source);

  std::function<void(TObject* Sender)> OnChange;

 private:
  void Changed();
  UnicodeString name_;
  int height_;
  int pixelsPerInch_;
  TFontStyles style_;
  TColor color_ = clWindowText;
  TFontCharset charset_ = DEFAULT_CHARSET;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
class TBrush : public TObject {
 public:
  UnicodeString ClassName() const override { return u"TBrush"; }
  TColor Color() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle s) { style_ = s; }

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

class TPen : public TObject {
 public:
  UnicodeString ClassName() const override { return u"TPen"; }
  TColor Color() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  int Width() const { return width_; }
  void SetWidth(int w) { width_ = w; }

 private:
  TColor color_ = clBlack;
  int width_ = 1;
};

namespace vcl_detail {
struct CanvasRecord;  // what a canvas drew (vcl_standin::CanvasItems)
struct CanvasAccess;
}  // namespace vcl_detail

class TCanvas : public TObject {
 public:
  TCanvas();
  ~TCanvas() override;
  UnicodeString ClassName() const override { return u"TCanvas"; }

  TFont* Font() const { return font_; }
  TBrush* Brush() const { return brush_; }
  TPen* Pen() const { return pen_; }

  // The text metric (pixels), from the font's pixel height h (= |Height|):
  //   width  = floor(h * units / 8), units summed per character:
  //            2 for the narrow characters  i I j l . , ; : ' ! |  and space,
  //            7 for the wide characters  M W m w @,
  //            4 for every other character ("&" included).
  //   height = h + h / 4 (integer division), whatever the text.
  int TextWidth(const UnicodeString& text) const;
  int TextHeight(const UnicodeString& text) const;
  TSize TextExtent(const UnicodeString& text) const;

  // Drawing. Texts (TextOut; TextRect clipped to its rectangle) are kept
  // with the font's name, size, style and colour, fills with the brush's
  // colour, focus rectangles as they are; frames, rectangles and lines are
  // accepted and not kept.
  void TextOut(int x, int y, const UnicodeString& text);
  void TextRect(const TRect& rect, int x, int y, const UnicodeString& text);
  void FillRect(const TRect& rect);
  void FrameRect(const TRect& rect);
  void Rectangle(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void DrawFocusRect(const TRect& rect);
  HDC Handle() const { return nullptr; }

 private:
  friend struct vcl_detail::CanvasAccess;
  void KeepText(int x, int y, const UnicodeString& text, const TRect* clip);
  TFont* font_;
  TBrush* brush_;
  TPen* pen_;
  std::unique_ptr<vcl_detail::CanvasRecord> drawn_;
};

// Pictures are remembered by the file they came from; no pixels.
class TBitmap : public TObject {
 public:
  UnicodeString ClassName() const override { return u"TBitmap"; }
  int Width() const { return width_; }
  void SetWidth(int w) { width_ = w; }
  int Height() const { return height_; }
  void SetHeight(int h) { height_ = h; }
  void LoadFromFile(const UnicodeString& fileName) { fileName_ = fileName; }
  const UnicodeString& FileName() const { return fileName_; }
  bool Empty() const { return fileName_.IsEmpty() && width_ == 0 && height_ == 0; }

 private:
  int width_ = 0;
  int height_ = 0;
  UnicodeString fileName_;
};

class TPicture : public TObject {
 public:
  UnicodeString ClassName() const override { return u"TPicture"; }
  void LoadFromFile(const UnicodeString& fileName) { fileName_ = fileName; }
  const UnicodeString& FileName() const { return fileName_; }
  void Assign(const TPicture* source) { fileName_ = source ? source->fileName_ : UnicodeString(); }

 private:
  UnicodeString fileName_;
};
