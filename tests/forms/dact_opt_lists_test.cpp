// The list field of the options dialog: the host's fonts (and the clipboard),
// and the tool's result lines that scroll Finale to their measure.
#include <gtest/gtest.h>

#include <cstring>

#include <testkit/score_builder.h>

#include "dact_opt_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"

namespace {

class DActOptListsTest : public DActOptTest {
 protected:
  // Copies the object byte for byte, so it suits only plain record structs without pointers or
  // owning members.
  template <typename Body>
  static std::vector<uint8_t> Bytes(const Body& body) {
    std::vector<uint8_t> bytes(sizeof body);
    std::memcpy(bytes.data(), &body, sizeof body);
    return bytes;
  }
  // Staves named `names`, in this order in staff list 0.
  static void PutStaves(const std::vector<std::u16string>& names) {
    std::vector<int16_t> numbers;
    // The numbers AddStaff returns go into the list and the records. The tests' PutGroup calls
    // count on a new document numbering its staves from 1.
    for (const auto& name : names) numbers.push_back(finale_standin::AddStaff({name, u"", 0, 0}));
    finale_standin::SetStaffList(0, numbers);
    for (size_t i = 0; i < numbers.size(); ++i) {
      EDTInstrumentUsed record{};
      record.staff = numbers[i];
      // Each staff lies 300 below the one before: the third gets -600. The index i is also the
      // record's key, which keeps the staves in list order.
      record.position = -300 * static_cast<int32_t>(i);
      finale_standin::PutRecord(kTagInstrumentUsed, finale_standin::OtherKey(0, static_cast<int16_t>(i)),
                                Bytes(record));
    }
  }
  // Group `number` over staves first..last, named by text block `number` + 40.
  static void PutGroup(uint16_t number, int16_t first, int16_t last, const std::u16string& name) {
    // Group 1 uses block 41, so a group number mistaken for a block number would not find the
    // name.
    const auto block = static_cast<uint16_t>(number + 40);
    EDTTextBlock2004 text{};
    text.rawText = static_cast<int16_t>(block);
    text.rawTextKind = kRawTextKind;
    // The record has the full size of EDTTextBlock with the 2004 layout copied to its front, so
    // that layout must not be the larger one; the rest stays zero.
    std::vector<uint8_t> textBytes(sizeof(EDTTextBlock), 0);
    std::memcpy(textBytes.data(), &text, sizeof text);
    finale_standin::PutRecord(kTagTextBlock, finale_standin::OtherKey(block), textBytes);
    // One extra character leaves a terminating zero: "Strings" has 7 characters and takes 16
    // bytes.
    std::vector<uint8_t> raw((name.size() + 1) * 2, 0);
    std::memcpy(raw.data(), name.data(), name.size() * 2);
    finale_standin::PutRecord(MakeExtag('t', 'x', 0, 0) | kRawTextKind, finale_standin::OtherKey(block), raw);
    EDTGroupSpec spec{};
    spec.firstStaff = first;
    spec.lastStaff = last;
    spec.fullNameBlock = static_cast<int16_t>(block);
    finale_standin::PutRecord(kTagGroupSpec, finale_standin::DetailKey(0, number), Bytes(spec));
  }
  static std::vector<std::u16string> Lines(TDActOpt& dialog) {
    std::vector<std::u16string> lines;
    for (int i = 0; i < dialog.ListControl->Count(); ++i) lines.push_back(dialog.ListControl->Items()->Strings(i).u16());
    return lines;
  }
  static constexpr uint16_t kRawTextKind = 0x626C;  // 'bl'
};

// A staff in a usable group shows the group's name (with its trailing blank)
// in brackets; one in no group, or in a group whose name is too short to
// mean anything, shows its name alone.
TEST_F(DActOptListsTest, StaffListShowsEachStaffWithItsSmallestGroup) {
  PutStaves({u"Violin", u"Viola", u"Flute", u"Horn"});
  PutGroup(1, 1, 2, u"Strings");
  PutGroup(2, 4, 4, u"H");
  TDActOpt& dialog = OpenModeless(kUtilityScaleStaffPositions);
  ASSERT_NE(dialog.ListControl, nullptr);
  EXPECT_EQ(Lines(dialog),
            (std::vector<std::u16string>{u"Violin [Strings ]", u"Viola [Strings ]", u"Flute", u"Horn"}));
  // Only a lower bound, as opening may load the lists more than once.
  EXPECT_GE(Kernels().loadListsCalls, 1);
}

// Groups of one staff are left out, as the list's caption says.
TEST_F(DActOptListsTest, GroupListShowsTheGroupsOfSeveralStavesByName) {
  PutStaves({u"Violin", u"Viola", u"Flute", u"Oboe"});
  PutGroup(1, 1, 2, u"Strings");
  // Flute is in this group and in group 4, yet only the group of two staves is listed. The unused
  // number 2 also shows that a gap does not end the search.
  PutGroup(3, 3, 3, u"Winds");
  PutGroup(4, 3, 4, u"Woodwinds");
  TDActOpt& dialog = OpenModeless(kUtilitySmartDistribution);
  ASSERT_NE(dialog.ListControl, nullptr);
  EXPECT_EQ(Lines(dialog), (std::vector<std::u16string>{u"Strings", u"Woodwinds"}));
}

// Reactivating the dialog refills its list only when the document or its
// staves changed.
TEST_F(DActOptListsTest, ActivationRefillsTheStaffListOnlyAfterAChange) {
  PutStaves({u"Violin", u"Viola"});
  TDActOpt& dialog = OpenModeless(kUtilityScaleStaffPositions);
  ASSERT_NE(dialog.ListControl, nullptr);
  // The count after opening is the baseline, so the test does not depend on how many loads opening
  // takes.
  const int loadsAfterOpen = Kernels().loadListsCalls;
  dialog.FormActivate(nullptr);
  EXPECT_EQ(Kernels().loadListsCalls, loadsAfterOpen);
  EXPECT_EQ(Lines(dialog).size(), 2u);

  // The new document has other staves as well; the old lines must be replaced, not added to.
  finale_standin::NewDocument(u"Other");
  PutStaves({u"Oboe"});
  dialog.FormActivate(nullptr);
  EXPECT_EQ(Lines(dialog), (std::vector<std::u16string>{u"Oboe"}));
}

TEST_F(DActOptListsTest, FontListShowsTheHostsFontsAndCopiesThem) {
  finale_standin::SetFontTable({u"Maestro", u"Times New Roman", u"Arial"});
  TDActOpt& dialog = OpenModeless(kUtilityFontInfo);
  ASSERT_NE(dialog.ListControl, nullptr);
  ASSERT_EQ(dialog.ListControl->Count(), 3);
  const char16_t* names[] = {u"Maestro", u"Times New Roman", u"Arial"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dialog.ListControl->Items()->Strings(i), UnicodeString(names[i]));
  }
  // Opening the dialog is enough to fill the clipboard. Each name ends with a newline, the last
  // one too, and an empty clipboard would show as "-".
  EXPECT_EQ(win_standin::ClipboardText().value_or(u"-"), u"Maestro\nTimes New Roman\nArial\n");
}

TEST_F(DActOptListsTest, ResultLinesScrollFinaleToTheirMeasure) {
  TDActOpt& dialog = OpenModeless(kUtilityFind);
  ASSERT_NE(dialog.ListControl, nullptr);
  TStrings* lines = dialog.ListControl->Items();
  struct Row {
    const char16_t* line;
    bool selected;
    int measure;  // 0: no scroll
  } rows[] = {{u"meas 12-15", true, 12}, {u"12", true, 12},      {u"meas x", true, 0},
              {u"meas 0", true, 0},      {u"meas 40", false, 0}, {u"bar 7", true, 7}};
  for (const Row& row : rows) lines->Add(row.line);
  // Line i is matched with rows[i], which holds only because the list is empty when the dialog
  // opens.
  for (int i = 0; i < lines->Count(); ++i) dialog.ListControl->SetSelected(i, rows[i].selected);

  vcl_standin::UserDblClick(dialog.ListControl);

  std::vector<int> expected;
  for (const Row& row : rows)
    if (row.measure != 0) expected.push_back(row.measure);
  std::vector<int> scrolled;
  for (const auto& request : finale_standin::ScrollRequests()) scrolled.push_back(request.measure);
  // One double-click handles the whole selection in list order and keeps duplicates, so the
  // requests are 12, 12, 7.
  EXPECT_EQ(scrolled, expected);
}

TEST_F(DActOptListsTest, GoReportsTheSelectedRows) {
  finale_standin::SetFontTable({u"Maestro", u"Times New Roman", u"Arial"});
  TDActOpt& dialog = OpenModeless(kUtilityFind);
  for (const char16_t* line : {u"meas 1", u"meas 2", u"meas 3"}) dialog.ListControl->Items()->Add(line);
  dialog.ListControl->SetSelected(1, true);
  dialog.OKBtnClick(nullptr);
  // The kernel receives one entry per row, 1 for selected and 0 for not, rather than a list of
  // selected indexes.
  EXPECT_EQ(dialog.Kernel->ListSelection, (std::vector<int>{0, 1, 0}));
}

TEST_F(DActOptListsTest, TheTextExpressionListShowsEachDefinitionWithItsMetatoolAndEnclosure) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("One")
      .TextExpression({.text = "p", .font = "Maestro", .size = 24, .enclosure = true})
      .TextExpression({.text = "arco", .font = "Times New Roman", .size = 12})
      .TextExpression({.text = "dolce", .font = "Times New Roman", .size = 12})
      .Build();
  EDTShortcut metatool{};
  // Item 2 is the second definition, "arco", and the record's key is the metatool's character,
  // hence "(5)" on that line alone.
  metatool.item = 2;
  metatool.kind = 1;
  finale_standin::PutRecord(kTagExpressionShortcut, finale_standin::OtherKey('5'), Bytes(metatool));
  struct Row {
    int utility;
    std::vector<std::u16string> lines;
  } rows[] = {{kUtilityEnclosures, {u"p *", u"arco  (5)", u"dolce"}},
              {kUtilitySelectTextExpression, {u"p", u"arco  (5)", u"dolce"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utility);
    TDActOpt& dialog = OpenModeless(row.utility);
    EXPECT_EQ(Lines(dialog), row.lines);
    dialog.ListControl->SetSelected(2, true);
    dialog.OKBtnClick(nullptr);
    EXPECT_EQ(dialog.Kernel->ListSelection, (std::vector<int>{0, 0, 1})) << "row i is definition i";
    // Frees the dialog before the next utility is opened; the reference must not be used after
    // this.
    dialog.Free();
  }
}

}  // namespace
