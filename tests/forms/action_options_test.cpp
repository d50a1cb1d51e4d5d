// ActionOptions: silent loads (start-up, presets, quiet variants), modal and
// modeless dialogs, and the description table kept intact around presets.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "dact_opt_fixture.h"
#include "forms/program_option_rows.h"
#include "forms/utility_ids.h"
#include "frame/startup.h"
#include "named_options.h"
#include "tools/notes/transpose.h"

namespace {

// Checks what ActionOptions returns, writes into the option values and leaves behind, for silent
// loads as well as modal and modeless dialogs. Tests that need stored settings first save them
// through a real dialog with SaveTranspose and then load them back through ActionOptions. The
// description table Dialog is shared state: presets stand in it for the length of a call, so tests
// compare its row before and after. Form counts and modal captions show whether a window appeared
// or stayed open.
constexpr int kQuietUtility = kUtilityTrillNotes;
constexpr int kNoFields = kUtilitySaveAudioFiles;

class ActionOptionsTest : public DActOptTest {
 protected:
  // Saves the Transpose dialog with these octaves and "Preserve" ticked.
  void SaveTranspose(const char16_t* octaves) {
    auto dialog = BuildDialog(kUtilityTranspose);
    dialog->FieldControls[1]->SetText(octaves);
    FieldControl<TCheckBox>(*dialog, 2).SetChecked(true);
    dialog->save(dialog->SettingsSuffix);
  }
  // Comparing the raw bytes covers the whole row, so a new field in it needs no change here.
  static bool SameRow(const DialogRow& a, const DialogRow& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

// Start-up loads the program options page without a window: the table's
// values when nothing is saved, the saved ones otherwise.
TEST_F(ActionOptionsTest, StartUpLoadsTheProgramOptionsSilently) {
  struct Row {
    const char* what;
    bool saveWithMenuBarOff;
    bool topMenu;
  } rows[] = {{"nothing saved", false, true}, {"menu bar switched off", true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Both rows start from fresh globals, so the values checked below come from this row's
    // ExtensionInit. The row with nothing saved runs first, before the other one stores its
    // settings.
    ResetGlobals();
    if (row.saveWithMenuBarOff) {
      auto dialog = BuildDialog(kUtilityProgramOptions);
      FieldControl<TCheckBox>(*dialog, 6).SetChecked(false);
      dialog->save(dialog->SettingsSuffix);
    }
    ExtensionInit(finale_standin::MainWindow(), nullptr);
    EXPECT_EQ(program_option_rows::kListHeight.Value(Plugin.Options), 205);
    EXPECT_EQ(program_option_rows::kMenuInMenuBar.Value(Plugin.Options), row.topMenu ? 1 : 0);
    EXPECT_EQ(Frame.TopMenu, row.topMenu);
    EXPECT_TRUE(vcl_standin::ModalCaptions().empty());
    EXPECT_EQ(Screen->FormCount(), 0);
  }
}

// Field 1 is clamped from 40 to 12. Field 2 comes back 0 although SaveTranspose ticked it, which
// shows that presets replace the saved settings instead of being merged with them.
TEST_F(ActionOptionsTest, PresetsAreReadBackClampedAndLeaveSettingsAndTableAlone) {
  SaveTranspose(u"5");
  const DialogRow table = Dialog[kUtilityTranspose];
  TOptionValues presets;
  ASSERT_TRUE(SetRows(presets, TransposeOptionRows(),
                      {{"plusOctaves", 40},  // above the field's limit of 12
                       {"fixQuartertones", 1}}));
  TOptionValues values;
  EXPECT_TRUE(ActionOptions(kUtilityTranspose, 1, values, nullptr, nullptr, false, &presets, false, false, nullptr));
  EXPECT_EQ(values[1].Value, 12);
  EXPECT_EQ(values[2].Value, 0);
  EXPECT_EQ(values[3].Value, 1);
  EXPECT_TRUE(SameRow(Dialog[kUtilityTranspose], table));
  // The saved settings are untouched.
  TOptionValues plain;
  // The same call without presets must find 5 and the tick again, so the clamped 12 was not saved
  // either.
  EXPECT_TRUE(ActionOptions(kUtilityTranspose, 1, plain, nullptr, nullptr, false, nullptr, false, false, nullptr));
  EXPECT_EQ(plain[1].Value, 5);
  EXPECT_EQ(plain[2].Value, 1);
}

// An exception while the presets stand in the table must not leave them there.
TEST_F(ActionOptionsTest, TableIsRestoredWhenTheDialogFails) {
  const DialogRow table = Dialog[kUtilityTranspose];
  TOptionValues presets;
  ASSERT_TRUE(SetRows(presets, TransposeOptionRows(), {{"plusOctaves", 7}}));
  TOptionValues values;
  // The exception is thrown from inside the modal run, while the presets are in the table, so the
  // row has to be restored during unwinding and not just on the normal way out.
  vcl_standin::ExpectModal([](TForm&) { throw std::runtime_error("dialog failed"); });
  EXPECT_THROW(ActionOptions(kUtilityTranspose, 1, values, nullptr, nullptr, true, &presets, false, false, nullptr),
               std::runtime_error);
  EXPECT_TRUE(SameRow(Dialog[kUtilityTranspose], table));
  vcl_standin::ClearModalFailures();
}

// Both rows type 3, so the button alone decides the outcome: OK writes 3 over the marker -99,
// Cancel returns false and the marker stays.
TEST_F(ActionOptionsTest, ModalDialogAnswersAndCancelLeavesTheValues) {
  struct Row {
    const char16_t* button;
    bool result;
    int octaves;
  } rows[] = {{u"OKBtn", true, 3}, {u"CancelBtn", false, -99}};
  for (const Row& row : rows) {
    SCOPED_TRACE(UnicodeString(row.button).Utf8());
    TOptionValues values;
    values[1].Value = -99;
    vcl_standin::ExpectModal([&](TForm& form) {
      auto& dialog = dynamic_cast<TDActOpt&>(form);
      // Undo and collapsing belong to the modeless dialog and are hidden in a modal one.
      EXPECT_FALSE(dialog.UndoBtn->Visible());
      EXPECT_FALSE(dialog.cbCollapse->Visible());
      vcl_standin::UserType(&FieldControl<TCustomEdit>(dialog, 1), u"3");
      vcl_standin::UserClick(&testkit::Find<TControl>(form, row.button));
    });
    EXPECT_EQ(ActionOptions(kUtilityTranspose, 1, values, nullptr, nullptr, true, nullptr, false, false, nullptr), row.result);
    EXPECT_EQ(values[1].Value, row.octaves);
    EXPECT_EQ(Screen->FormCount(), 0);
  }
}

// Transpose has 4 saved, so reading 4 proves that a load took place without a window. The rows
// that pass show or modelessOK as true check that a skip, a quiet variant or an empty field list
// overrules them.
TEST_F(ActionOptionsTest, SilentCasesShowNothing) {
  SaveTranspose(u"4");
  struct Row {
    const char* what;
    int utility, variant;
    bool show, modelessOK, skip;
    bool result;
  } rows[] = {
      {"variant 2 of a utility without own variants reads variant 1", kUtilityTranspose, 2, false, false, false, true},
      {"skip wins over show", kUtilityTranspose, 1, true, false, true, true},
      {"a quiet variant is never shown", kQuietUtility, 2, true, true, false, true},
      {"a utility without fields", kNoFields, 1, true, true, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TOptionValues values;
    values[1].Value = -99;
    EXPECT_EQ(ActionOptions(row.utility, row.variant, values, nullptr, nullptr, row.show, nullptr, row.modelessOK,
                            row.skip, nullptr),
              row.result);
    if (row.utility == kUtilityTranspose) {
      EXPECT_EQ(values[1].Value, 4);
    }
    // With no fields there is nothing to load: the call succeeds and the marker must survive.
    if (row.utility == kNoFields) {
      EXPECT_EQ(values[1].Value, -99);
    }
    EXPECT_TRUE(vcl_standin::ModalCaptions().empty());
    EXPECT_TRUE(Plugin.ModelessForms.empty());
    EXPECT_EQ(Screen->FormCount(), 0);
  }
}

TEST_F(ActionOptionsTest, ModelessDialogOwnsItsKernelUntilClosed) {
  TDActOpt& dialog = OpenModeless(kUtilityTranspose);
  EXPECT_TRUE(dialog.IsModeless);
  EXPECT_TRUE(dialog.Visible());
  EXPECT_EQ(dialog.Kernel->Utility, kUtilityTranspose);
  EXPECT_EQ(Plugin.DActOpt, &dialog);
  vcl_standin::UserClick(dialog.CancelBtn);
  // Closing is finished through the message queue, so the plug-in's list, its DActOpt pointer and
  // the kernel count are checked after pumping. The dialog reference must not be used from here
  // on.
  win_standin::Pump();
  EXPECT_TRUE(Plugin.ModelessForms.empty());
  EXPECT_EQ(Plugin.DActOpt, nullptr);
  EXPECT_EQ(Kernels().kernelsDestroyed, 1);
}

}  // namespace
