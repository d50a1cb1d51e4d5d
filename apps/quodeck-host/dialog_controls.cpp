// Reading, finding and setting a dialog's controls as a user does.
#include "dialog_controls.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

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

// The shown controls as the dialog lays them out: each container's children
// in the order they were placed on it, a container's content right after it.
void InLayoutOrder(const TWinControl* parent, std::vector<TControl*>& out) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    if (!child->Visible()) continue;
    out.push_back(child);
    if (auto* container = dynamic_cast<TWinControl*>(child)) InLayoutOrder(container, out);
  }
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

namespace {

// Lines of the description: a text with line breaks becomes several lines.
class DialogLines {
 public:
  void Add(const std::string& text) {
    std::size_t start = 0;
    while (true) {
      const std::size_t end = text.find('\n', start);
      std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // Blanks at the end of a line show nothing.
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      lines_.push_back(std::move(line));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  std::vector<std::string> Take() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "Name: " or "Name? " (a label's own ':' or '?' is kept, not doubled).
std::string Named(const std::string& name) {
  if (!name.empty() && (name.back() == ':' || name.back() == '?')) return name + " ";
  return name + ": ";
}

std::string Reach(TControl* c) {
  if (!c->IsEffectivelyEnabled()) return " (disabled)";
  if (auto* edit = dynamic_cast<TCustomEdit*>(c); edit != nullptr && edit->ReadOnly()) return " (read-only)";
  return "";
}

std::string Rows(int count) {
  if (count == 0) return "no rows";
  return std::to_string(count) + (count == 1 ? " row" : " rows");
}

bool RowSelected(TCustomListBox* list, int row) {
  return list->MultiSelect() ? list->Selected(row) : row == list->ItemIndex();
}

// The last folder of a path ("/" for the root).
std::string FolderName(const UnicodeString& path) {
  std::string text = Utf8(path);
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  const std::size_t slash = text.find_last_of("/\\");
  if (slash == std::string::npos || text.size() == 1) return text;
  return text.substr(slash + 1);
}

void DescribePages(TPageControl* pages, DialogLines& out) {
  std::string line = "Pages: ";
  bool first = true;
  for (int i = 0; i < pages->PageCount(); ++i) {
    TTabSheet* page = pages->Pages(i);
    if (!page->TabVisible()) continue;
    line += (first ? "\"" : ", \"") + Plain(page->Caption()) + "\"";
    if (page == pages->ActivePage()) line += " (shown)";
    first = false;
  }
  out.Add(line + Reach(pages));
  // The shown page's hint, which its help button and the mouse bring up:
  // every line of a caption but its last, the label's, is there. Its empty
  // lines are left out.
  const TTabSheet* shown = pages->ActivePage();
  if (shown == nullptr || !shown->ShowHint()) return;
  const std::string hint = Utf8(shown->Hint());
  std::string lead = "Hint: ";
  for (std::size_t start = 0; start <= hint.size();) {
    std::size_t end = hint.find('\n', start);
    if (end == std::string::npos) end = hint.size();
    std::string line = Trimmed(hint.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!Trimmed(line).empty()) {
      out.Add(lead + line);
      lead = "  ";
    }
    start = end + 1;
  }
}

void DescribeList(TCustomListBox* list, const std::string& name, DialogLines& out) {
  if (auto* folders = dynamic_cast<TDirectoryListBox*>(list)) {
    out.Add(Named(name) + "folder \"" + FolderName(folders->Directory()) + "\"" + Reach(list));
    return;
  }
  out.Add(Named(name) + Rows(list->Count()) + Reach(list));
  auto* checks = dynamic_cast<TCheckListBox*>(list);
  for (int row = 0; row < list->Count(); ++row) {
    std::string line = "  ";
    if (checks != nullptr) line += checks->Checked(row) ? "[x] " : "[ ] ";
    line += Utf8(list->Items()->Strings(row));
    if (RowSelected(list, row)) line += " (selected)";
    out.Add(line);
  }
}

// The columns or rows the user sees: the fixed ones, then the whole ones
// that fit from the first one scrolled to.
std::vector<int> SeenLines(int fixed, int first, int visible, int count) {
  std::vector<int> lines;
  for (int i = 0; i < fixed && i < count; ++i) lines.push_back(i);
  for (int i = first; i < first + visible && i < count; ++i) lines.push_back(i);
  return lines;
}

// A grid, then the rows the user sees, each as its cells' texts at their
// last paint, joined by " | "; a selected cell in brackets, the focused
// one marked with "*".
void DescribeGrid(TCustomGrid* grid, const std::string& name, DialogLines& out) {
  vcl_standin::PaintPending();
  out.Add(Named(name) + "grid of " + std::to_string(grid->ColCount()) + " columns, " + Rows(grid->RowCount()) +
          Reach(grid));
  const std::vector<int> cols =
      SeenLines(grid->FixedCols(), grid->LeftCol(), grid->VisibleColCount(), grid->ColCount());
  for (int row : SeenLines(grid->FixedRows(), grid->TopRow(), grid->VisibleRowCount(), grid->RowCount())) {
    std::string line = "  " + std::to_string(row) + ":";
    for (size_t i = 0; i < cols.size(); ++i) {
      const vcl_standin::PaintedCell cell = vcl_standin::PaintedCellOf(*grid, cols[i], row);
      std::string text;
      for (const vcl_standin::DrawnItem& item : cell.items) {
        if (item.kind != vcl_standin::DrawnItem::Kind::Text) continue;
        text += (text.empty() ? "" : " ") + Utf8(item.text);
      }
      if (cell.state.Contains(gdSelected)) text = "[" + text + "]";
      if (cell.state.Contains(gdFocused)) text += "*";
      line += (i == 0 ? " " : " | ") + text;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.Add(line);
  }
}

}  // namespace

std::vector<std::string> DescribeDialog(TForm& form) {
  std::vector<TControl*> controls;
  InLayoutOrder(&form, controls);
  // A label that names a shown control lends it its text; it is not listed itself.
  std::map<const TControl*, const TLabel*> labelOf;
  for (TControl* c : controls) {
    auto* label = dynamic_cast<TLabel*>(c);
    if (label == nullptr || label->FocusControl() == nullptr || !label->FocusControl()->IsShowing()) continue;
    if (Trimmed(Plain(label->Caption())).empty() || labelOf.count(label->FocusControl()) != 0) continue;
    labelOf[label->FocusControl()] = label;
  }
  std::set<const TControl*> lending;
  for (const auto& [control, label] : labelOf) lending.insert(label);
  auto nameOf = [&](TControl* c) {
    const auto it = labelOf.find(c);
    return it != labelOf.end() ? Trimmed(Plain(it->second->Caption())) : Label(c);
  };

  DialogLines out;
  for (TControl* c : controls) {
    if (lending.count(c) != 0) continue;
    if (auto* check = dynamic_cast<TCheckBox*>(c)) {
      std::string caption = Trimmed(Plain(check->Caption()));
      if (caption.empty()) caption = nameOf(c);
      out.Add(std::string(check->Checked() ? "[x] " : "[ ] ") + caption + Reach(c));
    } else if (auto* radio = dynamic_cast<TRadioButton*>(c)) {
      if (!InRadioGroup(c)) {
        out.Add(std::string(radio->Checked() ? "(o) " : "( ) ") + Trimmed(Plain(radio->Caption())) + Reach(c));
      }
    } else if (auto* group = dynamic_cast<TRadioGroup*>(c)) {
      std::string caption = Trimmed(Plain(group->Caption()));
      if (caption.empty()) caption = nameOf(c);
      std::string choices;
      for (int i = 0; i < group->Items()->Count(); ++i) {
        choices += (i == 0 ? "" : ", ") + Quoted(UnicodeString::FromUtf8(Plain(group->Items()->Strings(i))));
      }
      out.Add(Named(caption) + Choice(group->Items(), group->ItemIndex()) + " (of " + choices + ")" + Reach(c));
    } else if (auto* combo = dynamic_cast<TComboBox*>(c)) {
      out.Add(Named(nameOf(c)) + Quoted(combo->Text()) + " (" + std::to_string(combo->Items()->Count()) +
              " choices)" + Reach(c));
    } else if (auto* list = dynamic_cast<TCustomListBox*>(c)) {
      DescribeList(list, nameOf(c), out);
    } else if (auto* memo = dynamic_cast<TMemo*>(c)) {
      const int count = memo->Lines()->Count();
      out.Add(Named(nameOf(c)) + std::to_string(count) + (count == 1 ? " line" : " lines") + Reach(c));
      for (int i = 0; i < count; ++i) out.Add("  | " + Utf8(memo->Lines()->Strings(i)));
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(c)) {
      out.Add(Named(nameOf(c)) + Quoted(edit->Text()) + Reach(c));
    } else if (auto* pages = dynamic_cast<TPageControl*>(c)) {
      DescribePages(pages, out);
    } else if (auto* grid = dynamic_cast<TCustomGrid*>(c)) {
      DescribeGrid(grid, nameOf(c), out);
    } else if (dynamic_cast<TButton*>(c) != nullptr || dynamic_cast<TSpeedButton*>(c) != nullptr) {
      // A button that shows a picture instead of a text goes by its name.
      const std::string caption = Plain(c->Caption());
      out.Add(caption.empty() ? "[" + Label(c) + "] (picture)" + Reach(c) : "[" + caption + "]" + Reach(c));
    } else if (dynamic_cast<TLabel*>(c) != nullptr || dynamic_cast<TStaticText*>(c) != nullptr) {
      if (!Trimmed(Plain(c->Caption())).empty()) out.Add(Plain(c->Caption()));
    } else if (dynamic_cast<TGroupBox*>(c) != nullptr) {
      out.Add("-- " + Trimmed(Plain(c->Caption())) + " --");
    }
  }
  return out.Take();
}

namespace {

// The control a caption names: the control itself, or for a label the control
// it is the label of (its focus control, else the next control that takes
// input); null for a label that names nothing.
TControl* NamedBy(const std::vector<TControl*>& controls, std::size_t i) {
  TControl* c = controls[i];
  auto* label = dynamic_cast<TLabel*>(c);
  if (label == nullptr) return c;
  if (label->FocusControl() != nullptr) return label->FocusControl();
  for (std::size_t k = i + 1; k < controls.size(); ++k) {
    if (dynamic_cast<TWinControl*>(controls[k]) != nullptr && dynamic_cast<TGroupBox*>(controls[k]) == nullptr) {
      return controls[k];
    }
  }
  return nullptr;
}

}  // namespace

TControl* FindControl(TForm& form, const std::string& text) {
  std::string wanted = PlainText(text);
  std::vector<TControl*> controls = VisibleControls(form);
  for (TControl* c : controls) {
    if (Utf8(c->Name()) == text) return c;
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (!CaptionReads(Plain(controls[i]->Caption()), wanted)) continue;
    if (TControl* named = NamedBy(controls, i)) return named;
  }
  // The dump shows captions without their surrounding blanks (" Create: "
  // reads "Create:"); such a caption is found as shown when only one
  // control answers to it.
  const std::string shown = Trimmed(wanted);
  std::vector<TControl*> found;
  for (std::size_t i = 0; i < controls.size() && !shown.empty(); ++i) {
    if (!CaptionReads(Trimmed(Plain(controls[i]->Caption())), shown)) continue;
    TControl* named = NamedBy(controls, i);
    if (named != nullptr && std::find(found.begin(), found.end(), named) == found.end()) found.push_back(named);
  }
  if (found.size() == 1) return found.front();
  if (found.size() > 1) {
    throw std::runtime_error("the dialog \"" + Plain(form.Caption()) + "\" has " + std::to_string(found.size()) +
                             " controls \"" + text + "\" with blanks around the caption; give the caption exactly");
  }
  throw std::runtime_error("the dialog \"" + Plain(form.Caption()) + "\" has no control \"" + text + "\"");
}

namespace {

// The focus follows the user's hand: an edit is entered before it is typed
// into, and a control set or ticked takes the focus from the edit that had
// it, which runs that edit's OnExit (a click does so by itself).
void TakeFocus(TControl* control) {
  auto* target = dynamic_cast<TWinControl*>(control);
  if (target == nullptr || !target->CanFocus()) return;
  TWinControl* focused = ::FindControl(GetFocus());
  if (focused == target) return;
  const bool intoEdit = dynamic_cast<TCustomEdit*>(target) != nullptr;
  const bool outOfEdit = dynamic_cast<TCustomEdit*>(focused) != nullptr;
  if (!intoEdit && !outOfEdit) return;
  target->SetFocus();
  win_standin::Pump();
}

void SetOneValue(TControl* control, const std::string& value) {
  const std::weak_ptr<void> alive = control->Liveness();
  TakeFocus(control);
  if (alive.expired()) throw std::runtime_error("the control went away when it took the focus");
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

// Ctrl held down for the clicks that add rows to a selection.
class CtrlHeld {
 public:
  CtrlHeld() : wasDown_(GetKeyState(VK_CONTROL) < 0) { win_standin::SetKeyDown(VK_CONTROL, true); }
  ~CtrlHeld() { win_standin::SetKeyDown(VK_CONTROL, wasDown_); }
  CtrlHeld(const CtrlHeld&) = delete;
  CtrlHeld& operator=(const CtrlHeld&) = delete;

 private:
  bool wasDown_;
};

}  // namespace

void SetControlValues(TControl* control, const std::vector<std::string>& values) {
  if (values.empty()) throw std::runtime_error("no value to set");
  if (values.size() == 1) {
    SetOneValue(control, values.front());
    return;
  }
  auto* list = dynamic_cast<TCustomListBox*>(control);
  if (list == nullptr || !list->MultiSelect()) {
    throw std::runtime_error("\"" + Label(control) + "\" takes one value; several go to a list that selects several rows");
  }
  std::vector<int> rows;
  for (const std::string& value : values) {
    const int row = FindItem(list->Items(), value);
    if (std::find(rows.begin(), rows.end(), row) != rows.end()) {
      throw std::runtime_error("the row \"" + value + "\" is named twice");
    }
    rows.push_back(row);
  }
  vcl_standin::UserSelect(list, rows.front());
  const CtrlHeld ctrl;
  for (std::size_t i = 1; i < rows.size(); ++i) vcl_standin::UserSelect(list, rows[i]);
}

void TickRow(TControl* control, const std::string& row, bool on) {
  auto* list = dynamic_cast<TCheckListBox*>(control);
  if (list == nullptr) throw std::runtime_error("\"" + Label(control) + "\" is not a list with check boxes");
  const std::weak_ptr<void> alive = control->Liveness();
  TakeFocus(control);
  if (alive.expired()) throw std::runtime_error("the control went away when it took the focus");
  const int index = FindItem(list->Items(), row);
  // A list that allows the grayed state passes through it on the way.
  for (int clicks = 0; clicks < 3 && list->State(index) != (on ? cbChecked : cbUnchecked); ++clicks) {
    vcl_standin::UserToggleCheck(list, index);
  }
}

void SelectPage(TForm& form, const std::string& title) {
  const std::string wanted = PlainText(title);
  for (TControl* c : VisibleControls(form)) {
    auto* pages = dynamic_cast<TPageControl*>(c);
    if (pages == nullptr) continue;
    for (int i = 0; i < pages->PageCount(); ++i) {
      TTabSheet* page = pages->Pages(i);
      if (page->TabVisible() && Plain(page->Caption()) == wanted) {
        vcl_standin::UserSelectPage(pages, i);
        return;
      }
    }
  }
  throw std::runtime_error("the dialog \"" + Plain(form.Caption()) + "\" has no page \"" + title + "\"");
}

void ClickControl(TControl* control) { vcl_standin::UserClick(control); }

}  // namespace quodeck_host
