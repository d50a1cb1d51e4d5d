#include "forms/action_options.h"

#include <memory>

#include <vcl.h>

#include "forms/dact_opt.h"
#include "forms/dialog_table.h"
#include "forms/options_kernel.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"

bool ActionOptions(int utility, int variant, TData (&values)[30], TData (*extra)[2][30], std::vector<TData>* grid,
                   bool show, TData (*presets)[30], bool modelessOK, bool skip, TOptionsKernel* kernel) {
  if (utility < 0 || utility >= kDialogUtilities) return true;
  const TDialogField& first = Dialog[utility][0];
  if ((Host.language == 1 ? first.CaptionDE : first.CaptionEN) == nullptr) return true;
  if (SubMasks[utility] != 0 && SubVariants[utility] == 0) SubVariants[utility] = 1;
  const bool visible = (modelessOK || (!skip && show)) && (variant == 1 || !QuietVariants[utility]);
  if (variant > 1 && !OwnVariants[utility]) variant = 1;
  if (variant < 1) variant = 1;

  TDActOpt* created = nullptr;
  Application->CreateForm(created);
  std::unique_ptr<TDActOpt> dialog(created);
  dialog->Kernel = kernel;

  // The presets stand in the table as this build's defaults; the table gets
  // its own row back on every way out, an exception included.
  const DialogRow saved = Dialog[utility];
  ScopeGuard restoreTable([&] {
    if (presets != nullptr) Dialog[utility] = saved;
  });
  if (presets != nullptr)
    for (int f = 0; f < kDialogFields; ++f) Dialog[utility][f].Defaults[variant - 1] = (*presets)[f].Value;

  if (utility == kUtilityFontInfo) dialog->GoAllowed = false;
  if (kernel != nullptr) kernel->Utility = utility;
  dialog->Build(utility, values, extra, variant, presets != nullptr, grid);

  if (modelessOK && visible) {
    dialog->IsModeless = true;
    dialog->Show();
    Plugin.ModelessForms.push_back(dialog.get());
    dialog.release();
    return false;
  }
  int result = mrOk;
  if (visible) result = dialog->ShowModal();
  if (result != mrCancel) dialog->Read(utility, values, extra, grid, variant);
  dialog.reset();
  if (kernel != nullptr && kernel->OptionsDialog == created) kernel->OptionsDialog = nullptr;
  return result != mrCancel;
}
