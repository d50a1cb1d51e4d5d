// Entry and measure metrics: note heights, the two boxes and the staff's
// reference height by the stand-in's one rule, through Finale's functions.
#include "finale_test_support.h"

#include <functional>
#include <ostream>
#include <string>

namespace {

using namespace finale_standin;

// The first tests put one entry in a cell, ask the host for its metrics and compare them with
// heights worked out from staff position, clef, key and scale. The last test keeps one entry fixed
// and edits the layout records around it, checking after each edit, undo and redo that the answers
// follow. Staff positions set up here are the base of the expected heights.
class EntryMetricsTest : public FinaleStandinTest {
 protected:
  // Staff 1 treble with its top line at -300 in the system, staff 2 bass at -600.
  void SetUp() override {
    FinaleStandinTest::SetUp();
    MakeScore(2, 2);
    SetStaff(2, {u"Bass", u"B", 3, 0});
    for (int16_t staff : {1, 2}) {
      EDTInstrumentUsed used{};
      used.staff = staff;
      used.position = staff == 1 ? -300 : -600;
      // The second key number is the staff's place in the list, counted from 0, so staff 1 is at
      // (0, 0). The layout test edits that same key.
      PutRecord(kTagInstrumentUsed, OtherKey(0, static_cast<int16_t>(staff - 1)), Bytes(used));
    }
  }
  static int32_t Entry(int16_t staff, int16_t measure, EXENTRY entry) {
    return SetCell(staff, measure, 0, {entry})[0].entryNumber;
  }
};

TEST_F(EntryMetricsTest, HeightsAndBoxesFollowTheNotesTheClefAndTheScale) {
  auto metrics = RequiredHostFunction<PFX_GetEntryMetrics>("FX_GetEntryMetrics");
  struct Row {
    const char* what;
    int16_t staff;
    // Displacements count from the key's tonic: with key 1 the tonic is G4, four steps above
    // middle C, so displacement 0 gives -420 + 48 = -372.
    uint16_t key;
    EXENTRY entry;
    int32_t scale;
    // One step is 12 units. In treble, middle C lies ten steps below the top line: -300 - 120 =
    // -420. In bass it lies two steps above it: -600 + 24 = -576.
    std::vector<int32_t> heights;
    // Box 1 reaches 12 beyond the outer notes: -372 and -420 give -360 and -432. Box 2 adds a stem
    // of 84 from the outer note on the stem's side: up from -372 to -288, or down from -576 to
    // -660. A whole note has no stem, so both boxes agree. A rest reaches 24 either way from the
    // middle line at -348.
    int32_t top1, bottom1, top2, bottom2;
  } rows[] = {
      {"C major triad from middle C, stem up", 1, 0, MakeEntry(1024, {MakeNote(0), MakeNote(2), MakeNote(4)}), 10000,
       {-420, -396, -372}, -360, -432, -288, -420},
      {"F5 on the top line as a whole note: no stem", 1, 0, MakeEntry(4096, {MakeNote(10)}), 10000, {-300}, -288,
       -312, -288, -312},
      {"G major tonic is G4", 1, 0x0001, MakeEntry(1024, {MakeNote(0)}), 10000, {-372}, -360, -384, -288, -372},
      {"middle C in the bass clef, stem down", 2, 0, MakeEntry(2048, {MakeNote(0)}), 10000, {-576}, -564, -588,
       -576, -660},
      {"a rest sits on the middle line", 1, 0, MakeRest(1024), 10000, {}, -324, -372, -324, -372},
      {"half scale halves the boxes, not the heights", 1, 0, MakeEntry(1024, {MakeNote(4)}), 5000, {-372}, -180,
       -192, -144, -186},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetMeasure(1, {4, 1024, row.key, 240});
    // 10000 is full size. At 5000 a box edge of -360 becomes -180, while the note heights stay
    // unscaled.
    SetMetricsScale(row.scale);
    const int32_t number = Entry(row.staff, 1, row.entry);
    EEntryMetrics m{};
    EMeasureMetrics mm{};
    mm.referenceHeight = 96;
    ASSERT_TRUE(metrics(row.staff, 1, number, &m, &mm, 0, kVersionCurrent));
    // EXPECT_EQ takes its arguments by reference; the unary plus hands it a plain value instead of
    // the struct's member.
    EXPECT_EQ(+m.noteCount, static_cast<int>(row.heights.size()));
    std::vector<int32_t> heights;
    for (size_t i = 0; i < row.heights.size(); ++i) heights.push_back(m.notes[i].height);
    EXPECT_EQ(heights, row.heights);
    EXPECT_EQ(+m.box1[kBoxTop], row.top1);
    EXPECT_EQ(+m.box1[kBoxBottom], row.bottom1);
    EXPECT_EQ(+m.box2[kBoxTop], row.top2);
    EXPECT_EQ(+m.box2[kBoxBottom], row.bottom2);
    EXPECT_EQ(+mm.scale, row.scale);
    const int32_t reference = row.staff == 1 ? -300 : -600;
    EXPECT_EQ(+mm.referenceHeight, reference) << "the host overwrites the preset 96";
    EXPECT_EQ(+mm.verticalReference, reference) << "both readings of the reference hold the same height";
    // Empties the cell so that a row on the other staff does not run with this entry still in the
    // score.
    SetCell(row.staff, 1, 0, {});
  }
}

TEST_F(EntryMetricsTest, BothFunctionsFillTheSameRecord) {
  auto metrics = RequiredHostFunction<PFX_GetEntryMetrics>("FX_GetEntryMetrics");
  auto metrics2014 = RequiredHostFunction<PFX_GetEntryMetrics2014>("FX_GetEntryMetrics2014");
  // Three cases in one chord: an unaltered note, one lowered by a step of alteration, and an
  // unaltered one whose flag asks for the accidental. They give the flags 0, 1, 1.
  const int32_t number = Entry(1, 2, MakeEntry(1024, {MakeNote(0), MakeNote(2, -1), MakeNote(4, 0, kNoteShowAccidental)}));
  EEntryMetrics a{};
  EEntryMetrics2014 b{};
  ASSERT_TRUE(metrics(1, 2, number, &a, nullptr, 0, kVersionCurrent)) << "the measure metrics are optional";
  ASSERT_TRUE(metrics2014(1, 2, number, &b, nullptr, 0, kVersionCurrent));
  // Compares as many bytes as the older record has, so the newer one must begin with the same
  // layout. Both start zeroed, so bytes that neither function writes match too.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(std::vector<uint8_t>(b.noteFlags, b.noteFlags + 3), (std::vector<uint8_t>{0, 1, 1}))
      << "altered notes and notes asking for their accidental show one";
}

TEST_F(EntryMetricsTest, FailsForAnotherStaffAnUnknownEntryAndAStaffHiddenInPageView) {
  auto metrics = RequiredHostFunction<PFX_GetEntryMetrics>("FX_GetEntryMetrics");
  const int32_t number = Entry(1, 2, MakeEntry(1024, {MakeNote(0)}));
  EEntryMetrics m{};
  // The entry is in staff 1, measure 2. Each of the next three calls gets one argument wrong, so a
  // failure can be put down to that argument.
  EXPECT_FALSE(metrics(2, 2, number, &m, nullptr, 0, kVersionCurrent)) << "wrong staff";
  EXPECT_FALSE(metrics(1, 1, number, &m, nullptr, 0, kVersionCurrent)) << "wrong measure";
  EXPECT_FALSE(metrics(1, 2, 9999, &m, nullptr, 0, kVersionCurrent)) << "unknown entry";
  SetStaffHiddenInPageView(1, true);
  EXPECT_FALSE(metrics(1, 2, number, &m, nullptr, 0, kVersionCurrent));
  SetStaffHiddenInPageView(1, false);
  // The same call succeeds once the staff is shown again, so it was the hiding that made it fail.
  EXPECT_TRUE(metrics(1, 2, number, &m, nullptr, 0, kVersionCurrent));
}

// Loads a record (zeros when there is none), lets `edit` change it and saves it.
template <typename T, typename Edit>
bool Change(EXTAG tag, EDataID key, Edit edit) {
  T record{};
  uint32_t size = sizeof record;
  // The result is not checked: when there is no record, the zeroed one above goes on to the edit.
  // The new-system row below relies on this to make system 2.
  RequiredHostFunction<PFX_LoadEData>("FX_LoadEData")(tag, &key, &record, &size, kVersionCurrent);
  edit(record);
  // The comparison turns the host's integer answer into a bool, so that edits can be chained with
  // && and one failed save fails the row.
  return RequiredHostFunction<PFX_SaveEData>("FX_SaveEData")(tag, &key, &record, sizeof record, kVersionCurrent) != 0;
}

// What the layout test reads of an entry's metrics.
struct Seen {
  int32_t left;       // the measure's
  int32_t entryLeft;  // box 1's
  int32_t reference;
  int32_t height;  // middle C's
  bool operator==(const Seen&) const = default;
  // GoogleTest prints a value through this operator when a comparison fails, so the message shows
  // the four named numbers.
  friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{left " << s.left << ", entry " << s.entryLeft << ", reference " << s.reference << ", height "
               << s.height << "}";
  }
};

// What the metrics read from the whole score (the widths of the measures
// before the entry's, its system's and page's margins, the staff's place in
// the system and its clef) follows every edit of those records, and each undo
// and redo of it, however often the metrics were asked before.
TEST_F(EntryMetricsTest, FollowTheLayoutRecordsThroughEditsUndoAndRedo) {
  auto metrics = RequiredHostFunction<PFX_GetEntryMetrics>("FX_GetEntryMetrics");
  // Measures 1 and 2 (240 wide each) in system 1.
  EDTStaffSystemSpec2005 system{};
  system.startMeasure = 1;
  // The end measure is one past the last: 1 to 3 holds measures 1 and 2.
  system.endMeasure = 3;
  PutRecord(kTagStaffSystemSpec, OtherKey(1), Bytes(system));
  const int32_t number = Entry(1, 2, MakeEntry(1024, {MakeNote(0)}));
  // Asks the host anew on each call. It uses EXPECT_TRUE because ASSERT_TRUE returns without a
  // value, which a lambda returning a Seen cannot do.
  const auto seen = [&] {
    EEntryMetrics m{};
    EMeasureMetrics mm{};
    EXPECT_TRUE(metrics(1, 2, number, &m, &mm, 0, kVersionCurrent));
    return Seen{mm.left, m.box1[kBoxLeft], mm.referenceHeight, m.notes[0].height};
  };
  struct Row {
    const char* what;
    std::function<bool()> edit;
    // The measure's left is the widths before it in its system plus the system's and page's left
    // margins: 240 at first, 300 with a wider measure 1, 240 + 50 = 290 with a system margin. A
    // bass clef moves middle C to two steps above the top line, -300 + 24 = -276, and leaves the
    // reference alone.
    Seen after;
  };
  const Row rows[] = {
      {"the measure before it wider",
       [] { return Change<EDTMeasureSpec2014>(kTagMeasureSpec, OtherKey(1), [](auto& r) { r.width = 300; }); },
       {300, 300, -300, -420}},
      {"its system's left margin",
       [] { return Change<EDTStaffSystemSpec2005>(kTagStaffSystemSpec, OtherKey(1), [](auto& r) { r.left = 50; }); },
       {290, 290, -300, -420}},
      {"its page's left margin",
       [] {
         return Change<EDTPageSpec>(kTagPageSpec, OtherKey(1), [](auto& r) {
           // Names the page's first system, which places system 1 on this page so that the margin
           // applies: 240 + 30 = 270.
           r.firstSystem = 1;
           r.left = 30;
         });
       },
       {270, 270, -300, -420}},
      {"a new system beginning with it",
       [] {
         // Both records must change: system 1 gives up measure 2 and system 2 takes it over.
         // Measure 2 then has no measure before it in its system, so its left is just the margin
         // of 10.
         return Change<EDTStaffSystemSpec2005>(kTagStaffSystemSpec, OtherKey(1), [](auto& r) { r.endMeasure = 2; }) &&
                Change<EDTStaffSystemSpec2005>(kTagStaffSystemSpec, OtherKey(2), [](auto& r) {
                  r.startMeasure = 2;
                  r.endMeasure = 3;
                  r.left = 10;
                });
       },
       {10, 10, -300, -420}},
      {"the staff lower in the system",
       [] {
         // Raising the staff by 200, from -300 to -100, moves the reference and the note alike:
         // -420 becomes -220.
         return Change<EDTInstrumentUsed>(kTagInstrumentUsed, OtherKey(0, 0), [](auto& r) { r.position = -100; });
       },
       {240, 240, -100, -220}},
      {"the staff given a bass clef",
       [] { return Change<EDTStaffSpec2014>(kTagStaffSpec, OtherKey(1), [](auto& r) { r.clef = 3; }); },
       {240, 240, -300, -276}},
  };
  const Seen before{240, 240, -300, -420};
  // Checks the starting point first, since each row is compared with it again after its undo.
  ASSERT_EQ(seen(), before);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The block joins a row's saves into one undo step. Without it, the row that changes two
    // system records could not be taken back by the single Undo below.
    FX_StartFinaleEdit_UTF16(u"Layout", kVersionCurrent);
    ASSERT_TRUE(row.edit());
    FX_EndFinaleEdit(kVersionCurrent);
    EXPECT_EQ(seen(), row.after);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(seen(), before) << "undone";
    ASSERT_TRUE(Redo());
    EXPECT_EQ(seen(), row.after) << "redone";
    // Leaves the score as it was before the row, so each row's expected numbers come from its own
    // edit alone.
    ASSERT_TRUE(Undo());
  }
}

}  // namespace
