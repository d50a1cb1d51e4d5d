/*
 * Builds and runs the dialog that gives each selected file its number of copies, typed into the
 * left grid or filled in by the rules of the right one. Showing it takes the files and the
 * starting number from PrintForm, so that pointer has to be set before. A rule set travels between
 * the rule grid and the registry as one string: RuleSetValue joins the rows, LoadRuleRows splits
 * them again, and IsStorable turns away texts that would split differently. The outcome stays in
 * sgCopies and GoPressed after the dialog closes.
 */
#include "tools/io/copies_form.h"

#include <optional>

#include "forms/designed_control.h"
#include "forms/messages.h"
#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "host/window_properties.h"
#include "tools/io/print_multiple_files.h"

namespace {

const char16_t* const kSettingsKey = u"Software\\BRELIMOR";
const char16_t* const kRuleValuePrefix = u"Rule#";
constexpr char16_t kPairSeparator = u':';  // before every rule row, and after the set's name
constexpr char16_t kTextSeparator = u',';  // between "Look for" and copies of one row

constexpr int kLookForCol = 0;
// Both grids keep the copies in column 1, so this index serves sgCopies and sgRules alike.
constexpr int kCopiesCol = 1;
constexpr int kFileCol = 0;
constexpr int kGridRowHeight = 17;
constexpr int kPanelRightGap = 8;
constexpr int kPanelBottomGap = 5;
constexpr int kMinWidthInButtons = 9;    // minimum form width in "&Delete" button widths
constexpr int kMinHeightInButtons = 12;  // minimum form height in "&Delete" button heights

const char* const kUnstorableEnglish =
    "A set of rules cannot be saved while its name or a rule contains \":\" or a \"Look for\" text "
    "contains \",\".";
const char* const kNoFreeSetEnglish = "All 49 sets of rules are in use. Delete a set before saving a new one.";

UnicodeString RuleValueName(int n) { return UnicodeString(kRuleValuePrefix) + IntToStr(n); }

// Whether a stored value holds the set named `name`: the value starts with the
// name followed by ":" (case-sensitive).
bool HoldsSet(const std::u16string& value, const std::u16string& name) {
  // The size test comes first because it guarantees a character at name.size(). That character
  // must be the separator, so "Brass" does not match a value that starts with "Brass 2:".
  return value.size() > name.size() && value.compare(0, name.size(), name) == 0 &&
         value[name.size()] == kPairSeparator;
}

// The settings key on QuodeckReg, open (created when missing) for the life of
// the object.
class SettingsKey {
 public:
  SettingsKey() {
    // Without a registry object, or when OpenKey fails, open_ stays false. The methods below use
    // QuodeckReg untested, so callers have to ask IsOpen first.
    if (Host.QuodeckReg == nullptr) return;
    Host.QuodeckReg->SetAccess(KEY_ALL_ACCESS);
    Host.QuodeckReg->SetRootKey(HKEY_CURRENT_USER);
    open_ = Host.QuodeckReg->OpenKey(kSettingsKey, true);
  }
  ~SettingsKey() {
    if (open_) Host.QuodeckReg->CloseKey();
  }
  // A copy would close the shared registry object's key a second time, possibly while another user
  // still needs it.
  SettingsKey(const SettingsKey&) = delete;
  SettingsKey& operator=(const SettingsKey&) = delete;

  bool IsOpen() const { return open_; }
  bool RuleExists(int n) const { return Host.QuodeckReg->ValueExists(RuleValueName(n)); }
  // The text of "Rule#n"; nothing when the value is missing or is not a text
  // (a value edited outside the program is not trusted to be one).
  std::optional<std::u16string> ReadRule(int n) const {
    // The existence test keeps a missing value apart from an empty text.
    if (!RuleExists(n)) return std::nullopt;
    try {
      return Host.QuodeckReg->ReadString(RuleValueName(n)).u16();
    } catch (const ERegistryException&) {
      return std::nullopt;
    }
  }
  void WriteRule(int n, const std::u16string& value) const {
    Host.QuodeckReg->WriteString(RuleValueName(n), UnicodeString(value));
  }
  void DeleteRule(int n) const { Host.QuodeckReg->DeleteValue(RuleValueName(n)); }

 private:
  bool open_ = false;
};

// A two-column grid with one header row and no fixed column.
void SetUpGrid(TStringGrid* grid, int rows, const char16_t* header0, const char16_t* header1) {
  grid->SetColCount(2);
  // The row count is set before the fixed row, since a grid must have more rows than fixed ones.
  grid->SetRowCount(rows);
  grid->SetFixedCols(0);
  grid->SetFixedRows(1);
  grid->SetDefaultRowHeight(kGridRowHeight);
  grid->SetCells(0, 0, header0);
  grid->SetCells(1, 0, header1);
}

}  // namespace

TfmCopies::TfmCopies(TComponent* owner) : QDForm(owner) {
  BuildControls();
  TakeDefaultValues();
}

TfmCopies::~TfmCopies() = default;

// Creates each parent before its children, because MakeControl takes the parent as an argument.
void TfmCopies::BuildControls() {
  SetName(u"fmCopies");
  SetCaption(u"Specify number of copies to print");
  SetClientWidth(453);
  SetClientHeight(290);
  Font()->SetName(u"MS Sans Serif");
  Font()->SetHeight(-11);
  SetPosition(poScreenCenter);

  Panel1 = MakeControl<TPanel>(this, this, u"Panel1", 8, 8, 437, 277);
  Panel1->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  Panel1->SetCaption(u"");

  Label1 = MakeControl<TLabel>(this, Panel1, u"Label1", 8, 6, 200, 13);
  Label1->SetCaption(u"How many copies ... ?");
  sgCopies = MakeControl<TStringGrid>(this, Panel1, u"sgCopies", 8, 22, 240, 247);
  sgCopies->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  // Two rows are the fewest that allow a fixed header; FillFileRows sets the real number at each
  // showing.
  SetUpGrid(sgCopies, 2, u"File", u"Copies");
  sgCopies->SetOptions(sgCopies->Options() + TGridOptions{goColSizing, goTabs});

  Label2 = MakeControl<TLabel>(this, Panel1, u"Label2", 256, 6, 80, 13);
  Label2->SetAnchors(TAnchors{akTop, akRight});
  Label2->SetCaption(u"Set of rules:");
  cbRules = MakeControl<TComboBox>(this, Panel1, u"cbRules", 256, 22, 173, 21);
  cbRules->SetAnchors(TAnchors{akTop, akRight});
  cbRules->SetStyle(csDropDown);
  sgRules = MakeControl<TStringGrid>(this, Panel1, u"sgRules", 256, 47, 173, 160);
  sgRules->SetAnchors(TAnchors{akTop, akRight, akBottom});
  SetUpGrid(sgRules, kRuleRows + 1, u"Look for", u"Copies");
  // The rule grid can be edited in both columns, while sgCopies gets goEditing only through
  // SetCopiesEditing.
  sgRules->SetOptions(sgRules->Options() + TGridOptions{goEditing, goColSizing, goTabs});

  const TAnchors buttonAnchors{akRight, akBottom};
  btApply = MakeControl<TButton>(this, Panel1, u"btApply", 256, 213, 49, 25);
  btApply->SetCaption(u"&Apply");
  btClear = MakeControl<TButton>(this, Panel1, u"btClear", 318, 213, 49, 25);
  btClear->SetCaption(u"&Clear");
  btSave = MakeControl<TButton>(this, Panel1, u"btSave", 380, 213, 49, 25);
  btSave->SetCaption(u"&Save");
  btDelete = MakeControl<TButton>(this, Panel1, u"btDelete", 256, 243, 49, 25);
  btDelete->SetCaption(u"&Delete");
  OkBtn = MakeControl<TButton>(this, Panel1, u"OkBtn", 318, 243, 49, 25);
  OkBtn->SetCaption(u"Go!");
  OkBtn->SetModalResult(mrOk);
  btCancel = MakeControl<TButton>(this, Panel1, u"btCancel", 380, 243, 49, 25);
  btCancel->SetCaption(u"Cancel");
  // Makes Esc act as a click on this button, so that way out runs btCancelClick as well.
  btCancel->SetCancel(true);
  btCancel->SetModalResult(mrCancel);
  for (TButton* button : {btApply, btClear, btSave, btDelete, OkBtn, btCancel}) button->SetAnchors(buttonAnchors);

  // The handlers are attached last, so none of the settings above can run one.
  OnShow = [this](TObject* s) { FormShow(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  OnCanResize = [this](TObject* s, int& w, int& h, bool& r) { FormCanResize(s, w, h, r); };
  btApply->OnClick = [this](TObject* s) { btApplyClick(s); };
  btClear->OnClick = [this](TObject* s) { btClearClick(s); };
  btSave->OnClick = [this](TObject* s) { btSaveClick(s); };
  btDelete->OnClick = [this](TObject* s) { btDeleteClick(s); };
  cbRules->OnChange = [this](TObject* s) { cbRulesChange(s); };
  sgCopies->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { sgCopiesSelectCell(s, c, r, can); };
  OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };
  btCancel->OnClick = [this](TObject* s) { btCancelClick(s); };
}

void TfmCopies::FormShow(TObject*) {
  SetWindowProperties(true, Handle());
  // Fits the panel to the client area the form really has. At the designed size this gives 453 - 8
  // - 8 = 437 by 290 - 8 - 5 = 277, the values used in BuildControls.
  Panel1->SetWidth(ClientWidth() - Panel1->Left() - kPanelRightGap);
  Panel1->SetHeight(ClientHeight() - Panel1->Top() - kPanelBottomGap);
  FillFileRows();
  sgRules->SetCells(kLookForCol, 0, u"Look for");
  sgRules->SetCells(kCopiesCol, 0, u"Copies");
  sgRules->SetColWidths(kCopiesCol, (sgRules->Width() * 40 - 160) / 170);
  FillSetList();
}

void TfmCopies::FillFileRows() {
  sgCopies->SetCells(kFileCol, 0, u"File");
  sgCopies->SetCells(kCopiesCol, 0, u"Copies");
  sgCopies->SetColWidths(kCopiesCol, (sgCopies->Width() * 40 - 160) / 170);
  // Drops the file rows of an earlier showing, so the list and its numbers are built afresh each
  // time.
  sgCopies->SetRowCount(1);
  if (PrintForm != nullptr) {
    // A text that is not a number counts as 0 copies.
    const UnicodeString copies = IntToStr(StrToIntDef(PrintForm->edCopies->Text(), 0));
    const TFileListBox* files = PrintForm->ListBox;
    for (int i = 0; i < files->Count(); ++i) {
      if (!files->Selected(i)) continue;
      // The old row count is the index of the row about to be added: with the header alone it is
      // 1, which becomes the first file's row.
      const int row = sgCopies->RowCount();
      sgCopies->SetRowCount(row + 1);
      sgCopies->SetCells(kFileCol, row, files->Items()->Strings(i));
      sgCopies->SetCells(kCopiesCol, row, copies);
    }
  }
  // A header needs a row below it to stay fixed; without files the grid
  // shows the header alone.
  if (sgCopies->RowCount() > 1) sgCopies->SetFixedRows(1);
  sgCopies->SetCol(kCopiesCol);
  // Sets the editing state directly, so it is right even before the user has selected a cell.
  SetCopiesEditing(sgCopies->Col() == kCopiesCol);
}

void TfmCopies::FillSetList() {
  cbRules->Items()->Clear();
  const SettingsKey key;
  if (!key.IsOpen()) return;
  for (int n = 1; n <= kRuleSets; ++n) {
    const std::optional<std::u16string> value = key.ReadRule(n);
    // Numbers may have gaps, because btDeleteClick removes values without renumbering the rest;
    // the scan therefore covers all of them.
    if (!value) continue;
    const size_t colon = value->find(kPairSeparator);
    // A value without ":" lists as an empty name.
    cbRules->Items()->Add(UnicodeString(colon == std::u16string::npos ? std::u16string() : value->substr(0, colon)));
  }
}

void TfmCopies::SetCopiesEditing(bool on) {
  if (on)
    sgCopies->SetOptions(sgCopies->Options() + TGridOptions{goEditing});
  else
    sgCopies->SetOptions(sgCopies->Options() - TGridOptions{goEditing});
}

void TfmCopies::btApplyClick(TObject*) {
  // A rule applies when its text occurs anywhere in the file name, upper and lower case being
  // equal. The inner loop does not stop at a match, so the last matching rule wins: for "Score
  // Violin.mus", the rules "violin" with 2 and then "score" with 1 give 1. A file without a match
  // keeps its number.
  for (int i = 1; i < sgCopies->RowCount(); ++i) {
    const UnicodeString file = AnsiUpperCase(sgCopies->Cells(kFileCol, i));
    for (int j = 1; j <= kRuleRows; ++j) {
      const UnicodeString lookFor = AnsiUpperCase(sgRules->Cells(kLookForCol, j));
      // An empty "Look for" text marks an unused row and must not touch any file.
      if (lookFor.IsEmpty() || file.Pos(lookFor) == 0) continue;
      sgCopies->SetCells(kCopiesCol, i, sgRules->Cells(kCopiesCol, j));
    }
  }
}

void TfmCopies::btClearClick(TObject*) {
  // Empties only the grid and the name field; the stored set stays in the registry and in the
  // list.
  for (int j = 1; j <= kRuleRows; ++j) {
    sgRules->SetCells(kLookForCol, j, u"");
    sgRules->SetCells(kCopiesCol, j, u"");
  }
  cbRules->SetText(u"");
}

std::u16string TfmCopies::RuleSetValue(const std::u16string& name) const {
  std::u16string value = name;
  // Every row is written, even an empty one, which adds ":,". A set "Brass" with two filled rows
  // becomes "Brass:Horn,4:Tuba,1:,:," and so on up to row 99.
  for (int j = 1; j <= kRuleRows; ++j) {
    value += kPairSeparator;
    value += sgRules->Cells(kLookForCol, j).u16();
    value += kTextSeparator;
    value += sgRules->Cells(kCopiesCol, j).u16();
  }
  return value;
}

bool TfmCopies::IsStorable(const std::u16string& name) const {
  if (name.find(kPairSeparator) != std::u16string::npos) return false;
  for (int j = 1; j <= kRuleRows; ++j) {
    const std::u16string lookFor = sgRules->Cells(kLookForCol, j).u16();
    const std::u16string copies = sgRules->Cells(kCopiesCol, j).u16();
    if (lookFor.find_first_of(u":,") != std::u16string::npos) return false;
    // A comma is allowed here because LoadRuleRows reads the copies text up to the next ":", so
    // "1,2" comes back whole.
    if (copies.find(kPairSeparator) != std::u16string::npos) return false;
  }
  return true;
}

void TfmCopies::btSaveClick(TObject*) {
  const SettingsKey key;
  if (!key.IsOpen()) return;
  const std::u16string name = cbRules->Text().u16();
  if (!IsStorable(name)) {
    _AlertMessage(0, kUnstorableEnglish, kUnstorableEnglish, 0, 0);
    return;
  }
  int existing = 0;
  int freeNumber = 0;
  // One pass looks for the set and remembers the lowest free number. It must go on past a free
  // number, since the set may be stored under a higher one.
  for (int n = 1; n <= kRuleSets; ++n) {
    if (!key.RuleExists(n)) {
      if (freeNumber == 0) freeNumber = n;
      continue;
    }
    // A value that exists but is not a text is neither free nor a match, so saving leaves it
    // alone.
    const std::optional<std::u16string> value = key.ReadRule(n);
    if (value && HoldsSet(*value, name)) {
      existing = n;
      break;
    }
  }
  if (existing != 0) {
    // The set keeps its number, and its name is already in the registry, so the list gets no
    // second entry.
    key.WriteRule(existing, RuleSetValue(name));
    return;
  }
  if (freeNumber == 0) {
    _AlertMessage(0, kNoFreeSetEnglish, kNoFreeSetEnglish, 0, 0);
    return;
  }
  cbRules->Items()->Add(UnicodeString(name));
  key.WriteRule(freeNumber, RuleSetValue(name));
}

void TfmCopies::LoadRuleRows(const std::u16string& pairs) {
  size_t at = 0;
  // A value edited outside the program may hold more pairs than rows: the
  // surplus is dropped.
  for (int row = 1; row <= kRuleRows && at < pairs.size(); ++row) {
    // One turn of the loop takes one pair. For "Horn,4:Tuba,1" the comma at 4 yields "Horn",
    // reading goes on at 5, the colon at 6 yields "4", and the next pair starts at 7.
    const size_t comma = pairs.find(kTextSeparator, at);
    const std::u16string lookFor = pairs.substr(at, comma == std::u16string::npos ? std::u16string::npos : comma - at);
    // Without a comma the rest is the "Look for" text and `at` becomes the size. substr accepts
    // that position and returns an empty text, so the copies stay empty.
    at = comma == std::u16string::npos ? pairs.size() : comma + 1;
    const size_t colon = pairs.find(kPairSeparator, at);
    const std::u16string copies = pairs.substr(at, colon == std::u16string::npos ? std::u16string::npos : colon - at);
    at = colon == std::u16string::npos ? pairs.size() : colon + 1;
    sgRules->SetCells(kLookForCol, row, UnicodeString(lookFor));
    sgRules->SetCells(kCopiesCol, row, UnicodeString(copies));
  }
}

void TfmCopies::cbRulesChange(TObject*) {
  const int index = cbRules->ItemIndex();
  if (index < 0) return;  // a name being typed
  const SettingsKey key;
  if (!key.IsOpen()) return;
  const std::u16string name = cbRules->Items()->Strings(index).u16();
  // The search does not stop at a match, so if several values carry the same name, the one with
  // the highest number ends up in the grid.
  for (int n = 1; n <= kRuleSets; ++n) {
    const std::optional<std::u16string> value = key.ReadRule(n);
    if (!value || !HoldsSet(*value, name)) continue;
    // LoadRuleRows writes only the rows its text covers, so rows of the set shown before would
    // otherwise remain.
    for (int j = 1; j <= kRuleRows; ++j) {
      sgRules->SetCells(kLookForCol, j, u"");
      sgRules->SetCells(kCopiesCol, j, u"");
    }
    // Skips the name and its ":", which HoldsSet has just confirmed to be there.
    LoadRuleRows(value->substr(name.size() + 1));
  }
  sgRules->SetRowCount(kRuleRows + 1);
  sgRules->SetFixedRows(1);
}

void TfmCopies::btDeleteClick(TObject*) {
  const UnicodeString name = cbRules->Text();
  {
    // The inner block closes the registry key before the list is changed.
    const SettingsKey key;
    if (key.IsOpen()) {
      for (int n = 1; n <= kRuleSets; ++n) {
        const std::optional<std::u16string> value = key.ReadRule(n);
        // There is no early exit, so every value stored under this name goes. Names are compared
        // with case, as they are when saving.
        if (value && HoldsSet(*value, name.u16())) key.DeleteRule(n);
      }
    }
  }
  TStrings* items = cbRules->Items();
  // Runs backwards because deleting an item moves the later ones down by one.
  for (int i = items->Count() - 1; i >= 0; --i)
    if (items->Strings(i) == name) items->Delete(i);
  // Only the name is cleared; the rule rows stay and can be saved under another name.
  cbRules->SetText(u"");
}

// Follows the selection so that the file names in column 0 cannot be typed over.
void TfmCopies::sgCopiesSelectCell(TObject*, int col, int, bool&) { SetCopiesEditing(col == kCopiesCol); }

void TfmCopies::OkBtnClick(TObject*) {
  // Set in addition to the modal result, so the choice can still be read from the form after it
  // has closed.
  GoPressed = true;
  SetModalResult(mrOk);
}

void TfmCopies::btCancelClick(TObject*) {
  GoPressed = false;
  SetModalResult(mrCancel);
}

void TfmCopies::FormResize(TObject*) {
  const int copiesWidth = sgCopies->Width();
  // Both columns share the grid's width less 4 in the ratio 130 to 40. At a width of 240 this
  // gives 180 and 55.
  sgCopies->SetColWidths(kFileCol, (copiesWidth * 130 - 520) / 170);
  sgCopies->SetColWidths(kCopiesCol, (copiesWidth * 40 - 160) / 170);
  const int rulesWidth = sgRules->Width();
  // The rule grid divides its width less 4 as 100 to 40, so 173 gives 120 and 48.
  sgRules->SetColWidths(kLookForCol, (rulesWidth * 100 - 400) / 140);
  sgRules->SetColWidths(kCopiesCol, (rulesWidth * 40 - 160) / 140);
}

void TfmCopies::FormCanResize(TObject*, int& newWidth, int& newHeight, bool& resize) {
  resize = true;
  // Too small a size is raised to the limit instead of being refused, so the form stops at its
  // minimum. With the designed button of 49 by 25 that is 441 by 300.
  if (newWidth < kMinWidthInButtons * btDelete->Width()) newWidth = kMinWidthInButtons * btDelete->Width();
  if (newHeight < kMinHeightInButtons * btDelete->Height()) newHeight = kMinHeightInButtons * btDelete->Height();
}
