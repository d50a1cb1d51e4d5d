// Building the options dialog from the description table: title, pages,
// labels, controls, buttons, scaling, and the saved values with their check.
#include <gtest/gtest.h>

#include "dact_opt_fixture.h"
#include "forms/code_names.h"
#include "forms/my_edit.h"
#include "forms/utility_ids.h"

namespace {

// Builds options dialogs from the description table and checks the resulting controls.
// OpenModeless gives a dialog that is really shown, for captions, visibility, focus and layout;
// BuildDialog gives one the test owns, for field contents and for saving and loading. Language,
// screen resolution and saved settings are read while a dialog is built, so a test sets them
// first. Fields are addressed by their index in the table row, the same index that FieldLabels and
// FieldControls use.
class DActOptBuildTest : public DActOptTest {};

TEST_F(DActOptBuildTest, TransposeDialogShowsItsFieldsOnOnePage) {
  TDActOpt& dialog = OpenModeless(kUtilityTranspose);
  EXPECT_EQ(dialog.Caption(), u"Transpose 3.00rc10");
  ASSERT_EQ(dialog.PageControl1->PageCount(), 1);
  EXPECT_EQ(dialog.TabSheet1->Caption(), u"Transpose");
  EXPECT_EQ(dialog.FieldCount, 4);

  const char16_t* labels[] = {u"Transpose notes by (ex. -maj3,+dia3,+4,-aug5,+min7):", u"Plus Octaves:",
                              u"Preserve Original Notes:", u"Fix Quartertones:"};
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    ASSERT_NE(dialog.FieldLabels[f], nullptr);
    EXPECT_EQ(dialog.FieldLabels[f]->Caption(), UnicodeString(labels[f]));
    EXPECT_EQ(dialog.FieldLabels[f]->Parent(), dialog.TabSheet1);
  }
  // One text edit, one number edit, two check boxes.
  EXPECT_EQ(dialog.FieldControls[0]->ClassName(), u"TMyEdit");
  // Text and number fields share the class TMyEdit, so IsText in the table is what tells them
  // apart.
  EXPECT_EQ(Dialog[kUtilityTranspose][0].IsText, 1);
  EXPECT_EQ(dialog.FieldControls[1]->ClassName(), u"TMyEdit");
  EXPECT_EQ(Dialog[kUtilityTranspose][1].IsText, 0);
  EXPECT_EQ(dialog.FieldControls[2]->ClassName(), u"TLMDCheckBox");
  EXPECT_EQ(dialog.FieldControls[3]->ClassName(), u"TLMDCheckBox");
  EXPECT_EQ(dialog.FieldControls[1]->Text(), u"0");

  const std::pair<TControl*, const char16_t*> fixed[] = {
      {dialog.OKBtn, u"Go"},          {dialog.CancelBtn, u"&Cancel"},
      {dialog.DefaultBtn, u"Defaults"}, {dialog.SubMask1, u"A&bout..."},
      {dialog.UndoBtn, u"Undo"},      {dialog.RedoBtn, u"Redo"},
      {dialog.Label1, u"After Go:"},  {dialog.cbCollapse, u"Collapse when inactive"},
      {dialog.cbInactivate, u"Inactivate"}, {dialog.cbAutoClose, u"Close"}};
  for (const auto& [control, caption] : fixed) {
    SCOPED_TRACE(control->Name().Utf8());
    EXPECT_EQ(control->Caption(), UnicodeString(caption));
    EXPECT_TRUE(control->Visible());
  }
  // This is the name the settings are stored under. If it changed, settings that users have
  // already saved would no longer be found.
  EXPECT_EQ(dialog.ValueName(dialog.SettingsSuffix), u"DActOptQD2Transpose");
}

TEST_F(DActOptBuildTest, GermanDialogTakesGermanTexts) {
  // Set before the dialog is opened, because the captions are chosen while it is built.
  Host.language = 1;
  TDActOpt& dialog = OpenModeless(kUtilityTranspose);
  EXPECT_EQ(dialog.OKBtn->Caption(), u"&Start");
  EXPECT_EQ(dialog.TabSheet1->Caption(), u"Transp.");
  EXPECT_EQ(dialog.CancelBtn->Caption(), u"Abbrechen");
  EXPECT_EQ(dialog.FieldLabels[1]->Caption(), u"Plus Oktaven:");
  // The settings name does not depend on the language.
  EXPECT_EQ(dialog.ValueName(dialog.SettingsSuffix), u"DActOptQD2Transpose");
}

TEST_F(DActOptBuildTest, UtilityButtonsFollowTheButtonTables) {
  {
    SCOPED_TRACE("Transfer: Paste starts disabled, Copy beside it");
    TDActOpt& dialog = OpenModeless(kUtilityTransfer);
    EXPECT_EQ(dialog.OKBtn->Caption(), u"&Paste");
    EXPECT_FALSE(dialog.OKBtn->Enabled());
    EXPECT_TRUE(dialog.btExtra2->Visible());
    EXPECT_EQ(dialog.btExtra2->Caption(), u"C&opy");
    EXPECT_EQ(dialog.btExtra2->Top(), dialog.OKBtn->Top());
    // Copy's right edge plus a scaled gap of 5 must meet Paste's left edge, which holds at any
    // caption width.
    EXPECT_EQ(dialog.btExtra2->Left() + dialog.btExtra2->Width() + ScaleDlgPos(5), dialog.OKBtn->Left());
    EXPECT_FALSE(dialog.btExtra1->Visible());
    EXPECT_GE(dialog.Width(), ScaleDlgPos(440));
    // Copy has the focus while Paste is disabled.
    EXPECT_TRUE(dialog.btExtra2->Focused());
  }
  {
    SCOPED_TRACE("Font Info: no Go, a centred Close");
    TDActOpt& dialog = OpenModeless(kUtilityFontInfo);
    EXPECT_FALSE(dialog.OKBtn->Visible());
    EXPECT_FALSE(dialog.OKBtn->Enabled());
    EXPECT_FALSE(dialog.DefaultBtn->Visible());
    EXPECT_FALSE(dialog.UndoBtn->Visible());
    EXPECT_EQ(dialog.CancelBtn->Caption(), u"&Close");
    // A centred button has equal margins, so twice its left edge plus its width equals the client
    // width. The 1 allows for an odd remainder lost in halving.
    EXPECT_LE(std::abs(2 * dialog.CancelBtn->Left() + dialog.CancelBtn->Width() - dialog.ClientWidth()), 1);
  }
  {
    SCOPED_TRACE("Playback: two extra buttons");
    TDActOpt& dialog = OpenModeless(kUtilityPlayback);
    EXPECT_TRUE(dialog.btExtra1->Visible());
    EXPECT_EQ(dialog.btExtra1->Caption(), u"Remove these effects from selection");
    EXPECT_EQ(dialog.btExtra2->Caption(), u"&Play");
    EXPECT_EQ(dialog.btExtra1->Left(), dialog.CancelBtn->Left());
    EXPECT_EQ(dialog.btExtra2->Left(), dialog.OKBtn->Left());
    // The first extra button spans from the left edge of Cancel to the right edge of About, in a
    // row below Go.
    EXPECT_EQ(dialog.btExtra1->Left() + dialog.btExtra1->Width(), dialog.SubMask1->Left() + dialog.SubMask1->Width());
    EXPECT_GT(dialog.btExtra1->Top(), dialog.OKBtn->Top());
  }
}

// Distances are multiplied by ppi/96 and cut towards zero, not rounded: 25 at 144 dpi is 37.5 and
// gives 37, and -7 is -10.5 and gives -10.
TEST_F(DActOptBuildTest, DialogDistancesScaleWithTheScreen) {
  struct Row {
    int ppi, distance, expected;
  } rows[] = {{96, 25, 25}, {144, 25, 37}, {144, 19, 28}, {120, 25, 31}, {144, -7, -10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.ppi) + " dpi, " + std::to_string(row.distance));
    win_standin::SetPixelsPerInch(row.ppi);
    EXPECT_EQ(ScaleDlgPos(row.distance), row.expected);
  }
  // The built dialog scales with it: a wider minimum at 144 dpi.
  win_standin::SetPixelsPerInch(144);
  TDActOpt& dialog = OpenModeless(kUtilityTransfer);
  // The minimum of 440 at 96 dpi becomes 440 x 144 / 96 = 660.
  EXPECT_GE(dialog.Width(), 660);
}

TEST_F(DActOptBuildTest, RadioDefaultBeyondTheLastChoiceSelectsTheLast) {
  auto dialog = BuildDialog(kUtilityPitchesUsed);
  auto& group = FieldControl<TRadioGroup>(*dialog, 3);
  ASSERT_EQ(group.Items()->Count(), 2);
  EXPECT_EQ(group.Caption(), u" Create: ");
  EXPECT_EQ(group.Items()->Strings(1), u"\"Bells Used\" Chart");
  // This guards the test's own premise: with two choices the last index is 1, so the table's
  // default must lie above it or the next check would prove nothing about limiting.
  EXPECT_GT(Dialog[kUtilityPitchesUsed][3].Defaults[0], 1);
  EXPECT_EQ(group.ItemIndex(), 1);
}

// Saved settings are loaded unless presets were given; a saved number outside
// its field's limits is brought to the nearest limit, and the other fields
// keep their saved values.
TEST_F(DActOptBuildTest, SavedValuesAreLoadedAndCheckedAgainstTheLimits) {
  struct Row {
    const char* what;
    const char16_t* savedOctaves;
    bool presetGiven;
    const char16_t* shownOctaves;
    bool shownPreserve;
  } rows[] = {
      {"in range", u"5", false, u"5", true},
      {"at the lower limit", u"-12", false, u"-12", true},
      {"above the limit", u"13", false, u"12", true},
      {"below the limit", u"-40", false, u"-12", true},
      {"not a number counts as the default", u"abc", false, u"abc", true},
      {"with presets nothing is loaded", u"5", true, u"0", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    {
      // The first dialog saves and is destroyed at the end of this block, so the second can get
      // the values from the stored settings alone. Preserve is ticked each time to show that
      // correcting the octaves leaves its neighbour as saved.
      auto first = BuildDialog(kUtilityTranspose);
      first->FieldControls[1]->SetText(row.savedOctaves);
      FieldControl<TCheckBox>(*first, 2).SetChecked(true);
      first->save(first->SettingsSuffix);
    }
    // "abc" is judged by the default 0, which lies within -12 to 12, so the text is not replaced.
    // With presets given, the edit shows the default 0 and the box is unticked, although 5 and a
    // tick were saved.
    auto second = BuildDialog(kUtilityTranspose, 1, row.presetGiven);
    EXPECT_EQ(second->FieldControls[1]->Text(), UnicodeString(row.shownOctaves));
    EXPECT_EQ(FieldControl<TCheckBox>(*second, 2).Checked(), row.shownPreserve);
  }
}

// The program options page run modally, as the Options dialog's "More
// program options..." runs it: the user changes the spacing step and types a
// list height far above its limit, and confirms. The run uses the highest
// height allowed; the next load (at the plug-in's next start) gives the
// height that same limit and keeps the user's spacing step.
TEST_F(DActOptBuildTest, ProgramOptionsOutOfRangeLimitsOnlyThatField) {
  constexpr int kProgramOptions = 21;
  constexpr int kSpacingStep = 2;  // 1..1000, default 20
  constexpr int kListHeight = 7;   // 100..1000, default 205
  // The handler is registered first because ActionOptions does not return until the modal page is
  // closed.
  testkit::ExpectModalOf<TDActOpt>([](TDActOpt& page) {
    FieldControl<TMyEdit>(page, kSpacingStep).SetText(u"30");
    FieldControl<TMyEdit>(page, kListHeight).SetText(u"5000");
    vcl_standin::UserClick(page.OKBtn);
  });
  TOptionValues typed;
  ASSERT_TRUE(ActionOptions(kProgramOptions, 1, typed, nullptr, nullptr, true, nullptr, false, false, nullptr));
  // The limit already applies to the values handed back on OK: 5000 becomes 1000, while 30 is
  // within 1 to 1000 and passes unchanged.
  EXPECT_EQ(typed[kListHeight].Value, 1000);
  EXPECT_EQ(typed[kSpacingStep].Value, 30);

  TOptionValues loaded;
  // A silent load that reads what the modal run saved. Both numbers differ from the defaults 205
  // and 20, so a fall back to the defaults would be noticed.
  ASSERT_TRUE(ActionOptions(kProgramOptions, 1, loaded, nullptr, nullptr, false, nullptr, false, false, nullptr));
  EXPECT_EQ(loaded[kListHeight].Value, 1000);
  EXPECT_EQ(loaded[kSpacingStep].Value, 30) << "the other change is kept";
}

TEST_F(DActOptBuildTest, PageTitlesStartPagesAndStarredFieldsActivateThem) {
  auto dialog = BuildDialog(kUtilityPlayback);
  ASSERT_GT(dialog->PageControl1->PageCount(), 1);
  EXPECT_EQ(dialog->TabSheet1->Caption(), u"Gliss");
  ASSERT_GE(dialog->PageActivators.size(), 2u);
  // PageActivators is indexed by field: an entry holds the sheet which that field activates, or
  // null for a field that activates none. Here field 0 activates the first page and field 1 does
  // not activate any.
  EXPECT_EQ(dialog->PageActivators[0], dialog->TabSheet1);
  EXPECT_EQ(dialog->PageActivators[1], nullptr);
  EXPECT_EQ(dialog->FieldLabels[0]->Caption(), u"Make glissandi play back?");
  // Starts at 1 because the first page's title was compared above.
  for (int p = 1; p < dialog->PageControl1->PageCount(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(dialog->PageControl1->Pages(p)->Caption().IsEmpty());
  }
}

// Every utility's dialog builds in both languages, with a control for each
// filled field, inside the form it sits on.
TEST_F(DActOptBuildTest, EveryUtilityBuildsAControlPerField) {
  for (int lang : {0, 1}) {
    Host.language = lang;
    for (int utility = 0; utility < kDialogUtilities; ++utility) {
      const int fields = DialogFieldCount(utility);
      // A utility with an empty table row has no dialog to build.
      if (fields == 0) continue;
      SCOPED_TRACE("utility " + std::to_string(utility) + ", language " + std::to_string(lang));
      auto dialog = BuildDialog(utility);
      EXPECT_EQ(dialog->FieldCount, fields);
      for (int f = 0; f < fields; ++f) {
        SCOPED_TRACE(f);
        // An assertion, because the next line dereferences the control.
        ASSERT_NE(dialog->FieldControls[f], nullptr);
        EXPECT_NE(dialog->FieldControls[f]->Parent(), nullptr);
      }
      EXPECT_GE(dialog->Width(), ScaleDlgPos(MinWidths[utility]));
      // Building must be off again once construction is done, whichever utility and language were
      // built.
      EXPECT_FALSE(dialog->Building);
    }
  }
}

}  // namespace
