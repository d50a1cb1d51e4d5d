// Fixture of the options dialog's tests: every stand-in reset, a current
// document with Finale's main window, the frame's globals at their start-up
// values and the kernel double cleared.
#pragma once

#include <finale_standin.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <memory>

#include "dact_opt_kernel_double.h"
#include "engine/run_globals.h"
#include "forms/action_options.h"
#include "forms/dact_opt.h"
#include "forms/dialog_table.h"
#include "frame/globals.h"
#include "frame/menu_rebuild.h"
#include "tools/dialog_rules_table.h"
#include "testkit/fixture.h"
#include "testkit/modal.h"

class DActOptTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    ResetKernelDouble();
    ResetGlobals();
    RegisterDialogRules(DialogRulesTable());
    finale_standin::NewDocument(u"Test");
    Host.hMainWindow = finale_standin::MainWindow();
  }
  void TearDown() override {
    QdTest::TearDown();  // destroys the forms left open
    ResetKernelDouble();
    ResetGlobals();
  }
  static void ResetGlobals() {
    Host.language = 0;
    Host.FinaleVersion = 2025;
    Plugin.NextOkDAO = nullptr;
    Plugin.SelfInvoke = 0;
    Plugin.ignorenextinvoke = false;
    Runs.Continuation = nullptr;
    Plugin.Macro = 0;
    Plugin.ModelessForms.clear();
    for (TData& option : Plugin.Options) option = TData{};
    Host.hMainWindow = nullptr;
    Plugin.MyItemIDs[0] = 0;
  }

  // The utility's dialog shown modeless with its own kernel, as a menu command opens it.
  TDActOpt& OpenModeless(int utility) {
    auto* kernel = new RecordingKernel;
    const bool result = ActionOptions(utility, 1, kernel->OptionValues, &kernel->ExtraValues, &kernel->StaffOptions,
                                      true, nullptr, true, false, kernel);
    EXPECT_FALSE(result);
    EXPECT_FALSE(Plugin.ModelessForms.empty());
    return *static_cast<TDActOpt*>(Plugin.ModelessForms.back());
  }

  // The utility's dialog built without showing it (no kernel); with presets,
  // presets of all zeros and empty texts.
  std::unique_ptr<TDActOpt> BuildDialog(int utility, int variant = 1, bool presetGiven = false) {
    auto dialog = std::make_unique<TDActOpt>(nullptr);
    TOptionValues values;
    const TOptionValues presets{};
    dialog->Build(utility, values, nullptr, variant, presetGiven ? &presets : nullptr, nullptr);
    return dialog;
  }

  template <typename T>
  static T& FieldControl(TDActOpt& dialog, int field) {
    T* control = dynamic_cast<T*>(dialog.FieldControls[field]);
    if (control == nullptr) throw std::logic_error("field " + std::to_string(field) + " has another control");
    return *control;
  }
};
