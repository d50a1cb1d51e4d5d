/*
 * Runs the modal dialog that edits one system's staff list: ticks say which staves belong, and a
 * column of edits beside the list gives their positions. The edits cover just the visible rows, so
 * StoreSystem carries their values to Kernel.Positions and UpdateDists brings positions back, and
 * a store must come before the rows scroll or the number of edits changes. The page, measure and
 * system fields all lead to SysNumChange, which commits the old system and loads the new one.
 * Tools.SystemLoaded guards the commits: a commit clears it, showing a system sets it.
 */
#include "tools/layout/staff_list_manager.h"

#include <algorithm>
#include <string>

#include "engine/misc_kernel.h"
#include "forms/designed_control.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "host/host_menu_commands.h"
#include "host/scope_guard.h"
#include "host/window_properties.h"
#include "host/window_state.h"
#include "tools/tools_state.h"

namespace {

const char16_t* const kSettingsKey = u"Software\\BRELIMOR";
const char16_t* const kHeightValue = u"StaffListManagerHeight";

constexpr int kMaxNumber = 10000;     // the system and page up-downs
constexpr int kMaxMeasure = 32767;    // the measure up-down
constexpr int kTimerInterval = 100;   // ms
constexpr int kScrollAfterTicks = 10;  // the score follows a newly shown system after this many ticks
constexpr int kScreenMargin = 38;     // room a form needs beyond its height on the screen
constexpr int kScreenShortfall = 100;
constexpr int kGermanSmallFont = 8;
constexpr int kGermanRedrawWidth = 100;

// Copy System Optimization's fields the Copy buttons preset.
constexpr int kCopyFromField = 0;
constexpr int kCopyFirstField = 1;
constexpr int kCopyLastField = 2;
constexpr int kCopySameStavesField = 3;
constexpr int kCopyUnoptimizedField = 4;
constexpr int kCopyToLast = 9999;

// The number an edit holds, `fallback` when it holds none.
int NumberIn(const TEdit* edit, int fallback) {
  // An empty edit or the "?" that SysNumChange writes does not parse and gives the fallback.
  int value = 0;
  return TryStrToInt(edit->Text(), value) ? value : fallback;
}

// The stored height of the dialog, `height` when none is stored.
int StoredHeight(int height) {
  TRegistry* reg = Host.QuodeckReg;
  if (reg == nullptr) return height;
  reg->SetRootKey(HKEY_CURRENT_USER);
  if (!reg->OpenKey(kSettingsKey, true)) return height;
  // Closes the key on each return below, including those from the try block.
  const auto close = ScopeGuard([reg] { reg->CloseKey(); });
  if (!reg->ValueExists(kHeightValue)) return height;
  int stored = 0;
  // ReadString throws when the value is not stored as a string. That and a text that is no number
  // both give kUnreadableHeight, which is kept apart from a missing value.
  try {
    if (!TryStrToInt(reg->ReadString(kHeightValue), stored)) return TStaffListManager::kUnreadableHeight;
  } catch (const ERegistryException&) {
    return TStaffListManager::kUnreadableHeight;
  }
  // A height too small for the dialog's controls opens at the smallest.
  return std::max(stored, TStaffListManager::kMinHeight);
}

void StoreHeight(int height) {
  TRegistry* reg = Host.QuodeckReg;
  if (reg == nullptr) return;
  reg->SetRootKey(HKEY_CURRENT_USER);
  if (!reg->OpenKey(kSettingsKey, true)) return;
  const auto close = ScopeGuard([reg] { reg->CloseKey(); });
  // Written as text because StoredHeight reads it with ReadString.
  reg->WriteString(kHeightValue, IntToStr(height));
}

// The settings string up to the first entry of a component the dialog does
// not hold: the dialog saves while its position edits below the first exist
// (its components then, made after the designed controls, so their entries
// come last), but applies its settings before it makes them, as their number
// follows the list's height. An entry of a missing component would make the
// load give up and put every control back to its default.
std::string WithoutLaterComponents(const std::string& settings, int components) {
  // An index of digits (as the dialog writes it) that no component has.
  const auto isIndexPast = [components](const std::string& index) {
    int value = 0;
    for (const char c : index) {
      if (c < '0' || c > '9') return false;
      // Capping at `components` keeps a long run of digits from overflowing without changing the
      // answer: with 40 components, "412" goes 4, 40, 40 and counts as past the end.
      value = std::min(value * 10 + (c - '0'), components);
    }
    return !index.empty() && value >= components;
  };
  // Entries are ":<index>:<value>"; inside a value ":" is escaped.
  size_t entry = settings.find(':');
  while (entry != std::string::npos) {
    const size_t colon = settings.find(':', entry + 1);
    if (colon == std::string::npos) break;
    if (isIndexPast(settings.substr(entry + 1, colon - entry - 1))) return settings.substr(0, entry);
    entry = settings.find(':', colon + 1);
  }
  return settings;
}

template <class T>
T* Labelled(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top, int width, int height,
            const char16_t* caption) {
  T* control = MakeControl<T>(owner, parent, name, left, top, width, height);
  control->SetCaption(caption);
  return control;
}

}  // namespace

TStaffListManager::TStaffListManager(TComponent* owner) : QDForm(owner) {
  BuildControls();
  TakeDefaultValues();
  SetCaption(UnicodeString(u"Staff List Manager") + UnicodeString(AnsiString(Host.QDVersion.c_str())));

  // While this is set, FormCanResize returns early, so fitting the form neither stores a height
  // nor moves the controls.
  Tools.initialadjustsize = true;
  {
    const auto fitted = ScopeGuard([] { Tools.initialadjustsize = false; });
    // The right edge stays fixed while the form widens pixel by pixel, until the list and 2 pixels
    // more fit or the screen width is reached.
    const int right = StaffListBox->Left() + StaffListBox->Width();
    while (ClientWidth() - 2 < right && Width() < Screen->Width()) SetWidth(Width() + 1);
    // Measured anew at each test, because AdjustControls moves the OK button. If the screen is too
    // low for the form, the list gives up 5 pixels at a time until the button fits.
    const auto okBottom = [this] { return StaffListOk->Top() + StaffListOk->Height(); };
    while (ClientHeight() - 5 < okBottom() && Height() < Screen->Height()) SetHeight(Height() + 1);
    while (ClientHeight() - 5 < okBottom() && StaffListBox->Height() > 5) AdjustControls(-5, 0);
  }
  if (Width() > Screen->Width()) SetWidth(Screen->Width());
  if (Height() > Screen->Height()) SetHeight(Screen->Height());

  // A height that leaves less than 38 pixels of the screen is replaced: on a screen of 768, a
  // stored 740 needs 778 and becomes 668.
  int height = StoredHeight(Height());
  if (Screen->Height() < height + kScreenMargin) height = Screen->Height() - kScreenShortfall;
  SetHeight(height);
}

TStaffListManager::~TStaffListManager() = default;

void TStaffListManager::BuildControls() {
  SetName(u"StaffListManager");
  SetClientWidth(647);
  SetClientHeight(310);
  Font()->SetName(u"MS Sans Serif");
  Font()->SetHeight(-11);
  SetPosition(poScreenCenter);
  SetBorderStyle(bsSizeable);

  StaffListBox = MakeControl<TCheckListBox>(this, this, u"StaffListBox", 59, 3, 585, 242);
  StaffListBox->Font()->SetName(u"Courier");
  StaffListBox->Font()->SetHeight(-13);
  StaffListBox->SetItemHeight(13);

  PosiPanel = MakeControl<TPanel>(this, this, u"PosiPanel", 0, 4, 59, 282);
  PosiPanel->SetCaption(u"");
  // The pattern for the further edits: AddDists copies its font, border, left edge and size. Its
  // height of 12 stays below the list's row height of 13, so edits set one row apart do not
  // overlap.
  dist1 = MakeControl<TEdit>(this, PosiPanel, u"dist1", 3, 2, 53, 12);
  dist1->SetBorderStyle(bsNone);
  dist1->Font()->SetName(u"Courier");
  dist1->Font()->SetHeight(-13);
  dist1->SetText(u"");
  positions = Labelled<TLabel>(this, PosiPanel, u"positions", 3, 246, 53, 13, u"Positions:");
  relative = Labelled<TCheckBox>(this, PosiPanel, u"relative", 3, 262, 54, 17, u"re&lative");
  relative->SetChecked(true);

  constexpr int row = 250;
  OnPage = Labelled<TLabel>(this, this, u"OnPage", 62, row + 3, 30, 13, u"page:");
  PgNum = MakeControl<TEdit>(this, this, u"PgNum", 95, row, 40, 21);
  PgNum->Font()->SetName(u"Courier");
  PgNum->Font()->SetHeight(-16);
  PgNum->SetText(u"0");
  UpDown2 = MakeControl<TUpDown>(this, this, u"UpDown2", 135, row, 15, 21);
  SysDesc = Labelled<TLabel>(this, this, u"SysDesc", 158, row + 3, 40, 13, u"system:");
  SysNum = MakeControl<TEdit>(this, this, u"SysNum", 200, row, 40, 21);
  UpDown1 = MakeControl<TUpDown>(this, this, u"UpDown1", 240, row, 15, 21);
  MeasTxt = Labelled<TLabel>(this, this, u"MeasTxt", 263, row + 3, 50, 13, u"measures:");
  Measure = MakeControl<TEdit>(this, this, u"Measure", 315, row, 45, 21);
  UpDown3 = MakeControl<TUpDown>(this, this, u"UpDown3", 360, row, 15, 21);
  MeasTo = Labelled<TStaticText>(this, this, u"MeasTo", 380, row + 3, 70, 17, u"");
  MeasTo->SetAlignment(taCenter);
  for (auto [label, edit] : {std::pair{OnPage, PgNum}, std::pair{SysDesc, SysNum}, std::pair{MeasTxt, Measure}})
    label->SetFocusControl(edit);
  // SysNumChange, PgNumChange and MeasureChange clamp typed numbers to these same limits.
  for (auto [upDown, edit, max] : {std::tuple{UpDown2, PgNum, kMaxNumber}, std::tuple{UpDown1, SysNum, kMaxNumber},
                                   std::tuple{UpDown3, Measure, kMaxMeasure}}) {
    upDown->SetMin(0);
    upDown->SetMax(max);
    // A thousands separator in the edit would make TryStrToInt fail, and NumberIn would return its
    // fallback.
    upDown->SetThousands(false);
    upDown->SetAssociate(edit);
  }

  StaffListOk = Labelled<TButton>(this, this, u"StaffListOk", 490, row, 75, 25, u"&OK");
  StaffListOk->SetDefault(true);
  StaffListOk->SetModalResult(mrOk);
  StaffListCancel = Labelled<TButton>(this, this, u"StaffListCancel", 569, row, 75, 25, u"&Cancel");
  StaffListCancel->SetCancel(true);
  StaffListCancel->SetModalResult(mrCancel);

  constexpr int buttons = 282;
  Revert = Labelled<TButton>(this, this, u"Revert", 62, buttons, 52, 23, u"Re&vert");
  Reset = Labelled<TButton>(this, this, u"Reset", 116, buttons, 52, 23, u"&Reset");
  SpaceBtn = Labelled<TButton>(this, this, u"SpaceBtn", 170, buttons, 52, 23, u"&Scale...");
  CopyFrom = Labelled<TButton>(this, this, u"CopyFrom", 224, buttons, 66, 23, u"Copy &from...");
  CopyTo = Labelled<TButton>(this, this, u"CopyTo", 292, buttons, 62, 23, u"&Copy to...");
  RedispBtn = Labelled<TButton>(this, this, u"RedispBtn", 356, buttons, 52, 23, u"Re&draw");
  FindErrorBtn = Labelled<TButton>(this, this, u"FindErrorBtn", 410, buttons, 124, 23, u"Find Optimization &Errors");
  btShowSystemNumbers =
      Labelled<TButton>(this, this, u"btShowSystemNumbers", 536, buttons, 108, 23, u"Show System Numbers");

  // The handlers are attached last, so nothing set above can call them. Setting Checked on a VCL
  // check box, as done for `relative`, fires OnClick.
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCanResize = [this](TObject* s, int& w, int& h, bool& r) { FormCanResize(s, w, h, r); };
  StaffListBox->OnClickCheck = [this](TObject* s) { StaffListBoxClickCheck(s); };
  relative->OnMouseDown = [this](TObject* s, TMouseButton, TShiftState, int, int) { relativeMouseDown(s); };
  relative->OnClick = [this](TObject* s) { relativeClick(s); };
  // The fields act when left and the arrows when the mouse button is released, so typing or
  // holding an arrow does not load each system on the way.
  SysNum->OnExit = [this](TObject* s) { SysNumChange(s); };
  PgNum->OnExit = [this](TObject* s) { PgNumChange(s); };
  Measure->OnExit = [this](TObject* s) { MeasureChange(s); };
  UpDown1->OnMouseUp = [this](TObject* s, TMouseButton, TShiftState, int, int) { SysNumChange(s); };
  UpDown2->OnMouseUp = [this](TObject* s, TMouseButton, TShiftState, int, int) { PgNumChange(s); };
  UpDown3->OnMouseUp = [this](TObject* s, TMouseButton, TShiftState, int, int) { MeasureChange(s); };
  Revert->OnClick = [this](TObject* s) { RevertClick(s); };
  Reset->OnClick = [this](TObject* s) { ResetClick(s); };
  SpaceBtn->OnClick = [this](TObject* s) { SpaceBtnClick(s); };
  CopyFrom->OnClick = [this](TObject* s) { CopyFromClick(s); };
  CopyTo->OnClick = [this](TObject* s) { CopyToClick(s); };
  RedispBtn->OnClick = [this](TObject* s) { RedispBtnClick(s); };
  FindErrorBtn->OnClick = [this](TObject* s) { FindErrorBtnClick(s); };
  btShowSystemNumbers->OnClick = [this](TObject* s) { btShowSystemNumbersClick(s); };
  StaffListOk->OnClick = [this](TObject* s) { StaffListOkClick(s); };
  StaffListCancel->OnClick = [this](TObject* s) { StaffListCancelClick(s); };
}

void TStaffListManager::SetGermanCaptions() {
  SetCaption(u"Manager f\u00FCr optimierte Akkoladen");
  positions->SetCaption(u"EVPUs:");
  relative->SetCaption(u"relativ");
  OnPage->SetCaption(u"Seite:");
  SysDesc->SetCaption(u"Akkolade:");
  MeasTxt->SetCaption(u"Takte:");
  Revert->SetCaption(u"R\u00FCckg\u00E4ngig");
  Reset->SetCaption(u"Zur\u00FCcksetzen");
  SpaceBtn->SetCaption(u"Skalieren...");
  CopyFrom->SetCaption(u"Kopieren von...");
  CopyTo->SetCaption(u"Kopieren nach...");
  RedispBtn->SetCaption(u"Neu &zeichnen");
  RedispBtn->SetWidth(kGermanRedrawWidth);
  FindErrorBtn->SetCaption(u"Optimierungsfehler finden");
  StaffListCancel->SetCaption(u"&Abbrechen");
  for (TButton* small : {Revert, CopyFrom, CopyTo, SpaceBtn, Reset}) small->Font()->SetSize(kGermanSmallFont);
  // The measure range shown before the captions changed.
  const UnicodeString range = MeasTo->Caption();
  // "to 24" has 5 characters, so SubString(4, 2) yields "24" and the caption becomes "bis 24". A
  // caption that already starts with "bis " is left alone.
  if (range.Pos(u"to ") == 1) MeasTo->SetCaption(UnicodeString(u"bis ") + range.SubString(4, range.Length() - 3));
}

void TStaffListManager::FormShow(TObject*) {
  SetWindowProperties(true, Handle());
  // Applied while Shown is still false, so a handler set off by the new values cannot load or
  // commit a system: SysNumChange returns at once.
  newvalues(AnsiString(WithoutLaterComponents(StoredSettings("").str(), ComponentCount())), true, false, true);
  Shown = true;

  bool chosen = false;
  // A selection starting after measure 1 chooses the system. Otherwise page view goes by the
  // current page, and any other view by the system number kept in Tools.
  if (Host.PSelRegion != nullptr && Host.PSelRegion->start.measure > 1) {
    Measure->SetText(IntToStr(static_cast<int>(Host.PSelRegion->start.measure)));
    MeasureChange(Measure);
    chosen = Tools.SystemNumber > 0;
  }
  if (!chosen) {
    if (_FX_IsPageView(Host.hMainWindow) != 0) {
      PgNum->SetText(IntToStr(static_cast<int>(_FX_GetCurrentPage(Host.hMainWindow))));
      PgNumChange(PgNum);
    } else {
      SysNum->SetText(IntToStr(static_cast<int>(Tools.SystemNumber)));
      SysNumChange(SysNum);
    }
  }

  Kernel.ResetPending = false;
  // dist1 must be in place before AddDists, which builds each edit from the one before it.
  DistEdits[0] = dist1;
  DistCount = 1;
  AddDists();
  // No row has this index, so the next UpdateDists cannot take the edits for up to date.
  TopIndex = -1;
  ShowSystem(true);

  // Created after the system is shown, so the first tick finds the list and its edits complete.
  Timer = new TTimer(this);
  Timer->SetInterval(kTimerInterval);
  Timer->OnTimer = [this](TObject* s) { Timer1Timer(s); };

  // Comes after the fields are filled, since it also translates the measure range on display.
  if (Host.language == 1) SetGermanCaptions();
}

void TStaffListManager::FormCanResize(TObject*, int& newWidth, int& newHeight, bool& resize) {
  resize = true;
  if (Tools.initialadjustsize) return;
  // Without a change of size there is nothing to store or move.
  if (newWidth == Width() && newHeight == Height()) return;
  newWidth = std::max(newWidth, kMinWidth);
  newHeight = std::max(newHeight, kMinHeight);
  StoreHeight(newHeight);
  // The form still has its old size here, so the differences are the amounts to move: from 340 to
  // 360 high, dy is 20.
  AdjustControls(newHeight - Height(), newWidth - Width());
}

// Gives 0 when no valid system is shown, which callers take as nothing to scroll to.
int TStaffListManager::ShownFirstMeasure() const {
  const int system = Tools.SystemNumber;
  if (!Kernel.SystemValid || system < 1 || system > Kernel.Systems.Count()) return 0;
  return Kernel.Systems.Systems[static_cast<size_t>(system - 1)].startMeasure;
}

// Does nothing when no system is loaded. Afterwards the loaded flag is clear, so the caller has to
// show a system again or set the flag itself.
void TStaffListManager::Commit() {
  if (Tools.SystemLoaded) StoreSystem(false, true);
}

void TStaffListManager::SysNumChange(TObject*) {
  // The counter stops this handler from being entered again while it runs, for instance through
  // the fields it fills in.
  if (Tools.SysNumBusy > 0) return;
  ++Tools.SysNumBusy;
  const auto leave = ScopeGuard([] { --Tools.SysNumBusy; });
  if (!Shown) return;

  const bool wasLoaded = Tools.SystemLoaded;
  // Must run before Tools.SystemNumber changes, because the kernel stores under that number.
  if (wasLoaded && Tools.SystemNumber > 0) Commit();
  const int old = Tools.SystemNumber;
  // The up-down's range: a larger number would not fit the system number.
  Tools.SystemNumber = static_cast<int16_t>(std::clamp(NumberIn(SysNum, old), 0, kMaxNumber));
  // Same number as before: the commit cleared the flag but the rows are still right, so restoring
  // the flag saves a reload and keeps the list's scroll position.
  if (wasLoaded && Tools.SystemNumber == old)
    Tools.SystemLoaded = true;
  else
    ShowSystem(true);

  const int system = Tools.SystemNumber;
  if (system != 0) {
    Kernel.CurrentPage = Kernel.Pages.GetPageOfSystem(system);
    if (Kernel.SystemValid && system > 0 && system <= Kernel.Systems.Count()) {
      const EDTStaffSystemSpec2005& spec = Kernel.Systems.Systems[static_cast<size_t>(system - 1)];
      Measure->SetText(IntToStr(static_cast<int>(spec.startMeasure)));
      // endMeasure is the first measure after the system, so a system from 9 with endMeasure 13
      // shows "to 12".
      MeasTo->SetCaption(UnicodeString(Host.language == 1 ? u"bis " : u"to ") + IntToStr(spec.endMeasure - 1));
    } else {
      Measure->SetText(u"?");
      MeasTo->SetCaption(u"");
    }
  } else {
    Kernel.CurrentPage = 0;
    Measure->SetText(u"");
    MeasTo->SetCaption(u"");
  }
  // Page 0 is shown as a number just for system 0. A real system for which no page is found gets
  // "?".
  if (system <= 0 || Kernel.CurrentPage != 0)
    PgNum->SetText(IntToStr(static_cast<int>(Kernel.CurrentPage)));
  else
    PgNum->SetText(u"?");
}

void TStaffListManager::PgNumChange(TObject*) {
  if (Tools.PgNumBusy > 0) return;
  ++Tools.PgNumBusy;
  const auto leave = ScopeGuard([] { --Tools.PgNumBusy; });
  const int page = std::clamp(NumberIn(PgNum, 1), 0, kMaxNumber);
  if (page > Kernel.Pages.Count()) {
    PgNum->SetText(IntToStr(Kernel.Pages.Count()));
    return;
  }
  // Pages count from 1 and the vector from 0. Page 0 stands for system 0, the global list.
  Kernel.CurrentPage = page;
  SysNum->SetText(page == 0 ? UnicodeString(u"0")
                            : IntToStr(static_cast<int>(Kernel.Pages.Pages[static_cast<size_t>(page - 1)].firstSystem)));
  SysNumChange(SysNum);
}

void TStaffListManager::MeasureChange(TObject*) {
  if (Tools.MeasureBusy > 0) return;
  ++Tools.MeasureBusy;
  const auto leave = ScopeGuard([] { --Tools.MeasureBusy; });
  const int measure = std::clamp(NumberIn(Measure, 1), 0, kMaxMeasure);
  const int system = Kernel.Systems.GetSystemOfMeasure(measure);
  // A measure that belongs to no system leaves the shown system and the other fields as they are.
  if (system <= 0) return;
  SysNum->SetText(IntToStr(system));
  SysNumChange(SysNum);
  // SysNumChange has put the system's first measure into the field. For 11 typed in a system from
  // 9 to 12 it would read 9, so the typed number goes back in.
  Measure->SetText(IntToStr(measure));
}

void TStaffListManager::ShowSystem(bool reload) {
  // While the list is hidden, Timer1Timer leaves it alone, so a half-filled list is not stored.
  StaffListBox->Hide();
  StaffListBox->Items()->Clear();
  // System 0 is listed but disabled, since the kernel reports true just for systems above 0.
  StaffListBox->SetEnabled(Kernel.ShowSystem(reload));
  for (size_t i = 0; i < Kernel.Lines.size(); ++i) {
    StaffListBox->Items()->Add(Kernel.Lines[i].GetUnicodeString());
    StaffListBox->SetChecked(static_cast<int>(i), Kernel.InSystem[i]);
  }
  // Set after all ticks are in place, because from here on a commit takes the list as the user's
  // input.
  Tools.SystemLoaded = true;
  CopyTo->SetEnabled(Kernel.SystemShown || Tools.SystemNumber == 0);
  TopIndex = -1;
  UpdateDists(false);
  StaffListBox->Show();
}

void TStaffListManager::UpdateDists(bool checkSync) {
  // The edits already match these rows. Callers that need a refresh set TopIndex to -1 first.
  if (StaffListBox->TopIndex() == TopIndex) return;
  TopIndex = StaffListBox->TopIndex();
  int32_t previousPosition = 0;
  // Starts from the nearest member above the window, so the first visible relative distance is
  // right in a scrolled list.
  int prev = Kernel.GetPrevSepar(TopIndex, previousPosition);
  const int staves = static_cast<int>(std::min(Kernel.Positions.size(), Kernel.AllStaves.Items.size()));
  for (int i = 0; i < DistCount; ++i) {
    TEdit* edit = DistEdits[static_cast<size_t>(i)];
    const int r = TopIndex + i;
    const bool isStaff = r >= 0 && r < staves && r < StaffListBox->Count();
    // A tick that differs from SystemStaves is a change the kernel has not taken yet. Storing
    // without saving lets it insert or remove the staff before its position is read below.
    if (checkSync && isStaff &&
        StaffListBox->Checked(r) != Kernel.SystemStaves.HasInst(Kernel.AllStaves.Items[static_cast<size_t>(r)].Record.staff))
      StoreSystem(true, true);
    const bool shown = StaffListBox->Enabled() && isStaff && StaffListBox->Checked(r);
    if (shown) {
      // With the member above at -200 and this staff at -350, relative shows 150 and absolute 350.
      // The first member shows its absolute value in both modes.
      const int32_t at = Kernel.Positions[static_cast<size_t>(r)];
      const int32_t value =
          relative->Checked() && prev != -1 ? Kernel.Positions[static_cast<size_t>(prev)] - at : -at;
      edit->SetText(IntToStr(value));
      prev = r;
    } else {
      edit->SetText(u"");
    }
    // StoreSystem reads visible edits only, so hiding also marks that an edit holds no input.
    edit->SetVisible(shown);
  }
}

// With toKernel false, values go just as far as InSystem and Positions, and noSave has no effect.
// With it true, the kernel also merges them into its staff list and, unless noSave, writes that
// list.
void TStaffListManager::StoreSystem(bool noSave, bool toKernel) {
  const int staves = static_cast<int>(
      std::min({Kernel.InSystem.size(), Kernel.Positions.size(), static_cast<size_t>(StaffListBox->Count())}));
  // Ticks come first because GetPrevSepar below searches InSystem.
  for (int r = 0; r < staves; ++r) Kernel.InSystem[static_cast<size_t>(r)] = StaffListBox->Checked(r);

  int32_t old = 0;
  int32_t running = 0;
  // `old` is the position of the last member down to the window's end before the edits are read,
  // `running` that of the last member above the window.
  Kernel.GetPrevSepar(TopIndex + DistCount, old);
  Kernel.GetPrevSepar(TopIndex, running);
  // The edits stand for the rows from TopIndex; a list scrolled near its end
  // has fewer rows than edits.
  for (int i = 0; i < DistCount && TopIndex + i < staves; ++i) {
    const int r = TopIndex + i;
    if (r < 0 || !Kernel.InSystem[static_cast<size_t>(r)]) continue;
    const TEdit* edit = DistEdits[static_cast<size_t>(i)];
    int32_t& position = Kernel.Positions[static_cast<size_t>(r)];
    if (relative->Checked()) {
      // A staff just ticked still has a hidden edit and counts as distance 0, as does text that is
      // no number.
      const int d = edit->Visible() ? NumberIn(edit, 0) : 0;
      running -= d;
      position = running;
    } else {
      if (edit->Visible())
        position = -NumberIn(edit, 0);
      else
        position = i > 0 && r > 0 ? Kernel.Positions[static_cast<size_t>(r - 1)] - TSLMKernel::kOutsideGap : 0;
      running = position;
    }
  }
  // If the last member in the window moves from -300 to -350, a staff below at -500 goes to -550
  // and stays 200 away.
  if (running != old) {
    // The staves below the window keep their distances.
    for (int r = std::max(TopIndex + DistCount, 0); r < staves; ++r)
      Kernel.Positions[static_cast<size_t>(r)] += running - old;
  }
  if (toKernel) Kernel.StoreSystem(noSave);
}

void TStaffListManager::AddDists() {
  while (DistCount >= 1 && DistCount < kMaxDistEdits) {
    const TEdit* last = DistEdits[static_cast<size_t>(DistCount - 1)];
    // Stops when another edit would not fit. With the designed sizes the tops run 2, 15, 28 and so
    // on to 223, which makes 18 edits in a list 242 high if kMaxDistEdits allows.
    if (last->Top() + 2 * last->Height() >= StaffListBox->Height()) break;
    auto* edit = new TEdit(this);
    edit->SetName(UnicodeString(u"dist") + IntToStr(DistCount + 1));
    edit->SetBorderStyle(last->BorderStyle());
    edit->Font()->Assign(last->Font());
    edit->SetParent(PosiPanel);
    edit->SetBounds(last->Left(), last->Top() + StaffListBox->ItemHeight(), last->Width(), last->Height());
    edit->SetText(u"");
    DistEdits[static_cast<size_t>(DistCount)] = edit;
    ++DistCount;
  }
}

void TStaffListManager::RemoveDists(bool all) {
  // The loop ends at one edit: dist1 is a designed control and the pattern for AddDists, so it
  // stays even with `all`.
  while (DistCount >= 2) {
    // A reference to the array slot, so that setting it to null clears the slot and not a copy of
    // the pointer.
    TEdit*& last = DistEdits[static_cast<size_t>(DistCount - 1)];
    if (!all && last->Top() + last->Height() < StaffListBox->Height()) break;
    delete last;
    last = nullptr;
    --DistCount;
  }
}

void TStaffListManager::AdjustControls(int dy, int dx) {
  PosiPanel->SetHeight(PosiPanel->Height() + dy);
  StaffListBox->SetHeight(StaffListBox->Height() + dy);
  for (TControl* below : std::initializer_list<TControl*>{
           StaffListOk, StaffListCancel, OnPage, PgNum, UpDown2, SysDesc, SysNum, UpDown1, MeasTxt, Measure,
           UpDown3, MeasTo, Revert, Reset, SpaceBtn, CopyFrom, CopyTo, RedispBtn, FindErrorBtn,
           btShowSystemNumbers, relative, positions})
    below->SetTop(below->Top() + dy);
  StaffListBox->SetWidth(StaffListBox->Width() + dx);
  StaffListOk->SetLeft(StaffListOk->Left() + dx);
  StaffListCancel->SetLeft(StaffListCancel->Left() + dx);
  if (DistCount > 0) {
    const TEdit* last = DistEdits[static_cast<size_t>(DistCount - 1)];
    if (last->Top() + 2 * last->Height() < StaffListBox->Height()) {
      // Stores while DistCount still matches the filled edits. The new ones are blank until
      // UpdateDists runs.
      StoreSystem(false, false);
      AddDists();
    } else if (last->Top() + last->Height() >= StaffListBox->Height()) {
      // The edits about to be deleted may hold typed distances, so they are read first.
      StoreSystem(false, false);
      RemoveDists(false);
    } else {
      // The number of edits still fits the height, so what they show remains right.
      return;
    }
  }
  TopIndex = -1;
  UpdateDists(true);
}

void TStaffListManager::StaffListBoxClickCheck(TObject*) {
  // Takes the ticks and edits without touching the kernel's staff list. UpdateDists then meets the
  // row that differs and has the kernel insert or remove the staff.
  StoreSystem(true, false);
  TopIndex = -1;
  UpdateDists(true);
}

// The mouse press comes before the tick changes, so the edits are read in the mode they were shown
// in. Read after the change, a distance of 150 would be taken as an absolute position.
void TStaffListManager::relativeMouseDown(TObject*) { StoreSystem(true, true); }

void TStaffListManager::relativeClick(TObject*) {
  TopIndex = -1;
  UpdateDists(true);
}

void TStaffListManager::RevertClick(TObject*) {
  if (Tools.SystemNumber <= 0) return;
  // Dropping the flag gives up the unsaved changes, and the reload reads the list as last stored.
  Tools.SystemLoaded = false;
  ShowSystem(true);
}

void TStaffListManager::ResetClick(TObject*) {
  if (Tools.SystemNumber <= 0) return;
  Kernel.ResetData();
  // Must not reload: that would bring the system's own list back and cancel the pending reset. The
  // global list is written at the next commit.
  ShowSystem(false);
}

void TStaffListManager::RunUtility(int utility, TOptionValues* presets) {
  TFMisc run;
  run.CallUtility(utility, 1, presets, false, false, 0, true);
}

void TStaffListManager::SpaceBtnClick(TObject*) {
  // The utility runs on the document, so pending edits have to be written first. The list is then
  // read again to show the result.
  if (Tools.SystemLoaded && Kernel.SystemShown) Commit();
  RunUtility(kUtilityScaleStaffPositions, nullptr);
  ShowSystem(true);
}

void TStaffListManager::CopyFromClick(TObject*) {
  if (!Tools.SystemLoaded) return;
  if (Kernel.SystemShown) Commit();
  TOptionValues presets{};
  // Presets system 0 as the source and the shown system as both first and last target.
  presets[kCopyFromField].Value = 0;
  presets[kCopyFirstField].Value = Tools.SystemNumber;
  presets[kCopyLastField].Value = Tools.SystemNumber;
  presets[kCopySameStavesField].Value = 0;
  presets[kCopyUnoptimizedField].Value = 1;
  RunUtility(kUtilityCopySystemOptimization, &presets);
  // Kernel.Systems is a copy made earlier and has to be read again after the utility has run,
  // before ShowSystem checks the system against it.
  Kernel.Systems.Reload();
  ShowSystem(true);
  FX_RedrawMusic(Host.DocRegion, kVersionCurrent);
}

void TStaffListManager::CopyToClick(TObject*) {
  if (!Tools.SystemLoaded || !Kernel.SystemShown) return;
  Commit();
  TOptionValues presets{};
  // Presets the shown system as the source and the ones after it as targets: from system 5 the
  // range starts at 6.
  presets[kCopyFromField].Value = Tools.SystemNumber;
  presets[kCopyFirstField].Value = Tools.SystemNumber + 1;
  presets[kCopyLastField].Value = kCopyToLast;
  presets[kCopySameStavesField].Value = 1;
  presets[kCopyUnoptimizedField].Value = 0;
  RunUtility(kUtilityCopySystemOptimization, &presets);
  Kernel.Systems.Reload();
  ShowSystem(true);
  FX_RedrawMusic(Host.DocRegion, kVersionCurrent);
}

void TStaffListManager::RedispBtnClick(TObject*) {
  if (!Tools.SystemLoaded) return;
  Commit();
  const int first = ShownFirstMeasure();
  // Scrolls if the score was last scrolled to another system, and otherwise redraws in place.
  // Recording the measure keeps the timer from scrolling there again.
  if (first > 0 && Kernel.ScrolledMeasure != first) {
    Kernel.ScrolledMeasure = first;
    FX_ScrollTo(static_cast<int16_t>(first), 1, kVersionCurrent);
  } else {
    FX_RedrawMusic(Host.DocRegion, kVersionCurrent);
  }
  // The commit above cleared the loaded flag, and showing the system sets it again.
  ShowSystem(true);
}

void TStaffListManager::FindErrorBtnClick(TObject*) {
  for (;;) {
    // The shown system is searched first, so a second click stays here until the missing staff is
    // ticked.
    if (Kernel.FindErrorHere()) return;
    const int n = NumberIn(SysNum, Tools.SystemNumber);
    SysNum->SetText(IntToStr(n + 1));
    // Commits the system just searched and loads the next, so ticks made by the user are kept on
    // the way.
    SysNumChange(SysNum);
    if (!Kernel.SystemValid || NumberIn(SysNum, Tools.SystemNumber) == n) break;
  }
  // Reached after running past the last system, which makes SystemValid false.
  if (!Kernel.SystemValid) _AlertMessage(0, "No optimization errors found", "Keine Optimierungsfehler gefunden", 0, 0);
}

void TStaffListManager::btShowSystemNumbersClick(TObject*) {
  FX_ExecuteMenuItem(kMenuUpdateLayout2014, kVersionCurrent);
  FX_ExecuteMenuItem(kMenuShowSystemNumbers, kVersionCurrent);
}

// Setting the modal result is what ends ShowModal. The form itself is freed by
// ShowStaffListManager.
void TStaffListManager::Close(TModalResult result) { SetModalResult(result); }

void TStaffListManager::StaffListOkClick(TObject*) {
  // Saving and committing both come before RemoveDists, since the commit reads the distances from
  // the edits it deletes.
  save("");
  Commit();
  RemoveDists(true);
  Close(mrOk);
}

void TStaffListManager::StaffListCancelClick(TObject*) {
  // With the flag cleared, the shown system is not committed. Systems committed earlier, on moving
  // to another one, stay written.
  Tools.SystemLoaded = false;
  Close(mrCancel);
}

void TStaffListManager::Timer1Timer(TObject*) {
  if (Kernel.Systems.Count() == 0) {
    StaffListCancelClick(this);
    return;
  }
  if (!StaffListBox->Visible()) {
    Tools.ScrollTicks = 0;
    return;
  }
  // Scrolling is noticed by polling. TopIndex still names the rows the edits were filled for, so
  // the store must come before UpdateDists moves it on.
  if (StaffListBox->TopIndex() != TopIndex) {
    StoreSystem(false, false);
    UpdateDists(true);
  }
  ++Tools.ScrollTicks;
  const int first = ShownFirstMeasure();
  if (first <= 0) return;
  // A newly shown system restarts the count at 1, so the score follows nine ticks later, about 900
  // ms, and paging quickly through systems does not scroll to each.
  if (Kernel.SeenMeasure != first) {
    Tools.ScrollTicks = 1;
    Kernel.SeenMeasure = first;
  }
  if (Kernel.ScrolledMeasure != first && Tools.ScrollTicks % kScrollAfterTicks == 0) {
    Kernel.ScrolledMeasure = first;
    FX_ScrollTo(static_cast<int16_t>(first), 1, kVersionCurrent);
  }
}

int ShowStaffListManager() {
  TStaffListManager* form = nullptr;
  Application->CreateForm(form);
  // Frees the form on leaving, after the return expression has read its result.
  const auto release = ScopeGuard([form] { form->Free(); });
  return form->ShowModal() == mrOk ? 1 : 0;
}

DialogSeat StaffListManagerDialogSeat() {
  return {.toolId = kToolStaffListManager, .openForm = ShowStaffListManager, .holdsLayout = true};
}
