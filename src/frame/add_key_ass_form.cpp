/*
 * Lets the user edit one entry of Frame.Assignments, chosen by EditIndex: a key with its
 * modifiers, and the other key or host menu command that replaces it. FormShow copies the record
 * into the controls, and OkBtnClick writes the controls back. A menu command is picked through
 * four combo boxes, one per menu level, filled from the host window's live menu; each row's
 * command id sits at the same index in MenuIDs. The change handlers run from the outer level
 * inward, each opening the next box or closing the deeper ones. OkBtnClick takes the deepest
 * enabled box as the end of the path, so the enabled states are part of the result, not just
 * display.
 */
#include "frame/add_key_ass_form.h"

#include <string>

#include "forms/designed_control.h"
#include "forms/messages.h"
#include "frame/globals.h"
#include "frame/hot_key_box.h"
#include "frame/menu_cache.h"
#include "frame/options_form.h"
#include "host/option_text.h"

// Stands for a menu position without text. CleanItems and OkBtnClick recognise such rows by
// comparing with this text.
const char16_t kNoMenuItem[] = u"--------";

namespace {

constexpr int kMenuTextUnits = 100;
constexpr int kGrowStep = 5;
constexpr Word kListenKeepsText = VK_F1;  // F1 never names the key to remap
constexpr SHORT kNoKeyOnLayout = -1;      // VkKeyScanW: the character has no key
// Modifier bits in the high byte of a VkKeyScanW result; the low byte is the virtual key code.
constexpr int kShiftBit = 0x100;
constexpr int kCtrlBit = 0x200;
constexpr int kAltBit = 0x400;
// Row numbers of the Action radio group. BuildControls has to add its two rows in this order.
constexpr int kActionKey = 0;
constexpr int kActionMenu = 1;

// The combo boxes hold wide text while the key name and menu text helpers work on 8-bit text, so
// texts cross between the two through AnsiString.
UnicodeString Wide(const std::string& text) { return UnicodeString(AnsiString(text)); }
std::string Narrow(const UnicodeString& text) { return AnsiString(text).str(); }

// The text of a menu position as a row: the item's text without "&" and
// shortcut, or the separator row when the position holds no text.
UnicodeString RowText(HMENU menu, int pos, bool refresh) {
  WCHAR buffer[kMenuTextUnits] = {};
  const int found = CachedGetMenuString(menu, pos, buffer, kMenuTextUnits, MF_BYPOSITION, refresh, false);
  if (found == 0 || buffer[0] == 0) return kNoMenuItem;
  return Wide(clean(Narrow(UnicodeString(buffer)), true));
}

}  // namespace

// Builds the controls first, because the growing loops read the position of CancelBtn.
TAddKeyAssForm::TAddKeyAssForm(TComponent* owner) : TForm(owner) {
  BuildControls();
  ListenMode = 0;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // Widens the form until CancelBtn fits with a margin of at least 5. At the designed size nothing
  // happens: the button ends at 256 + 81 = 337 and the client width less the step is 373 - 5 =
  // 368. The screen width bounds the loop, so it ends even if the client area does not grow.
  while (ClientWidth() - kGrowStep < CancelBtn->Left() + CancelBtn->Width() && Width() < screenWidth)
    SetWidth(Width() + kGrowStep);
  while (ClientHeight() - kGrowStep < CancelBtn->Top() + CancelBtn->Height() && Height() < screenHeight)
    SetHeight(Height() + kGrowStep);
}

TAddKeyAssForm::~TAddKeyAssForm() {
  // Clears the global pointer only if it still names this form, so a newer instance keeps its
  // entry.
  if (Frame.AddKeyAssForm == this) Frame.AddKeyAssForm = nullptr;
}

void TAddKeyAssForm::BuildControls() {
  SetName(u"AddKeyAssForm");
  SetCaption(u"Key Assignment");
  SetBorderStyle(bsDialog);
  SetClientWidth(373);
  SetClientHeight(219);
  Font()->SetName(u"MS Sans Serif");
  Font()->SetHeight(-11);
  SetPosition(poScreenCenter);

  const THotKeyBox remapped = BuildHotKeyBox(
      this, this, {u"HotKeyBox", u"Label1", u"HotKey", u"_Shift", u"_Ctrl", u"_Alt", u"Listen1"}, 8, 4,
      u"Key to remap", 25);
  HotKeyBox = remapped.Box;
  Label1 = remapped.Label;
  HotKey = remapped.Key;
  _Shift = remapped.Shift;
  _Ctrl = remapped.Ctrl;
  _Alt = remapped.Alt;
  Listen1 = remapped.Listen;

  Action = MakeControl<TRadioGroup>(this, this, u"Action", 236, 4, 129, 65);
  Action->SetCaption(u"replace with");
  Action->Items()->Add(u"other/same key");
  Action->Items()->Add(u"menu command");

  // Shares its place at 8, 96 with the menu boxes below; ActionClick shows either this box or the
  // menu boxes.
  const THotKeyBox replacement = BuildHotKeyBox(
      this, this, {u"NewKeyBox", u"Label2", u"NewKey", u"nshift", u"nctrl", u"nalt", u"Listen2"}, 8, 96,
      u"replaced by", 25);
  NewKeyBox = replacement.Box;
  Label2 = replacement.Label;
  NewKey = replacement.Key;
  nshift = replacement.Shift;
  nctrl = replacement.Ctrl;
  nalt = replacement.Alt;
  Listen2 = replacement.Listen;

  MenuLabel = MakeControl<TLabel>(this, this, u"MenuLabel", 8, 80, 100, 13);
  MenuLabel->SetCaption(u"select menu command:");
  Menu1 = MakeControl<TComboBox>(this, this, u"Menu1", 8, 96, 209, 21);
  Menu2 = MakeControl<TComboBox>(this, this, u"Menu2", 8, 128, 209, 21);
  Menu3 = MakeControl<TComboBox>(this, this, u"Menu3", 8, 160, 209, 21);
  Menu4 = MakeControl<TComboBox>(this, this, u"Menu4", 8, 192, 209, 21);

  xAsk = MakeControl<TCheckBox>(this, this, u"xAsk", 236, 80, 129, 21);
  xAsk->SetCaption(u"Ask for confirmation");
  xSpeedyOnly = MakeControl<TCheckBox>(this, this, u"xSpeedyOnly", 236, 101, 129, 21);
  xSpeedyOnly->SetCaption(u"Within Speedy only");
  OkBtn = MakeControl<TButton>(this, this, u"OkBtn", 256, 152, 81, 24);
  OkBtn->SetCaption(u"Ok");
  OkBtn->SetDefault(true);
  // The click sets this result before OnClick runs, so OkBtnClick must set mrNone to keep the
  // dialog open when it refuses the input.
  OkBtn->SetModalResult(1);
  CancelBtn = MakeControl<TButton>(this, this, u"CancelBtn", 256, 184, 81, 24);
  CancelBtn->SetCaption(u"Cancel");
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(2);

  OnShow = [this](TObject* s) { FormShow(s); };
  OnKeyDown = [this](TObject* s, Word& key, TShiftState st) { FormKeyDown(s, key, st); };
  // After a click on a Listen button the focus is on that button, so the next key press arrives
  // there and needs the same handler as the form.
  Listen1->OnKeyDown = [this](TObject* s, Word& key, TShiftState st) { FormKeyDown(s, key, st); };
  Listen2->OnKeyDown = [this](TObject* s, Word& key, TShiftState st) { FormKeyDown(s, key, st); };
  Action->OnClick = [this](TObject* s) { ActionClick(s); };
  Menu1->OnChange = [this](TObject* s) { Menu1Click(s); };
  Menu2->OnChange = [this](TObject* s) { Menu2Change(s); };
  Menu3->OnChange = [this](TObject* s) { Menu3Change(s); };
  Listen1->OnClick = [this](TObject* s) { Listen1Click(s); };
  Listen2->OnClick = [this](TObject* s) { Listen2Click(s); };
  OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };
  CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
}

void TAddKeyAssForm::SetGermanTexts() {
  SetCaption(u"Tastaturumbelegung");
  HotKeyBox->SetCaption(u"umzubelegende Taste");
  _Ctrl->SetCaption(u"Strg");
  Listen1->SetCaption(u"Hören");
  Action->SetCaption(u"ersetzen mit");
  // Replaces the rows in place, so their numbers and the meaning of ItemIndex stay the same.
  Action->Items()->SetStrings(kActionKey, u"anderer Taste");
  Action->Items()->SetStrings(kActionMenu, u"Menübefehl");
  MenuLabel->SetCaption(u"Menübefehl auswählen");
  NewKeyBox->SetCaption(u"ersetzt durch Taste:");
  nctrl->SetCaption(u"Strg");
  Listen2->SetCaption(u"Hören");
  xAsk->SetCaption(u"Sicherheitsabfrage");
  xSpeedyOnly->SetCaption(u"nur Schnelle Eingabe");
  CancelBtn->SetCaption(u"Abbruch");
}

// Levels count from 0 (Menu1) to kMenuLevels - 1 (Menu4); the index is not checked.
TComboBox* TAddKeyAssForm::MenuBox(int level) const {
  TComboBox* const boxes[kMenuLevels] = {Menu1, Menu2, Menu3, Menu4};
  return boxes[level];
}

// Empties rows and ids together, since a row's id is found by its index alone.
void TAddKeyAssForm::ClearLevel(int level) {
  MenuBox(level)->Items()->Clear();
  MenuIDs[static_cast<size_t>(level)].clear();
}

void TAddKeyAssForm::AddRow(int level, const UnicodeString& text, int id) {
  TComboBox* box = MenuBox(level);
  std::vector<int>& ids = MenuIDs[static_cast<size_t>(level)];
  // Brings the ids to the length of the list first, so that the new id lands at the index of the
  // new row even if the two had drifted apart.
  ids.resize(static_cast<size_t>(box->Items()->Count()));
  box->Items()->Add(text);
  ids.push_back(id);
}

// Drops separator rows only at the end of each list. Those in between must stay, because the
// handlers turn a row index back into a menu position: with "Open", separator, "Close", separator,
// three rows remain and "Close" keeps index 2.
void TAddKeyAssForm::CleanItems() {
  for (int level = 0; level < kMenuLevels; ++level) {
    TStrings* items = MenuBox(level)->Items();
    while (items->Count() > 0 && items->Strings(items->Count() - 1) == kNoMenuItem)
      items->Delete(items->Count() - 1);
    std::vector<int>& ids = MenuIDs[static_cast<size_t>(level)];
    if (ids.size() > static_cast<size_t>(items->Count())) ids.resize(static_cast<size_t>(items->Count()));
  }
}

// Appends the positions from first onward, so the caller has to empty the level beforehand. The
// menu bar is listed from position 1, submenus from 0.
void TAddKeyAssForm::ListLevel(HMENU menu, int level, int first, bool refresh) {
  // The bound is read anew for every position: listing may add cache entries.
  for (int pos = first; pos <= CachedGetMaxID(menu, false); ++pos)
    AddRow(level, RowText(menu, pos, refresh), CachedGetMenuItemID(menu, pos));
  CleanItems();
}

// Searches the menu tree depth first for the command id target and fills the boxes on the way.
// Each row is selected as it is tried, so at a hit the boxes already show the path to it. After
// the hit the remaining rows of the levels on the path are still added, to make their lists
// complete, but selection and submenu handles no longer change.
void TAddKeyAssForm::SearchLevel(HMENU menu, int level, int first, bool refresh, int target, bool& found) {
  TComboBox* box = MenuBox(level);
  for (int pos = first; pos <= CachedGetMaxID(menu, false); ++pos) {
    const UnicodeString text = RowText(menu, pos, refresh);
    const int id = CachedGetMenuItemID(menu, pos);
    AddRow(level, text, id);
    if (found) continue;
    box->SetItemIndex(box->Items()->Count() - 1);
    if (id == target) {
      found = true;
      ShowFoundLevel(level);
      continue;
    }
    // There is no box for a fifth level, so deeper submenus are not searched.
    if (level + 1 >= kMenuLevels) continue;
    HMENU sub = CachedGetSubMenu(menu, pos);
    if (sub == nullptr) continue;
    // Keeps the handle of the submenu being searched. After a hit these handles belong to the
    // found path, and Menu2Change and Menu3Change go on from them.
    if (level == 0) hSubMenu1 = sub;
    else if (level == 1) hSubMenu2 = sub;
    else hSubMenu3 = sub;
    // Removes the rows of the sibling submenu searched before, so the box holds one submenu at a
    // time.
    ClearLevel(level + 1);
    SearchLevel(sub, level + 1, 0, false, target, found);
    // The recursion added rows only to deeper boxes, so the last row here is still the one that
    // led to the hit.
    if (found) box->SetItemIndex(box->Items()->Count() - 1);
  }
}

// Enables the boxes down to the level of the hit and disables and blanks the rest. For a hit at
// level 1, Menu2 is enabled and Menu3 and Menu4 are closed, so OkBtnClick reads Menu2.
void TAddKeyAssForm::ShowFoundLevel(int level) {
  for (int deeper = 1; deeper < kMenuLevels; ++deeper) {
    const bool enabled = deeper <= level;
    MenuBox(deeper)->SetEnabled(enabled);
    if (!enabled) MenuBox(deeper)->SetText(u"");
  }
}

// Selects the menu row of a stored command. If the current menu does not contain it, an extra row
// carrying its id is added to Menu1 and selected, so that confirming the dialog can keep the
// command.
void TAddKeyAssForm::ShowCommand(int target) {
  bool found = false;
  hMainMenu = GetMenu(Host.hMainWindow);
  if (hMainMenu != nullptr && target != 0) SearchLevel(hMainMenu, 0, 1, true, target, found);
  CleanItems();
  if (found) return;
  const UnicodeString text = u"ok, but currently inaccessible: #" + Wide(std::to_string(target));
  AddRow(0, text, target);
  Menu1->SetItemIndex(Menu1->Items()->Count() - 1);
  for (int level = 1; level < kMenuLevels; ++level) MenuBox(level)->SetText(u"");
}

void TAddKeyAssForm::FormShow(TObject*) {
  // Has to come before the version is appended, because it replaces the whole caption.
  if (Host.language == 1) SetGermanTexts();
  SetCaption(Caption() + Wide(Host.QDVersion));
  if (EditIndex < 0 || EditIndex >= static_cast<int>(Frame.Assignments.size())) return;
  // Points into the vector and holds only until the vector reallocates; OkBtnClick therefore looks
  // the record up again by index.
  EditAssignment = &Frame.Assignments[static_cast<size_t>(EditIndex)];
  const TAssignment& record = *EditAssignment;

  HotKey->Items()->Clear();
  // Takes the key names from the options form if it exists, otherwise straight from the name
  // table.
  if (Frame.OptionsForm != nullptr) {
    HotKey->Items()->Assign(Frame.OptionsForm->HotKey->Items());
  } else {
    for (const TKeyName& row : KeyNameTable) HotKey->Items()->Add(Wide(row.name));
  }
  NewKey->Items()->Assign(HotKey->Items());

  HotKey->SetText(Wide(getkeyname(record.oldkey, false)));
  _Shift->SetChecked(IsSet(record.oldshift));
  _Ctrl->SetChecked(IsSet(record.oldctrl));
  _Alt->SetChecked(IsSet(record.oldalt));
  Action->SetItemIndex(IsSet(record.ismenu) ? kActionMenu : kActionKey);
  for (int level = 0; level < kMenuLevels; ++level) ClearLevel(level);
  if (IsSet(record.ismenu)) {
    // newkey has two meanings: a menu command id when ismenu is set, otherwise a key code.
    ShowCommand(record.newkey);
  } else {
    NewKey->SetText(Wide(getkeyname(record.newkey, false)));
    nshift->SetChecked(IsSet(record.newshift));
    nctrl->SetChecked(IsSet(record.newctrl));
    nalt->SetChecked(IsSet(record.newalt));
  }
  xAsk->SetChecked((record.flags & kAssignAsk) != 0);
  xSpeedyOnly->SetChecked((record.flags & kAssignSpeedyOnly) != 0);
  // Comes last because it shows the controls for the chosen action and settles which menu boxes
  // are enabled, based on the texts set above.
  ActionClick(Action);
}

void TAddKeyAssForm::ActionClick(TObject*) {
  const bool menu = Action->ItemIndex() != kActionKey;
  NewKeyBox->SetVisible(!menu);
  MenuLabel->SetVisible(menu);
  for (int level = 0; level < kMenuLevels; ++level) MenuBox(level)->SetVisible(menu);
  if (!menu) return;
  // Lists the menu bar only once, so switching the action back and forth keeps the selection in
  // Menu1.
  if (Menu1->Items()->Count() == 0) {
    hMainMenu = GetMenu(Host.hMainWindow);
    if (hMainMenu == nullptr) return;
    ListLevel(hMainMenu, 0, 1, true);
  }
  // Refreshes from the deepest level outward. If Menu2 is blank, Menu1Click runs last and its
  // state of the deeper boxes wins; if only Menu4 is blank, the selections above it are left
  // alone.
  if (Menu4->Text().IsEmpty()) Menu3Change(Menu3);
  if (Menu3->Text().IsEmpty()) Menu2Change(Menu2);
  if (Menu2->Text().IsEmpty()) Menu1Click(Menu1);
}

void TAddKeyAssForm::Menu1Click(TObject*) {
  ClearLevel(1);
  for (int level = 1; level < kMenuLevels; ++level) {
    MenuBox(level)->SetText(u"");
    MenuBox(level)->SetEnabled(false);
  }
  if (hMainMenu == nullptr || Menu1->ItemIndex() < 0) return;
  // The bar was listed from position 1, so row 2 is menu position 3.
  hSubMenu1 = CachedGetSubMenu(hMainMenu, Menu1->ItemIndex() + 1);
  if (hSubMenu1 == nullptr) return;  // a command of the menu bar itself
  ListLevel(hSubMenu1, 1, 0, false);
  Menu2->SetItemIndex(-1);
  Menu2->SetEnabled(true);
  Menu3->SetItemIndex(-1);
  Menu3->SetEnabled(false);
  Menu4->SetItemIndex(-1);
  Menu4->SetEnabled(false);
}

// Opens the submenu behind the chosen row of Menu2. Submenus are listed from position 0, so here
// the row index is the menu position.
void TAddKeyAssForm::Menu2Change(TObject*) {
  ClearLevel(2);
  Menu3->SetItemIndex(-1);
  Menu4->SetItemIndex(-1);
  if (hSubMenu1 == nullptr || Menu2->ItemIndex() < 0) return;
  hSubMenu2 = CachedGetSubMenu(hSubMenu1, Menu2->ItemIndex());
  // The row is a command itself; closing the deeper boxes marks it as the end of the path for
  // OkBtnClick.
  if (hSubMenu2 == nullptr) {
    Menu3->SetEnabled(false);
    Menu4->SetEnabled(false);
    return;
  }
  ListLevel(hSubMenu2, 2, 0, false);
  Menu3->SetEnabled(true);
  Menu4->SetItemIndex(-1);
  Menu4->SetEnabled(false);
}

// Does for Menu4 what Menu2Change does for Menu3. Menu4 has no handler of its own, as no further
// level follows.
void TAddKeyAssForm::Menu3Change(TObject*) {
  ClearLevel(3);
  Menu4->SetItemIndex(-1);
  if (hSubMenu2 == nullptr || Menu3->ItemIndex() < 0) return;
  hSubMenu3 = CachedGetSubMenu(hSubMenu2, Menu3->ItemIndex());
  if (hSubMenu3 == nullptr) {
    Menu4->SetEnabled(false);
    return;
  }
  ListLevel(hSubMenu3, 3, 0, false);
  Menu4->SetEnabled(true);
}

// Arms the capture of a single key press, which FormKeyDown puts into HotKey (1) or NewKey (2).
void TAddKeyAssForm::Listen1Click(TObject*) { ListenMode = 1; }
void TAddKeyAssForm::Listen2Click(TObject*) { ListenMode = 2; }

// Writes the name of the pressed key into the armed box. The first key press ends listening, even
// F1, which leaves HotKey's text unchanged. The shift state is ignored; modifiers come from the
// check boxes.
void TAddKeyAssForm::FormKeyDown(TObject*, Word& key, TShiftState) {
  if (ListenMode == 2) {
    NewKey->SetText(Wide(getkeyname(key, false)));
  } else if (ListenMode == 1 && key != kListenKeepsText) {
    HotKey->SetText(Wide(getkeyname(key, false)));
    if (HotKey->Text().Length() == 1) HotKey->SetText(HotKey->Text().LowerCase());
  }
  ListenMode = 0;
  if (HotKey->CanFocus()) HotKey->SetFocus();
}

// Turns a box's text into a key code and modifiers. Text of any length but one is looked up as a
// key name; a single character goes through the current keyboard layout, which may add modifiers
// to those ticked. Key 0 means that no key was recognised.
TAddKeyAssForm::KeyChoice TAddKeyAssForm::ReadKey(const TComboBox* box, bool shiftBox, bool ctrlBox, bool altBox) {
  KeyChoice choice{0, shiftBox, ctrlBox, altBox};
  const UnicodeString text = box->Text();
  if (text.Length() != 1) {
    choice.key = identifykey(Narrow(text));
    return choice;
  }
  // Lower case keeps a typed letter from implying Shift: "A" would give 0x141, "a" gives 0x41.
  const SHORT scan = VkKeyScanW(text.LowerCase()[1]);
  // A character with no key on the layout names no key.
  if (scan == kNoKeyOnLayout) return choice;
  choice.key = scan & 0xFF;
  // Adds the modifiers the character itself needs. On a US layout "!" gives 0x131: key 0x31 with
  // Shift. On a German layout "@" gives 0x651: key 0x51 with Ctrl and Alt.
  choice.shift = shiftBox || (scan & kShiftBit) != 0;
  choice.ctrl = ctrlBox || (scan & kCtrlBit) != 0;
  choice.alt = altBox || (scan & kAltBit) != 0;
  return choice;
}

void TAddKeyAssForm::OkBtnClick(TObject*) {
  if (EditIndex < 0 || EditIndex >= static_cast<int>(Frame.Assignments.size())) {
    SetModalResult(mrNone);
    return;
  }
  TAssignment& record = Frame.Assignments[static_cast<size_t>(EditIndex)];
  EditAssignment = &record;

  const KeyChoice old = ReadKey(HotKey, _Shift->Checked(), _Ctrl->Checked(), _Alt->Checked());
  record.oldkey = static_cast<int16_t>(old.key);
  record.oldshift = old.shift;
  record.oldctrl = old.ctrl;
  record.oldalt = old.alt;
  if (record.oldkey == 0) {
    _AlertMessage(0, "Please choose a key to assign the menu item to", "Bitte w\xe4hlen Sie eine Taste aus!", 0, 0);
    SetModalResult(mrNone);
    return;
  }

  record.ismenu = Action->ItemIndex() != kActionKey;
  if (IsSet(record.ismenu)) {
    int level = 0;
    // Finds the deepest enabled box. It must have a real row selected, since an enabled box means
    // that the row above it opens a submenu and is not yet a command.
    for (int deeper = kMenuLevels - 1; deeper > 0; --deeper) {
      if (MenuBox(deeper)->Enabled()) {
        level = deeper;
        break;
      }
    }
    TComboBox* deepest = MenuBox(level);
    if (deepest->ItemIndex() < 0 || deepest->Text() == kNoMenuItem) {
      // The German literal is split after some escapes because a hex escape swallows every hex
      // digit behind it: the "a" of "auswahl" and the "e" of "eintrag" would otherwise become part
      // of the character.
      _AlertMessage(0,
                    "The menu selection was not complete. Please make sure that you have made a selection in each "
                    "level of the menu that is selectable. If the menu items offered seem to be incomplete, you may "
                    "have to restart Finale and try again.",
                    "Die Men\xfc" "auswahl ist nicht vollst\xe4ndig. Bitte w\xe4hlen Sie auf jeder der angebotenen "
                    "Ebenen einen Men\xfc" "eintrag aus. Falls die angebotenen Men\xfcs nicht vollst\xe4ndig zu sein "
                    "scheinen, m\xfcssen Sie vermutlich Finale neu starten, um es dann erneut zu versuchen.",
                    0, 0);
      SetModalResult(mrNone);
      return;
    }
    level = 0;
    for (int deeper = kMenuLevels - 1; deeper > 0; --deeper) {
      if (MenuBox(deeper)->Enabled() && MenuBox(deeper)->ItemIndex() >= 0) {
        level = deeper;
        break;
      }
    }
    const int index = MenuBox(level)->ItemIndex();
    const std::vector<int>& ids = MenuIDs[static_cast<size_t>(level)];
    if (index < 0 || index >= static_cast<int>(ids.size())) {
      // Every listed row keeps its id, so this means the lists went out of step.
      const std::u16string english = u"Please report an error: index1=" + std::u16string(Wide(std::to_string(level)).c_str());
      const std::u16string german = u"Bitte melden Sie einen Fehler: index1=" + std::u16string(Wide(std::to_string(level)).c_str());
      _AlertMessage(static_cast<HWND>(nullptr), english.c_str(), german.c_str(), 0, 0);
      SetModalResult(mrNone);
      return;
    }
    // Stores the command id of the row. The modifier fields for a replacement key keep their
    // former values in this branch.
    record.newkey = ids[static_cast<size_t>(index)];
  } else {
    const KeyChoice replacement = ReadKey(NewKey, nshift->Checked(), nctrl->Checked(), nalt->Checked());
    record.newkey = replacement.key;
    record.newshift = replacement.shift;
    record.newctrl = replacement.ctrl;
    record.newalt = replacement.alt;
  }
  // Replaces just the two bits that have check boxes; other bits in flags survive the edit.
  record.flags = static_cast<uint8_t>((record.flags & ~(kAssignAsk | kAssignSpeedyOnly)) |
                                      (xAsk->Checked() ? kAssignAsk : 0) |
                                      (xSpeedyOnly->Checked() ? kAssignSpeedyOnly : 0));
  // Reached only when the input was accepted; the refusals above return earlier and leave InAss as
  // it was.
  Frame.InAss = false;
  SetModalResult(1);
}

void TAddKeyAssForm::CancelBtnClick(TObject*) {
  Frame.InAss = false;
  SetModalResult(2);
}
