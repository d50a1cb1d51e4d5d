// Reading, finding and setting a dialog's controls as a user does.
#include "dialog_controls.h"

#include <charconv>

#include <vcl_standin.h>
#include <win_standin.h>

namespace quodeck_host {

namespace {

constexpr UINT kUtf8 = 65001;

// Every component of the form and of the components it owns, in creation order.
void Collect(TComponent* owner, std::vector<TComponent*>& out) {
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    out.push_back(c);
    Collect(c, out);
  }
}

std::vector<TControl*> VisibleControls(TForm& form) {
  std::vector<TComponent*> all;
  Collect(&form, all);
  std::vector<TControl*> out;
  for (TComponent* c : all) {
    auto* control = dynamic_cast<TControl*>(c);
    if (control != nullptr && control->IsShowing()) out.push_back(control);
  }
  return out;
}

// A caption as a user reads it: without the accelerator '&'.
std::string Plain(const UnicodeString& caption) {
  std::u16string text = caption.u16();
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
    }
    out += text[i];
  }
  return Utf8(UnicodeString(out));
}

std::string PlainText(const std::string& text) { return Plain(FromUtf8(text)); }

// Whether a caption reads `wanted`: the whole caption, or the last line of a
// caption of several lines (a long explanation ending in "Change:").
bool CaptionReads(const std::string& caption, const std::string& wanted) {
  if (caption == wanted) return true;
  const std::size_t lineBreak = caption.rfind('\n');
  return lineBreak != std::string::npos && caption.compare(lineBreak + 1, std::string::npos, wanted) == 0;
}

bool InRadioGroup(TControl* c) { return dynamic_cast<TRadioGroup*>(c->Parent()) != nullptr; }

std::string Quoted(const UnicodeString& text) { return "\"" + Utf8(text) + "\""; }

std::string Label(TControl* c) {
  std::string name = Utf8(c->Name());
  return name.empty() ? Utf8(UnicodeString(c->ClassName())) : name;
}

std::string Choice(TStrings* items, int index) {
  if (index < 0 || index >= items->Count()) return "(none)";
  return Quoted(items->Strings(index));
}

bool ParseOnOff(const std::string& value, bool& on) {
  if (value == "on" || value == "true" || value == "checked" || value == "yes") {
    on = true;
    return true;
  }
  if (value == "off" || value == "false" || value == "unchecked" || value == "no") {
    on = false;
    return true;
  }
  return false;
}

// The row of `items` named by `value`: its text, or its number from 1.
int FindItem(TStrings* items, const std::string& value) {
  for (int i = 0; i < items->Count(); ++i) {
    if (Utf8(items->Strings(i)) == value || Plain(items->Strings(i)) == value) return i;
  }
  int number = 0;
  auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec == std::errc() && ptr == value.data() + value.size() && number >= 1 && number <= items->Count()) {
    return number - 1;
  }
  throw std::runtime_error("no item \"" + value + "\"");
}

}  // namespace

std::string Utf8(const UnicodeString& text) { return win_standin::Narrow(text.u16(), kUtf8); }
UnicodeString FromUtf8(const std::string& text) { return UnicodeString(win_standin::Widen(text, kUtf8)); }

std::vector<std::string> DescribeDialog(TForm& form) {
  std::vector<std::string> lines;
  for (TControl* c : VisibleControls(form)) {
    if (auto* check = dynamic_cast<TCheckBox*>(c)) {
      lines.push_back(std::string(check->Checked() ? "[x] " : "[ ] ") + Plain(check->Caption()));
    } else if (auto* radio = dynamic_cast<TRadioButton*>(c)) {
      if (!InRadioGroup(c)) lines.push_back(std::string(radio->Checked() ? "(o) " : "( ) ") + Plain(radio->Caption()));
    } else if (auto* group = dynamic_cast<TRadioGroup*>(c)) {
      lines.push_back(Plain(group->Caption()) + ": " + Choice(group->Items(), group->ItemIndex()));
    } else if (auto* combo = dynamic_cast<TComboBox*>(c)) {
      lines.push_back(Label(c) + ": " + Quoted(combo->Text()) + " (" + std::to_string(combo->Items()->Count()) +
                      " choices)");
    } else if (auto* list = dynamic_cast<TCustomListBox*>(c)) {
      lines.push_back(Label(c) + ": " + Choice(list->Items(), list->ItemIndex()) + " (" +
                      std::to_string(list->Count()) + " rows)");
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(c)) {
      lines.push_back(Label(c) + ": " + Quoted(edit->Text()));
    } else if (dynamic_cast<TButton*>(c) != nullptr || dynamic_cast<TSpeedButton*>(c) != nullptr) {
      lines.push_back("[" + Plain(c->Caption()) + "]" + (c->Enabled() ? "" : " (disabled)"));
    } else if (dynamic_cast<TLabel*>(c) != nullptr || dynamic_cast<TStaticText*>(c) != nullptr) {
      if (!c->Caption().u16().empty()) lines.push_back(Plain(c->Caption()));
    } else if (dynamic_cast<TGroupBox*>(c) != nullptr) {
      lines.push_back("-- " + Plain(c->Caption()) + " --");
    }
  }
  return lines;
}

TControl* FindControl(TForm& form, const std::string& text) {
  std::string wanted = PlainText(text);
  std::vector<TControl*> controls = VisibleControls(form);
  for (TControl* c : controls) {
    if (Utf8(c->Name()) == text) return c;
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    TControl* c = controls[i];
    if (!CaptionReads(Plain(c->Caption()), wanted)) continue;
    auto* label = dynamic_cast<TLabel*>(c);
    if (label == nullptr) return c;
    if (label->FocusControl() != nullptr) return label->FocusControl();
    // A label names the next control that takes input.
    for (std::size_t k = i + 1; k < controls.size(); ++k) {
      if (dynamic_cast<TWinControl*>(controls[k]) != nullptr && dynamic_cast<TGroupBox*>(controls[k]) == nullptr) {
        return controls[k];
      }
    }
  }
  throw std::runtime_error("the dialog \"" + Plain(form.Caption()) + "\" has no control \"" + text + "\"");
}

void SetControlValue(TControl* control, const std::string& value) {
  bool on = false;
  if (auto* check = dynamic_cast<TCheckBox*>(control)) {
    if (!ParseOnOff(value, on)) throw std::runtime_error("a check box is set on or off");
    if (check->Checked() != on) vcl_standin::UserClick(check);
  } else if (auto* radio = dynamic_cast<TRadioButton*>(control)) {
    if (!ParseOnOff(value, on) || !on) throw std::runtime_error("a radio button is set on (choose another to turn it off)");
    if (!radio->Checked()) vcl_standin::UserClick(radio);
  } else if (auto* group = dynamic_cast<TRadioGroup*>(control)) {
    vcl_standin::UserSelectRadio(group, FindItem(group->Items(), value));
  } else if (auto* combo = dynamic_cast<TComboBox*>(control)) {
    try {
      vcl_standin::UserSelect(combo, FindItem(combo->Items(), value));
    } catch (const std::runtime_error&) {
      vcl_standin::UserType(combo, FromUtf8(value));
    }
  } else if (auto* list = dynamic_cast<TCustomListBox*>(control)) {
    vcl_standin::UserSelect(list, FindItem(list->Items(), value));
  } else if (auto* edit = dynamic_cast<TCustomEdit*>(control)) {
    vcl_standin::UserType(edit, FromUtf8(value));
  } else {
    throw std::runtime_error("\"" + Label(control) + "\" (" + Utf8(UnicodeString(control->ClassName())) +
                             ") takes no value");
  }
}

void ClickControl(TControl* control) { vcl_standin::UserClick(control); }

}  // namespace quodeck_host
