/*
 * Converts between the distance an edit displays and the whole EVPUs the program stores. Reading
 * multiplies by the factor of the current unit and rounds to an integer; writing divides by it and
 * keeps three decimals. A click on the unit label reads the value in the old unit, moves to the
 * next one and writes it back, so the distance survives the change. Units 0 and 1 bypass the
 * arithmetic and pass the text through.
 */
#include "forms/my_edit.h"

#include <climits>
#include <cmath>

// Position is the unit index, so the order must match the kUnit constants and UnitNames. The
// factors agree with each other: 72 points of 4 make the 288 of an inch, and 12 points make the 48
// of a pica.
const double units[kUnitCount] = {
    1,       // 0 plain
    1,       // 1 EVPUs
    288,     // 2 inches
    113.38,  // 3 centimetres
    4,       // 4 points
    48,      // 5 picas
    24,      // 6 spaces
};

const WCHAR* const UnitNames[2][kUnitCount] = {
    {u"EVPUs", u"EVPUs", u"Inches", u"cm", u"Pt", u"Picas", u"Spc"},
    {u"EVPU", u"EVPU", u"Zoll", u"cm", u"Punkt", u"Pica", u"ZwiR."},
};

namespace {

constexpr int kLabelGap = 3;      // between the edit and its label
constexpr int kLabelInset = 2;    // label top below the edit's top
constexpr double kDecimals = 1000;  // shown values keep three decimals

}  // namespace

// A unit outside 0 to 6 becomes a plain edit, and a language other than 1 becomes English, so both
// are valid indexes into the tables from here on.
TMyEdit::TMyEdit(TComponent* owner, int unit, int language, const double (*factors)[kUnitCount],
                 const WCHAR* const (*names)[2][kUnitCount])
    : TEdit(owner),
      factors_(factors),
      names_(names),
      unit_(unit >= 0 && unit < kUnitCount ? unit : kUnitPlain),
      language_(language == 1 ? 1 : 0) {}

TMyEdit::~TMyEdit() = default;

UnicodeString TMyEdit::UnitName() const {
  if (names_ == nullptr) return u"EVPUs";
  return UnicodeString((*names_)[language_][unit_]);
}

// 1.5 inches give 1.5 * 288 = 432. Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
UnicodeString TMyEdit::GetMyText() {
  if (!HasUnit()) return Text();
  double shown = 0;
  if (!TryStrToFloat(Text(), shown)) return u"0";
  const double evpus = shown * (*factors_)[unit_];
  double whole = std::trunc(evpus >= 0 ? evpus + 0.5 : evpus - 0.5);
  // Settings hold 32-bit values: a distance beyond them is kept at the limit.
  if (!(whole <= INT_MAX)) whole = INT_MAX;
  if (!(whole >= INT_MIN)) whole = INT_MIN;
  return IntToStr(static_cast<int>(whole));
}

void TMyEdit::SetMyText(UnicodeString value) {
  if (!HasUnit()) {
    SetText(value);
    return;
  }
  const int evpus = StrToIntDef(value, 0);
  // 100 EVPUs in inches are 0.34722, shown as 0.347; reading back gives 99.936, which rounds to
  // 100. With the factors in `units`, cutting to thousandths loses at most 0.288 EVPU, below the
  // half that would change the integer. Negative values also go down: -0.3472 becomes -0.348.
  const double shown = std::floor(evpus / (*factors_)[unit_] * kDecimals) / kDecimals;
  SetText(FloatToStr(shown));
}

// The edit needs its parent, position and size before this call, since the label copies them once
// and does not follow later moves. A second call reuses the existing label.
void TMyEdit::MakeUnitLabel(int minWidth) {
  if (unitLabel_ == nullptr) unitLabel_ = new TStaticText(this);
  unitLabel_->SetText(UnitName());
  // The edit owns the label and frees it, but the label sits in the edit's parent, because it is
  // displayed beside the edit and not inside it.
  unitLabel_->SetParent(Parent());
  unitLabel_->SetAlignment(taLeftJustify);
  unitLabel_->SetBorderStyle(sbsSunken);
  unitLabel_->SetBounds(Left() + Width() + kLabelGap, Top() + kLabelInset, unitLabel_->Width(),
                        Height() - 2 * kLabelInset);
  unitLabel_->OnClick = [this](TObject* sender) { MyEditOnClick(sender); };
  // Checked last, after text and bounds are set, so that the minimum applies to the final width.
  if (unitLabel_->Width() < minWidth) unitLabel_->SetWidth(minWidth);
}

void TMyEdit::MyEditOnClick(TObject* /*sender*/) {
  if (unit_ == kUnitPlain || factors_ == nullptr || names_ == nullptr) return;
  // The value must be read before unit_ changes, as GetMyText uses the current factor. One inch is
  // read as 288 and then shown as 2.54 centimetres.
  const UnicodeString value = GetMyText();
  // Index 0 is left out of the cycle, so an edit with a unit cannot turn into a plain one.
  unit_ = unit_ == kUnitSpaces ? kUnitEvpu : unit_ + 1;
  if (unitLabel_ != nullptr) {
    const int width = unitLabel_->Width();
    unitLabel_->SetText(UnitName());
    // A shorter name may shrink the label; it is widened again so that it does not jump from click
    // to click.
    if (unitLabel_->Width() < width) unitLabel_->SetWidth(width);
  }
  SetMyText(value);
}
