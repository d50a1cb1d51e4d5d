/*
 * Decides whether a utility's options dialog appears, then either leaves it open or reads and
 * destroys it. Even a hidden run builds the dialog, because the values are read back from its
 * controls.
 */
#include "forms/action_options.h"

#include <memory>

#include <vcl.h>

#include "forms/dact_opt.h"
#include "forms/dialog_rules.h"
#include "forms/dialog_table.h"
#include "forms/options_kernel.h"
#include "forms/plugin_state.h"
#include "host/host_globals.h"

bool ActionOptions(int utility, int variant, TOptionValues& values, TExtraValues* extra, std::vector<TData>* grid,
                   bool show, TOptionValues* presets, bool modelessOK, bool skip, TOptionsKernel* kernel) {
  if (utility < 0 || utility >= kDialogUtilities) return true;
  const TDialogField& first = Dialog[utility][0];
  if ((Host.language == 1 ? first.CaptionDE : first.CaptionEN) == nullptr) return true;
  // Uses the variant as passed, before it is reduced below: variant 2 of a quiet utility stays
  // hidden even if it is then built as variant 1.
  const bool visible = (modelessOK || (!skip && show)) && (variant == 1 || !QuietVariants[utility]);
  if (variant > 1 && !OwnVariants[utility]) variant = 1;
  if (variant < 1) variant = 1;

  TDActOpt* created = nullptr;
  Application->CreateForm(created);
  std::unique_ptr<TDActOpt> dialog(created);
  // The kernel and GoAllowed must be set before Build, which reads both when placing the buttons.
  dialog->Kernel = kernel;

  if (DialogRulesOf(utility).showsOnly) dialog->GoAllowed = false;
  if (kernel != nullptr) kernel->Utility = utility;
  dialog->Build(utility, values, extra, variant, presets, grid);

  if (modelessOK && visible) {
    dialog->IsModeless = true;
    dialog->Show();
    Plugin.ModelessForms.push_back(dialog.get());
    // The open form must outlive this call, so the unique_ptr gives it up.
    dialog.release();
    return false;
  }
  int result = mrOk;
  if (visible) result = dialog->ShowModal();
  if (result != mrCancel) dialog->Read(utility, values, extra, grid, variant);
  dialog.reset();
  // The form is already destroyed; `created` serves only as an address to compare.
  if (kernel != nullptr && kernel->OptionsDialog == created) kernel->OptionsDialog = nullptr;
  return result != mrCancel;
}
