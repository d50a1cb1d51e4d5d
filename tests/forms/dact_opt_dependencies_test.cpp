// Field dependencies in a built dialog: dependants follow their check boxes,
// through clicks on the box and on its label; starred fields switch their
// page's tab image.
#include <gtest/gtest.h>

#include "dact_opt_fixture.h"
#include "forms/utility_ids.h"

namespace {


// The first two tests find fields by caption, so they survive a reordering of the dialog's fields.
// The other three address fields 0, 4, 5 and 6 by index and must be adapted when that order
// changes.
class DActOptDependenciesTest : public DActOptTest {
 protected:
  // Returns the first field whose label matches exactly, colon included, skipping fields without a
  // label. It throws when nothing matches, so a changed caption fails the test instead of yielding
  // a bad index.
  static int FieldLabelled(TDActOpt& dialog, const char16_t* caption) {
    for (int f = 0; f < dialog.FieldCount; ++f)
      if (dialog.FieldLabels[f] != nullptr && dialog.FieldLabels[f]->Caption() == caption) return f;
    throw std::logic_error("no field labelled so");
  }
  // Brings the field's page to the front, as the user would before clicking.
  static void ShowPageOf(TDActOpt& dialog, int field) {
    // The cast is unchecked: the label must sit directly on a tab sheet, not on a nested panel.
    auto* page = static_cast<TTabSheet*>(dialog.FieldLabels[field]->Parent());
    if (dialog.PageControl1->ActivePage() != page) vcl_standin::UserSelectPage(dialog.PageControl1, page->PageIndex());
  }
};

TEST_F(DActOptDependenciesTest, DependantsFollowTheirCheckBoxes) {
  struct Row {
    int utility;
    const char16_t* master;
    std::vector<const char16_t*> dependants;
    // False marks an inverse dependency, where ticking the master disables its dependants.
    bool enabledWhenTicked;
  } rows[] = {
      {kUtilityRemove, u"Convert notes to rests:", {u"Left percentage (100=all):", u"Right percentage (100=all):"}, true},
      {kUtilityTremolos, u"Delete existing tremolos?", {u"Create new tremolos?", u"Modify existing tremolos?"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utility);
    TDActOpt& dialog = OpenModeless(row.utility);
    const int master = FieldLabelled(dialog, row.master);
    ShowPageOf(dialog, master);
    auto& box = FieldControl<TCheckBox>(dialog, master);
    // The loop's first pass expects a clear box and makes no click, so it checks the state that
    // opening alone produced.
    ASSERT_FALSE(box.Checked());
    for (bool ticked : {false, true, false}) {
      SCOPED_TRACE(ticked ? "ticked" : "not ticked");
      if (box.Checked() != ticked) vcl_standin::UserClick(&box);
      for (const char16_t* caption : row.dependants) {
        SCOPED_TRACE(UnicodeString(caption).Utf8());
        const int field = FieldLabelled(dialog, caption);
        // For tremolos, ticked gives true == false, so the dependants must be disabled; unticked
        // gives false == false, so enabled.
        const bool expected = ticked == row.enabledWhenTicked;
        EXPECT_EQ(dialog.FieldControls[field]->Enabled(), expected);
        EXPECT_EQ(dialog.FieldLabels[field]->Enabled(), expected);
      }
    }
  }
}

TEST_F(DActOptDependenciesTest, ClickingTheLabelTogglesTheBoxAndItsDependants) {
  TDActOpt& dialog = OpenModeless(kUtilityRemove);
  const int master = FieldLabelled(dialog, u"Convert notes to rests:");
  const int dependant = FieldLabelled(dialog, u"Left percentage (100=all):");
  ShowPageOf(dialog, master);
  // The click goes to the label, so the tick can change only if the dialog passes it on to the
  // box.
  vcl_standin::UserClick(dialog.FieldLabels[master]);
  EXPECT_TRUE(FieldControl<TCheckBox>(dialog, master).Checked());
  EXPECT_TRUE(dialog.FieldControls[dependant]->Enabled());
  vcl_standin::UserClick(dialog.FieldLabels[master]);
  EXPECT_FALSE(dialog.FieldControls[dependant]->Enabled());
}

TEST_F(DActOptDependenciesTest, SavedStatesAreAppliedWhenTheDialogOpens) {
  {
    auto first = BuildDialog(kUtilityRemove);
    // Field 4 is the master of fields 5 and 6. The first dialog is destroyed at the end of this
    // block, so the second can learn of the tick only from the saved settings.
    FieldControl<TCheckBox>(*first, 4).SetChecked(true);
    first->save(first->SettingsSuffix);
  }
  auto second = BuildDialog(kUtilityRemove);
  EXPECT_TRUE(second->FieldControls[5]->Enabled());
  EXPECT_TRUE(second->FieldControls[6]->Enabled());
}

TEST_F(DActOptDependenciesTest, StarredFieldsSwitchTheirPageImage) {
  TDActOpt& dialog = OpenModeless(kUtilityPlayback);
  ASSERT_EQ(dialog.PageActivators[0], dialog.TabSheet1);
  auto& box = FieldControl<TCheckBox>(dialog, 0);
  struct Step {
    bool ticked;
    int image;
  } steps[] = {{false, 1}, {true, 2}, {false, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.ticked);
    // The first step needs no click and so checks the image chosen at opening; the others check
    // both directions of the switch.
    if (box.Checked() != step.ticked) vcl_standin::UserClick(&box);
    EXPECT_EQ(dialog.TabSheet1->ImageIndex(), step.image);
  }
}

// A disabled master counts as off for its own dependants.
TEST_F(DActOptDependenciesTest, DisabledMasterCountsAsOff) {
  TDActOpt& dialog = OpenModeless(kUtilityRemove);
  FieldControl<TCheckBox>(dialog, 4).SetChecked(true);
  dialog.ControlChanged(nullptr);
  ASSERT_TRUE(dialog.CBvisual(4));
  dialog.FieldControls[4]->SetEnabled(false);
  // CBchecked still reports the tick, while CBvisual also needs the box to be enabled. Dependants
  // follow CBvisual, so field 5 goes off although its master stays ticked.
  EXPECT_TRUE(dialog.CBchecked(4));
  EXPECT_FALSE(dialog.CBvisual(4));
  dialog.ControlChanged(nullptr);
  EXPECT_FALSE(dialog.FieldControls[5]->Enabled());
}

}  // namespace
