// The staff list manager's model: the display lines of a system's staves
// with their group columns, membership and positions, and what a store
// writes to the system's staff list.
#include <gtest/gtest.h>

#include <finale_standin.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/host_globals.h"
#include "layout_fixture.h"
#include "tools/layout/staff_list_kernel.h"
#include "tools/tools_state.h"

namespace {

using Staves = std::vector<std::pair<int, int>>;

// Builds small scores with one staff system, loads it into a TSLMKernel and checks the display
// lines, the membership and positions kept per staff, and the staff list a store leaves in the
// host. Tools is the state shared with the model: SystemNumber picks the system and has to be set
// before ShowSystem, and SystemLoaded is set by hand before a store and is false again after a
// successful commit. StoreSystem(true) stays within the model, StoreSystem(false) commits. ListOf
// reads the host's records, which tells a written change from one that is still only in the model.
class StaffListKernelTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    Host.language = 0;
  }
  // Staves named as given ("" = no name), two measures each; `music` puts
  // notes (or rests) into measure 1 of a staff. One system over both
  // measures, whose list holds `system`; the global list stands every
  // 300 EVPU.
  static void Score(const std::vector<std::string>& names, const std::vector<std::pair<int, std::string>>& music,
                    const Staves& system) {
    testkit::ScoreBuilder b;
    b.Measures(2);
    for (size_t i = 0; i < names.size(); ++i) {
      b.Staff(names[i]);
      // Staves count from 1 and the loop from 0. Layer names no staff and belongs to the one just
      // added, so the music has to be put in before the next Staff call.
      for (const auto& [staff, notes] : music)
        if (staff == static_cast<int>(i) + 1) b.Layer(1, notes);
    }
    b.Build();
    Staves global;
    for (size_t i = 0; i < names.size(); ++i) global.emplace_back(static_cast<int>(i) + 1, -300 * static_cast<int>(i));
    // List 0 is the global list; three staves stand at 0, -300 and -600. The system's own list is
    // stored under its number, 1, and may hold fewer staves or other positions.
    List(0, global);
    Systems({{1, 3}});
    List(1, system);
  }
  // A text takes two records under the same number: the block, which names the raw text, and the
  // raw text itself. The kind 0x626C stands in the block and again in the raw text's tag, so the
  // two have to change together.
  static void Text(int number, const std::u16string& text) {
    EDTTextBlock2004 block{};
    block.rawText = static_cast<int16_t>(number);
    block.rawTextKind = 0x626C;
    // The buffer has the size of EDTTextBlock and starts zeroed; the 2004 form fills its front,
    // and whatever lies beyond stays zero.
    std::vector<uint8_t> bytes(sizeof(EDTTextBlock), 0);
    std::memcpy(bytes.data(), &block, sizeof block);
    finale_standin::PutRecord(kTagTextBlock, finale_standin::OtherKey(static_cast<uint16_t>(number)), bytes);
    // Two bytes per character and one zero character at the end: "Solo" takes 10 bytes.
    std::vector<uint8_t> raw((text.size() + 1) * 2, 0);
    std::memcpy(raw.data(), text.data(), text.size() * 2);
    finale_standin::PutRecord(MakeExtag('t', 'x', 0, 0) | 0x626C,
                              finale_standin::OtherKey(static_cast<uint16_t>(number)), raw);
  }
  // Group `number` from staff `first` to `last`, named `name` ("" = none).
  static void Group(int number, int first, int last, const std::u16string& name = u"") {
    EDTGroupSpec spec{};
    spec.firstStaff = static_cast<int16_t>(first);
    spec.lastStaff = static_cast<int16_t>(last);
    if (!name.empty()) {
      // The text number is derived from the group's, 102 for group 2, so the names of several
      // groups do not overwrite each other. A group without a name keeps block number 0.
      Text(100 + number, name);
      spec.fullNameBlock = static_cast<int16_t>(100 + number);
    }
    std::vector<uint8_t> bytes(sizeof spec);
    std::memcpy(bytes.data(), &spec, sizeof spec);
    finale_standin::PutRecord(kTagGroupSpec, finale_standin::DetailKey(0, static_cast<uint16_t>(number)), bytes);
  }
  static std::u16string Line(const TSLMKernel& k, size_t i) { return k.Lines.at(i).ToU16(); }
  // The name field and the three group columns of a line.
  static std::u16string Name(const TSLMKernel& k, size_t i) { return Line(k, i).substr(1, 16); }
  // A line is one mark, a name of 16 and three columns of 16, so the columns start at 17, 33 and
  // 49 and the line is 65 characters long.
  static std::u16string Column(const TSLMKernel& k, size_t i, int c) {
    return Line(k, i).substr(17 + 16 * static_cast<size_t>(c), 16);
  }
  static std::u16string Padded(std::u16string text) {
    // The resize also cuts, so a text longer than 16 would come back shortened, just as a field of
    // the line does.
    text.resize(16, u' ');
    return text;
  }
};

TEST(StrMakeLen, PadsThenCuts) {
  // The length is exact in both directions: a short text is filled with blanks, a long one loses
  // its end, and length 0 gives an empty text.
  EXPECT_EQ(str_makelen(eu16string("ab"), 4).ToU16(), u"ab  ");
  EXPECT_EQ(str_makelen(eu16string("abcdef"), 4).ToU16(), u"abcd");
  EXPECT_EQ(str_makelen(eu16string(""), 0).ToU16(), u"");
}

// What a shown system's lines, checks and positions say, one small score a row.
TEST_F(StaffListKernelTest, LinesChecksAndPositions) {
  struct Row {
    const char* name;
    std::function<void()> score;
    std::function<void(const TSLMKernel&)> check;
  };
  const Row rows[] = {
      {"a named one-staff group names a nameless staff; without one the staff shows its placeholder",
       [] {
         Score({"", "", "Cello"}, {}, {{1, 0}, {2, -300}, {3, -600}});
         Group(1, 1, 1, u"Solo");
         Group(2, 3, 3, u"Bass");
       },
       [](const TSLMKernel& k) {
         EXPECT_EQ(Name(k, 0), Padded(u"Solo"));
         EXPECT_EQ(Column(k, 0, 0), Padded(u"")) << "the group stands in for the name only";
         EXPECT_EQ(Name(k, 1), Padded(u"[Staff 2]"));
         EXPECT_EQ(Name(k, 2), Padded(u"Cello")) << "a staff with a name keeps it";
         EXPECT_EQ(Column(k, 2, 0), Padded(u"Bass"));
       }},
      {"an unnamed group: backslash, broken bars, slash; a named one cut to 16",
       [] {
         Score({"Fl", "Ob", "Cl", "Bn"}, {}, {{1, 0}, {2, -300}, {3, -600}, {4, -900}});
         Group(1, 1, 3);
         Group(2, 2, 4, u"Woodwinds of the orchestra");
       },
       [](const TSLMKernel& k) {
         // Column 0 follows group 1 down staves 1 to 3: a backslash at its first staff, a broken
         // bar within, a slash at its last. Group 2 starts at staff 2 while that column is taken
         // and moves to column 1, where its name takes the place of the backslash.
         EXPECT_EQ(Column(k, 0, 0), Padded(u"\\"));
         EXPECT_EQ(Column(k, 1, 0), Padded(u"\u00A6"));
         EXPECT_EQ(Column(k, 2, 0), Padded(u"/"));
         EXPECT_EQ(Column(k, 3, 0), Padded(u"")) << "the column is free after the slash";
         EXPECT_EQ(Column(k, 1, 1), u"Woodwinds of the");
         EXPECT_EQ(Column(k, 2, 1), Padded(u"\u00A6"));
         EXPECT_EQ(Column(k, 3, 1), Padded(u"/"));
         for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Line(k, i).size(), 65u);
       }},
      {"a fourth group starting while three columns are taken is not drawn",
       [] {
         Score({"A", "B"}, {}, {{1, 0}, {2, -300}});
         Group(1, 1, 2, u"G1");
         Group(2, 1, 2, u"G2");
         Group(3, 1, 2, u"G3");
         Group(4, 1, 2, u"G4");
       },
       [](const TSLMKernel& k) {
         // The rest of the line from 17 on is exactly the three columns, so comparing it whole
         // also shows that G4 appears nowhere.
         EXPECT_EQ(Line(k, 0).substr(17), Padded(u"G1") + Padded(u"G2") + Padded(u"G3"));
         EXPECT_EQ(Line(k, 1).substr(17), Padded(u"/") + Padded(u"/") + Padded(u"/"));
       }},
      {"notes mark a staff with *, rests do not",
       [] { Score({"Notes", "Rests", "Empty"}, {{1, "c5/w"}, {2, "r/w"}}, {{1, 0}, {2, -300}, {3, -600}}); },
       [](const TSLMKernel& k) {
         EXPECT_EQ(Line(k, 0)[0], u'*');
         EXPECT_EQ(Line(k, 1)[0], u' ');
         EXPECT_EQ(Line(k, 2)[0], u' ');
       }},
      {"staves outside the system stand 200 below the staff above, the first at 0",
       [] { Score({"A", "B", "C", "D"}, {}, {{3, -600}}); },
       [](const TSLMKernel& k) {
         // Staff 3 alone is in the list, at -600. Staff 1 has nothing above and gets 0, staff 2
         // gets 0 - 200, and staff 4 gets -600 - 200 = -800.
         EXPECT_EQ(k.Positions, (std::vector<int32_t>{0, -200, -600, -800}));
         EXPECT_EQ(k.InSystem, (std::vector<bool>{false, false, true, false}));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.score();
    // ShowSystem takes the number from here, so it has to be set before the call; each row then
    // gets a new model.
    Tools.SystemNumber = 1;
    TSLMKernel k;
    EXPECT_TRUE(k.ShowSystem(true));
    EXPECT_TRUE(k.SystemValid);
    row.check(k);
  }
}

// A store with noSave only changes the model; the next committing store
// writes the list once and leaves the model unloaded.
TEST_F(StaffListKernelTest, ANoSaveStoreWritesNothingTheNextCommitWritesOnce) {
  Score({"A", "B", "C"}, {}, {{1, 0}, {3, -400}});
  Tools.SystemNumber = 1;
  TSLMKernel k;
  k.ShowSystem(true);
  Tools.SystemLoaded = true;
  // InSystem and Positions count from 0, so index 1 is staff 2, which the system's list leaves
  // out.
  k.InSystem[1] = true;
  k.StoreSystem(true);
  EXPECT_TRUE(k.SystemStaves.HasInst(2));
  EXPECT_TRUE(k.Changed);
  EXPECT_TRUE(Tools.SystemLoaded);
  EXPECT_EQ(ListOf(1), (Staves{{1, 0}, {3, -400}})) << "nothing in the host yet";

  k.StoreSystem(false);
  const Staves written = ListOf(1);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1].first, 2);
  EXPECT_EQ(k.Positions[1], written[1].second) << "the inserted staff's position is read back";
  EXPECT_FALSE(k.Changed);
  EXPECT_FALSE(Tools.SystemLoaded);

  // Nothing changed since: a further commit writes nothing.
  List(1, {{1, 0}});
  Tools.SystemLoaded = true;
  k.StoreSystem(false);
  // The one-staff list put into the host just before serves as a marker: a second write would have
  // brought the three staves back.
  EXPECT_EQ(ListOf(1), (Staves{{1, 0}}));
}

TEST_F(StaffListKernelTest, PositionsAndRemovalsAreWritten) {
  Score({"A", "B", "C"}, {}, {{1, 0}, {2, -300}, {3, -600}});
  Tools.SystemNumber = 1;
  TSLMKernel k;
  k.ShowSystem(true);
  Tools.SystemLoaded = true;
  k.Positions[1] = -350;
  k.InSystem[0] = false;
  k.StoreSystem(false);
  const Staves written = ListOf(1);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].first, 2);
  EXPECT_EQ(written[1].first, 3);
  // Staff 3 at -600 less staff 2 at its new -350 gives -250. The difference is compared and not
  // the two positions, so the test leaves open whether the list is shifted as a whole once its top
  // staff is gone.
  EXPECT_EQ(written[1].second - written[0].second, -250) << "the distance below the moved staff stays";
}

TEST_F(StaffListKernelTest, AfterResetDataACommitWritesTheGlobalList) {
  Score({"A", "B"}, {}, {{1, 0}, {2, -300}});
  Tools.SystemNumber = 1;
  TSLMKernel k;
  k.ShowSystem(true);
  k.ResetData();
  // Shown without a reload, because the pending reset lives in the model and has to last until the
  // commit.
  k.ShowSystem(false);
  EXPECT_TRUE(k.ResetPending) << "kept by a show without reload";
  List(1, {{1, 0}, {2, -999}});  // what the system holds differs from nothing the user changed
  Tools.SystemLoaded = true;
  k.StoreSystem(false);
  // The -999 stored just before the commit gives way to the global list's -300, although no staff
  // was edited in the model: the pending reset alone is enough to make the commit write.
  EXPECT_EQ(ListOf(1), (Staves{{1, 0}, {2, -300}}));
}

// System 0 and negative numbers are never written; the note on system 0
// comes once per model however often it is shown.
TEST_F(StaffListKernelTest, SystemZeroAndNegativeNumbersWriteNothing) {
  Score({"A", "B"}, {}, {{1, 0}});
  for (const int16_t system : {int16_t{0}, int16_t{-1}}) {
    SCOPED_TRACE(system);
    // Both passes share the fixture, so the message of system 0 has to be removed before the
    // negative number is checked for having none. The model is created anew in each pass, since
    // the note is counted per model.
    boxes_.clear();
    Tools.SystemNumber = system;
    TSLMKernel k;
    if (system == 0) AnswerBox(u"OkBtn");
    EXPECT_FALSE(k.ShowSystem(true));
    EXPECT_FALSE(k.ShowSystem(true));
    if (system == 0) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0], u"System 0 is the global staff system for non-optimized systems and for scroll view.");
    } else {
      EXPECT_TRUE(boxes_.empty());
    }
    Tools.SystemLoaded = true;
    // Takes every staff out of the model, so that a store which did write would change a list. The
    // global list, number 0, has to keep both its staves.
    k.InSystem.assign(k.InSystem.size(), false);
    k.StoreSystem(false);
    EXPECT_FALSE(Tools.SystemLoaded);
    EXPECT_EQ(ListOf(0), (Staves{{1, 0}, {2, -300}}));
  }
}

// A system number beyond the document's systems shows its lines but never
// writes a staff list that a later layout would inherit.
TEST_F(StaffListKernelTest, ANumberWithoutASystemWritesNoList) {
  Score({"A", "B"}, {{1, "c5/w"}}, {{1, 0}});
  Tools.SystemNumber = 4;
  TSLMKernel k;
  EXPECT_TRUE(k.ShowSystem(true));
  // ShowSystem's true result says that lines could be shown, not that a system stands behind them;
  // SystemValid tells the two apart, and the commit below has to leave list 4 empty.
  EXPECT_FALSE(k.SystemValid);
  EXPECT_EQ(Line(k, 0)[0], u' ') << "no measures to count";
  Tools.SystemLoaded = true;
  k.InSystem[0] = true;
  k.StoreSystem(false);
  EXPECT_TRUE(ListOf(4).empty());
}

// The host refuses the list: the model stays changed, so that the next
// commit writes it.
TEST_F(StaffListKernelTest, AFailedWriteKeepsTheListChanged) {
  Score({"A", "B"}, {}, {{1, 0}});
  Tools.SystemNumber = 1;
  TSLMKernel k;
  k.ShowSystem(true);
  Tools.SystemLoaded = true;
  k.InSystem[1] = true;
  // Withdrawn after the system has been shown, so that the failure hits the store and not the
  // loading. It has to be restored before the second commit, which needs the same function.
  finale_standin::WithdrawFunction("FX_SaveEData");
  k.StoreSystem(false);
  finale_standin::RestoreFunctions();
  EXPECT_TRUE(k.Changed);
  EXPECT_EQ(ListOf(1), (Staves{{1, 0}}));
  // No ShowSystem(true) comes between the two commits: a reload would read the old one-staff list
  // back. The edit is still in the model, and Changed makes this commit write it.
  Tools.SystemLoaded = true;
  k.StoreSystem(false);
  EXPECT_FALSE(k.Changed);
  EXPECT_EQ(ListOf(1).size(), 2u);
}

TEST_F(StaffListKernelTest, FindErrorHereNamesTheFirstStaffWithMusicOutsideTheSystem) {
  Score({"Flute", "Oboe", "Horn"}, {{1, "c5/w"}, {2, "d5/w"}, {3, "e4/w"}}, {{1, 0}});
  Tools.SystemNumber = 1;
  TSLMKernel k;
  k.ShowSystem(true);
  // Oboe and Horn both have music and are missing from the list; the first of them is named and
  // the search ends there, so there is one alert. The name appears as in the display line, padded
  // to 16.
  EXPECT_TRUE(k.FindErrorHere());
  ASSERT_EQ(AlertTexts().size(), 1u);
  EXPECT_EQ(AlertTexts()[0], u"Optimization error found in this system, instrument " + Padded(u"Oboe"));

  List(1, {{1, 0}, {2, -300}, {3, -600}});
  // The model holds a copy of the list, so the records written above count only after a reload.
  k.ShowSystem(true);
  EXPECT_FALSE(k.FindErrorHere());
  EXPECT_EQ(AlertTexts().size(), 1u) << "no message without an error";
}

TEST_F(StaffListKernelTest, GetPrevSeparFindsTheLastSystemStaffAbove) {
  Score({"A", "B", "C", "D"}, {}, {{2, -300}, {3, -700}});
  Tools.SystemNumber = 1;
  TSLMKernel k;
  k.ShowSystem(true);
  struct Row {
    int index;
    int found;
    int32_t position;
  };
  // The system's staves 2 and 3 have indices 1 and 2. The search begins above the given index, so
  // 2 finds 1 and not itself. Index 4 is one past the last of four staves, and 40 lies far beyond;
  // both give the last system staff.
  for (const Row row : {Row{0, -1, 0}, Row{2, 1, -300}, Row{4, 2, -700}, Row{40, 2, -700}}) {
    SCOPED_TRACE(row.index);
    // A value no staff has: for index 0, where nothing is found, the expected 0 shows that the
    // position is set even then.
    int32_t position = 12345;
    EXPECT_EQ(k.GetPrevSepar(row.index, position), row.found);
    EXPECT_EQ(position, row.position);
  }
}

TEST_F(StaffListKernelTest, TheModelsEndUnloadsTheSystem) {
  Score({"A"}, {}, {{1, 0}});
  {
    TSLMKernel k;
    // Set after the model is constructed, so the false seen after the block comes from its
    // destructor and not from its constructor.
    Tools.SystemLoaded = true;
  }
  EXPECT_FALSE(Tools.SystemLoaded);
}

}  // namespace
