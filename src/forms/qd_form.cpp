/*
 * Turns a form's state into one settings string and back, keeps that string in the registry and
 * handles the form's window messages. getvalues writes custom numbers, custom texts, position and
 * size, then one entry per supported control; newvalues has to read them in the same order. The
 * constructor's snapshot in DefaultValues is what revert applies, while save and load go through
 * the registry. For a modeless form, WndProc also passes Alt characters to the controls and lets
 * CheckMousePosition tell controls when the mouse enters or leaves them.
 */
#include "forms/qd_form.h"

#include <cstdint>
#include <string>

#include "forms/courier_edit.h"
#include "forms/my_draw_grid.h"
#include "forms/my_edit.h"
#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "host/stored_text.h"

namespace {

constexpr const char16_t* kSettingsKey = u"\\Software\\BRELIMOR";
constexpr int kMonitorMargin = 100;    // a stored position needs this much monitor right and below
constexpr int kGridFieldBits = 12;     // grid entries pack two fields: upper * 4096 + lower
constexpr unsigned kGridFieldMask = 4095;
constexpr LPARAM kAltHeld = 0x20000000;
constexpr WORD kSystemMenu = MF_SYSMENU;
constexpr LRESULT kMenuCharClose = static_cast<LRESULT>(MNC_CLOSE) << 16;

// A decimal integer (optional sign, digits only) that fits 32 bits.
bool TryDecimal(const std::string& text, int& out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // An empty text or a sign alone has no digits and is refused.
  if (i == text.size()) return false;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so value cannot overflow; as the sign is applied later, the lowest
    // number accepted is -2147483647.
    if (value > INT32_MAX) return false;
  }
  out = static_cast<int>(negative ? -value : value);
  return true;
}

int DecimalOr(const std::string& text, int def) {
  int value = def;
  return TryDecimal(text, value) ? value : def;
}

std::string ReplaceChar(std::string text, char from, char to) {
  for (char& c : text) {
    if (c == from) c = to;
  }
  return text;
}

// One character "0" + n: "/" for -1.
AnsiString DigitOf(int n) { return AnsiString(std::string(1, static_cast<char>('0' + n))); }

bool Is(const TComponent* component, const char16_t* className) { return component->ClassName() == className; }

// Lower and upper field of a packed grid number; a part that is no number
// gives 1 for both.
void GridFields(const std::string& text, int& lower, int& upper) {
  // 20500 splits into lower 20 and upper 5, since 5 * 4096 + 20 = 20500. The lower field must stay
  // below 4096, or it would spill into the upper one.
  int packed = 0;
  if (!TryDecimal(text, packed)) {
    lower = 1;
    upper = 1;
    return;
  }
  lower = static_cast<int>(static_cast<unsigned>(packed) & kGridFieldMask);
  upper = static_cast<int>(static_cast<unsigned>(packed) >> kGridFieldBits);
}

}  // namespace

QDForm::QDForm(TComponent* owner) : TForm(owner) {
  // During construction the calls reach this class's own getcustomvalue, which returns 0, so this
  // snapshot has no C or T entries. A later TakeDefaultValues replaces it.
  TakeDefaultValues();
  VerifyScreenPosition(Width(), Height());
}

QDForm::~QDForm() {
  hoverControl_ = nullptr;
  hoverAlive_.reset();
}

void QDForm::TakeDefaultValues() { DefaultValues = getvalues(); }

void QDForm::VerifyScreenPosition(int /*width*/, int /*height*/) {}

// Index 0 asks for the number of custom values and -1 for the number of custom strings; the items
// themselves count from 1. Returning 0 makes getvalues write neither.
int QDForm::getcustomvalue(int /*i*/) { return 0; }
void QDForm::setcustomvalue(int /*i*/, int /*value*/) {}
AnsiString QDForm::getcustomstring(int /*i*/) { return AnsiString(); }
void QDForm::setcustomstring(int /*i*/, AnsiString /*text*/) {}

// A form at 100,80 of 400 by 300 pixels, with custom value 7 and a checked box as component 2,
// gives "C7.P100,80S400,300:2:1".
AnsiString QDForm::getvalues() {
  std::string s;
  const int values = getcustomvalue(0);
  for (int i = 1; i <= values; ++i) s += "C" + std::to_string(getcustomvalue(i)) + ".";
  const int strings = getcustomvalue(-1);
  // A dot ends the entry, so dots inside the text are swapped out here and put back by newvalues.
  for (int i = 1; i <= strings; ++i) s += "T" + ReplaceChar(getcustomstring(i).str(), '.', kSettingsEscape) + ".";
  s += "P" + std::to_string(Left()) + "," + std::to_string(Top()) + "S" + std::to_string(Width()) + "," +
       std::to_string(Height());

  // The index k is the key by which newvalues finds the control again, so stored strings depend on
  // the order of the form's components.
  for (int k = 0; k < ComponentCount(); ++k) {
    TComponent* component = Components(k);
    AnsiString value;
    if (Is(component, u"TCheckBox")) {
      value = DigitOf(static_cast<TCheckBox*>(component)->State());
    } else if (Is(component, u"TLMDCheckBox")) {
      const TCheckBoxState state = static_cast<TCheckBox*>(component)->State();
      // Grayed is stored as "G" here but as a digit for TCheckBox; ApplyEntry expects the same
      // difference.
      value = state == cbGrayed ? AnsiString("G") : DigitOf(state);
    } else if (Is(component, u"TPageControl")) {
      value = DigitOf(static_cast<TPageControl*>(component)->ActivePageIndex());
    } else if (Is(component, u"TEdit") || Is(component, u"TCourierEdit") || Is(component, u"TComboBox")) {
      value = AnsiString(static_cast<TControl*>(component)->Text());
    } else if (Is(component, u"TMyEdit")) {
      value = AnsiString(static_cast<TMyEdit*>(component)->GetMyText());
    } else if (Is(component, u"MyDrawGrid")) {
      const auto* grid = static_cast<MyDrawGrid*>(component);
      auto pack = [](int upper, int lower) { return std::to_string((upper << kGridFieldBits) + lower); };
      value = AnsiString(pack(grid->ColCount(), grid->RowCount()) + "," + pack(grid->LeftCol(), grid->TopRow()) +
                         "," + pack(grid->Col(), grid->Row()));
    } else if (Is(component, u"TRadioGroup")) {
      value = DigitOf(static_cast<TRadioGroup*>(component)->ItemIndex());
    } else {
      continue;
    }
    s += ":" + std::to_string(k) + ":" + ReplaceChar(value.str(), ':', kSettingsEscape);
  }
  return AnsiString(s);
}

void QDForm::ApplyPosition(int left, int top, int width, int height, bool position, bool size) {
  // A coordinate of 0 or less, or one that could not be read, discards the size along with the
  // position.
  if (left <= 0 || top <= 0) return;
  if (position) {
    bool fits = false;
    for (int i = 0; i < Screen->MonitorCount() && !fits; ++i) {
      const TMonitor* m = Screen->Monitors(i);
      // On a monitor spanning 0 to 1920, left may run from 1 to 1819, because 1819 + 100 is still
      // below 1920.
      fits = m->Left() < left && left + kMonitorMargin < m->Left() + m->Width() && m->Top() < top &&
             top + kMonitorMargin < m->Top() + m->Height();
    }
    if (fits) {
      SetBounds(left, top, Width(), Height());
    } else if (Screen->MonitorCount() > 0) {
      const TMonitor* first = Screen->Monitors(0);
      // No monitor takes the stored position, so the form is centred on the first one: 1920 wide
      // and a form of 400 give 960 - 200 = 760.
      SetBounds(first->Left() + first->Width() / 2 - Width() / 2, first->Top() + first->Height() / 2 - Height() / 2,
                Width(), Height());
    }
  }
  if (size && width > 0 && height > 0) SetBounds(Left(), Top(), width, height);
}

// Applies one control entry. Stop makes newvalues give up on the rest of the string, while
// Continue and Skipped both let it go on to the next entry.
QDForm::EntryResult QDForm::ApplyEntry(TComponent* component, const AnsiString& value, bool position) {
  const std::string& v = value.str();
  if (Is(component, u"TCheckBox")) {
    if (v != "0" && v != "1" && v != "2") return EntryResult::Stop;
    static_cast<TCheckBox*>(component)->SetState(static_cast<TCheckBoxState>(v[0] - '0'));
  } else if (Is(component, u"TLMDCheckBox")) {
    if (v != "0" && v != "1" && v != "G") return EntryResult::Stop;
    static_cast<TCheckBox*>(component)->SetState(v == "G" ? cbGrayed : static_cast<TCheckBoxState>(v[0] - '0'));
  } else if (Is(component, u"TPageControl")) {
    // Without position, as in revert, the page being shown stays in front.
    if (!position) return EntryResult::Skipped;
    if (v.size() != 1) return EntryResult::Stop;
    auto* pages = static_cast<TPageControl*>(component);
    const int index = (v[0] >= '0' && v[0] <= '9') ? v[0] - '0' : 0;
    if (index >= pages->PageCount()) return EntryResult::Stop;
    // A hidden page is not brought forward, yet the entry still counts as applied.
    if (pages->Pages(index)->TabVisible()) pages->SetActivePageIndex(index);
  } else if (Is(component, u"TEdit") || Is(component, u"TCourierEdit") || Is(component, u"TComboBox")) {
    static_cast<TControl*>(component)->SetText(UnicodeString(value));
  } else if (Is(component, u"TMyEdit")) {
    auto* edit = static_cast<TMyEdit*>(component);
    // A revert leaves an edit that browses on double-click (a path) alone.
    if (position || !edit->OnDblClick) edit->SetMyText(UnicodeString(value));
  } else if (Is(component, u"MyDrawGrid")) {
    const auto first = v.find(',');
    const auto second = first == std::string::npos ? std::string::npos : v.find(',', first + 1);
    const std::string parts[3] = {
        v.substr(0, first),
        first == std::string::npos ? std::string() : v.substr(first + 1, second - first - 1),
        second == std::string::npos ? std::string() : v.substr(second + 1),
    };
    int rowCount, colCount, topRow, leftCol, row, col;
    GridFields(parts[0], rowCount, colCount);
    GridFields(parts[1], topRow, leftCol);
    GridFields(parts[2], row, col);
    // An unreadable first part gives counts of 1 and 1, which no row above 0 can satisfy, so the
    // grid is then left untouched.
    if (rowCount > 0 && colCount > 0 && row > 0 && col > 0 && row < rowCount && col < colCount) {
      auto* grid = static_cast<MyDrawGrid*>(component);
      // The counts go first so that the cell lies within the grid, and the scroll position last so
      // that selecting the cell cannot displace it.
      grid->SetRowCount(rowCount);
      grid->SetColCount(colCount);
      grid->SetRow(row);
      grid->SetCol(col);
      grid->SetTopRow(topRow);
      grid->SetLeftCol(leftCol);
    }
  } else if (Is(component, u"TRadioGroup")) {
    // DigitOf runs on past "9": item 10 is stored as ":", travels as the escape character and
    // arrives as ":" again, 58 - 48 = 10. The "/" of an empty selection fails this test and
    // changes nothing.
    if (v.size() == 1 && v[0] >= '0') {
      auto* group = static_cast<TRadioGroup*>(component);
      const int index = v[0] - '0';
      const int count = group->Items()->Count();
      // With three items, index 3 selects the last one and index 4 stops the reading.
      if (index > count) return EntryResult::Stop;
      group->SetItemIndex(index == count ? count - 1 : index);
    }
  }
  return EntryResult::Continue;
}

void QDForm::newvalues(AnsiString settings, bool position, bool size, bool revertOnFailure) {
  std::string s = settings.str();
  if (s.empty()) return;

  // The entries carry no index: the nth C belongs to custom value n. An unreadable number counts
  // as 0, but a missing dot ends the whole call.
  for (int n = 1; !s.empty() && s[0] == 'C'; ++n) {
    const auto dot = s.find('.');
    if (dot == std::string::npos) return;
    const int value = DecimalOr(s.substr(1, dot - 1), 0);
    s.erase(0, dot + 1);
    setcustomvalue(n, value);
  }
  for (int n = 1; !s.empty() && s[0] == 'T'; ++n) {
    const auto dot = s.find('.');
    if (dot == std::string::npos) return;
    setcustomstring(n, AnsiString(ReplaceChar(s.substr(1, dot - 1), kSettingsEscape, '.')));
    s.erase(0, dot + 1);
  }
  if (s.empty()) return;

  if (s[0] == 'P') {
    // P<left>,<top>S<width>,<height>; a missing separator leaves the rest.
    const auto comma = s.find(',');
    const auto sep = comma == std::string::npos ? comma : s.find('S', comma + 1);
    const auto comma2 = sep == std::string::npos ? sep : s.find(',', sep + 1);
    if (comma2 != std::string::npos) {
      // An unreadable number becomes -1, which ApplyPosition turns down.
      const int left = DecimalOr(s.substr(1, comma - 1), -1);
      const int top = DecimalOr(s.substr(comma + 1, sep - comma - 1), -1);
      const int width = DecimalOr(s.substr(sep + 1, comma2 - sep - 1), -1);
      auto end = s.find(':', comma2 + 1);
      if (end == std::string::npos) end = s.size();
      const int height = DecimalOr(s.substr(comma2 + 1, end - comma2 - 1), -1);
      s.erase(0, end);
      ApplyPosition(left, top, width, height, position, size);
    }
  }

  // A string that ends after the position is complete, hence the initial true. Each turn starts
  // from false, so every break counts as a failure, including the one for a position entry left
  // unparsed.
  bool ok = true;
  while (!s.empty()) {
    ok = false;
    if (s[0] != ':') break;
    s.erase(0, 1);
    const auto colon = s.find(':');
    if (colon == std::string::npos) break;
    const int k = DecimalOr(s.substr(0, colon), -1);
    // The index can be out of range when the string was stored with more components than the form
    // has now.
    if (k < 0 || k >= ComponentCount()) break;
    s.erase(0, colon + 1);
    auto end = s.find(':');
    if (end == std::string::npos) end = s.size();
    const AnsiString value(ReplaceChar(s.substr(0, end), kSettingsEscape, ':'));
    s.erase(0, end);
    const EntryResult result = ApplyEntry(Components(k), value, position);
    if (result == EntryResult::Stop) break;
    ok = result == EntryResult::Continue;
  }
  // Entries before the failing one have already been applied; the defaults now go over them.
  if (!ok && revertOnFailure) revert();
  if (position) VerifyScreenPosition(60, 60);
}

// Passing false for revertOnFailure keeps defaults that fail to apply from calling revert again
// without end. Position and size stay as they are.
void QDForm::revert() { newvalues(DefaultValues, false, false, false); }

UnicodeString QDForm::ValueName(const AnsiString& suffix) const {
  // "InfoForm_2" with suffix "a" becomes "InfoForma", so numbered instances of a form share one
  // stored value. Digits that begin the suffix directly after such a number are cut as well.
  std::u16string name = (Name() + UnicodeString(suffix)).u16();
  const auto underscore = name.find(u'_');
  if (underscore != std::u16string::npos) {
    auto end = underscore + 1;
    while (end < name.size() && (name[end] <= u'9' || name[end] >= 128)) ++end;
    name.erase(underscore, end - underscore);
  }
  return UnicodeString(name);
}

void QDForm::save(AnsiString suffix) {
  TRegistry registry;
  if (!registry.OpenKey(kSettingsKey, true)) return;
  registry.WriteString(ValueName(suffix), UnicodeString(getvalues()));
  registry.CloseKey();
}

AnsiString QDForm::StoredSettings(AnsiString suffix) const {
  AnsiString value;
  TRegistry registry;
  if (registry.OpenKey(kSettingsKey, true)) {
    const UnicodeString name = ValueName(suffix);
    // A value that holds no text counts as absent: the defaults apply and
    // the next save writes a good value over it.
    if (const auto text = ReadStoredText(registry, name)) value = AnsiString(*text);
    registry.CloseKey();
  }
  return value;
}

// With nothing stored, newvalues gets an empty string and leaves the form alone; a control entry
// that fails brings back DefaultValues.
void QDForm::load(bool size, AnsiString suffix) { newvalues(StoredSettings(suffix), true, size, true); }

void QDForm::WndProc(TMessage& message) {
  const bool modal = FormState().Contains(fsModal);
  if (message.Msg == WM_ACTIVATE) {
    const bool activating = message.WParam != WA_INACTIVE;
    // Activating a modeless form always passes the CollapseMode part of this test; deactivating it
    // does so only when the mode is not 0.
    if (!modal && (CollapseMode != 0 || activating) && Host.hMainWindow != nullptr && IsWindowVisible(Host.hMainWindow)) {
      pFTX_ToggleWindowSize(Handle(), activating ? 1 : 0, &ToggleInfo, (CollapseMode == 1 || activating) ? 1 : 0);
    }
    // OnActivate hears deactivation too. The class library's form fires it
    // itself when the message activates the form, on the way through below.
    if (message.WParam == WA_INACTIVE && OnActivate) OnActivate(this);
  }
  try {
    // A modal form skips both the Alt character handling and the hover check.
    if (modal) {
      TForm::WndProc(message);
    } else {
      MenuCharWndProc(message);
    }
  } catch (...) {
    // A failure while passing a message on must not leave the window procedure.
  }
}

void QDForm::MenuCharWndProc(TMessage& message) {
  // Windows sends WM_MENUCHAR when a typed character matches no item of the active menu, which
  // gives the form's controls a chance to take it as their accelerator.
  if (message.Msg == WM_MENUCHAR && HIWORD(message.WParam) == kSystemMenu && LOWORD(message.WParam) != 0) {
    const UnicodeString character(std::u16string(1, static_cast<char16_t>(LOWORD(message.WParam))));
    for (const UnicodeString& tried : {AnsiLowerCase(character), AnsiUpperCase(character)}) {
      // UnicodeString counts from 1, so tried[1] is its first character. A nonzero result means
      // that a control took the key.
      if (Perform(CM_DIALOGCHAR, static_cast<WPARAM>(tried[1]), kAltHeld) != 0) {
        message.Result = kMenuCharClose;
        return;
      }
    }
  }
  TForm::WndProc(message);
  // Runs after the base class has handled the message, and so follows the mouse as it moves over
  // the form.
  if (message.Msg == WM_SETCURSOR) CheckMousePosition();
}

// The raw pointer cannot show that its control is gone; the token from Liveness, recorded along
// with it, expires then.
bool QDForm::HoverAlive() const { return hoverControl_ != nullptr && !hoverAlive_.expired(); }

bool QDForm::IsValidPtr(const void* p) const { return p != nullptr && p == hoverControl_ && HoverAlive(); }

// Sends the message only to a control whose name is longer than one character and whose parent is
// visible. Otherwise result keeps its value; a control that throws still counts as notified.
void QDForm::NotifyMouse(TControl* control, UINT message, bool& result) {
  if (control->Name().Length() <= 1) return;
  TWinControl* parent = control->Parent();
  if (parent == nullptr || !parent->Visible()) return;
  try {
    control->Perform(message, 0, 0);
  } catch (...) {
    // A control failing on a hover notification is left alone.
  }
  result = true;
}

bool QDForm::CheckMousePosition() {
  // A recorded control that was destroyed meanwhile is forgotten.
  if (hoverControl_ != nullptr && hoverAlive_.expired()) hoverControl_ = nullptr;
  TControl* target = FindDragTarget(Mouse->CursorPos(), true);
  TControl* capture = GetCaptureControl();
  if (hoverControl_ == target) return false;

  bool result = false;
  // The leave notice is held back while a control other than the recorded one has captured the
  // mouse.
  if ((hoverControl_ != nullptr && capture == nullptr) || (capture != nullptr && hoverControl_ == capture)) {
    if (IsValidPtr(hoverControl_)) NotifyMouse(hoverControl_, CM_MOUSELEAVE, result);
  }
  if (target == nullptr) {
    hoverControl_ = nullptr;
    hoverAlive_.reset();
    return result;
  }
  if (target->Owner() == nullptr) return result;
  // Recorded before the enter notice goes out, so a check started from within the handler finds
  // this control current and returns at once.
  hoverControl_ = target;
  hoverAlive_ = target->Liveness();
  if (capture == nullptr || capture == target) NotifyMouse(target, CM_MOUSEENTER, result);
  return result;
}
