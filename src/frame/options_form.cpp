/*
 * Edits the keyboard settings in a modeless window and keeps them in two places until the user
 * decides. Add, Edit and Remove work on Frame.Assignments at once, while the hotkey, its
 * modifiers, the metatool key and the row ticks stay in the controls. OK writes both to the
 * registry and reads them back through ReadOptions; Cancel and the close box only read back, which
 * discards changes to the list. Row i of AssignBox has to stand for record i of Frame.Assignments
 * throughout. Frame.InAss holds off the list, OK and Cancel buttons and closing while the editor
 * runs, and Frame.OptionsActive holds off a second dialog.
 */
#include "frame/options_form.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "forms/designed_control.h"
#include "forms/message_memory.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "frame/add_key_ass_form.h"
#include "frame/frame_services.h"
#include "frame/globals.h"
#include "frame/hot_key_box.h"
#include "frame/program_options.h"
#include "host/scope_guard.h"
#include "host/window_properties.h"

namespace {

const char16_t* const kSettingsKey = u"Software\\BRELIMOR";
const char16_t* const kHotkeyValue = u"ExplorerHotkeyV3";
const char16_t* const kMetatoolValue = u"ExplorerMetatool";
// Equals VCL's mrOk; any other modal result counts as not confirmed.
constexpr TModalResult kEditorOk = 1;

// Both conversions go through AnsiString, so a character outside its code page does not survive
// them.
UnicodeString Wide(const std::string& text) { return UnicodeString(AnsiString(text)); }
std::string Narrow(const UnicodeString& text) { return AnsiString(text).str(); }

// Each entry becomes one line of the memo, so the text is broken by hand to suit the memo's width.
const char16_t* const kMemoEnglish[] = {
    u"You can map any key to another key ",
    u"or a menu command.",
    u"",
    u"The desired menu must be currently ",
    u"available in Finale. Example: to select ",
    u"a command from the MassEdit menu, ",
    u"you'd have to choose the Mass ",
    u"Mover tool and select a measure ",
    u"before opening this dialog.",
    u"",
    u"Note that all Speedy Edit keyboard ",
    u"commands are also available from the ",
    u"menu.",
    u"",
    u"To program a shortcut for a tool, ",
    u"enable the ",
    u"option \"Show Tools Menu\"",
    u"(Options->Program Options->Other ",
    u"Options).",
    u"",
    u"To add a confirmation request, map a ",
    u"key to ",
    u"itself and check \"Ask for ",
    u"confirmation.\"",
};

// Whole paragraphs here, left to the memo to wrap. Where a literal ends without a comma, the next
// one continues the same memo line; a comma added there would split the paragraph.
const char16_t* const kMemoGerman[] = {
    u"Sie können jede Taste umbelegen, so daß sie entweder eine andere Taste oder einen Menübefehl auslöst.",
    u"",
    u"Klicken Sie auf 'Neu...', um eine neue Tastaturumbelegung zu definieren.",
    u"",
    u"Wenn Sie einen Menübefehl auf eine Tastenkombination legen wollen, muß das Menü gerade verfügbar sein.",
    u"Beispiel: wenn Sie einen Befehl aus dem 'Ändern'-Menü definieren möchten, müssen Sie das "
    u"Bewegungswerkezeug wählen und einen Takt markieren, bevor Sie dieses Dialogfenster aufrufen.",
    u"",
    u"Übrigens sind auch alle Tastaturbefehle der 'Schnellen Eingabe' über das Menüsystem erreichbar und "
    u"können deshalb auf neue Tasten gelegt werden.",
    u"",
    u"Um ein Tastaturkürzel für ein Werkzeug von Finale zu erstellen, aktivieren Sie in Finale "
    u"Programm-Optionen/Weitere Optionen/Werkzeugmenü zeigen.",
    u"",
    u"Um eine Taste mit einer Sicherheitsabfrage zu versehen, können Sie sie mit sich selbst belegen, und "
    u"'Sicherheitsabfrage' ankreuzen.",
};

// Row text of one assignment in the remapper list.
std::string AssignmentRowText(const TAssignment& record) {
  // For example, oldkey 65 with oldctrl set and newkey 66 gives "Ctrl-A -> B"; the flag remarks
  // follow at the end.
  std::string text = getshiftname(IsSet(record.oldshift), IsSet(record.oldctrl), IsSet(record.oldalt)) +
                     getkeyname(record.oldkey, false);
  // A key mapped onto itself shows no arrow. A menu command is tested separately because its id
  // may happen to equal the key code.
  if (record.newkey != record.oldkey || IsSet(record.ismenu)) {
    text += " -> ";
    if (IsSet(record.ismenu))
      text += getkeyname(record.newkey, true);
    else
      text += getshiftname(IsSet(record.newshift), IsSet(record.newctrl), IsSet(record.newalt)) +
              getkeyname(record.newkey, false);
  }
  if (record.flags & kAssignAsk) text += Host.language == 1 ? " (fragen)" : " (ask)";
  if (record.flags & kAssignSpeedyOnly) text += Host.language == 1 ? " (Schn. Eing.)" : " (speedy)";
  return text;
}

// The hotkey code of the box's (upper-cased) text; 0 for no hotkey.
int HotkeyCode(const std::string& text) {
  // The comparison is exact, which is why the caller upper-cases the box's text first. "F"-style
  // names and "#112" are left to identifykey, the latter giving 112.
  if (text.empty() || text == "(NONE)") return 0;
  int code = identifykey(text);
  if (code == 0 && text.size() == 1) code = static_cast<unsigned char>(text[0]);
  return code;
}

}  // namespace

TOptionsForm::TOptionsForm(TComponent* owner) : QDForm(owner) {
  BuildControls();
  TakeDefaultValues();
  Listening = false;

  // QDVersion starts with a blank, which ExtensionInit sees to, so it can be appended as it is.
  // The search keeps it from being added twice.
  if (Caption().Pos(Wide(Host.QDVersion)) == 0) SetCaption(Caption() + Wide(Host.QDVersion));
  load(false, "");

  for (const TKeyName& row : KeyNameTable) {
    HotKey->Items()->Add(Wide(row.name));
    if (row.code == Frame.hotkey) HotKey->SetText(Wide(row.name));
  }
  // A metatool of 0 means none and must become an empty text; building a string from it would put
  // a NUL character into the edit box.
  Metatool->SetText(Plugin.metatool == 0 ? UnicodeString() : Wide(std::string(1, Plugin.metatool)).UpperCase());
  _shift->SetChecked(Frame.shift);
  _Ctrl->SetChecked(Frame.ctrl);
  _Alt->SetChecked(Frame.alt);
  UpdateAssignBox();
  // The handlers are already connected here, and a VCL check box raises OnClick when Checked
  // changes in code. A switch that is off therefore also disables AssignBox through
  // AssignButtonClick.
  AssignButton->SetChecked(Plugin.enableassignments);
  // Set last, so a constructor that fails earlier does not leave the Options command blocked.
  Frame.OptionsActive = true;
}

// The pointer is cleared only while it still names this form, since a newer dialog may have taken
// it over before this one was released.
TOptionsForm::~TOptionsForm() {
  if (Frame.OptionsForm == this) Frame.OptionsForm = nullptr;
}

void TOptionsForm::BuildControls() {
  SetName(u"OptionsForm");
  SetCaption(u"Quodeck Options");
  SetBorderStyle(bsDialog);
  SetClientWidth(632);
  SetClientHeight(453);
  Font()->SetName(u"MS Sans Serif");
  Font()->SetHeight(-11);
  SetKeyPreview(true);
  SetPosition(poDefault);

  Panel1 = MakeControl<TPanel>(this, this, u"Panel1", 8, 8, 249, 165);
  Label3 = MakeControl<TLabel>(this, Panel1, u"Label3", 16, 8, 217, 77);
  Label3->SetAutoSize(false);
  Label3->SetColor(clWhite);
  Label3->SetAlignment(taCenter);
  Label3->SetWordWrap(true);
  Label3->SetCaption(
      u"The new Browser for Text Expressions is a replacement for Finale's own selection list. Use the "
      u"hotkey specified below for quicker access.");
  // The names are given in the order box, label, key, shift, ctrl, alt, listen; the members below
  // take over the pointers so that the rest of the form can use the controls directly.
  const THotKeyBox hotkey = BuildHotKeyBox(
      this, Panel1, {u"HotKeyBox", u"Label1", u"HotKey", u"_shift", u"_Ctrl", u"_Alt", u"Listen1"}, 20, 90,
      u"Hotkey for Browser for Text Expressions", 27);
  HotKeyBox = hotkey.Box;
  Label1 = hotkey.Label;
  HotKey = hotkey.Key;
  _shift = hotkey.Shift;
  _Ctrl = hotkey.Ctrl;
  _Alt = hotkey.Alt;
  Listen1 = hotkey.Listen;

  Panel2 = MakeControl<TPanel>(this, this, u"Panel2", 270, 8, 249, 165);
  Label2 = MakeControl<TLabel>(this, Panel2, u"Label2", 16, 8, 217, 77);
  Label2->SetAutoSize(false);
  Label2->SetColor(clWhite);
  Label2->SetAlignment(taCenter);
  Label2->SetWordWrap(true);
  Label2->SetCaption(
      u"After selecting an expression from the Browser, you can use it as often as you wish using the "
      u"metatool key assignment below. (With the Expression Tool, press the key and then click a note or "
      u"measure.)");
  GroupBox1 = MakeControl<TGroupBox>(this, Panel2, u"GroupBox1", 22, 97, 205, 53);
  GroupBox1->SetCaption(u"metatool key to be assigned by Browser");
  Metatool = MakeControl<TEdit>(this, GroupBox1, u"Metatool", 76, 20, 37, 21);
  Metatool->SetText(u"1");

  GroupBox2 = MakeControl<TGroupBox>(this, this, u"GroupBox2", 8, 181, 617, 65);
  GroupBox2->SetCaption(u"Miscellaneous");
  ShowAllMsgs = MakeControl<TButton>(this, GroupBox2, u"ShowAllMsgs", 24, 24, 217, 25);
  ShowAllMsgs->SetCaption(u"Show all messages and questions");
  MoreBtn = MakeControl<TButton>(this, GroupBox2, u"MoreBtn", 264, 24, 217, 25);
  MoreBtn->SetCaption(u"More program options...");

  Panel3 = MakeControl<TPanel>(this, this, u"Panel3", 8, 256, 617, 193);
  AssignButton = MakeControl<TCheckBox>(this, Panel3, u"AssignButton", 12, 4, 249, 21);
  AssignButton->SetCaption(u"enable keyboard remapper:");
  AssignButton->SetChecked(true);
  AssignBox = MakeControl<TCheckListBox>(this, Panel3, u"AssignBox", 12, 28, 269, 149);
  AddBtn = MakeControl<TButton>(this, Panel3, u"AddBtn", 292, 48, 61, 25);
  AddBtn->SetCaption(u"&Add...");
  EditBtn = MakeControl<TButton>(this, Panel3, u"EditBtn", 292, 88, 61, 25);
  EditBtn->SetCaption(u"&Edit...");
  RemoveBtn = MakeControl<TButton>(this, Panel3, u"RemoveBtn", 292, 128, 61, 25);
  RemoveBtn->SetCaption(u"&Remove");
  Memo1 = MakeControl<TMemo>(this, Panel3, u"Memo1", 376, 8, 233, 177);
  Memo1->SetReadOnly(true);
  Memo1->SetAlignment(taCenter);
  Memo1->SetScrollBars(ssVertical);
  for (const char16_t* line : kMemoEnglish) Memo1->Lines()->Add(line);
  Defaults = MakeControl<TButton>(this, Panel3, u"Defaults", 536, 32, 85, 27);
  Defaults->SetCaption(u"&Defaults");
  OkButton = MakeControl<TButton>(this, Panel3, u"OkButton", 536, 72, 85, 27);
  OkButton->SetCaption(u"OK");
  OkButton->SetDefault(true);
  BitBtn1 = MakeControl<TBitBtn>(this, Panel3, u"BitBtn1", 536, 112, 85, 27);
  BitBtn1->SetCaption(u"Cancel");
  BitBtn1->SetCancel(true);

  // The handlers are connected after all controls exist. AssignButton is ticked above before
  // AssignBox has been created, and a handler connected by then would use an unset pointer.
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
  OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  Listen1->OnClick = [this](TObject* s) { Listen1Click(s); };
  Listen1->OnKeyDown = [this](TObject* s, Word& key, TShiftState st) { Listen1KeyDown(s, key, st); };
  AssignButton->OnClick = [this](TObject* s) { AssignButtonClick(s); };
  AddBtn->OnClick = [this](TObject* s) { AddBtnClick(s); };
  EditBtn->OnClick = [this](TObject* s) { EditBtnClick(s); };
  RemoveBtn->OnClick = [this](TObject* s) { RemoveBtnClick(s); };
  ShowAllMsgs->OnClick = [this](TObject* s) { ShowAllMsgsClick(s); };
  MoreBtn->OnClick = [this](TObject* s) { MoreBtnClick(s); };
  Defaults->OnClick = [this](TObject* s) { DefaultsClick(s); };
  OkButton->OnClick = [this](TObject* s) { OkButtonClick(s); };
  BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
}

void TOptionsForm::SetGermanTexts() {
  SetCaption(u"Quodeck Einstellungen");
  Label3->SetCaption(
      u"Der neuer Browser für Vortragsbezeichnungen ersetzt Finales eigenes Auswahlfenster. Benutzen Sie den "
      u"unten angegebenen Hotkey, um ihn zu starten.");
  HotKeyBox->SetCaption(u"Hotkey für den Browser");
  _Ctrl->SetCaption(u"Strg");
  Listen1->SetCaption(u"Hören");
  Label2->SetCaption(
      u"Nach Auswahl einer Vortragsbezeichnung im Browser können Sie sie beliebig oft verwenden, indem Sie das "
      u"unten angegebene Tastaturkürzel verwenden.");
  GroupBox1->SetCaption(u"vom Browser zugewiesenes Kürzel");
  BitBtn1->SetCaption(u"Abbruch");
  Defaults->SetCaption(u"Standard");
  GroupBox2->SetCaption(u"Verschiedenes");
  ShowAllMsgs->SetCaption(u"Alle Fragen und Mitteilungen anzeigen");
  MoreBtn->SetCaption(u"Weitere Programmoptionen...");
  AssignButton->SetCaption(u"Tastaturumbelegung aktivieren:");
  AddBtn->SetCaption(u"Neu...");
  EditBtn->SetCaption(u"Ändern...");
  RemoveBtn->SetCaption(u"Löschen");
  // FormShow calls this on each showing, so without the Clear the German lines would follow the
  // English ones and pile up again after each run of the editor.
  Memo1->Lines()->Clear();
  for (const char16_t* line : kMemoGerman) Memo1->Lines()->Add(line);
}

// Adds the rows in list order, because Edit, Remove and OK use a row's number directly as the
// index of its record. Sorting or filtering the box would make them act on the wrong records.
void TOptionsForm::UpdateAssignBox() {
  AssignBox->Items()->Clear();
  for (const TAssignment& record : Frame.Assignments) {
    const int row = AssignBox->Items()->Add(Wide(AssignmentRowText(record)));
    AssignBox->SetChecked(row, IsSet(record.enabled));
  }
}

// Runs more than once in the life of the form: RunEditor hides it and shows it again, and VCL
// raises OnShow each time. Whatever is added here must bear repetition.
void TOptionsForm::FormShow(TObject*) {
  SetWindowProperties(true, Handle());
  CollapseMode = 0;
  if (Host.language == 1) SetGermanTexts();
  load(false, "");
}

// RunEditor still needs this form after the editor ends, to show it again, so closing is refused
// until then. This also turns down the Close that CloseLibraryForms sends.
void TOptionsForm::FormCloseQuery(TObject*, bool& canClose) {
  if (Frame.InAss) canClose = false;
}

// The close box ends the dialog the same way as Cancel, without storing anything.
void TOptionsForm::FormClose(TObject*, TCloseAction&) { Leave(); }

void TOptionsForm::FormDestroy(TObject*) {
  if (!Application->Terminated()) {
    // Takes the form out of the list so that no pointer to a destroyed dialog stays there. The
    // loop must stop after erase, which invalidates the iterator.
    for (auto it = Plugin.ModelessForms.begin(); it != Plugin.ModelessForms.end(); ++it) {
      if (*it == this) {
        Plugin.ModelessForms.erase(it);
        break;
      }
    }
  }
  // A dialog destroyed without OK or Cancel (at shutdown) no longer blocks the
  // next Options command; a newer dialog keeps its own state.
  if (Frame.OptionsForm == this) {
    Frame.OptionsActive = false;
    Frame.OptionsForm = nullptr;
  }
}

// Arms the button for a single key; Listen1KeyDown takes that key and disarms it.
void TOptionsForm::Listen1Click(TObject*) { Listening = true; }

void TOptionsForm::Listen1KeyDown(TObject*, Word& key, TShiftState) {
  // Puts the key's name into the box, not its code: 65 becomes "A", and a code without a name
  // becomes "#" and its number. HotkeyCode turns either back into the code on OK.
  if (Listening) HotKey->SetText(Wide(getkeyname(key, false)));
  Listening = false;
}

void TOptionsForm::AssignButtonClick(TObject*) { AssignBox->SetEnabled(AssignButton->Checked()); }

// Opens the modal editor on a record that must already be in Frame.Assignments. It is handed over
// as an index and not as a reference, which a change of the vector could leave dangling.
int TOptionsForm::RunEditor(int index) {
  Application->CreateForm(Frame.AddKeyAssForm);
  TAddKeyAssForm* editor = Frame.AddKeyAssForm;
  editor->EditIndex = index;
  // Set before the form is hidden, so that its buttons and FormCloseQuery already refuse while the
  // editor is coming up.
  Frame.InAss = true;
  Hide();
  // The dialog comes back and the editor goes on every exit path.
  const auto restore = ScopeGuard([this, editor] {
    Show();
    Frame.InAss = false;
    delete editor;
  });
  // The result is computed before the guard's cleanup runs, so the editor is still alive when
  // ShowModal returns its value.
  return editor->ShowModal();
}

// The record is appended first because the editor needs an index to work on: with four records
// present, the new one is edited as index 4.
void TOptionsForm::AddBtnClick(TObject*) {
  if (Frame.InAss) return;
  TAssignment fresh{};
  // A new assignment starts ticked, while a default-constructed record is disabled.
  fresh.enabled = 1;
  Frame.Assignments.push_back(fresh);
  const int index = static_cast<int>(Frame.Assignments.size()) - 1;
  // Anything but the editor's OK (Cancel, the close box) drops the new record.
  if (RunEditor(index) != kEditorOk && !Frame.Assignments.empty()) Frame.Assignments.pop_back();
  UpdateAssignBox();
}

void TOptionsForm::EditBtnClick(TObject*) {
  if (Frame.InAss) return;
  const int row = AssignBox->ItemIndex();
  // ItemIndex is -1 when no row is selected, and then nothing happens.
  if (row < 0 || row >= static_cast<int>(Frame.Assignments.size())) return;
  // Used only before the editor runs; the reference must not be relied on after that, as the list
  // may have changed.
  const TAssignment& record = Frame.Assignments[static_cast<size_t>(row)];
  if (IsSet(record.ismenu)) {
    const std::string name = getkeyname(record.newkey, true);
    // getkeyname answers "#" and the command id when Finale's menu does not currently offer the
    // command, so a leading "#" stands for an inaccessible menu.
    if (name.empty() || name[0] == '#') {
      // The German text is a narrow string with its umlauts as hexadecimal escapes. The literal is
      // split after \xe4 because the following "c" would otherwise be read as another digit of the
      // escape.
      if (!_Question(0,
                     "The menu assigned to this keyboard shortcut is currently inaccessible. You should choose "
                     "the appropriate tool before editing this assignment. Continue anyway?",
                     "Das Men\xfc, aus dem der zugeordnete Befehl stammt, steht z.Zt. nicht zur Verf\xfcgung. Sie "
                     "sollten zun\xe4" "chst das entsprechende Werkzeug anw\xe4hlen. Trotzdem weiter?",
                     0, 0))
        return;
    }
  }
  // The result can be ignored, since no record was added that would have to be dropped again.
  RunEditor(row);
  UpdateAssignBox();
}

// Removes record and row together, so the later rows still match their records. The box is not
// refilled, which leaves the other rows' ticks as the user set them.
void TOptionsForm::RemoveBtnClick(TObject*) {
  if (Frame.InAss) return;
  const int row = AssignBox->ItemIndex();
  if (row < 0 || row >= static_cast<int>(Frame.Assignments.size())) return;
  Frame.Assignments.erase(Frame.Assignments.begin() + row);
  AssignBox->Items()->Delete(row);
}

// Takes effect at once; Cancel does not bring the remembered answers back.
void TOptionsForm::ShowAllMsgsClick(TObject*) { Plugin.ShowMessages.clear(); }

void TOptionsForm::MoreBtnClick(TObject*) {
  // The program options page runs modally as utility 21, which has no tool of
  // its own; its values are stored when the page is confirmed.
  Services().runUtilityCommand(kUtilityProgramOptions, 1, nullptr, false, false, true);
  // The same call that ExtensionInit makes before it consults Plugin.Options, repeated here after
  // the page has run.
  Services().actionOptions(kUtilityProgramOptions, 1, Plugin.Options, nullptr, nullptr, false, nullptr, false, false, nullptr);
}

void TOptionsForm::DefaultsClick(TObject*) { revert(); }

void TOptionsForm::OkButtonClick(TObject*) {
  if (Frame.InAss) return;
  save("");
  // WriteOptions stores this switch together with the list, so it has to be set before the
  // registry part below.
  Plugin.enableassignments = AssignButton->Checked();
  HotKey->SetText(HotKey->Text().UpperCase());
  const int code = HotkeyCode(Narrow(HotKey->Text()));
  // An empty text and "(NONE)" are valid ways to have no hotkey and raise no message. Other text
  // that names no key is reported, and code 0 is stored.
  if (code == 0 && !HotKey->Text().IsEmpty() && HotKey->Text() != u"(NONE)")
    _AlertMessage(0, "Key not found", "Taste nicht gefunden", 0, 0);

  if (Host.QuodeckReg != nullptr) {
    Host.QuodeckReg->SetRootKey(HKEY_CURRENT_USER);
    // The key stays open until CloseKey below because WriteOptions writes into whatever key is
    // open on QuodeckReg.
    if (Host.QuodeckReg->OpenKey(kSettingsKey, true)) {
      std::string hotkeyText;
      // Upper case stands for a held modifier: Shift and Alt with key 65 give "ScA65". ReadHotkey
      // relies on this order and on the code starting at the fourth character.
      hotkeyText += _shift->Checked() ? 'S' : 's';
      hotkeyText += _Ctrl->Checked() ? 'C' : 'c';
      hotkeyText += _Alt->Checked() ? 'A' : 'a';
      hotkeyText += std::to_string(code);
      Host.QuodeckReg->WriteString(kHotkeyValue, Wide(hotkeyText));
      Host.QuodeckReg->WriteString(kMetatoolValue, Metatool->Text());
      // Ticking a row changes only the box, so the ticks are copied into the records just before
      // these are written. The smaller count keeps both index ranges valid.
      const int rows = std::min(AssignBox->Count(), static_cast<int>(Frame.Assignments.size()));
      for (int row = 0; row < rows; ++row)
        Frame.Assignments[static_cast<size_t>(row)].enabled = AssignBox->Checked(row) ? 1 : 0;
      WriteOptions();
      Host.QuodeckReg->CloseKey();
    }
  }
  // Frame's hotkey fields and Plugin.metatool have not been touched so far; they take the new
  // values here, from the stored texts.
  ReadOptions();
  // Cleared before Release, which defers the destruction, so the Options command works again at
  // once. Release is used instead of delete because this form's own click handler is still
  // running.
  Frame.OptionsActive = false;
  Release();
}

void TOptionsForm::BitBtn1Click(TObject*) {
  if (Frame.InAss) return;
  Leave();
}

void TOptionsForm::Leave() {
  // Add, Edit and Remove have already changed the live list; reading the stored settings again is
  // what undoes them.
  ReadOptions();
  Frame.OptionsActive = false;
  Release();
}

void OpenOptionsDialog() {
  // OptionsActive is tested and not the pointer, because a dialog that has been left keeps its
  // pointer in Frame until its deferred destruction.
  if (Frame.OptionsActive) return;
  Application->CreateForm(Frame.OptionsForm);
  Frame.OptionsForm->Show();
  Plugin.ModelessForms.push_back(Frame.OptionsForm);
}
