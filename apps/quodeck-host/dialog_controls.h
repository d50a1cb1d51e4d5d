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

// One line per visible control, in creation order: "[x] Caption", "(o) Caption",
// "Name: \"text\"", "[Button]" ...
std::vector<std::string> DescribeDialog(TForm& form);

// The visible control whose caption (accelerator '&' ignored) or component
// name is `text`; a label's text finds the control it labels. Throws
// std::runtime_error naming what is missing.
TControl* FindControl(TForm& form, const std::string& text);

// Sets a control as a user does: check boxes and radio buttons take
// on/off, edits take text, combo boxes, list boxes and radio groups take an
// item's text (or its 1-based number). Throws std::runtime_error.
void SetControlValue(TControl* control, const std::string& value);

// Clicks a control as a user does.
void ClickControl(TControl* control);

}  // namespace quodeck_host
