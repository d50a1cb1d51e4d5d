// What the host program sees of a dialog: its controls as a user reads them,
// found by caption, label or component name, and set as a user would.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <vcl.h>

namespace quodeck_host {

std::string Utf8(const UnicodeString& text);
UnicodeString FromUtf8(const std::string& text);

// A caption as a user reads it: without the accelerator '&'.
std::string Plain(const UnicodeString& caption);

// The dialog as a user sees it, one line per visible control in creation
// order (never a line break inside a line):
//   [x] Caption              check box (its label's text when it has none)
//   (o) Caption              radio button outside a radio group
//   Caption: "B" (of "A", "B", "C")   radio group
//   Label: "text"            edit; a memo lists its lines below as "  | line"
//   Label: "text" (N choices)         combo box
//   Label: N rows            list box, its rows below: "  row", "  [x] row" in
//                            a check list, " (selected)" after selected rows
//   Label: folder "name"     folder list (its rows depend on the machine)
//   Pages: "A" (shown), "B"  page control (only the shown page's controls follow)
//   [Button]                 push and speed buttons ("[Name] (picture)" without a text)
//   -- Caption --            group box
//   text                     a label that names no control, static text
// A label whose FocusControl is a shown control gives that control its name;
// otherwise the control's component name does. " (disabled)" follows a
// control the user cannot reach, " (read-only)" an edit that takes no typing.
std::vector<std::string> DescribeDialog(TForm& form);

// The visible control whose caption (accelerator '&' ignored) or component
// name is `text`; a label's text finds the control it labels. Throws
// std::runtime_error naming what is missing.
TControl* FindControl(TForm& form, const std::string& text);

// Sets a control as a user does: check boxes and radio buttons take
// on/off, edits take text, combo boxes, list boxes and radio groups take an
// item's text (or its 1-based number). Several values select exactly those
// rows of a multi-select list: a click on the first, Ctrl+click on the
// others. Throws std::runtime_error.
void SetControlValues(TControl* control, const std::vector<std::string>& values);

// Ticks (`on`) or unticks a row of a check list, named by its text or
// number, as a click on its box does. Throws std::runtime_error.
void TickRow(TControl* control, const std::string& row, bool on);

// Clicks the tab of the page titled `title` (accelerator '&' ignored) of a
// shown page control of the form. Throws std::runtime_error.
void SelectPage(TForm& form, const std::string& title);

// Clicks a control as a user does.
void ClickControl(TControl* control);

}  // namespace quodeck_host
