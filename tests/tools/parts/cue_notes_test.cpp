// Add Cue Notes: the cue name, the refusals, the copy into each destination
// with its rests, label, sizes and details, a cancel, and the captions.
#include "tools/parts/cue_notes.h"

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <win_standin.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cue_test.h"
#include "engine_fixture.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "replaced_export.h"

namespace {

namespace fs = finale_standin;

constexpr const char16_t* kEmptyLayerAlert =
    u"Cue notes can only be entered in an empty layer.  Please select a layer with no entries!";

class CueNotesTest : public CueTest {
 protected:
  // Flute (with its abbreviation) above two empty staves.
  static void FluteAndTwoStaves(const std::string& flute, const std::string& secondLayer1 = "") {
    testkit::ScoreBuilder builder;
    builder.Measures(2).Staff("Flute").Abbreviation("Fl.").Layer(1, flute).Staff("Oboe");
    if (!secondLayer1.empty()) builder.Layer(1, secondLayer1);
    builder.Staff("Clarinet").Build();
  }
  static int SizeOf(int32_t entry) {
    EDTEntrySize size{};
    return fx_loadentrydetail(kTagEntrySize, entry, 0, &size, sizeof size) ? size.sizePercent : -1;
  }
  // The measure's expressions on a staff.
  static std::vector<EDTScoreExpression2009> ExpressionsOn(int measure, int staff) {
    std::vector<EDTScoreExpression2009> found;
    for (const auto& e : Expressions(measure))
      if (e.staff == staff) found.push_back(e);
    return found;
  }
};

TEST(RemoveInstrumentKey, TheKeyGoesFromTheNameOrAsTheFullNameHasIt) {
  struct Row {
    const char* name;
    const char* fullName;
    const char* result;
  } rows[] = {
      {"Clarinet in Bb 1", "Clarinet in Bb 1", "Clarinet 1"},
      {"Clarinet in Bb", "Clarinet in Bb", "Clarinet"},
      {"Horn in F 1 & 2", "", "Horn 1 & 2"},
      {"Cl. Bb", "Clarinet in Bb", "Cl. "},
      {"Cl.Bb", "Clarinet in Bb", "Cl."},
      {"Bb Cl. 1", "Clarinet in Bb 1", "Cl. 1"},
      {"Cl. Bb 1", "Clarinet in Bb 1", "Cl. 1"},
      {"Cl.Bb 1", "Clarinet in Bb 1", "Cl.1"},
      {"Bb", "Clarinet in Bb", "Bb"},
      {"Fl.", "Flute", "Fl."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RemoveInstrumentKey(row.name, row.fullName), row.result);
  }
}

TEST(CueNotesRequest, TheOptionsAndTheSelectedStavesWithoutTheSource) {
  TOptionValues values;
  kCueFromLayer.Slot(values).Value = 2;
  kCueIntoLayer.Slot(values).Value = 9;
  kCueSize.Slot(values).Value = 60;
  kCueCopyChords.Slot(values).Value = 1;
  kCueStems.Slot(values).Value = kCueDirectionUp;
  const CueNotesData data = CueNotesRequest(values, 2, {1, 1, 0, 1}, std::string(70, 'x'));
  EXPECT_EQ(data.targets, (std::vector<int>{0, 3}));
  EXPECT_EQ(data.fromLayer, 1);
  EXPECT_EQ(data.intoLayer, 3);
  EXPECT_EQ(data.size, 60);
  EXPECT_TRUE(data.copyChords);
  EXPECT_FALSE(data.copyClefs);
  EXPECT_EQ(data.stems, kCueDirectionUp);
  EXPECT_EQ(data.cueName.size(), kMaxCueNameLength);
}

TEST_F(CueNotesTest, RefusalsChangeNothing) {
  struct Row {
    const char* name;
    int lastSlot;
    bool select;
    std::string secondLayer4;
    std::u16string alert;
  } rows[] = {
      {"no selection", 1, false, "", u"Please select a region with the Selection tool"},
      {"two source staves", 2, true, "", u"Please select one staff as source for the the cue notes"},
      {"a destination layer that is not empty in the second measure", 1, true, "c4/w", kEmptyLayerAlert},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder builder;
    builder.Measures(2).Staff("Flute").Layer(1, "c5/w | d5/w").Staff("Oboe");
    if (!row.secondLayer4.empty()) builder.Layer(4, row.secondLayer4, 2);
    builder.Staff("Clarinet").Build();
    if (row.select) Select(1, 0, 2, kEndOfMeasure, 1, row.lastSlot);
    if (!row.select) fs::SetSelection(EREGION{});
    boxes_.clear();
    AnswerBox(u"OkBtn");
    Run({0, 1, 1});
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].substr(0, row.alert.size()), row.alert);
    EXPECT_EQ(testkit::MusicOf(3, 1, 4), "");
    EXPECT_EQ(testkit::MusicOf(2, 1, 4), "");
    EXPECT_EQ(testkit::MusicOf(3, 1, 1), "");
    EXPECT_EQ(testkit::MusicOf(2, 2, 4), row.secondLayer4.empty() ? "" : "c4/w");
  }
}

// Layer 1 of the flute into layer 4 of two staves: the notes at 75 %, layer 1
// completed with rests, the label "Fl." once per staff at its first cue note.
TEST_F(CueNotesTest, TwoDestinationsGetTheCueLayerRestsAndOneLabelEach) {
  FluteAndTwoStaves("c5/q d5/q e5/h | f5/w", "g4/h");
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  EXPECT_EQ(Run({0, 1, 1}), 1);
  for (int slot : {2, 3}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(testkit::MusicOf(slot, 1, 4), "c5/q d5/q e5/h");
    EXPECT_EQ(testkit::MusicOf(slot, 2, 4), "f5/w");
    EXPECT_EQ(testkit::MusicOf(slot, 1, 1), slot == 2 ? "g4/h r/h" : "r/w");
    EXPECT_EQ(testkit::MusicOf(slot, 2, 1), "r/w");
    for (int m : {1, 2})
      for (const EXENTRY& entry : Entries(slot, m, 4)) EXPECT_EQ(SizeOf(entry.entryNumber), 75);
    const auto labels = ExpressionsOn(1, slot);
    ASSERT_EQ(labels.size(), 1U);
    EXPECT_EQ(+labels[0].position, 0);
    EXPECT_EQ(+labels[0].hOffset, -15);
    EXPECT_EQ(+labels[0].vOffset, 40);
    EXPECT_EQ(+labels[0].flags, kExprOneStaff + 4);
    EXPECT_TRUE(ExpressionsOn(2, slot).empty());
  }
  EXPECT_EQ(Entries(1, 1, 1).size(), 3U);  // the source stays
}

// A selection that starts inside a measure keeps the cue's timing with
// hidden rests; a triplet that reaches into the selection stays visible.
// The rests keep the notes' places (no floating bit: "@1000000" in the
// notation); hidden ones add 0x8000.
TEST_F(CueNotesTest, EntriesBeforeTheSelectionBecomeRests) {
  struct Row {
    const char* name;
    std::string flute;
    int32_t start;
    std::string cue;
  } rows[] = {
      {"from the third beat", "c5/q d5/q e5/h | f5/w", 2048, "r/q@1008000 r/q@1008000 e5/h"},
      {"a triplet into the selection", "3:2(c5/e d5/e e5/e) f5/q g5/h | f5/w", 600,
       "3:2(r/e@1000000 r/e@1000000 e5/e) f5/q g5/h"},
      {"a triplet before it", "3:2(c5/e d5/e e5/e) f5/q g5/h | f5/w", 1024,
       "3:2(r/e@1008000 r/e@1008000 r/e@1008000) f5/q g5/h"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FluteAndTwoStaves(row.flute);
    Select(1, row.start, 2, kEndOfMeasure, 1, 1);
    EXPECT_EQ(Run({0, 1, 0}), 1);
    EXPECT_EQ(testkit::MusicOf(2, 1, 4), row.cue);
    EXPECT_EQ(testkit::MusicOf(2, 2, 4), "f5/w");
    const auto labels = ExpressionsOn(1, 2);
    ASSERT_EQ(labels.size(), 1U);
    EXPECT_GE(+labels[0].position, row.start);
  }
}

// Cue stems up give the rests of layer 1 a fixed place; default and down
// leave them floating. Stems and ties are frozen as chosen.
TEST_F(CueNotesTest, StemsAndTiesOfTheCopiesAndThePlacedRests) {
  struct Row {
    const char* name;
    int stems, ties;
    uint32_t stemBits;
    bool placedRests;
  } rows[] = {
      {"default", kCueDirectionDefault, kCueDirectionDefault, 0, false},
      {"up", kCueDirectionUp, kCueDirectionUp, 0x101, true},
      {"down", kCueDirectionDown, kCueDirectionDown, 0x100, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FluteAndTwoStaves("c5/h~ c5/h | f5/w");
    kCueStems.Slot(run_.OptionValues).Value = row.stems;
    kCueTies.Slot(run_.OptionValues).Value = row.ties;
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    EXPECT_EQ(Run({0, 1, 0}), 1);
    const auto cue = Entries(2, 1, 4);
    ASSERT_EQ(cue.size(), 2U);
    EXPECT_EQ(cue[0].flags & 0x101, row.stemBits);
    EXPECT_EQ((cue[0].flags & 0x1000) != 0, row.ties != kCueDirectionDefault);
    EDTTieMods tie{};
    short inci = 0;
    EXPECT_EQ(fx_loadtiealteration(kTagTieStart, cue[0].entryNumber, cue[0].notes[0].noteID, tie, inci),
              row.ties != kCueDirectionDefault);
    const auto rests = Entries(2, 1, 1);
    ASSERT_EQ(rests.size(), 1U);
    EXPECT_EQ((rests[0].flags & kEntryFloatingRest) == 0, row.placedRests);
  }
}

// The label comes from option 8, else from the staff's name; an empty name
// gives none.
TEST_F(CueNotesTest, TheLabelText) {
  struct Row {
    const char* name;
    std::string staff, abbreviation, option;
    bool abbreviated;
    std::string label;  // empty: no label
  } rows[] = {
      {"option 8", "Flute", "Fl.", "Flute 1", true, "Flute 1"},
      {"the abbreviation", "Flute", "Fl.", "", true, "Fl."},
      {"the full name without its key", "Clarinet in Bb 1", "Cl.", "", false, "Clarinet 1"},
      {"no name at all", "", "", "", true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff(row.staff)
        .Abbreviation(row.abbreviation)
        .Layer(1, "c5/w")
        .Staff("Oboe")
        .Build();
    Defaults(kUtilityAddCueNotes);
    kCueName.Text(run_.OptionValues) = row.option;
    kCueAbbreviated.Slot(run_.OptionValues).Value = row.abbreviated ? 1 : 0;
    run_.DisposeOfLists();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    EXPECT_EQ(Run({0, 1}), 1);
    EXPECT_EQ(testkit::MusicOf(2, 1, 4), "c5/w");
    const auto labels = ExpressionsOn(1, 2);
    if (row.label.empty()) {
      EXPECT_TRUE(labels.empty());
      continue;
    }
    ASSERT_EQ(labels.size(), 1U);
    std::vector<char> text(200);
    uint32_t size = static_cast<uint32_t>(text.size());
    ASSERT_TRUE(fx_loadtextexpression(labels[0].definition, text.data(), size, kVersionOldRecords));
    EXPECT_EQ(std::string(text.data() + 12), row.label);
  }
}

// The cue notes of each destination measure are stored with one save.
TEST_F(CueNotesTest, EachCueFrameIsSavedOnce) {
  FluteAndTwoStaves("c5/q d5/q e5/q f5/q | 3:2(c5/e d5/e e5/e) f5/q g5/h");
  LogFrames();
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  EXPECT_EQ(Run({0, 1, 1}), 1);
  int cueSaves = 0;
  for (const auto& [measure, slot, layer] : Frames().saves)
    if (layer == 3) ++cueSaves;
  EXPECT_EQ(cueSaves, 4);
  // The copies carry the numbers the host gave them, in order, as the lists say.
  const auto second = Entries(3, 2, 4);
  ASSERT_EQ(second.size(), 5U);
  for (const EXENTRY& entry : second) EXPECT_EQ(SizeOf(entry.entryNumber), 75);
  EDTTuplet2005 tuplet{};
  EXPECT_TRUE(fx_loadtuplet(second[0].entryNumber, 0, tuplet));
  EXPECT_EQ(+tuplet.count, 3);
  EXPECT_EQ(testkit::MusicOf(3, 2, 4), "3:2(c5/e d5/e e5/e) f5/q g5/h");
}

// The frame-holder loads of a run, by staff, through Finale's export.
std::vector<int>& HolderLoads() {
  static std::vector<int> staves;
  return staves;
}
PFX_LoadEData& RealLoadEData() {
  static PFX_LoadEData real = nullptr;
  return real;
}
FXBOOL CountingLoadEData(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver) {
  if (tag == kTagFrameHolder) HolderLoads().push_back(key->detail.cmper1);
  return RealLoadEData()(tag, key, buffer, size, ver);
}

// The source's clefs, a bass clef and a mid-measure clef list, reach both
// destinations; the source's clef records are read once a run, not once per
// destination.
TEST_F(CueNotesTest, TheSourceClefsReachEveryDestinationReadOnce) {
  FluteAndTwoStaves("c5/w | d5/w");
  EDTGfhold2004 plain{};
  for (int staff = 1; staff <= 3; ++staff)
    for (int m = 1; m <= 2; ++m) ASSERT_TRUE(fx_savedetail(kTagFrameHolder, staff, m, &plain, sizeof plain, 0));
  constexpr int kBass = 3;
  constexpr int kList = 7;
  EDTOther12 change{};
  change.bytes[0] = 1;
  ASSERT_TRUE(fx_saveother(kTagClefList, kList, 0, &change, sizeof change));
  EDTGfhold2004 source{};
  source.clef = kBass;
  ASSERT_TRUE(fx_savedetail(kTagFrameHolder, 1, 1, &source, sizeof source, 0));
  source.clef = kList;
  source.flags = kFrameHolderClefList;
  ASSERT_TRUE(fx_savedetail(kTagFrameHolder, 1, 2, &source, sizeof source, 0));
  ReplacedExport counting("FX_LoadEData", &CountingLoadEData);
  RealLoadEData() = counting.Original<PFX_LoadEData>();
  HolderLoads().clear();

  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  EXPECT_EQ(Run({0, 1, 1}), 1);

  counting.Restore();
  for (int staff : {2, 3}) {
    SCOPED_TRACE(staff);
    EDTGfhold2004 copied{};
    ASSERT_TRUE(fx_loaddetail(kTagFrameHolder, staff, 1, &copied, sizeof copied, 0));
    EXPECT_EQ(+copied.clef, kBass);
    ASSERT_TRUE(fx_loaddetail(kTagFrameHolder, staff, 2, &copied, sizeof copied, 0));
    EXPECT_EQ(+copied.flags, kFrameHolderClefList);
    EXPECT_NE(+copied.clef, kList);  // a list of its own
    EDTOther12 copiedChange{};
    ASSERT_TRUE(fx_loadother(kTagClefList, copied.clef, 0, &copiedChange, sizeof copiedChange));
    EXPECT_EQ(+copiedChange.bytes[0], 1);
    EXPECT_EQ(std::count(HolderLoads().begin(), HolderLoads().end(), staff), 2);
  }
  EXPECT_EQ(std::count(HolderLoads().begin(), HolderLoads().end(), 1), 2);
}

FXBOOL RefusedInsert(EXTGF2005a*, int16_t, int16_t, EVERSION) { return 0; }

// When the host refuses room for the copies, the measure is not copied and
// the alert says so; nothing is written past the frame's entries.
TEST_F(CueNotesTest, ARefusedInsertCopiesNothingAndAlerts) {
  FluteAndTwoStaves("c5/q d5/q e5/h");
  ReplacedExport refused("FX_InsertEXENTRY", &RefusedInsert);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  boxes_.clear();
  AnswerBox(u"OkBtn");
  EXPECT_EQ(Run({0, 1}), 1);
  refused.Restore();
  ASSERT_EQ(boxes_.size(), 1U);
  EXPECT_EQ(boxes_[0].substr(0, 42), u"There was a problem creating the cue notes");
  EXPECT_EQ(testkit::MusicOf(2, 1, 4), "");
  EXPECT_EQ(Entries(1, 1, 1).size(), 3U);
}

// A cancel stops between measures: what was copied stays, the rest is not
// made, and the mass edit ends as cancelled.
TEST_F(CueNotesTest, ACancelStopsBetweenMeasures) {
  FluteAndTwoStaves("c5/w | d5/w");
  fs::CancelMassEditAtProgressCall(2);
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  EXPECT_EQ(Run({0, 1, 1}), 1);
  fs::CancelMassEditAtProgressCall(0);
  EXPECT_EQ(testkit::MusicOf(2, 1, 4), "c5/w");
  EXPECT_EQ(testkit::MusicOf(2, 2, 4), "");
  EXPECT_EQ(testkit::MusicOf(3, 1, 4), "");
  ASSERT_FALSE(fs::MassEdits().empty());
  EXPECT_TRUE(fs::MassEdits().back().endedCancelled);
}

TEST(CueNotesCaptions, TheGermanCaptions) {
  const std::u16string german[] = {
      u"W\u00E4hlen Sie die Zielsysteme:",
      u"Von Ebene:",
      u"nach:",
      u"H\u00E4lse:[std.,auf,ab]",
      u"Halteb\u00F6gen:[std.,auf,ab]",
      u"Gr\u00F6\u00DF" u"e in %:",
      u"Kurznamen verwenden:",
      u"'in' entfernen:",
      u"Beschriftung:",
      u"Schl\u00FCssel \u00FC" u"bernehmen:",
      u"Artikulation \u00FC" u"bernehmen:",
      u"Vortragsangaben \u00FC" u"bernehmen:",
      u"Notenbezogene Intelligente Zeichen:",
      u"Taktbezogene Intelligente Zeichen:",
      u"Liedtext \u00FC" u"bernehmen:",
      u"Akkorde \u00FC" u"bernehmen:",
      u"Vorzeichenposition zur\u00FC" u"cksetzen:",
  };
  for (size_t field = 0; field < std::size(german); ++field) {
    SCOPED_TRACE(field);
    EXPECT_EQ(std::u16string(Dialog[kUtilityAddCueNotes][field].CaptionDE), german[field]);
  }
}

}  // namespace
