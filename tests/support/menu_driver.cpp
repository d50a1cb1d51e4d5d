/*
 * Drives the plug-in as a user would: start it, choose a menu item, work the options dialog, close
 * everything. A choice, a page change or a button click is followed by a pump of the message
 * queue, so its effects have been delivered when the helper returns. The dialog is found through
 * the plug-in's list of modeless forms, so it must be open before it is looked up.
 */
#include "menu_driver.h"

#include <testkit/linked_plugin.h>
#include <testkit/modal.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <stdexcept>

#include "forms/dact_opt.h"
#include "frame/globals.h"

void StartPluginIn(finale_standin::Language language) {
  finale_standin::SetLanguage(language);
  testkit::StartLinkedPlugin();
}

bool ChooseMenuItem(const std::u16string& text) {
  for (const finale_standin::PluginItem& item : finale_standin::PluginItems())
    if (item.text == text) {
      finale_standin::ChoosePluginItem(item.index);
      win_standin::Pump();
      return true;
    }
  return false;
}

TDActOpt* ModelessOptionsDialog() {
  for (QDForm* form : Plugin.ModelessForms)
    if (auto* dialog = dynamic_cast<TDActOpt*>(form)) return dialog;
  return nullptr;
}

void SetCheck(TDActOpt& dialog, int field, bool on) {
  // The cast also gives null for a field of another control type, which then throws instead of
  // being skipped.
  auto* box = dynamic_cast<TCheckBox*>(dialog.FieldControls[field]);
  if (box == nullptr) throw std::logic_error("field " + std::to_string(field) + " is no check box");
  box->SetChecked(on);
}

void SetText(TDActOpt& dialog, int field, const std::u16string& text) {
  auto* edit = dynamic_cast<TCustomEdit*>(dialog.FieldControls[field]);
  if (edit == nullptr) throw std::logic_error("field " + std::to_string(field) + " is no edit");
  edit->SetText(UnicodeString(text));
}

void ShowPage(TDActOpt& dialog, int page) {
  // Pages count from 1 for the caller and from 0 for the control: page 3 selects index 2.
  vcl_standin::UserSelectPage(dialog.PageControl1, page - 1);
  win_standin::Pump();
}

void ClickButton(TDActOpt& dialog, const std::u16string& caption) {
  // Null and hidden buttons are passed over, and the first match in this order is clicked. The
  // dialog is not touched after the click, which may close it.
  for (TLMDButton* button : {dialog.OKBtn, dialog.btExtra1, dialog.btExtra2, dialog.CancelBtn})
    if (button != nullptr && button->Visible() && button->Caption() == UnicodeString(caption)) {
      vcl_standin::UserClick(button);
      win_standin::Pump();
      return;
    }
  throw std::logic_error("no visible button of that caption");
}

std::vector<std::u16string> ResultList(const TDActOpt& dialog) {
  std::vector<std::u16string> lines;
  if (dialog.ListControl == nullptr) return lines;
  for (int i = 0; i < dialog.ListControl->Count(); ++i) lines.push_back(dialog.ListControl->Items()->Strings(i).u16());
  return lines;
}

void StopPluginAndDialogs() {
  // Walks a copy, so a form that leaves the list while being deleted cannot upset the loop.
  for (QDForm* form : std::vector<QDForm*>(Plugin.ModelessForms)) delete form;
  if (finale_standin::PluginRunning()) finale_standin::StopPlugin();
}
