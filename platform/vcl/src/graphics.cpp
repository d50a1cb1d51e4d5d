/*
 * Models fonts and a canvas that records drawing. Font setters fire OnChange through Changed when
 * a value differs, which is how owners keep copies in step. Text is measured with a fixed table of
 * character widths scaled by the font height, so the result does not depend on installed fonts.
 * Text, fills and focus rectangles are appended to drawn_, and CanvasItems and ClearCanvasItems
 * read and empty that record.
 */
#include "vcl/graphics.h"

#include <windows.h>
#include <vcl_standin.h>

#include <cmath>
#include <cstdlib>

#include "canvas_record.h"

namespace {

int ScreenPixelsPerInch() {
  HDC dc = GetDC(nullptr);
  const int ppi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  // Size and SetSize divide or multiply by this value, so a device that reports none gets 96.
  return ppi > 0 ? ppi : 96;
}

// Widths are counted in eighths of the font height: a normal character takes 4/8, half the height.
constexpr int kNarrowUnits = 2;
constexpr int kNormalUnits = 4;
constexpr int kWideUnits = 7;
constexpr int kUnitsPerHeight = 8;

int UnitsOf(char16_t c) {
  switch (c) {
    case u'i': case u'I': case u'j': case u'l': case u'.': case u',': case u';': case u':':
    case u'\'': case u'!': case u'|': case u' ':
      return kNarrowUnits;
    case u'M': case u'W': case u'm': case u'w': case u'@':
      return kWideUnits;
    default:
      return kNormalUnits;
  }
}

}  // namespace

// ---- TFont ---------------------------------------------------------------------------

TFont::TFont() : name_(u"MS Sans Serif"), height_(-11), pixelsPerInch_(ScreenPixelsPerInch()) {}

void TFont::SetName(const UnicodeString& name) {
  if (name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}

// Heights are stored negative and converted at 72 points to the inch. At 96 pixels per inch,
// height -11 gives 8.25, so size 8; setting size 8 gives 10.67, which rounds back to -11.
int TFont::Size() const {
  return static_cast<int>(std::lround(-static_cast<double>(height_) * 72.0 / pixelsPerInch_));
}

void TFont::SetSize(int points) {
  SetHeight(-static_cast<int>(std::lround(static_cast<double>(points) * pixelsPerInch_ / 72.0)));
}

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::Assign(const TFont* source) {
  // Null and self-assignment are ignored. Other calls copy the values and fire OnChange once, even
  // when nothing differs; the OnChange handler itself is not copied.
  if (source == nullptr || source == this) return;
  name_ = source->name_;
  height_ = source->height_;
  pixelsPerInch_ = source->pixelsPerInch_;
  style_ = source->style_;
  color_ = source->color_;
  charset_ = source->charset_;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

// ---- TCanvas -------------------------------------------------------------------------

TCanvas::TCanvas()
    : font_(new TFont), brush_(new TBrush), pen_(new TPen), drawn_(std::make_unique<vcl_detail::CanvasRecord>()) {}

TCanvas::~TCanvas() {
  delete font_;
  delete brush_;
  delete pen_;
}

int TCanvas::TextWidth(const UnicodeString& text) const {
  long long units = 0;
  for (char16_t c : text.u16()) units += UnitsOf(c);
  const long long h = std::abs(font_->Height());
  // Divides once, after summing, so rounding does not add up per character. "Will" has 7 + 2 + 2 +
  // 2 = 13 units, and at height 11 that is 143 / 8 = 17 pixels.
  return static_cast<int>(h * units / kUnitsPerHeight);
}

int TCanvas::TextHeight(const UnicodeString& /*text*/) const {
  const int h = std::abs(font_->Height());
  // Adds a quarter of the height in whole pixels, so 11 gives 11 + 2 = 13, whatever the text is.
  return h + h / 4;
}

TSize TCanvas::TextExtent(const UnicodeString& text) const { return TSize{TextWidth(text), TextHeight(text)}; }

void TCanvas::KeepText(int x, int y, const UnicodeString& text, const TRect* clip) {
  vcl_standin::DrawnItem item;
  item.kind = vcl_standin::DrawnItem::Kind::Text;
  item.text = text;
  item.x = x;
  item.y = y;
  if (clip != nullptr) {
    item.rect = *clip;
    item.clipped = true;
  }
  // The font's values are copied into the item, so changing the font later leaves text already
  // recorded as it was drawn.
  item.fontName = font_->Name();
  item.fontSize = font_->Size();
  item.fontStyle = font_->Style();
  item.color = font_->Color();
  drawn_->items.push_back(std::move(item));
}

void TCanvas::TextOut(int x, int y, const UnicodeString& text) { KeepText(x, y, text, nullptr); }
void TCanvas::TextRect(const TRect& rect, int x, int y, const UnicodeString& text) { KeepText(x, y, text, &rect); }

void TCanvas::FillRect(const TRect& rect) {
  vcl_standin::DrawnItem item;
  item.kind = vcl_standin::DrawnItem::Kind::Fill;
  item.rect = rect;
  item.color = brush_->Color();
  drawn_->items.push_back(std::move(item));
}

void TCanvas::FrameRect(const TRect&) {}
void TCanvas::Rectangle(int, int, int, int) {}
void TCanvas::MoveTo(int, int) {}
void TCanvas::LineTo(int, int) {}

void TCanvas::DrawFocusRect(const TRect& rect) {
  vcl_standin::DrawnItem item;
  item.kind = vcl_standin::DrawnItem::Kind::FocusRect;
  item.rect = rect;
  drawn_->items.push_back(std::move(item));
}

namespace vcl_standin {

const std::vector<DrawnItem>& CanvasItems(const TCanvas& canvas) {
  // Returns a reference to the record, so copy the items that must outlast ClearCanvasItems.
  return vcl_detail::CanvasAccess::Items(canvas);
}

void ClearCanvasItems(TCanvas& canvas) { vcl_detail::CanvasAccess::Items(canvas).clear(); }

}  // namespace vcl_standin
