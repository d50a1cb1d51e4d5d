/*
 * Paints the cells of the expression browser's grid and supplies or stores their field values.
 * PrepareTypeAndExpression comes first: it turns a column and row into a field code and a
 * definition index, and loads that definition's font, style and playback values into members.
 * Painting, SmallText, GetFieldText and StorePlayback then work from those members. The loaded
 * definition is reused while the index stays the same, so cells of one row share a single load.
 */
#include "tools/text_expressions/browser/grid_draw_cell.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/font_style.h"
#include "host/fonts.h"
#include "host/host_globals.h"
#include "host/playback_names.h"
#include "textexpr/text_expressions.h"
#include "tools/text_expressions/browser/number_text.h"
#include "tools/text_expressions/browser/playback_fields.h"
#include "tools/text_expressions/browser/text_expr_form.h"

namespace {

constexpr int kBitsPerByte = 8;
constexpr uint16_t kLowByte = 0xFF;
constexpr int kSmallTextLeft = 5;      // small texts stand this far right of the cell's left edge
constexpr int kSmallTextHeight = 17;   // they are centred as texts of this height
constexpr int kKeySize = 6;            // points of the metatool key in an expression cell
// Characters of a second line beyond this count are neither measured nor painted.
constexpr size_t kMaxSecondLine = 100;
constexpr TColor kFixedColour = clSilver;  // red, green and blue 192

// Header words of the columns, English and German.
struct HeaderWord {
  const char* english;
  const char* german;
};
// The font column's header word (its source name begins with an underscore,
// which C++ keeps for itself before a capital).
constexpr HeaderWord FN{"Font", "Schriftart"};
constexpr HeaderWord sSize{"siz", "pk"};
constexpr HeaderWord sBold{"B", "F"};
constexpr HeaderWord sItalics{"I", "K"};
constexpr HeaderWord sUnderline{"U", "U"};
constexpr HeaderWord sStrikeout{"T", "D"};
constexpr HeaderWord sAbsolute{"A", "f"};
constexpr HeaderWord sPlayback{"playback", "Wiedergabe"};
constexpr HeaderWord sUsage{"usage", "verw."};
constexpr HeaderWord sMeta{"meta", "Taste"};

// Language 1 selects the German word; every other value gives English.
std::string InLanguage(const HeaderWord& word) { return Host.language == 1 ? word.german : word.english; }

const HeaderWord* StyleHeader(int fieldCode) {
  switch (fieldCode) {
    case kFieldBold: return &sBold;
    case kFieldItalic: return &sItalics;
    case kFieldUnderline: return &sUnderline;
    case kFieldStrikeout: return &sStrikeout;
    case kFieldAbsolute: return &sAbsolute;
    default: return nullptr;
  }
}

UnicodeString Wide(const std::string& ansi) { return UnicodeString(AnsiString(ansi)); }

// The size byte of a definition: the high byte of its font-and-size word.
int SizeByte(const TTxtExprRec& rec) { return rec.OldWord(TTxtExprRec::kFontSizeWord) >> kBitsPerByte; }
// Font number and size share one word, so each has 8 bits: 0x0C03 is font 3 at size 12.
int FontByte(const TTxtExprRec& rec) { return rec.OldWord(TTxtExprRec::kFontSizeWord) & kLowByte; }

std::string FontNameOf(int number) {
  char name[kFontNameBufferSize] = {};
  FX_FontNumToName(static_cast<int16_t>(number), name);
  return name;
}

}  // namespace

// The bits match the definition's style word, so a style of 5 is bold (1) plus underline (4). A
// field that is no style gives 0, which matches no bit.
int StyleBitOf(int fieldCode) {
  switch (fieldCode) {
    case kFieldBold: return 1;
    case kFieldItalic: return 2;
    case kFieldUnderline: return 4;
    case kFieldStrikeout: return 32;
    case kFieldAbsolute: return 64;
    default: return 0;
  }
}

TGridDrawCell::TGridDrawCell(TTextExprForm* window) : Window(window) {}

TGridDrawCell::~TGridDrawCell() = default;

// Makes the next call load its definition afresh. It is needed when a definition is changed or
// removed elsewhere, because Definition is a plain pointer into the list TE owns and the other
// members are copies.
void TGridDrawCell::Forget() {
  PreparedIndex = kNone;
  Definition = nullptr;
}

bool TGridDrawCell::PrepareTypeAndExpression(int col, int row, bool createNew, bool needField) {
  TTextExprForm& w = *Window;
  if (w.twoDimensional && row == 0) {
    Forget();
    return false;
  }
  int code = kFieldNumber;
  int index = row - 1;
  if (!w.twoDimensional) {
    code = col >= 0 && col < static_cast<int>(w.fieldCodes.size()) ? w.fieldCodes[static_cast<size_t>(col)] : 0;
  } else if (col >= 1) {
    code = kFieldExpression;
    // The two-dimensional grid fills column by column below its header row. With 11 rows, column
    // 2, row 3 gives 2 + 1 x 10 = 12.
    index = row - 1 + (col - 1) * (w.Grid->RowCount() - 1);
  }
  const int count = TE->Count();
  // In a filtered grid the index is still a place in the grid. The browserRow of the definition at
  // that place holds the 1-based number of the definition shown there. If definitions 2 and 5 of
  // five are shown, places 0 and 1 hold 2 and 5, place 2 is the free cell and becomes index 5, and
  // place 3 is refused.
  if (w.filtered && index >= 0) {
    if (index < count) {
      const int entry = TE->Get(index)->browserRow;
      if (entry > 0)
        index = entry - 1;
      else if (index == 0 || TE->Get(index - 1)->browserRow >= 1)
        index = count;
      else
        return false;
    } else if (index == w.shownCount) {
      index = count;  // the one free cell after every definition shown
    } else {
      return false;
    }
  }
  FieldCode = code;
  ExpressionIndex = index;
  // The number column needs no definition, so it leaves the loaded one in place.
  if (code != kFieldNumber && index != PreparedIndex) {
    if (index == kHeader) {
      FontName = InLanguage(FN);
      Definition = nullptr;
      PreparedIndex = kHeader;
    } else if (index > count) {
      Forget();
      return false;
    } else if (index == count) {
      // The index just past the last definition is the free cell; only a caller that passes
      // createNew turns it into a definition.
      if (!createNew) {
        Forget();
        return false;
      }
      CreateDefinition(index, row);
    } else {
      PrepareDefinition(index);
    }
  }
  return needField ? code > kFieldNumber : true;
}

void TGridDrawCell::PrepareDefinition(int index) {
  TTxtExprRec* rec = TE->Get(index);
  FontName = FontNameOf(FontByte(*rec));
  // The window's scale counts in tenths: size 12 at scale 15 is drawn at 18.
  Size = Window->scale * SizeByte(*rec) / 10;
  Style = rec->OldWord(TTxtExprRec::kStyleWord);
  MusicFont = TE->sortTables.isMusicFont(FontName);
  PreparedIndex = index;
  Definition = rec;
  // This must follow the assignment of Definition, from which the playback values are read.
  PreparePlaybackFields();
}

// Appends a definition for the free cell and makes room for the next free one. The index must
// equal the old count, since the number is taken from it. The reference to the record survives the
// move into the list because the list holds pointers.
void TGridDrawCell::CreateDefinition(int index, int row) {
  TTextExprForm& w = *Window;
  auto created = std::make_unique<TTxtExprRec>();
  TTxtExprRec& rec = *created;
  rec.number = static_cast<int16_t>(index + 1);
  rec.newNumber = rec.number;
  rec.writeOldLayout = 1;
  rec.has2004Attributes = 0;
  TE->definitions.push_back(std::move(created));
  TE->count = TE->Count();
  if (w.filtered) {
    rec.visible = 1;
    // The new definition takes the first free place of the filtered grid, so this must run before
    // shownCount is raised.
    TE->Get(w.shownCount)->browserRow = rec.number;
  }
  // Without a font and size chosen for new definitions, the model's own
  // for a new definition (Times New Roman, 11).
  const std::string fontName = w.fontNameForNew.empty() ? "Times New Roman" : w.fontNameForNew;
  const int size = (w.fontSizeForNew & kLowByte) != 0 ? (w.fontSizeForNew & kLowByte) : 11;
  const auto font = static_cast<uint16_t>(FX_FontNameToNum(fontName.c_str()) & kLowByte);
  rec.SetSizeFont(static_cast<short>(font | (size << kBitsPerByte)));
  ++w.shownCount;
  ++w.addedCount;
  if (!w.twoDimensional) {
    w.Grid->SetRowCount(w.Grid->RowCount() + 1);
    w.rowMeasured.resize(static_cast<size_t>(w.Grid->RowCount()), false);
  } else if (row == w.Grid->RowCount() - 1) {
    const int width = w.Grid->ColWidths(w.Grid->ColCount() - 1);
    w.Grid->SetColCount(w.Grid->ColCount() + 1);
    w.Grid->SetColWidths(w.Grid->ColCount() - 1, width);
  }
  PrepareDefinition(index);
  // Overrides what PrepareDefinition found: DrawExpression paints a second line only while
  // MusicFont is false.
  MusicFont = false;
}

// Decodes the values that the playback type defines into consecutive slots. Type 0 or a type
// without a table row leaves the count at 0.
void TGridDrawCell::PreparePlaybackFields() {
  PlaybackCount = 0;
  PlaybackValues.fill(0);
  if (Definition == nullptr) return;
  const auto type = static_cast<uint8_t>(Definition->Flags() & kLowByte);
  if (type == 0) return;
  const int row = PlaybackRowOf(type);
  PlaybackRow = row < 0 ? 0 : row;
  if (row < 0) return;
  const auto& specs = Definition->oldAttributes;
  for (const TPlaybackValue& value : PlaybackTable[row]) {
    // Unused table entries take no slot here, while StorePlayback uses one index for both table
    // and slot. The two agree only while unused entries stand after the used ones.
    if (value.maximum < 1) continue;
    const size_t at = static_cast<size_t>(kPlaybackValuesAt + value.offset);
    int32_t v = 0;
    if (value.oneByte) {
      v = specs[at];
    } else {
      int16_t word = 0;
      // Copying the bytes works at any offset, aligned or not, and keeps the sign of the word.
      std::memcpy(&word, specs.data() + at, sizeof word);
      v = word;
    }
    PlaybackValues[static_cast<size_t>(PlaybackCount++)] = v;
  }
}

void TGridDrawCell::StorePlayback(int i, const std::string& text) {
  if (Definition == nullptr || i < 0 || i >= kPlaybackValues) return;
  const int row = PlaybackRowOf(static_cast<uint8_t>(Definition->Flags() & kLowByte));
  if (row < 0) return;
  const TPlaybackValue& value = PlaybackTable[row][i];
  if (value.maximum < 1) return;
  long long v = 0;
  // Text without a number stores 0. With a maximum of 127, "200" stores 127.
  if (!NumberInText(text, v)) v = 0;
  v = std::min<long long>(v, value.maximum);
  // A word holds no less than -32768; a value that may not be negative
  // holds no less than 0.
  v = std::max<long long>(v, value.negativeAllowed && !value.oneByte ? std::numeric_limits<int16_t>::min() : 0);
  // The loaded copy is updated as well, because the next call for the same definition does not
  // read it again.
  PlaybackValues[static_cast<size_t>(i)] = static_cast<int32_t>(v);
  const size_t at = static_cast<size_t>(kPlaybackValuesAt + value.offset);
  // The value goes into the 2004 attributes too, which hold the same
  // field and are what a definition read in that layout writes back.
  for (uint8_t* bytes : {Definition->oldAttributes.data(), Definition->attributes2004.data()}) {
    if (value.oneByte) {
      bytes[at] = static_cast<uint8_t>(v);
    } else {
      const auto word = static_cast<int16_t>(v);
      std::memcpy(bytes + at, &word, sizeof word);
    }
  }
}

// Gives the text of every column except number and expression. On the header row there is no
// record, so each case tests header before it touches rec.
std::string TGridDrawCell::SmallText() const {
  const bool header = ExpressionIndex == kHeader;
  const TTxtExprRec* rec = Definition;
  if (!header && rec == nullptr) return {};
  switch (FieldCode) {
    case kFieldFont:
      return FontName;
    case kFieldSize:
      return header ? InLanguage(sSize) : std::to_string(SizeByte(*rec));
    case kFieldBold:
    case kFieldItalic:
    case kFieldUnderline:
    case kFieldStrikeout:
    case kFieldAbsolute:
      return header || (Style & StyleBitOf(FieldCode)) != 0 ? InLanguage(*StyleHeader(FieldCode)) : std::string();
    case kFieldPlaybackType: {
      if (header) return InLanguage(sPlayback);
      const int type = rec->Flags() & kLowByte;
      return type != 0 ? fx_playbackname(static_cast<short>(type)) : std::string();
    }
    case kFieldUsage:
      return header ? InLanguage(sUsage) : (TE->usageValid != 0 ? std::to_string(rec->usage) : std::string());
    case kFieldMetatool:
      if (header) return InLanguage(sMeta);
      return rec->metatoolKey != 0 ? std::string(1, static_cast<char>(rec->metatoolKey)) : std::string();
    default:
      break;
  }
  if (!header && FieldCode >= kFieldPlayback1 && FieldCode < kFieldPlayback1 + kPlaybackValues) {
    const int i = FieldCode - kFieldPlayback1;
    return HasPlaybackValue(i) ? std::to_string(PlaybackValues[static_cast<size_t>(i)]) : std::string();
  }
  return {};
}

void TGridDrawCell::operator()(TObject*, int col, int row, const TRect& rect, TGridDrawState state) {
  TTextExprForm& w = *Window;
  w.painted = true;
  TCanvas* canvas = w.Grid->Canvas();
  if (state.Contains(gdFixed))
    canvas->Brush()->SetColor(kFixedColour);
  else if (state.Contains(gdSelected))
    canvas->Brush()->SetColor(clHighlight);
  canvas->FillRect(rect);
  // Painting never creates a definition: the free cell is refused here and shows only its
  // background.
  if (!PrepareTypeAndExpression(col, row, false, false)) return;

  // Centres the small text: a row 25 high gives (25 - 17) / 2 = 4.
  const int g = (w.Grid->RowHeights(row) - kSmallTextHeight) / 2;
  const bool header = row == 0;
  if (ExpressionIndex >= 0 || header) {
    if (FieldCode == kFieldNumber) {
      if (!w.twoDimensional && ExpressionIndex >= 0)
        canvas->TextOut(rect.left, rect.top + g, Wide(" " + std::to_string(ExpressionIndex + 1)));
    } else if (FieldCode == kFieldExpression) {
      if (ExpressionIndex >= 0) {
        try {
          DrawExpression(rect, col);
        } catch (...) {
          // A cell that cannot be painted shows its background.
        }
      }
    } else {
      const std::string text = SmallText();
      if (!text.empty()) canvas->TextRect(rect, rect.left + kSmallTextLeft, rect.top + g, Wide(text));
    }
  }
  if (state.Contains(gdFocused)) canvas->DrawFocusRect(rect);
}

// Tries the text on one line, then on two, then widens the column or shrinks the font, as the
// window's options allow. The canvas font is shared with the other cells, so its name, size and
// style are kept and put back.
void TGridDrawCell::DrawExpression(const TRect& rect, int col) {
  if (Definition == nullptr) return;
  TTextExprForm& w = *Window;
  TCanvas* canvas = w.Grid->Canvas();
  TFont* font = canvas->Font();
  const int width = rect.Width();
  const int height = rect.Height();
  const UnicodeString text = Wide(Definition->Text());
  int s = Size;

  const UnicodeString keptName = font->Name();
  const int keptSize = font->Size();
  const TFontStyles keptStyle = font->Style();
  font->SetCharset(DEFAULT_CHARSET);
  font->SetName(Wide(FontName));
  font->SetSize(s);
  font->SetStyle(FontStyleToWin(static_cast<uint16_t>(Style)));

  TSize e = canvas->TextExtent(text);
  UnicodeString line1 = text;
  UnicodeString line2;
  // Half the font size is the margin, a quarter on each side. Two lines are tried only if they fit
  // the height or the text may shrink.
  if (e.cx + s / 2 > width && !(2 * e.cy > height && !w.shrinkToFit)) {
    const int s0 = s;
    bool oneLine = false;
    if (2 * e.cy > height && e.cy > 0) {
      s = s * height / (2 * e.cy);
      font->SetSize(s);
      e = canvas->TextExtent(text);
      oneLine = e.cx + s / 2 <= width;
    }
    if (w.shrinkToFit && e.cx / 2 + s / 4 > width) {
      font->SetSize(s0);
      e = canvas->TextExtent(text);
      const int divisor = e.cx / 2 + s / 4;
      if (divisor > 0) s = s * width / divisor;
      font->SetSize(s);
      e = canvas->TextExtent(text);
    }
    bool broken = false;
    if (!oneLine) {
      // A break at the last blank that lets both lines fit, else inside a word.
      const int length = text.Length();
      for (int pass = 0; pass < 2 && !broken; ++pass) {
        // Strings count from 1, and the search runs backwards so that the first line takes as much
        // as it can. "poco a poco" breaks at blank 7 into "poco a" and "poco" if both fit. The
        // bounds leave at least two characters for the second line.
        for (int p = length - 2; p >= 3 && !broken; --p) {
          if (pass == 0 && text[p] != u' ') continue;
          UnicodeString first = text.SubString(1, p);
          while (first.Length() > 0 && first[first.Length()] == u' ') first = first.SubString(1, first.Length() - 1);
          const UnicodeString second = text.SubString(p + 1, static_cast<int>(kMaxSecondLine));
          if (std::max(canvas->TextWidth(first), canvas->TextWidth(second)) + s / 4 <= width) {
            line1 = first;
            line2 = second;
            broken = true;
          }
        }
      }
    }
    // Without a break the original size returns, and the text is fitted by width alone below.
    if (!broken) {
      line1 = text;
      line2 = UnicodeString();
      s = s0;
      font->SetSize(s);
      e = canvas->TextExtent(text);
    }
  }

  if (line2.IsEmpty() && e.cx + s / 2 > width) {
    // The new width is the same sum the test above compares, so the text then fits.
    if (w.adjustWidth) {
      // The column widens; the grid paints the cell again at its new width.
      w.Grid->SetColWidths(col, e.cx + s / 2);
      font->SetName(keptName);
      font->SetStyle(keptStyle);
      font->SetSize(keptSize);
      return;
    }
    if (w.shrinkToFit && e.cx + s / 2 > 0) {
      // Size 20 needing 200 in a cell 100 wide becomes 10.
      s = s * width / (e.cx + s / 2);
      font->SetSize(s);
    }
  }

  const TSize e1 = canvas->TextExtent(line1);
  // Text taller than the cell starts above it, so that top and bottom are cut equally: 30 in a
  // height of 20 starts 5 higher.
  const int top = e1.cy > height ? rect.top - (e1.cy - height) / 2 : rect.top;
  canvas->TextRect(rect, rect.left + s / 4, top, line1);
  if (!MusicFont && !line2.IsEmpty()) {
    TRect lower = rect;
    lower.top += e1.cy;
    canvas->TextRect(lower, rect.left + s / 4, lower.top, line2);
  }

  // Name and style go back before the metatool key is painted, so the key appears in the grid's
  // own font; the size follows last.
  font->SetName(keptName);
  font->SetStyle(keptStyle);
  if (Definition->metatoolKey != 0) {
    font->SetSize(kKeySize);
    const UnicodeString key = Wide(std::string(1, static_cast<char>(Definition->metatoolKey)));
    canvas->TextRect(rect, rect.right - 1 - canvas->TextWidth(key), rect.top, key);
  }
  font->SetSize(keptSize);
}

// Gives the plain value of the cell prepared last. Header cells, style columns and the playback
// type give the empty text.
std::string TGridDrawCell::GetFieldText() {
  try {
    if (FieldCode == kFieldNumber) return ExpressionIndex >= 0 ? std::to_string(ExpressionIndex + 1) : std::string();
    const TTxtExprRec* rec = Definition;
    if (rec == nullptr || ExpressionIndex < 0) return {};
    switch (FieldCode) {
      case kFieldExpression: return rec->Text();
      case kFieldFont: return FontName;
      case kFieldSize: return std::to_string(SizeByte(*rec));
      case kFieldMetatool:
        return rec->metatoolKey != 0 ? std::string(1, static_cast<char>(rec->metatoolKey)) : std::string();
      case kFieldUsage: return TE->usageValid != 0 ? std::to_string(rec->usage) : std::string();
      default: break;
    }
    if (FieldCode >= kFieldPlayback1 && FieldCode < kFieldPlayback1 + kPlaybackValues) {
      const int i = FieldCode - kFieldPlayback1;
      return HasPlaybackValue(i) ? std::to_string(PlaybackValues[static_cast<size_t>(i)]) : std::string();
    }
  } catch (...) {
    // An error gives the empty text.
  }
  return {};
}
