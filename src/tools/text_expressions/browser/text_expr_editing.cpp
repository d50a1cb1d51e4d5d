// Editing in the browser's grid: selecting a cell, style clicks on one or a
// range of definitions, the in-place editor's start and stored values, keys
// and mouse, the font box, "New" and "Duplicate".
#include <cctype>
#include <string>

#include "host/fonts.h"
#include "host/scope_guard.h"
#include "textexpr/text_expressions.h"
#include "tools/text_expressions/browser/grid_draw_cell.h"
#include "tools/text_expressions/browser/number_text.h"
#include "tools/text_expressions/browser/text_expr_form.h"
#include "tools/tools_state.h"

namespace {

constexpr int kBitsPerByte = 8;
constexpr uint16_t kLowByte = 0xFF;
constexpr int kSizeWithoutNumber = 11;  // a size typed without a number
constexpr int kMaxByte = 255;
constexpr int kFontNumbers = 256;
constexpr Word kFirstTypedKey = 48;     // digits and letters: 48 ('0') to 90 ('Z')
constexpr Word kLastTypedKey = 90;
constexpr Word kFirstKeypadKey = 0x60;  // the numeric keypad
constexpr Word kLastKeypadKey = 0x6F;
constexpr char16_t kSpace = u' ';

std::string Ansi(const UnicodeString& text) { return AnsiString(text).str(); }

bool IsStyleField(int code) { return StyleBitOf(code) != 0; }

bool IsPlaybackValue(int code) { return code >= kFieldPlayback1 && code < kFieldPlayback1 + 4; }

}  // namespace

// Only the address of this object matters: passed as sender, it tells ManageStyle that the call
// comes from the release of the mouse button.
TObject* TTextExprForm::MouseUpMarker() {
  static TObject marker;
  return &marker;
}

bool TTextExprForm::onlyOne() const {
  const TGridRect s = Grid->Selection();
  return s.Left == s.Right && s.Top == s.Bottom;
}

// A column outside fieldCodes counts as the number column, which cannot be edited, so a stray
// index does no harm to a definition.
int TTextExprForm::FieldCodeOf(int col) const {
  if (twoDimensional) return col >= 1 ? static_cast<int>(kFieldExpression) : static_cast<int>(kFieldNumber);
  return col >= 0 && col < static_cast<int>(fieldCodes.size()) ? fieldCodes[static_cast<size_t>(col)] : static_cast<int>(kFieldNumber);
}

// True for one column and at least two rows, the shape of selection on which style changes and
// typed values act for all selected rows.
bool TTextExprForm::OneColumnRange() const {
  const TGridRect s = Grid->Selection();
  return s.Left == s.Right && s.Top != s.Bottom;
}

// Successive changes to one definition count once. Only the last index is remembered, so the
// indexes 3, 3, 5, 3 count as three changes.
void TTextExprForm::CountChange(int index) {
  if (index == lastChangedIndex) return;
  ++changedCount;
  lastChangedIndex = index;
}

// Works on the definition prepared last, so the caller must have prepared this cell. The record
// and its index are read before Forget drops the prepared state.
void TTextExprForm::MarkChanged(int col, int row) {
  TTxtExprRec* rec = DrawCell->Definition;
  const int index = DrawCell->ExpressionIndex;
  DrawCell->Forget();
  Grid->InvalidateCell(col, row);
  if (!twoDimensional && col != 1) Grid->InvalidateCell(1, row);
  if (rec == nullptr) return;
  rec->changed = 1;
  CountChange(index);
}

// The index test shuts out the header row (-1) and the free slot (the model's count), neither of
// which has a definition to change.
bool TTextExprForm::PreparedReadable() const {
  return DrawCell->Definition != nullptr && DrawCell->Definition->unreadable == 0 && DrawCell->ExpressionIndex >= 0 &&
         DrawCell->ExpressionIndex < TE->Count();
}

// ---- selecting ---------------------------------------------------------------------------------

void TTextExprForm::GridSelectCell(TObject* sender, int col, int row, bool& canSelect) {
  if (initialising) return;
  canSelect = true;
  const int code = FieldCodeOf(col);
  // An expression cell counts as clicked twice only when it alone is selected; fields with higher
  // codes also do so within a range.
  secondClick = row == lastSelectedRow && col == lastSelectedColumn && (code > kFieldExpression || onlyOne());
  lastSelectedRow = row;
  lastSelectedColumn = col;

  // Selecting passes false for createNew, so merely visiting the free row adds no definition.
  const bool prepared = DrawCell->PrepareTypeAndExpression(col, row, false, true);
  // Cleared before the suppression test, so that a suppressed selection does not leave the
  // previous cell's permission behind.
  mayEdit = false;
  if (selectingSuppressed) return;

  if (twoDimensional) {
    // An index equal to the count is the free slot and may be edited: storing text there makes the
    // definition.
    mayEdit = DrawCell->ExpressionIndex <= TE->Count() && DrawCell->ExpressionIndex >= 0;
  } else if (!prepared) {
    mayEdit = DrawCell->ExpressionIndex >= 0 && DrawCell->ExpressionIndex <= TE->Count() &&
              DrawCell->FieldCode == kFieldExpression;
  } else if (PreparedReadable()) {
    // The key and wheel handlers store the time; an equal clock reading means that they, not a
    // click, moved the selection. Style cells then keep their bit, or moving across them with the
    // arrows would toggle each one.
    const bool navigated = Now() == lastKeyTime;
    bool styleToggled = false;
    switch (DrawCell->FieldCode) {
      case kFieldExpression:
        mayEdit = onlyOne();
        break;
      case kFieldFont:
        if (secondClick) OpenFontBox(col, row);
        break;
      case kFieldSize:
      case kFieldMetatool:
        mayEdit = true;
        break;
      default:
        if (IsStyleField(DrawCell->FieldCode)) {
          if (!navigated) {
            ManageStyle(sender, StyleBitOf(DrawCell->FieldCode));
            styleToggled = true;
          }
        } else if (IsPlaybackValue(DrawCell->FieldCode)) {
          mayEdit = DrawCell->HasPlaybackValue(DrawCell->FieldCode - kFieldPlayback1);
        }
        break;
    }
    // Of the cells that are not edited in place only a style cell changes
    // its definition; a click elsewhere (the number, the font before its box
    // opens, outline, shadow, the playback type, the usage) changes nothing.
    if (styleToggled) MarkChanged(col, row);
  }
  // With goEditing off the grid does not open its editor by itself. OpenEditor and GridKeyDown
  // switch it on again when a cell is to be edited.
  if (!mayEdit && Grid->EditorMode()) {
    TGridOptions options = Grid->Options();
    options >> goEditing;
    Grid->SetOptions(options);
    Grid->SetEditorMode(false);
  }
}

// Flips the bit in the prepared definition, or brings a whole one-column range to one state. The
// range is handled only for a null sender (keyboard) or the mouse-up marker; any other sender
// changes the focused definition alone.
void TTextExprForm::ManageStyle(TObject* sender, int bit) {
  TTxtExprRec* focused = DrawCell->Definition;
  if (focused == nullptr) return;
  if ((sender == nullptr || sender == MouseUpMarker()) && OneColumnRange()) {
    const bool focusedHasIt = (focused->OldWord(TTxtExprRec::kStyleWord) & bit) != 0;
    // The keyboard gives the range the opposite of the focused cell's state, while mouse-up
    // spreads the state the focused cell already has.
    const bool on = sender == MouseUpMarker() ? focusedHasIt : !focusedHasIt;
    const int newState = on ? bit : 0;
    const TGridRect s = Grid->Selection();
    for (int row = s.Top; row <= s.Bottom; ++row) {
      // DrawCell holds one definition at a time, so each row is prepared in turn; header, free and
      // unreadable rows are skipped.
      if (!DrawCell->PrepareTypeAndExpression(s.Left, row, false, true) || !PreparedReadable()) continue;
      TTxtExprRec* rec = DrawCell->Definition;
      // Clears the bit, then puts in the new state: style 3 with bit 2 switched off gives 3 & 253
      // = 1.
      rec->SetEFX(static_cast<short>((rec->OldWord(TTxtExprRec::kStyleWord) & (kMaxByte - bit)) | newState));
      MarkChanged(s.Left, row);
    }
    // The caller marks the focused cell's definition; it is prepared again.
    DrawCell->PrepareTypeAndExpression(Grid->Col(), Grid->Row(), false, true);
    return;
  }
  focused->SetEFX(static_cast<short>(focused->OldWord(TTxtExprRec::kStyleWord) ^ bit));
}

// ---- the in-place editor ------------------------------------------------------------------------

void TTextExprForm::GridGetEditText(TObject*, int col, int row, UnicodeString& value) {
  // The start text is kept so that Escape can store it again in place of what was typed.
  if (DrawCell->PrepareTypeAndExpression(col, row, false, true)) {
    textAtEditStart = DrawCell->GetFieldText();
    value = UnicodeString(AnsiString(textAtEditStart));
  }
  // Font text is stored only after Enter in the font box or a grid click, so both flags start
  // afresh with each edit.
  fontEntered = false;
  clicked = false;
}

void TTextExprForm::GridSetEditText(TObject* sender, int col, int row, const UnicodeString& typed) {
  std::string value = cancelled ? textAtEditStart : Ansi(typed);

  // Stores the value in every selected row by calling itself once per row. The raised depth keeps
  // those calls out of this branch. After an up or down arrow only the one row is stored.
  if (Tools.massEditDepth == 0 && !verticalArrow && OneColumnRange() && Grid->Selection().Left == col) {
    ++Tools.massEditDepth;
    const auto done = ScopeGuard([] { --Tools.massEditDepth; });
    const bool entered = fontEntered;
    const bool wasClicked = clicked;
    const TGridRect s = Grid->Selection();
    const UnicodeString stored{AnsiString(value)};
    for (int r = s.Top; r <= s.Bottom; ++r) {
      // Each nested call that stores a value clears both flags, so they are set again per row;
      // otherwise only the first row would take a new font.
      fontEntered = entered;
      clicked = wasClicked;
      GridSetEditText(sender, col, r, stored);
    }
    return;
  }

  // Here createNew is true: storing into the free row or cell first makes the definition that
  // receives the value.
  if (!DrawCell->PrepareTypeAndExpression(col, row, true, true) || !PreparedReadable() ||
      DrawCell->FieldCode <= kFieldNumber)
    return;
  TTxtExprRec* rec = DrawCell->Definition;
  const int code = DrawCell->FieldCode;
  // The low byte is the font number and the high byte the size: font 3 at size 12 is 12 * 256 + 3
  // = 3075.
  const uint16_t fontAndSize = rec->OldWord(TTxtExprRec::kFontSizeWord);
  if (code == kFieldMetatool) {
    const char key = value.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))) : 0;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
      // A key belongs to one definition at most. The loop also clears this record's own key, so
      // the new one must be assigned after it.
      for (const std::unique_ptr<TTxtExprRec>& other : TE->definitions)
        if (other->metatoolKey == static_cast<uint8_t>(key)) other->metatoolKey = 0;
      Grid->Repaint();
      rec->metatoolKey = static_cast<uint8_t>(key);
    }
  } else if (code == kFieldExpression) {
    if (!value.empty()) rec->SetText(value);
  } else if (code == kFieldFont) {
    // The font box calls this on every change of its text; without one of the flags a half-typed
    // name is not stored.
    if (value.size() > 1 && (fontEntered || clicked)) {
      const UnicodeString name{AnsiString(value)};
      if (FontBox->Items()->IndexOf(name) < 0) FontBox->Items()->Add(name);
      const int number = FX_FontNameToNum(value.c_str());
      // The number has to fit the low byte, or it would spill into the size.
      if (number >= 0 && number <= kMaxByte) {
        rec->SetSizeFont(static_cast<short>((fontAndSize & ~kLowByte) | number));
        DrawCell->MusicFont = TE->sortTables.isMusicFont(value);
        if (!DrawCell->MusicFont) fontNameForNew = value;
      }
    }
  } else if (code == kFieldSize) {
    long long size = kSizeWithoutNumber;
    if (!NumberInText(value, size)) size = kSizeWithoutNumber;
    // The size has one byte: "300" becomes 255, "-5" becomes 0, and text without a number 11.
    size = std::clamp<long long>(size, 0, kMaxByte);
    rec->SetSizeFont(static_cast<short>((fontAndSize & kLowByte) | (size << kBitsPerByte)));
    if (!DrawCell->MusicFont) fontSizeForNew = static_cast<int32_t>(size);
  } else if (IsPlaybackValue(code)) {
    const int i = code - kFieldPlayback1;
    if (DrawCell->HasPlaybackValue(i)) DrawCell->StorePlayback(i, value);
  }
  rec->changed = 1;
  CountChange(DrawCell->ExpressionIndex);
  // Clearing the flag lets CheckRowHeights measure the row again, as new text, font or size can
  // change its height.
  if (static_cast<size_t>(row) < rowMeasured.size()) rowMeasured[static_cast<size_t>(row)] = false;
  try {
    CheckRowHeights();
  } catch (const Exception&) {
    // The row keeps its height.
  }
  DrawCell->Forget();
  if (!twoDimensional) Grid->InvalidateCell(1, row);
  if (twoDimensional || Tools.massEditDepth > 0) Grid->InvalidateCell(col, row);
  fontEntered = false;
  clicked = false;
  if (!Grid->EditorMode()) {
    TGridOptions options = Grid->Options();
    options >> goEditing;
    Grid->SetOptions(options);
  }
}

// The option must be set first, since the grid shows no editor without goEditing.
void TTextExprForm::OpenEditor() {
  TGridOptions options = Grid->Options();
  options << goEditing;
  Grid->SetOptions(options);
  Grid->SetEditorMode(true);
}

// ---- keys and mouse ----------------------------------------------------------------------------

void TTextExprForm::GridClick(TObject*) { clicked = true; }

void TTextExprForm::GridKeyPress(TObject*, char16_t& key) {
  if (key != kSpace || Grid->EditorMode()) return;
  // GridKeyDown has just stored the time of this same key press. Zero makes the space bar count as
  // a click, so that it can toggle a style.
  lastKeyTime = 0;
  bool canSelect = true;
  GridSelectCell(nullptr, Grid->Col(), Grid->Row(), canSelect);
  // Swallows the space so that the grid does not type it into a cell.
  key = 0;
}

void TTextExprForm::GridKeyDown(TObject*, Word& key, TShiftState) {
  lastKeyTime = Now();
  verticalArrow = key == VK_DOWN || key == VK_UP;
  if (key == VK_RETURN && !Grid->EditorMode()) {
    OkBtnClick(nullptr);
    key = 0;
    return;
  }
  if (key == VK_ESCAPE && Grid->EditorMode()) {
    // Closing the editor can make the grid store its text; while this flag is set, GridSetEditText
    // stores the start text instead.
    cancelled = true;
    const auto back = ScopeGuard([this] { cancelled = false; });
    TGridOptions options = Grid->Options();
    options >> goEditing;
    Grid->SetOptions(options);
    Grid->SetEditorMode(false);
    key = 0;
    return;
  }
  if (key == VK_F2) {
    // F2 acts as a click too: it toggles a style cell, and opens the editor where GridSelectCell
    // allows editing.
    lastKeyTime = 0;
    bool canSelect = true;
    GridSelectCell(nullptr, Grid->Col(), Grid->Row(), canSelect);
    if (mayEdit) {
      key = 0;
      OpenEditor();
    }
    return;
  }
  const bool typed = (key >= kFirstTypedKey && key <= kLastTypedKey) || (key >= kFirstKeypadKey && key <= kLastKeypadKey);
  if (!typed || Grid->EditorMode()) return;
  // Typing in the free row or cell makes its definition at once, before the editor opens.
  if (!DrawCell->PrepareTypeAndExpression(Grid->Col(), Grid->Row(), true, true) || !PreparedReadable()) return;
  const int code = DrawCell->FieldCode;
  const bool editable = code == kFieldExpression || code == kFieldSize || code == kFieldMetatool || IsPlaybackValue(code);
  if (editable && (code > kFieldExpression || onlyOne())) {
    // The grid opens its editor with the character this key types.
    TGridOptions options = Grid->Options();
    options << goEditing;
    Grid->SetOptions(options);
  }
}

// A second click on an editable cell opens the editor. Otherwise a range dragged over one column
// is selected again with the marker, which spreads the focused cell's style over it.
void TTextExprForm::GridMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  verticalArrow = false;
  if (secondClick && mayEdit && (FieldCodeOf(Grid->Col()) != kFieldExpression || onlyOne())) {
    OpenEditor();
    return;
  }
  if (OneColumnRange()) {
    bool canSelect = true;
    GridSelectCell(MouseUpMarker(), Grid->Col(), Grid->Row(), canSelect);
  }
}

void TTextExprForm::GridMouseWheelDown(TObject*, TShiftState, const TPoint&, bool&) { lastKeyTime = Now(); }

void TTextExprForm::GridMouseWheelUp(TObject*, TShiftState, const TPoint&, bool&) { lastKeyTime = Now(); }

// ---- the font box -------------------------------------------------------------------------------

void TTextExprForm::OpenFontBox(int col, int row) {
  FontBox->Items()->Clear();
  for (int number = 0; number < kFontNumbers; ++number) {
    char name[kFontNameBufferSize] = {};
    if (FX_FontNumToName(static_cast<int16_t>(number), name) && name[0] != 0)
      FontBox->Items()->Add(UnicodeString(AnsiString(name)));
  }
  UnicodeString text;
  // Going through GridGetEditText also records the start text and clears both flags, so a change
  // event raised by SetText stores no font.
  GridGetEditText(Grid, col, row, text);
  FontBox->SetText(text);
  TRect cell = Grid->CellRect(col, row);
  // A cell scrolled out of view has an empty rectangle; the box then takes its place from the top
  // visible row.
  if (cell.Width() <= 0) cell = Grid->CellRect(col, Grid->TopRow());
  FontBox->SetLeft(Grid->Left() + cell.left);
  FontBox->SetTop(Grid->Top() + cell.top);
  FontBox->SetVisible(true);
  fontEntered = false;
  clicked = false;
  FontBox->SetFocus();
}

void TTextExprForm::FontBoxChange(TObject*) { GridSetEditText(FontBox, Grid->Col(), Grid->Row(), FontBox->Text()); }

void TTextExprForm::FontBoxKeyDown(TObject*, Word& key, TShiftState) {
  if (key != VK_RETURN) return;
  // Must be set before the store, which ignores the font name otherwise.
  fontEntered = true;
  GridSetEditText(FontBox, Grid->Col(), Grid->Row(), FontBox->Text());
  FontBox->SetVisible(false);
  Grid->SetFocus();
  key = 0;
}

void TTextExprForm::FontBoxExit(TObject*) { FontBox->SetVisible(false); }

// ---- New and Duplicate ----------------------------------------------------------------------------

void TTextExprForm::ScrollSelectedIntoView() {
  const int visible = Grid->VisibleRowCount();
  // Scrolls just far enough to make the row the last visible one: row 12 with 10 visible rows
  // gives top row 3.
  if (Grid->Row() >= Grid->TopRow() + visible) Grid->SetTopRow(Grid->Row() + 1 - visible);
}

// Only moves to the free slot and makes it editable; the definition comes into being with the
// first typed key or stored text.
void TTextExprForm::NewBtnClick(TObject* sender) {
  Grid->SetFocus();
  if (twoDimensional) {
    GotoExpression(shownCount + 1);
  } else {
    SelectQuietly(1, Grid->RowCount() - 1);
  }
  bool canSelect = true;
  GridSelectCell(sender, Grid->Col(), Grid->Row(), canSelect);
  ScrollSelectedIntoView();
  Grid->SetFocus();
}

void TTextExprForm::DuplicateBtnClick(TObject* sender) {
  if (!DrawCell->PrepareTypeAndExpression(Grid->Col(), Grid->Row(), false, true)) return;
  // Kept because preparing the new cell overwrites the index in DrawCell.
  const int sourceIndex = DrawCell->ExpressionIndex;
  if (DrawCell->Definition == nullptr || sourceIndex < 0 || sourceIndex >= TE->Count()) return;
  Grid->SetFocus();
  GotoExpression(shownCount + 1);
  if (!DrawCell->PrepareTypeAndExpression(Grid->Col(), Grid->Row(), true, true) || DrawCell->Definition == nullptr)
    return;
  TTxtExprRec& copy = *DrawCell->Definition;
  const TTxtExprRec& source = *TE->Get(sourceIndex);
  // The assignment below overwrites the whole record, so the copy's own grid row is saved and put
  // back.
  const int16_t row = copy.browserRow;
  copy = source;
  copy.browserRow = row;
  copy.number = static_cast<int16_t>(TE->Count());
  copy.newNumber = copy.number;
  copy.changed = 1;
  copy.isNew = 1;
  // A metatool key stays unique, so the source keeps it and the copy starts without one.
  copy.metatoolKey = 0;
  // A text block of its own: writing the copy makes a new one.
  TTxtExprRec::Specs2004Bytes specs = source.Specs2004();
  specs[0] = 0;
  specs[1] = 0;
  copy.SetSpecs2004(specs);
  ++changedCount;
  DrawCell->Forget();
  // The program, not a click, moved the selection onto the copy: a style
  // column selected keeps the copy's style as the source has it.
  lastKeyTime = Now();
  bool canSelect = true;
  GridSelectCell(sender, Grid->Col(), Grid->Row(), canSelect);
  ScrollSelectedIntoView();
  if (static_cast<size_t>(Grid->Row()) < rowMeasured.size()) rowMeasured[static_cast<size_t>(Grid->Row())] = false;
  try {
    CheckRowHeights();
  } catch (const Exception&) {
    // The row keeps its height.
  }
  Grid->InvalidateCell(Grid->Col(), Grid->Row());
  Grid->SetFocus();
}
