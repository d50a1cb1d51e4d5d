// Staff lists (TInstruments) and staff groups (TGroups) against the stand-in
// Finale's records.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <win_standin.h>

#include "model/groups.h"
#include "model/instruments.h"
#include "model_fixture.h"

namespace {

using finale_standin::OtherKey;

// Reads the snapshot in memory, not the host's records, so a test can see what Insert or Remove
// did before anything is saved. Values come out in slot order.
std::vector<int32_t> Positions(const TInstruments& list) {
  std::vector<int32_t> out;
  for (const auto& item : list.Items) out.push_back(item.Record.position);
  return out;
}

// Gives staff numbers in slot order, which need not be ascending: a list holding staff 2 above
// staff 1 yields 2, 1.
std::vector<int16_t> StaffNumbers(const TInstruments& list) {
  std::vector<int16_t> out;
  for (const auto& item : list.Items) out.push_back(item.Record.staff);
  return out;
}

class StaffListTest : public ModelTest {};

// The full name wins, then the abbreviation, then a bracketed placeholder built from the staff
// number. The language picks the placeholder's word: 0 gives "[Staff 7]", 1 gives "[System 7]".
TEST_F(StaffListTest, NamesComeFromTheFullNameThenTheShortNameThenAPlaceholder) {
  struct Row {
    int lang;
    std::u16string full;
    std::u16string abbreviation;
    std::u16string expected;
  };
  const Row rows[] = {
      {0, u"Flute", u"Fl.", u"Flute"},
      {0, u"", u"Fl.", u"Fl."},
      {0, u"", u"", u"[Staff 7]"},
      {1, u"", u"", u"[System 7]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.expected.begin(), row.expected.end()));
    // Staff numbers go on counting within a document, so each row needs a fresh one for its staff
    // to become number 7 again.
    finale_standin::Reset();
    finale_standin::NewDocument(u"Names");
    Host.language = row.lang;
    // Six named staves come first so that the tested staff is number 7 in slot 7. AddStaff also
    // enters each staff in list 0, which is why no staff list is written here.
    for (int i = 0; i < 6; ++i) finale_standin::AddStaff({u"Other", u"", 0, 0});
    const int16_t staff = finale_standin::AddStaff({row.full, row.abbreviation, 0, 0});
    ASSERT_EQ(staff, 7);
    const TInstruments list(0);
    ASSERT_EQ(list.Count(), 7);
    EXPECT_EQ(list.Items[6].Name.ToU16(), row.expected);
    EXPECT_EQ(list.Items[0].Name.ToU16(), u"Other");
  }
}

// Slots count from 1 and staff numbers are independent of them: staff 5 is in slot 1, staff 2 in
// slot 2, staff 9 in slot 3. Both directions answer 0 for something that is not there, so 0 must
// be checked before it is used as a slot or a staff.
TEST_F(StaffListTest, SlotsMapToStavesAndBack) {
  PutStaffList(3, {{5, 0}, {2, -300}, {9, -600}});
  const TInstruments list(3);
  EXPECT_EQ(list.InstToSlot(2), 2);
  EXPECT_EQ(list.InstToSlot(4), 0);
  EXPECT_EQ(list.SlotToInst(3), 9);
  EXPECT_EQ(list.SlotToInst(0), 0);
  EXPECT_EQ(list.SlotToInst(4), 0);
  EXPECT_TRUE(list.HasInst(5));
  // 1 is a valid slot here but no staff of the list, so this fails if the two numberings get mixed
  // up.
  EXPECT_FALSE(list.HasInst(1));
}

// Saving fewer staves than are stored must also delete the records left over at the end, or the
// next load would bring the old tail back.
TEST_F(StaffListTest, SavingAShrunkListLeavesNoSurplusRecords) {
  std::vector<std::pair<int16_t, int32_t>> staves;
  // Staff s sits at -300 * (s - 1), so staff 4 is at -900 and staff 5 at -1200. Taking staff 4 out
  // closes a gap of 300 and puts staff 5 at -900.
  for (int16_t s = 1; s <= 10; ++s) staves.emplace_back(s, -300 * (s - 1));
  PutStaffList(2, staves);
  TInstruments list(2);
  list.Remove(4);
  list.Remove(10);
  EXPECT_TRUE(list.SaveSystem(2));
  EXPECT_EQ(finale_standin::GetStaffList(2), (std::vector<int16_t>{1, 2, 3, 5, 6, 7, 8, 9}));
  // The second part of the key is a zero-based index. Eight staves fill indexes 0 to 7, so 8 and 9
  // are the two surplus records.
  EXPECT_FALSE(finale_standin::GetRecord(kTagInstrumentUsed, OtherKey(2, 8)).has_value());
  EXPECT_FALSE(finale_standin::GetRecord(kTagInstrumentUsed, OtherKey(2, 9)).has_value());
  // Removing staff 4 moved the staves below it up by its distance.
  EXPECT_EQ(Stored<EDTInstrumentUsed>(kTagInstrumentUsed, OtherKey(2, 3)).position, -900);
}

// A failed save has to be reported to the caller and must leave the snapshot usable: the same
// object saves successfully once the host function is back.
TEST_F(StaffListTest, SavingFailsWhenFinaleRefusesTheRecords) {
  PutStaffList(2, {{1, 0}, {2, -300}});
  TInstruments list(2);
  win_standin::WithdrawExport("FX_SaveEData");
  EXPECT_FALSE(list.SaveSystem(2));
  win_standin::RestoreExports();
  EXPECT_TRUE(list.SaveSystem(2));
}

// Insert takes the spacing from a reference list, then shifts the staves below the new one. In the
// first row staff 2 takes -300, where staff 3 was, and staff 3 moves down by 300 to -600. In the
// second row the reference has staff 3 above staff 2, which gives no downward gap, so staff 3
// moves by -200 instead, from -300 to -500. An empty list has nothing to align with, and the staff
// keeps its reference position of -300.
TEST_F(StaffListTest, InsertSpacesTheStaves) {
  struct Row {
    const char* name;
    std::vector<std::pair<int16_t, int32_t>> reference;
    std::vector<std::pair<int16_t, int32_t>> list;
    int afterStaff;
    std::vector<int16_t> staves;
    std::vector<int32_t> positions;
  };
  const Row rows[] = {
      {"between staves 300 apart", {{1, 0}, {2, -300}, {3, -600}}, {{1, 0}, {3, -300}}, 1, {1, 2, 3}, {0, -300, -600}},
      {"a small shift becomes -200", {{1, 0}, {2, -300}, {3, -100}}, {{1, 0}, {3, -300}}, 1, {1, 2, 3}, {0, -300, -500}},
      {"at the top", {{2, 0}, {1, -250}}, {{1, 0}, {3, -300}}, 0, {2, 1, 3}, {0, -250, -550}},
      {"into an empty list", {{1, 0}, {2, -300}}, {}, 0, {2}, {-300}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PutStaffList(0, row.reference);
    PutStaffList(1, row.list);
    const TInstruments reference(0);
    TInstruments list(1);
    // InstToSlot counts from 1 and Items from 0, hence the subtraction. Each row's reference must
    // contain staff 2: a missing staff gives slot 0, and the index would wrap round to a huge
    // value.
    list.Insert(reference.Items[static_cast<size_t>(reference.InstToSlot(2) - 1)], row.afterStaff, reference);
    EXPECT_EQ(StaffNumbers(list), row.staves);
    EXPECT_EQ(Positions(list), row.positions);
    // Insert changes the snapshot only.
    EXPECT_EQ(finale_standin::GetStaffList(1).size(), row.list.size());
  }
}

// Only staves below the removed one move up. Staff 3 is the lowest, so its distance of 400 to
// staff 2 is simply dropped and the other positions stay.
TEST_F(StaffListTest, RemoveOfTheLastStaffMovesNothing) {
  PutStaffList(1, {{1, 0}, {2, -300}, {3, -700}});
  TInstruments list(1);
  list.Remove(3);
  EXPECT_EQ(Positions(list), (std::vector<int32_t>{0, -300}));
  // Staff 8 is not in the list; removing it must be a harmless no-op rather than take out some
  // other slot.
  list.Remove(8);
  EXPECT_EQ(list.Count(), 2);
}

// With a single staff there is no gap to measure, so the old staff goes down by 200, from -120 to
// -320, while the new one takes -120.
TEST_F(StaffListTest, NewStaffAtTheTopTakesTheFirstStaffsPlace) {
  const int16_t old = finale_standin::AddStaff({u"Oboe", u"", 0, 0});
  PutStaffList(0, {{old, -120}});
  TInstruments list(0);
  ASSERT_TRUE(list.NewStaff(0, true, false));
  // The checks read the host's records and no SaveSystem call comes before them: unlike Insert,
  // NewStaff writes the changed list itself.
  const auto stored = finale_standin::GetStaffList(0);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_NE(stored[0], old);
  EXPECT_EQ(stored[1], old);
  EXPECT_EQ(Stored<EDTInstrumentUsed>(kTagInstrumentUsed, OtherKey(0, 0)).position, -120);
  EXPECT_EQ(Stored<EDTInstrumentUsed>(kTagInstrumentUsed, OtherKey(0, 1)).position, -320);
}

// A copied staff must get text blocks of its own. If it shared the block numbers of its source,
// renaming one staff would rename the other as well.
TEST_F(StaffListTest, NewStaffCopiesTheNamesIntoBlocksOfItsOwn) {
  const int16_t a = finale_standin::AddStaff({u"Violin", u"Vl.", 0, 0});
  const int16_t b = finale_standin::AddStaff({u"Cello", u"", 0, 0});
  PutStaffList(0, {{a, 0}, {b, -300}});
  EDTStaffSpec2014 spec = Stored<EDTStaffSpec2014>(kTagStaffSpec, OtherKey(a));
  // A recognisable nonzero mark in the source's spec: it shows whether the rest of the spec was
  // carried over to the new staff or cleared.
  spec.word12 = 0x55;
  finale_standin::PutRecord(kTagStaffSpec, OtherKey(a), Bytes(spec));

  struct Row {
    bool copy;
    bool clear;
  };
  for (const Row row : {Row{true, true}, Row{false, false}}) {
    SCOPED_TRACE(row.copy ? "copying" : "not copying");
    // The first round leaves its added staff in list 0, so the list is written again to give both
    // rounds the same two staves.
    PutStaffList(0, {{a, 0}, {b, -300}});
    TInstruments list(0);
    ASSERT_TRUE(list.NewStaff(1, row.copy, row.clear));
    ASSERT_EQ(list.Count(), 3);
    const int16_t added = list.Items[1].Record.staff;
    EXPECT_EQ(finale_standin::GetStaffList(0), (std::vector<int16_t>{a, added, b}));
    const auto source = Stored<EDTStaffSpec2014>(kTagStaffSpec, OtherKey(a));
    const auto copy = Stored<EDTStaffSpec2014>(kTagStaffSpec, OtherKey(static_cast<uint16_t>(added)));
    // The clear flag works independently of name copying. With it the mark becomes 0; without it
    // the mark survives even in the round that copies no names.
    EXPECT_EQ(copy.word12, row.clear ? 0 : 0x55);
    if (row.copy) {
      EXPECT_NE(copy.fullNameBlock, 0);
      // Different block numbers prove the names are not shared, and the text checks that follow
      // prove the new blocks hold the same words.
      EXPECT_NE(copy.fullNameBlock, source.fullNameBlock);
      EXPECT_NE(copy.abbrNameBlock, source.abbrNameBlock);
      EXPECT_EQ(finale_standin::GetStaff(added).fullName, u"Violin");
      EXPECT_EQ(finale_standin::GetStaff(added).abbreviation, u"Vl.");
      // The new staff takes the following staff's place, which moves down by the gap.
      EXPECT_EQ(Positions(list), (std::vector<int32_t>{0, -300, -600}));
    } else {
      // Block 0 means no name. Although the rest of the spec is taken over, the source's block
      // numbers must not come along, or the staves would share them.
      EXPECT_EQ(copy.fullNameBlock, 0);
      EXPECT_EQ(copy.abbrNameBlock, 0);
    }
    EXPECT_EQ(finale_standin::GetStaff(a).fullName, u"Violin");
  }
}

// When the host cannot create the staff, NewStaff must give up before it touches the list;
// otherwise the list would name a staff that does not exist.
TEST_F(StaffListTest, NewStaffFailsWhenTheHostRefusesTheStaff) {
  const int16_t a = finale_standin::AddStaff();
  TInstruments list(0);
  finale_standin::WithdrawFunction("FX_CreateEData");
  EXPECT_FALSE(list.NewStaff(1, true, false));
  finale_standin::RestoreFunctions();
  EXPECT_EQ(finale_standin::GetStaffList(0), (std::vector<int16_t>{a}));
}

// CheckUpdate returns true only if it had to reload. Intact records, a staff outside the list and
// an empty snapshot all give false, since in none of them has a record behind the snapshot
// disappeared.
TEST_F(StaffListTest, CheckUpdateReloadsOnlyWhenTheHostLostTheRecord) {
  PutStaffList(1, {{1, 0}, {2, -300}, {3, -600}});
  TInstruments list(1);
  EXPECT_FALSE(list.CheckUpdate(-1));
  EXPECT_FALSE(list.CheckUpdate(2));
  EXPECT_FALSE(list.CheckUpdate(9)) << "a staff outside the list";
  // Index 2 is the last of the three records, staff 3. The records before it stay, so the reload
  // ends with staves 1 and 2.
  ASSERT_TRUE(finale_standin::DeleteRecord(kTagInstrumentUsed, OtherKey(1, 2)));
  EXPECT_TRUE(list.CheckUpdate(-1));
  EXPECT_EQ(StaffNumbers(list), (std::vector<int16_t>{1, 2}));
  EXPECT_FALSE(TInstruments().CheckUpdate(-1)) << "an empty snapshot";
}

// ---- groups -------------------------------------------------------------------

class GroupsTest : public ModelTest {
 protected:
  // Group records are keyed by list 0 and the group's number. A name block of 0 leaves the group
  // unnamed, which the tests on placeholders and name prefixes depend on.
  void PutGroup(uint16_t number, int16_t first, int16_t last, int16_t nameBlock = 0, int16_t shortBlock = 0) {
    EDTGroupSpec spec{};
    spec.firstStaff = first;
    spec.lastStaff = last;
    spec.fullNameBlock = nameBlock;
    spec.abbrNameBlock = shortBlock;
    finale_standin::PutRecord(kTagGroupSpec, finale_standin::DetailKey(0, number), Bytes(spec));
  }
  // Staves 1 to 4 lie in slots 1 to 4, so in these tests a group's first and last staff can be
  // read as slots too.
  void SetUp() override {
    ModelTest::SetUp();
    for (int i = 0; i < 4; ++i) finale_standin::AddStaff();
    PutStaffList(0, {{1, 0}, {2, -300}, {3, -600}, {4, -900}});
  }
};

// A group's short name stands in when it has no full name, as group 5 shows. skipSingle drops that
// same group because it spans staff 4 alone. Font commands such as ^font(Times) are stripped from
// the names.
TEST_F(GroupsTest, NamesSkipsAndPlaceholders) {
  PutTextBlock(40, u"^font(Times)Piano");
  PutTextBlock(41, u"Str.");
  PutGroup(1, 1, 4);
  PutGroup(2, 2, 3, 40);
  PutGroup(5, 4, 4, 0, 41);
  struct Row {
    bool placeholders;
    bool skipSingle;
    std::vector<std::u16string> names;
  };
  const Row rows[] = {
      {true, false, {u"[Group 1]", u"Piano", u"Str."}},
      {false, false, {u"", u"Piano", u"Str."}},
      {true, true, {u"[Group 1]", u"Piano"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.placeholders << row.skipSingle);
    const TGroups groups(row.placeholders, row.skipSingle);
    std::vector<std::u16string> names;
    for (const auto& g : groups.Items) names.push_back(g.Name.ToU16());
    EXPECT_EQ(names, row.names);
  }
  const TGroups groups(true, false);
  // Items is packed while Number keeps the host's numbering: groups 1, 2 and 5 occupy indexes 0, 1
  // and 2, and the gap at 3 and 4 does not end the loading.
  EXPECT_EQ(groups.Items[2].Number, 5);
}

// The prefix ends in a blank so that a staff name can be appended directly. Staves 1 and 4 belong
// only to the unnamed group and get an empty prefix, even though placeholders are on: "[Group 1]"
// does not count as a name. Staff 9 is not in the list and gets none either.
TEST_F(GroupsTest, SmallestNamedGroupGivesTheNamePrefix) {
  PutTextBlock(40, u"Piano");
  PutGroup(1, 1, 4);       // the whole score, unnamed
  PutGroup(2, 2, 3, 40);   // the piano brace
  const TGroups groups(true, false);
  const TInstruments list(0);
  struct Row {
    int staff;
    std::u16string expected;
  };
  for (const Row& row : {Row{2, u"Piano "}, Row{3, u"Piano "}, Row{1, u""}, Row{4, u""}, Row{9, u""}}) {
    SCOPED_TRACE(row.staff);
    EXPECT_EQ(groups.SmallestGroupNameFor(row.staff, list).ToU16(), row.expected);
  }
  // GroupSize takes an index into Items, not a group number: index 0 is group 1 with four staves,
  // index 1 is group 2 with two.
  EXPECT_EQ(groups.GroupSize(0, list), 4);
  EXPECT_EQ(groups.GroupSize(1, list), 2);
}

// Staff 3 lies in all three groups. Groups 2 and 3 tie at two staves, so the lower number decides
// and "Pair" wins; staff 4 is only in group 1.
TEST_F(GroupsTest, SmallestGroupWinsAndTheEarlierOneOnATie) {
  PutTextBlock(40, u"Winds");
  PutTextBlock(41, u"Pair");
  PutTextBlock(42, u"Other pair");
  PutGroup(1, 1, 4, 40);
  PutGroup(2, 2, 3, 41);
  PutGroup(3, 2, 3, 42);
  const TGroups groups(false, false);
  const TInstruments list(0);
  EXPECT_EQ(groups.SmallestGroupNameFor(3, list).ToU16(), u"Pair ");
  EXPECT_EQ(groups.SmallestGroupNameFor(4, list).ToU16(), u"Winds ");
}

// Only the first staff counts: staff 3 lies inside groups 1 and 2 but starts neither. The n-th
// lookup counts from 1 in number order and answers 0 past the end. Group 3 spans one staff, so it
// is found only because skipSingle is off.
TEST_F(GroupsTest, GroupsThatStartAtAStaff) {
  PutGroup(1, 1, 4);
  PutGroup(2, 2, 3);
  PutGroup(3, 2, 2);
  const TGroups groups(false, false);
  EXPECT_EQ(groups.CountGroupsThatStartAt(2), 2);
  EXPECT_EQ(groups.CountGroupsThatStartAt(3), 0);
  EXPECT_EQ(groups.NthGroupNumThatStartsAt(2, 2), 3);
  EXPECT_EQ(groups.NthGroupNumThatStartsAt(2, 3), 0);
  EXPECT_EQ(groups.NthGroupThatStartsAt(2, 1).Number, 2);
}

// One call watches both snapshots, and the loss of a record behind either reloads the two
// together. That is why the staff list is passed in and cannot be const.
TEST_F(GroupsTest, CheckUpdateFollowsTheHost) {
  PutGroup(1, 1, 4);
  PutGroup(2, 2, 3);
  TInstruments list(0);
  TGroups groups(true, true);
  EXPECT_FALSE(groups.CheckUpdate(list));

  // The last staff went from the list: both reload.
  ASSERT_TRUE(finale_standin::DeleteRecord(kTagInstrumentUsed, OtherKey(0, 3)));
  EXPECT_TRUE(groups.CheckUpdate(list));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(groups.Items[0].Name.ToU16(), u"") << "reloaded without placeholders";

  // The last group went: both reload.
  ASSERT_TRUE(finale_standin::DeleteRecord(kTagGroupSpec, finale_standin::DetailKey(0, 2)));
  EXPECT_TRUE(groups.CheckUpdate(list));
  EXPECT_EQ(groups.Count(), 1);
}

}  // namespace
