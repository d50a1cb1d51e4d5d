// The user's way to a tool: the plug-in started in the stand-in Finale, a
// Plug-ins menu item chosen, the options dialog that opens filled in and its
// buttons pressed.
#pragma once

#include <finale_standin.h>
#include <testkit/keyboard.h>

#include <string>
#include <vector>

class TDActOpt;

// Starts the linked plug-in with Finale's menus in `language`.
void StartPluginIn(finale_standin::Language language);
// Chooses the Plug-ins menu item with this text and lets the messages be
// delivered; false when there is no such item.
bool ChooseMenuItem(const std::u16string& text);
// The open modeless options dialog, or null.
TDActOpt* ModelessOptionsDialog();
// Sets field `field` of the dialog: a check box on or off, an edit's text.
void SetCheck(TDActOpt& dialog, int field, bool on);
void SetText(TDActOpt& dialog, int field, const std::u16string& text);
// Clicks the tab of page `page` (1 = the first) as the user does.
void ShowPage(TDActOpt& dialog, int page);
// Clicks a button of the dialog and lets the messages be delivered.
void ClickButton(TDActOpt& dialog, const std::u16string& caption);
// The lines of the dialog's result list.
std::vector<std::u16string> ResultList(const TDActOpt& dialog);
// Types a key with a modifier held into the window with the keyboard focus.
using testkit::TypeKey;
// Closes every open modeless dialog and stops the plug-in when it runs.
void StopPluginAndDialogs();
