// Transfer (utility 55) through Engine: Copy in one document, Paste in
// another, with the run's store carried by the one kernel in between.
#include "tools/io/transfer.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "menu_driver.h"
#include "forms/dact_opt.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/page_graphics.h"
#include "host/page_texts.h"
#include "model/text_expression_layouts.h"
#include "model/text_expressions_2012.h"
#include "tools/io/transfer_store.h"

namespace {

using finale_standin::GlobalKey;
using finale_standin::OtherKey;
using testkit::OtherAs;
using testkit::PutRecordAs;

template <size_t N>
std::vector<uint8_t> Filled(uint8_t value) {
  // A record filled with one value shows after a Paste which document it came from, since the
  // tests give source and target different fills.
  return std::vector<uint8_t>(N, value);
}

// A test builds a source and a target document, turns on the options it is about, and runs Copy in
// the one and Paste in the other. Both runs go through the same run_, which keeps what Copy
// stored. Document() leaves the new document current, so records put after it belong to that
// document; moving a Lock, Shortcut or PutRecord line past the next Document() call changes whose
// record it is.
class TransferTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Defaults(kUtilityTransfer);
    // Clearing starts off, so a test in which existing items are to be cleared has to ask for it.
    On(kTransferClearExisting.field, false);
  }
  // Sets a check option through its Value; the page text words are set through Text instead.
  void On(int field, bool on = true) { run_.OptionValues[field].Value = on ? 1 : 0; }
  void OnlyOn(std::initializer_list<int> fields) {
    // The words field is passed over because it holds text, not a check. Options not listed are
    // turned off, clearing included, so OnlyOn has to name it where it is wanted.
    for (int f = 0; f <= kTransferExpressionMetatools.field; ++f)
      if (f != kTransferPageTextWords.field) On(f, false);
    for (int f : fields) On(f);
  }
  // A document of `measures` measures and one staff, current from now on.
  static int Document(int measures, const char* title) {
    return testkit::ScoreBuilder().Title(title).Measures(measures).Staff("Flute").Build();
  }
  // The document is made current before the selection is set. The selection covers whole measures
  // of staff slot 1; tests that need other staves call Select and Engine themselves.
  int Run(int doc, int mode, int from, int to) {
    finale_standin::SetCurrentDocument(doc);
    Select(from, 0, to, kEndOfMeasure, 1, 1);
    return run_.Engine(kUtilityTransfer, 1, mode, true, true);
  }
  int Copy(int doc, int from, int to) { return Run(doc, kTransferCopy, from, to); }
  int Paste(int doc, int from, int to) { return Run(doc, kTransferPaste, from, to); }
  // Writes into the current document. The start measure is the record's key, and end is the
  // measure after the group's last one: Lock(12, 15) groups 12 to 14.
  static void Lock(int measure, int end) {
    EDTMeasureLock lock{};
    lock.endMeasure = static_cast<int16_t>(end);
    PutRecordAs(kTagMeasureLock, OtherKey(static_cast<uint16_t>(measure)), lock);
  }
  // The locks of the current document as (measure, end).
  static std::vector<std::pair<int, int>> Locks() {
    // The start comes from the record's key and the end from its first two bytes. Pairs stay in
    // the order AllRecords gives, and the tests compare them in that order.
    std::vector<std::pair<int, int>> locks;
    for (const finale_standin::Record& r : finale_standin::AllRecords()) {
      if (r.tag != kTagMeasureLock) continue;
      int16_t end = 0;
      std::memcpy(&end, r.bytes.data(), sizeof end);
      locks.emplace_back(r.key.other.cmper, end);
    }
    return locks;
  }
  // Articulation and expression shortcuts share this record and differ by tag. The tests pass kind
  // 0 for articulations and 1 for text expressions.
  static void Shortcut(EXTAG tag, int key, int item, int kind) {
    EDTShortcut s{};
    s.item = static_cast<int16_t>(item);
    s.kind = static_cast<int16_t>(kind);
    PutRecordAs(tag, OtherKey(static_cast<uint16_t>(key)), s);
  }
  // Narrows each UTF-16 unit to one char, which is right for ASCII alone; the German alert is
  // therefore compared on boxes_ itself.
  std::vector<std::string> AlertTexts() const {
    std::vector<std::string> texts;
    for (const std::u16string& box : boxes_) texts.emplace_back(box.begin(), box.end());
    return texts;
  }
};

TEST_F(TransferTest, GermanCaptionsFieldByField) {
  // The position in this array is the field number, so an option inserted into the dialog shifts
  // each caption after it.
  const char16_t* german[] = {
      u"/Objekte/*Taktbezogene Bezeichnungen",
      u"Bereits im Zielbereich existierende entfernen",
      u"Auch globale entfernen",
      u"*Seitenbezogene Grafiken",
      u"*Seiten-Textbl\u00F6cke",
      u"..., die eines dieser W\u00F6rter beinhalten:",
      u"/Layout/*Taktschlagtabellen und Taktbreiten",
      u"*Takteigenschaften und Taktarten",
      u"*Fixierte Taktgruppen (Taktlayout)",
      u"*Zeilenattribute und -abst\u00E4nde",
      u"/Einstellungen/*Plazierung der Intell. Zeichen",
      u"Bogenformen",
      u"*Seitenformat f\u00FCr Partitur",
      u"*f\u00FCr Einzelstimmen",
      u"*Haltebogenformen",
      u"*Haltebogenoptionen",
      u"*Optionen f\u00FCr 'Stimmen herausschreiben'",
      u"*Mehrtaktpauseneinstellungen",
      u"*Verschiedene Dokumenteinstellungen",
      u"/K\u00FCrzel/*Artikulations-Tastaturk\u00FCrzel",
      u"*Vortragsbezeichnungs-Tastaturk\u00FCrzel",
  };
  // Checked with ASSERT because the loop below indexes both tables up to 20.
  ASSERT_EQ(DialogFieldCount(kUtilityTransfer), 21);
  for (int f = 0; f < 21; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Dialog[kUtilityTransfer][f].CaptionDE)), german[f]);
  }
}

TEST_F(TransferTest, PageTextFilterByWordInAnyCase) {
  // The filter is split at commas and each word trimmed of blanks; a text is kept if it contains
  // one of the words in any case. An empty filter keeps everything, but one made of commas and
  // blanks alone has no word left to match and keeps nothing. In ",tempo" the empty part is
  // dropped and "tempo" still counts.
  struct Row {
    const char* text;
    const char* filter;
    bool kept;
  } rows[] = {
      {"Tempo di marcia", "tempo, Score", true},
      {"TEMPO PRIMO", "tempo, Score", true},
      {"Full score", "tempo, Score", true},
      {"SCORE", " tempo ,  Score ", true},
      {"Violin I", "tempo, Score", false},
      {"anything", "", true},
      {"", "", true},
      {"anything", ",", false},
      {"anything", " , ", false},
      {"a tempo", ",tempo", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " / " + row.filter);
    EXPECT_EQ(PageTextPassesFilter(row.text, row.filter), row.kept);
  }
}

TEST_F(TransferTest, RegionAskedOnlyForRegionBoundOptions) {
  struct Row {
    int field;
    bool asked;
  } rows[] = {{0, true}, {6, true}, {7, true}, {8, true}, {3, false}, {9, false}, {19, false}};
  // One option is on at a time, so the answer is that option's own. Expressions, beat charts,
  // measure attributes and locked groups depend on measures; page graphics, systems and
  // articulation shortcuts do not.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    OnlyOn({row.field});
    EXPECT_EQ(TransferSeat().regionNotAsked(run_.OptionValues), !row.asked);
  }
}

TEST_F(TransferTest, ArticulationMetatoolsOfKeys48To89) {
  const int source = Document(2, "Source");
  // Keys 47 and 90 lie just outside the range and 48 and 89 are its ends. With 70 dropped for want
  // of a definition, three of the six shortcuts arrive.
  Shortcut(kTagArticulationShortcut, 47, 1, 0);
  Shortcut(kTagArticulationShortcut, 48, 1, 0);
  Shortcut(kTagArticulationShortcut, 60, 2, 0);
  Shortcut(kTagArticulationShortcut, 70, 9, 0);  // a definition the target lacks
  Shortcut(kTagArticulationShortcut, 89, 3, 0);
  Shortcut(kTagArticulationShortcut, 90, 1, 0);
  const int target = Document(2, "Target");
  // These go into the target, which is current now. Definitions 1 to 3 exist there, so item 9 of
  // key 70 has nothing to point to.
  for (uint16_t n : {1, 2, 3}) PutRecordAs(kTagArticulationDef, OtherKey(n), EDTArticulationDefinition2012{});
  OnlyOn({kTransferArticulationMetatools.field});
  Copy(source, 1, 1);
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled) << "Copy answers false";
  EXPECT_TRUE(boxes_.empty());
  // The answer is queued before the run because the alert comes up inside Paste.
  AnswerBox(u"OkBtn");
  Paste(target, 1, 1);
  EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled);
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Transferred 3 articulation metatools."});
  // The second Paste needs no new Copy, as the store outlives a Paste. It counts the same three
  // shortcuts again although they are already there.
  Host.language = 1;
  // Boxes pile up over the runs, so the English alert has to go before the German one is compared
  // alone.
  boxes_.clear();
  AnswerBox(u"OkBtn");
  Paste(target, 1, 1);
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"3 Artikulations-Tastaturk\u00FCrzel \u00FC" u"bertragen."});
  Host.language = 0;
  struct Row {
    int key;
    std::optional<int> item;
  } rows[] = {{47, std::nullopt}, {48, 1}, {60, 2}, {70, std::nullopt}, {89, 3}, {90, std::nullopt}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const auto stored = OtherAs<EDTShortcut>(kTagArticulationShortcut, static_cast<uint16_t>(row.key));
    EXPECT_EQ(stored.has_value(), row.item.has_value());
    if (stored && row.item) {
      EXPECT_EQ(stored->item, *row.item);
    }
  }
}

TEST_F(TransferTest, LockedGroupsMoveRelativeToTheRegion) {
  // A group belongs to the region if its start measure does. Of these three, only the one starting
  // at 12 lies in the copied measures 10 to 20.
  const int source = Document(30, "Source");
  Lock(8, 11);   // before the region
  Lock(12, 15);
  Lock(22, 24);  // after it
  // Paste covers measures 1 to 11, so the groups starting at 1, 3 and 11 are removed, the last one
  // although it reaches past the region. The one at 25 stays. The removal does not depend on the
  // clearing option, which is off here.
  const int target = Document(30, "Target");
  Lock(1, 2);
  Lock(3, 9);    // deleted, then written again at its key
  Lock(11, 14);
  Lock(25, 27);
  OnlyOn({kTransferLockedGroups.field});
  Copy(source, 10, 20);
  Paste(target, 1, 11);
  // Copied from 10 and pasted at 1, groups move by -9: (12, 15) becomes (3, 6).
  EXPECT_EQ(Locks(), (std::vector<std::pair<int, int>>{{3, 6}, {25, 27}}));
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Transfer");
  // One undo brings back the deleted groups and the overwritten one, so the whole Paste is a
  // single step.
  ASSERT_TRUE(finale_standin::Undo());
  EXPECT_EQ(Locks(), (std::vector<std::pair<int, int>>{{1, 2}, {3, 9}, {11, 14}, {25, 27}}));
}

TEST_F(TransferTest, LockedGroupBeyondTheTargetsLastMeasureIsNotWritten) {
  const int source = Document(30, "Source");
  // Moved by -9, this one starts at 3 and fits, while the next would start at 10 in a document of
  // five measures.
  Lock(12, 15);
  Lock(19, 20);
  const int target = Document(5, "Target");
  OnlyOn({kTransferLockedGroups.field});
  Copy(source, 10, 20);
  Paste(target, 1, 5);
  // An end of 6 is valid with five measures, because it names the measure after the group.
  EXPECT_EQ(Locks(), (std::vector<std::pair<int, int>>{{3, 6}}));
}

// A measure spaced by its beat chart: positioning mode 2, a header and points.
void ChartMeasure(int measure, int width, int points) {
  // The spec is loaded first and saved whole, so the fields not set here keep their values. A
  // failed ASSERT leaves this helper only; the calling test goes on.
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(static_cast<short>(measure), spec));
  spec.width = static_cast<int16_t>(width);
  // The low three bits hold the positioning mode and are cleared first, or a mode already there
  // would mix with the 2.
  spec.flags12 = static_cast<uint16_t>((spec.flags12 & ~0x7) | 2);
  ASSERT_TRUE(fx_savemeasurespec(static_cast<short>(measure), spec));
  EDTBeatChartHeader header{};
  header.totalDuration = 4096;
  header.totalWidth = static_cast<int16_t>(width);
  // The header sits at the second key 0 and the points follow from 1 without a gap, which is what
  // ChartPoints relies on.
  PutRecordAs(kTagBeatChart, OtherKey(static_cast<uint16_t>(measure), 0), header);
  for (int i = 1; i <= points; ++i) {
    EDTBeatChartPoint point{};
    point.time = (i - 1) * 1024;
    // Adding the measure number makes charts of different measures differ. Measure 1 with width
    // 300 and two points gets positions 1 and 151.
    point.position = static_cast<int16_t>((i - 1) * width / points + measure);
    PutRecordAs(kTagBeatChart, OtherKey(static_cast<uint16_t>(measure), static_cast<int16_t>(i)), point);
  }
}

int ChartPoints(int measure) {
  // Counts from 1 up to the first key without a record. The header at 0 is not counted, and a
  // measure without a chart gives 0.
  int n = 0;
  while (OtherAs<EDTBeatChartPoint>(kTagBeatChart, static_cast<uint16_t>(measure), static_cast<int16_t>(n + 1))) ++n;
  return n;
}

TEST_F(TransferTest, ChartsAndSpecsStopAtTheTargetsLastMeasure) {
  const int source = Document(3, "Source");
  // Each measure has its own width and number of points, so the checks can tell which source
  // measure landed where.
  ChartMeasure(1, 300, 2);
  ChartMeasure(2, 310, 3);
  ChartMeasure(3, 320, 4);
  const int target = Document(5, "Target");
  OnlyOn({kTransferBeatCharts.field});
  Copy(source, 1, 3);
  // Source measures 1 and 2 go to 4 and 5. The third would go to 6, which the target does not
  // have.
  Paste(target, 4, 5);
  EXPECT_EQ(ChartPoints(4), 2);
  EXPECT_EQ(ChartPoints(5), 3);
  EXPECT_FALSE(OtherAs<EDTBeatChartHeader>(kTagBeatChart, 6).has_value());
  EXPECT_EQ(finale_standin::GetMeasure(4).width, 300);
  EXPECT_EQ(finale_standin::GetMeasure(5).width, 310);
  // Paste drops what does not fit and does not lengthen the document.
  EXPECT_EQ(finale_standin::MeasureCount(), 5);
}

TEST_F(TransferTest, WidthsAloneKeepTheTimeSignatures) {
  const int source = testkit::ScoreBuilder().Title("Source").Measures(2, "3/4").Staff("Flute").Build();
  ChartMeasure(1, 300, 2);
  finale_standin::SetCurrentDocument(source);
  const int target = Document(2, "Target");
  // Read from the target before the Paste, to compare its own time signature afterwards.
  EDTMeasureSpec2014 before{};
  ASSERT_TRUE(fx_loadmeasurespec(1, before));
  OnlyOn({kTransferBeatCharts.field});
  Copy(source, 1, 2);
  Paste(target, 1, 2);
  EDTMeasureSpec2014 after{};
  ASSERT_TRUE(fx_loadmeasurespec(1, after));
  EXPECT_EQ(after.width, 300);
  // The positioning mode has to come along with the width, as it is what makes the measure use its
  // chart.
  EXPECT_EQ(after.flags12 & 0x7, 2);
  EXPECT_EQ(after.beats, before.beats);
  EXPECT_EQ(after.beatDuration, before.beatDuration);
  // Four beats, not the source's three: a measure without a chart in the source keeps its time
  // signature as well.
  EXPECT_EQ(finale_standin::GetMeasure(2).beats, 4);
}

TEST_F(TransferTest, AttributesKeepTheTargetsContentFlags) {
  const int source = testkit::ScoreBuilder().Title("Source").Measures(1, "3/4").Staff("Flute").Build();
  const int target = Document(1, "Target");
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(1, spec));
  // These flags tell what a measure contains. The shapes and expressions stay in the target, so
  // their flags must stay too; taking the source's flags whole would drop them, since its measure
  // has neither.
  spec.flags12 |= kMeasureHasSmartShapes;
  spec.flags |= kMeasureHasExpressions;
  ASSERT_TRUE(fx_savemeasurespec(1, spec));
  OnlyOn({kTransferMeasureAttributes.field});
  Copy(source, 1, 1);
  Paste(target, 1, 1);
  EDTMeasureSpec2014 after{};
  ASSERT_TRUE(fx_loadmeasurespec(1, after));
  EXPECT_EQ(after.beats, 3);
  EXPECT_NE(after.flags12 & kMeasureHasSmartShapes, 0);
  EXPECT_NE(after.flags & kMeasureHasExpressions, 0);
}

TEST_F(TransferTest, ASpecThatDidNotLoadInTheSourceIsNotPasted) {
  const int source = testkit::ScoreBuilder().Title("Source").Measures(3, "3/4").Staff("Flute").Build();
  // Copy has no spec to read for measure 2. Paste must leave a hole there: target measure 2 keeps
  // its 4 beats, and source measure 3 still goes to measure 3 instead of moving up.
  finale_standin::DeleteRecord(kTagMeasureSpec, OtherKey(2));
  const int target = Document(3, "Target");
  OnlyOn({kTransferMeasureAttributes.field});
  Copy(source, 1, 3);
  Paste(target, 1, 3);
  EXPECT_EQ(finale_standin::GetMeasure(1).beats, 3);
  EXPECT_EQ(finale_standin::GetMeasure(2).beats, 4);
  EXPECT_EQ(finale_standin::GetMeasure(3).beats, 3);
}

TEST_F(TransferTest, SystemsTakeMarginsAndKeepTheirMeasures) {
  const int source = Document(5, "Source");
  std::vector<EDTStaffSystemSpec2005> sourceSystems;
  // Nearly each value carries the system number, so a system written to the wrong place shows up
  // in the checks.
  for (short s = 1; s <= 5; ++s) {
    EDTStaffSystemSpec2005 spec{};
    spec.top = static_cast<int16_t>(100 + s);
    spec.left = static_cast<int16_t>(10 + s);
    spec.right = static_cast<int16_t>(20 + s);
    spec.bottom = static_cast<int16_t>(30 + s);
    spec.startMeasure = s;
    spec.flags = 3;
    spec.endMeasure = static_cast<int16_t>(s + 1);
    // This and the staff height of 7 are not among the fields taken over; the target is expected
    // to keep 0 and 9.
    spec.scaling14 = 0x55;
    spec.scaling = static_cast<int16_t>(80 + s);
    spec.distance = static_cast<int16_t>(-200 - s);
    spec.staffHeight = 7;
    ASSERT_TRUE(fx_savestaffsystemspec(s, spec));
  }
  const int target = Document(8, "Target");
  // Three systems more than the source has. Apart from top, the margins are left at 0 so that
  // taken values stand out.
  for (short s = 1; s <= 8; ++s) {
    EDTStaffSystemSpec2005 spec{};
    spec.top = 1;
    spec.startMeasure = s;
    spec.endMeasure = static_cast<int16_t>(s + 1);
    spec.staffHeight = 9;
    ASSERT_TRUE(fx_savestaffsystemspec(s, spec));
  }
  OnlyOn({kTransferSystems.field});
  // Systems are not bound to the region: measure 1 alone is selected in both runs, yet five
  // systems are transferred.
  Copy(source, 1, 1);
  Paste(target, 1, 1);
  for (short s = 1; s <= 8; ++s) {
    SCOPED_TRACE(s);
    EDTStaffSystemSpec2005 spec{};
    ASSERT_TRUE(fx_loadstaffsystemspec(s, spec));
    // The target has no source counterpart for systems 6 to 8, so they keep what was written
    // above.
    const bool taken = s <= 5;
    EXPECT_EQ(spec.top, taken ? 100 + s : 1);
    EXPECT_EQ(spec.left, taken ? 10 + s : 0);
    EXPECT_EQ(spec.bottom, taken ? 30 + s : 0);
    EXPECT_EQ(spec.flags, taken ? 3 : 0);
    EXPECT_EQ(spec.scaling, taken ? 80 + s : 0);
    EXPECT_EQ(spec.distance, taken ? -200 - s : 0);
    // Margins and scaling come from the source, but which measures a system holds remains the
    // target's own layout.
    EXPECT_EQ(spec.startMeasure, s);
    EXPECT_EQ(int32_t{spec.scaling14}, 0);  // a copy: the packed member is unaligned
    EXPECT_EQ(spec.staffHeight, 9);
  }
}

TEST_F(TransferTest, PreferencesByTheirOwnFlags) {
  const int source = Document(1, "Source");
  finale_standin::PutRecord(kTagTiePlacements, GlobalKey(0), Filled<kTiePlacementSize>(7));
  // no 'pfTC' in the source
  finale_standin::PutRecord(kTagMiscDocumentPrefs, GlobalKey(0), Filled<kMiscDocumentPrefsSize>(5));
  // The same tag occurs at key 1 in the source and at key 2 in the target. Records are matched by
  // tag and key together, so the one is added and the other left alone.
  finale_standin::PutRecord(MakeExtag('p', 'f', 'S', 'l'), GlobalKey(1), Filled<12>(1));
  finale_standin::PutRecord(MakeExtag('p', 'f', 'G', 'b'), GlobalKey(4), Filled<12>(4));
  const int target = Document(1, "Target");
  // The source has no record with this tag, so the 9s must survive.
  finale_standin::PutRecord(kTagTieContours, GlobalKey(0), Filled<kTieContourSize>(9));
  finale_standin::PutRecord(MakeExtag('p', 'f', 'S', 'l'), GlobalKey(2), Filled<12>(8));
  OnlyOn({kTransferTiePlacement.field, kTransferMiscDocument.field, kTransferPlacement.field,
          kTransferMultimeasureRests.field});
  Copy(source, 1, 1);
  Paste(target, 1, 1);
  EXPECT_EQ(finale_standin::GetRecord(kTagTiePlacements, GlobalKey(0)), Filled<kTiePlacementSize>(7));
  EXPECT_EQ(finale_standin::GetRecord(kTagTieContours, GlobalKey(0)), Filled<kTieContourSize>(9));
  EXPECT_EQ(finale_standin::GetRecord(kTagMiscDocumentPrefs, GlobalKey(0)), Filled<kMiscDocumentPrefsSize>(5));
  EXPECT_EQ(finale_standin::GetRecord(MakeExtag('p', 'f', 'S', 'l'), GlobalKey(1)), Filled<12>(1));
  EXPECT_EQ(finale_standin::GetRecord(MakeExtag('p', 'f', 'S', 'l'), GlobalKey(2)), Filled<12>(8));
  EXPECT_EQ(finale_standin::GetRecord(MakeExtag('p', 'f', 'G', 'b'), GlobalKey(4)), Filled<12>(4));
  // Neither document has this record, and an option that is on must not create an empty one.
  EXPECT_FALSE(finale_standin::GetRecord(kTagMultimeasureRestPrefs, GlobalKey(0)).has_value());
}

TEST_F(TransferTest, PreferencesNeedAHostOf2003) {
  const int source = Document(1, "Source");
  finale_standin::PutRecord(kTagMiscDocumentPrefs, GlobalKey(0), Filled<kMiscDocumentPrefsSize>(5));
  const int target = Document(1, "Target");
  OnlyOn({kTransferMiscDocument.field});
  // The old version applies to the Copy alone. It is set back before Paste, so the absent record
  // shows that Copy stored nothing, not that Paste declined to write.
  Host.FinaleVersion = 2002;
  Copy(source, 1, 1);
  Host.FinaleVersion = 2014;
  Paste(target, 1, 1);
  EXPECT_FALSE(finale_standin::GetRecord(kTagMiscDocumentPrefs, GlobalKey(0)).has_value());
}

TEST_F(TransferTest, ExtractPartsFontIsRenumberedInTheTarget) {
  const int source = Document(1, "Source");
  // A font number is a place in the document's own table, counted from 0. Maestro is 2 here and 1
  // in the target's shorter table, so the stored number cannot be carried over as it is.
  finale_standin::SetFontTable({u"Times New Roman", u"Arial", u"Maestro"});
  std::vector<uint8_t> prefs(kExtractPartsPrefsSize, 3);
  const int16_t maestro = 2;
  std::memcpy(prefs.data() + kExtractPartsFontOffset, &maestro, sizeof maestro);
  finale_standin::PutRecord(kTagExtractPartsPrefs, GlobalKey(0), prefs);
  const int target = Document(1, "Target");
  finale_standin::SetFontTable({u"Times New Roman", u"Maestro"});
  OnlyOn({kTransferExtractParts.field});
  Copy(source, 1, 1);
  Paste(target, 1, 1);
  const auto stored = finale_standin::GetRecord(kTagExtractPartsPrefs, GlobalKey(0));
  ASSERT_TRUE(stored.has_value());
  int16_t font = 0;
  std::memcpy(&font, stored->data() + kExtractPartsFontOffset, sizeof font);
  // The expected number is looked up by name in the target, which is still current after Paste.
  EXPECT_EQ(font, FX_FontNameToNum_UTF16(reinterpret_cast<const WCHAR*>(u"Maestro"), kVersionCurrent));
  // A byte outside the font number keeps its fill: the record is copied and just the font is
  // replaced.
  EXPECT_EQ((*stored)[0], 3);
}

TEST_F(TransferTest, ACopyWithAnOptionOffKeepsItsEarlierStore) {
  const int first = Document(30, "First");
  Lock(2, 4);
  finale_standin::PutRecord(kTagMiscDocumentPrefs, GlobalKey(0), Filled<kMiscDocumentPrefsSize>(5));
  const int second = Document(30, "Second");
  finale_standin::PutRecord(kTagMiscDocumentPrefs, GlobalKey(0), Filled<kMiscDocumentPrefsSize>(6));
  const int target = Document(30, "Target");
  OnlyOn({kTransferLockedGroups.field, kTransferMiscDocument.field});
  Copy(first, 1, 5);
  // With locked groups off, this Copy replaces the stored preferences and leaves the groups of the
  // first document in the store.
  OnlyOn({kTransferMiscDocument.field});
  Copy(second, 1, 5);
  OnlyOn({kTransferLockedGroups.field, kTransferMiscDocument.field});
  Paste(target, 10, 14);
  // The group is the first document's, moved from region start 1 to 10: (2, 4) becomes (11, 13).
  // The preferences below are the second document's 6s, not the first one's 5s.
  EXPECT_EQ(Locks(), (std::vector<std::pair<int, int>>{{11, 13}}));
  EXPECT_EQ(finale_standin::GetRecord(kTagMiscDocumentPrefs, GlobalKey(0)), Filled<kMiscDocumentPrefsSize>(6));
}

TEST_F(TransferTest, APreferenceMissingInTheSourceLeavesTheTargetsAlone) {
  const int first = Document(1, "First");
  finale_standin::PutRecord(kTagMultimeasureRestPrefs, GlobalKey(0), Filled<kMultimeasureRestPrefsSize>(2));
  const int second = Document(1, "Second");
  const int target = Document(1, "Target");
  finale_standin::PutRecord(kTagMultimeasureRestPrefs, GlobalKey(0), Filled<kMultimeasureRestPrefsSize>(9));
  // Neither source has this record, so it tests an option that never had anything stored, while
  // the other one had something that must go.
  finale_standin::PutRecord(kTagSlurContourPrefs, GlobalKey(0), Filled<kSlurContourPrefsSize>(9));
  OnlyOn({kTransferMultimeasureRests.field, kTransferSlurContour.field});
  // Stores the 2s. If they outlasted the next Copy, which has the same option on, Paste would put
  // them over the target's 9s.
  Copy(first, 1, 1);
  Copy(second, 1, 1);  // neither record: the earlier 'pfMM' goes too
  Paste(target, 1, 1);
  EXPECT_EQ(finale_standin::GetRecord(kTagMultimeasureRestPrefs, GlobalKey(0)),
            Filled<kMultimeasureRestPrefsSize>(9));
  EXPECT_EQ(finale_standin::GetRecord(kTagSlurContourPrefs, GlobalKey(0)), Filled<kSlurContourPrefsSize>(9));
}

TEST_F(TransferTest, MeasureExpressionsMoveAndFindTheirDefinitions) {
  const int source = testkit::ScoreBuilder()
                         .Title("Source")
                         .Measures(6)
                         .Staff("Flute")
                         .Staff("Oboe")
                         .TextExpression({.number = 1, .text = "dolce"})
                         .TextExpression({.number = 2, .text = "espr."})
                         .Expression({.measure = 3, .position = 512, .staff = 2, .definition = 1})
                         .Expression({.measure = 4, .position = 0, .staff = 1, .definition = 2})
                         .Expression({.measure = 6, .position = 0, .staff = 1, .definition = 2})
                         .Build();
  // "espr." is number 2 in the source but 1 here, and "dolce" does not exist yet. Carrying the
  // numbers over unchanged would show the wrong texts.
  const int target = testkit::ScoreBuilder()
                         .Title("Target")
                         .Measures(12)
                         .Staff("Flute")
                         .Staff("Oboe")
                         .TextExpression({.number = 1, .text = "espr."})
                         .TextExpression({.number = 2, .text = "cresc."})
                         .Expression({.measure = 8, .position = 0, .staff = 1, .definition = 2})
                         .Build();
  OnlyOn({kTransferExpressions.field, kTransferClearExisting.field});
  finale_standin::SetCurrentDocument(source);
  // Run() selects one staff, so the two-staff region is set by hand. Measures 3 and 4 go to 7 and
  // 8; the source's expression in measure 6 lies outside.
  Select(3, 0, 4, kEndOfMeasure, 1, 2);
  run_.Engine(kUtilityTransfer, 1, kTransferCopy, true, true);
  finale_standin::SetCurrentDocument(target);
  Select(7, 0, 8, kEndOfMeasure, 1, 2);
  run_.Engine(kUtilityTransfer, 1, kTransferPaste, true, true);
  const auto seventh = Expressions(7);
  ASSERT_EQ(seventh.size(), 1u);
  EXPECT_EQ(seventh[0].position, 512);
  EXPECT_EQ(seventh[0].staff, 2);
  // Numbers 1 and 2 are taken in the target, so the new definition gets 3.
  EXPECT_EQ(seventh[0].definition, 3);  // "dolce" made in the target
  const auto eighth = Expressions(8);   // its "cresc." cleared first
  ASSERT_EQ(eighth.size(), 1u);
  EXPECT_EQ(eighth[0].definition, 1);   // "espr." found by its text
  EXPECT_EQ(eighth[0].staff, 1);
  // The expression record alone is not enough: the measure's flag has to be set along with it.
  EXPECT_TRUE(HasExpressionsFlag(7));
  EXPECT_TRUE(Expressions(9).empty());

  // The Oboe's measure 3 alone, pasted at the Flute's measure 10: one slot up.
  finale_standin::SetCurrentDocument(source);
  // Staves move by the distance between the two selections, as measures do: slot 2 copied and slot
  // 1 pasted turns staff 2 into staff 1.
  Select(3, 0, 3, kEndOfMeasure, 2, 2);
  run_.Engine(kUtilityTransfer, 1, kTransferCopy, true, true);
  finale_standin::SetCurrentDocument(target);
  Select(10, 0, 10, kEndOfMeasure, 1, 1);
  run_.Engine(kUtilityTransfer, 1, kTransferPaste, true, true);
  const auto tenth = Expressions(10);
  ASSERT_EQ(tenth.size(), 1u);
  EXPECT_EQ(tenth[0].staff, 1);
  EXPECT_EQ(tenth[0].position, 512);
  // The "dolce" made by the first Paste is found by its text and used again.
  EXPECT_EQ(tenth[0].definition, 3);
}

TEST_F(TransferTest, ExpressionMetatoolsMatchedByText) {
  const int source = testkit::ScoreBuilder()
                         .Title("Source")
                         .Measures(1)
                         .Staff("Flute")
                         .TextExpression({.number = 1, .text = "dolce"})
                         .TextExpression({.number = 2, .text = "rit."})
                         .Build();
  // Key 68 stands for "dolce", which the target has twice, and key 82 for "rit.", which it lacks.
  Shortcut(kTagExpressionShortcut, 68, 1, 1);
  Shortcut(kTagExpressionShortcut, 82, 2, 1);
  const int target = testkit::ScoreBuilder()
                         .Title("Target")
                         .Measures(1)
                         .Staff("Flute")
                         .TextExpression({.number = 1, .text = "dolce", .category = 1})
                         .TextExpression({.number = 2, .text = "dolce"})
                         .Build();
  // Category 1 of the target holds dynamics: its "dolce" is no twin.
  std::vector<uint8_t> category(sodt::kCategoryRecordSize, 0);
  const std::u16string name = u"Dynamics";
  // The name is stored as UTF-16, two bytes a character, and the zeros behind it end it. The
  // record goes into the target, which was built last.
  std::memcpy(category.data() + sodt::kCategoryName, name.data(), name.size() * 2);
  finale_standin::PutRecord(kTagMarkingCategory, OtherKey(1), category);
  OnlyOn({kTransferExpressionMetatools.field});
  Copy(source, 1, 1);
  AnswerBox(u"OkBtn");
  Paste(target, 1, 1);
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Transferred 1 expression metatools."});
  // The pair is item and kind. The item changes from 1 to 2, the "dolce" outside the dynamics
  // category, because the source's own is not a dynamic either.
  EXPECT_EQ(testkit::ExpressionShortcut(68), (std::pair<int16_t, int16_t>{2, 1}));
  // Without a matching text in the target the key stays unassigned, and the alert does not count
  // it.
  EXPECT_FALSE(testkit::ExpressionShortcut(82).has_value());
}

// Whether a source definition holds dynamics is the source's to say: its
// marking category is a number whose name only the source document knows.
TEST_F(TransferTest, ExpressionMetatoolsTakeTheSourcesOwnKindOfDefinition) {
  struct Row {
    const char16_t* sourceCategory;  // the name of the source's category 1
    std::optional<std::pair<int16_t, int16_t>> written;
  } rows[] = {{u"Dynamics", std::pair<int16_t, int16_t>{1, 1}}, {u"Tempo Marks", std::nullopt}};
  // Names category 1 of whichever document is current, so it has to be called right after that
  // document is built.
  const auto category = [](const std::u16string& name) {
    std::vector<uint8_t> record(sodt::kCategoryRecordSize, 0);
    std::memcpy(record.data() + sodt::kCategoryName, name.data(), name.size() * 2);
    finale_standin::PutRecord(kTagMarkingCategory, OtherKey(1), record);
  };
  // The target is the same in both rows, a "p" among the dynamics. The source's "p" also has
  // category 1 both times, but in the second row that number means tempo marks, so the two are no
  // match and nothing is written.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.written ? "dynamics" : "tempo"));
    const int source = testkit::ScoreBuilder()
                           .Title("Source")
                           .Measures(1)
                           .Staff("Flute")
                           .TextExpression({.number = 1, .text = "p", .category = 1})
                           .Build();
    category(row.sourceCategory);
    Shortcut(kTagExpressionShortcut, 80, 1, 1);
    const int target = testkit::ScoreBuilder()
                           .Title("Target")
                           .Measures(1)
                           .Staff("Flute")
                           .TextExpression({.number = 1, .text = "p", .category = 1})
                           .Build();
    category(u"Dynamics");
    OnlyOn({kTransferExpressionMetatools.field});
    Copy(source, 1, 1);
    // The first row's alert would otherwise still be in the list when the second row compares it.
    boxes_.clear();
    AnswerBox(u"OkBtn");
    Paste(target, 1, 1);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{row.written ? "Transferred 1 expression metatools."
                                                                 : "Transferred 0 expression metatools."});
    EXPECT_EQ(testkit::ExpressionShortcut(80), row.written);
  }
}

TEST_F(TransferTest, PageTextsAndGraphicsAddedOnTheirPages) {
  const int source = Document(1, "Source");
  // The words "tempo, Score" let the first two texts through and hold back "Violin", which shares
  // page 2 with one of them.
  for (const auto& [page, text] : std::vector<std::pair<int, std::u16string>>{
           {1, u"Full Score"}, {2, u"Tempo primo"}, {2, u"Violin"}}) {
    TPageTextU t;
    t.Page = page;
    t.Text = eu16string(reinterpret_cast<const WCHAR*>(text.c_str()));
    ASSERT_TRUE(fx_savepagetext(t));
  }
  TPageGraphics logo;
  logo.Page = 2;
  logo.FileName = "C:\\Scores\\logo-of-the-orchestra.tif";
  ASSERT_TRUE(fx_savepagegraphics(logo));
  const int target = Document(1, "Target");
  TPageTextU own;
  own.Page = 1;
  own.Text = eu16string(reinterpret_cast<const WCHAR*>(u"Own title"));
  ASSERT_TRUE(fx_savepagetext(own));
  OnlyOn({kTransferPageTexts.field, kTransferPageGraphics.field});
  // Set after OnlyOn, which does not touch this field.
  run_.OptionValues[kTransferPageTextWords.field].Text = "tempo, Score";
  Copy(source, 1, 1);
  Paste(target, 1, 1);
  std::vector<std::pair<int, std::u16string>> found;
  for (int page = 0; page <= 3; ++page) {
    // Items on a page are numbered from 0 without gaps, so the first failed load ends the page.
    for (int inci = 0;; ++inci) {
      TPageTextU t;
      if (!fx_loadpagetext(page, t, inci)) break;
      found.emplace_back(page, t.Text.ToU16());
    }
  }
  // The target's own title keeps its place and the pasted text is added behind it on page 1. Page
  // numbers are carried over unchanged and do not depend on the selected measure.
  EXPECT_EQ(found, (std::vector<std::pair<int, std::u16string>>{
                       {1, u"Own title"}, {1, u"Full Score"}, {2, u"Tempo primo"}}));
  TPageGraphics graphic;
  ASSERT_TRUE(fx_loadpagegraphics(2, graphic, 0));
  EXPECT_EQ(graphic.FileName, "C:\\Scores\\logo-of-the-orchestra.tif");
  // One graphic, on its own page 2 and nowhere on page 1.
  EXPECT_FALSE(fx_loadpagegraphics(2, graphic, 1));
  EXPECT_FALSE(fx_loadpagegraphics(1, graphic, 0));
}

// The dialog's caption after each run, from the menu: what Copy read and
// what Paste wrote, counting only the measures whose spec was written.
TEST_F(TransferTest, CaptionsCountTheMeasuresReadAndWritten) {
  struct Row {
    const char* what;
    int field;
    bool charts;          // measures 1-3 of the source spaced by their charts
    bool missingSpec;     // the source's measure 2 has no spec
    int targetMeasures;
    int pasteAt;
    std::u16string copied, pasted;
    bool changes;  // the target's measures get other values than they have
  } rows[] = {
      {"charts into a document ending at the second target measure", 6, true, false, 5, 4,
       u"Loaded data from 3 measures.", u"Saved data to 2 measures.", true},
      {"widths alone, no chart", 6, false, false, 3, 1, u"Loaded data from 0 measures.",
       u"Saved data to 3 measures.", false},
      {"attributes of a source missing a spec", 7, false, true, 3, 1, u"Loaded data from 2 measures.",
       u"Saved data to 2 measures.", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int source = Document(3, "Source");
    // Widths 301 to 303 differ from what the target holds, so this row leaves an undo step.
    if (row.charts)
      for (int m = 1; m <= 3; ++m) ChartMeasure(m, 300 + m, m + 1);
    // Has to come before the target is built, while the source is still the current document.
    if (row.missingSpec) finale_standin::DeleteRecord(kTagMeasureSpec, OtherKey(2));
    const int target = Document(row.targetMeasures, "Target");
    finale_standin::SetCurrentDocument(source);
    StartPluginIn(finale_standin::Language::English);
    Select(1, 0, 3, kEndOfMeasure, 1, 1);
    ASSERT_TRUE(ChooseMenuItem(u"QD &Transfer..."));
    // The dialog is modeless and stays open while the document changes, so both clicks reach the
    // same dialog and its options.
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    ShowPage(*dialog, 2);
    SetCheck(*dialog, row.field, true);
    ClickButton(*dialog, u"C&opy");
    EXPECT_EQ(dialog->Caption(), UnicodeString(row.copied));
    finale_standin::SetCurrentDocument(target);
    // The selection runs to the target's last measure: 4 to 5 in the first row, 1 to 3 in the
    // others.
    Select(row.pasteAt, 0, row.targetMeasures, kEndOfMeasure, 1, 1);
    ClickButton(*dialog, u"&Paste");
    EXPECT_EQ(dialog->Caption(), UnicodeString(row.pasted));
    // Measures written with the values they hold leave no undo step.
    EXPECT_EQ(finale_standin::UndoSteps(),
              row.changes ? std::vector<std::u16string>{u"QD Transfer"} : std::vector<std::u16string>{});
    // Each row starts the plug-in and opens the dialog anew, so this one's must be gone first.
    StopPluginAndDialogs();
  }
}

}  // namespace
