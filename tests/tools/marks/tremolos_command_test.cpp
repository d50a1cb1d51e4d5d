// Tremolos the way the user runs it: "QD &Tremolos..." from the Plug-ins
// menu, its options set and Go pressed; the music, the details the tremolo
// writes, and the playback that it asks of the playback tools (a double here).
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "message_box_driver.h"

namespace {

constexpr int kBeams = 0;
constexpr int kDeleteExisting = 6;
constexpr int kPlaybackNotes = 7;
constexpr int kOverrideHumanPlayback = 10;

class TremolosCommandTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // One violin; `music` in its measures from 1 on.
  static void Build(const std::string& music, int measures = 1) {
    testkit::ScoreBuilder().Measures(measures).Staff("Violin").Layer(1, music).Build();
    Select(1, 0, measures, kEndOfMeasure, 1, 1);
  }
  // Chooses Tremolos (once), lets `set` fill in the dialog and presses Go.
  template <typename Settings>
  static void Run(Settings set) {
    if (ModelessOptionsDialog() == nullptr) {
      ASSERT_TRUE(ChooseMenuItem(u"QD &Tremolos..."));
    }
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    set(*dialog);
    ClickButton(*dialog, u"Go");
  }
  static void RunWithDefaults() {
    Run([](TDActOpt&) {});
  }
  static std::vector<EXENTRY> Cell(int measure = 1) { return finale_standin::GetCell(1, static_cast<int16_t>(measure), 0); }
  static std::string Dump(int last = 1) { return scoredoc::DumpMusic(scoredoc::CaptureCurrentDocument(), 1, last); }
  static std::optional<EDTBeamExtension> Extension(EXTAG tag, int32_t entry) {
    return testkit::EntryDetailAs<EDTBeamExtension>(tag, entry);
  }
  static std::optional<EDTNoteheadMods2012> Notehead(const EXENTRY& entry) {
    return testkit::EntryDetailAs<EDTNoteheadMods2012>(kTagNoteheadMods, entry.entryNumber);
  }
};

TEST_F(TremolosCommandTest, TwoQuartersBecomeAMeasuredTremolo) {
  Build("c5/q c5/q@800 r/h");
  for (int32_t entry : {1, 2}) {
    EDTStemLengths stems{};
    stems.upAdjust = 5;
    testkit::PutRecordAs(kTagStemLengths, finale_standin::EntryDetailKey(entry), stems);
  }
  StartPluginIn(finale_standin::Language::English);
  RunWithDefaults();

  const std::vector<EXENTRY> m1 = Cell();
  ASSERT_EQ(m1.size(), 3u);
  const EXENTRY& a = m1[0];
  const EXENTRY& b = m1[1];
  const auto tuplet = testkit::EntryDetailAs<EDTTuplet2005>(kTagTuplet, a.entryNumber);
  ASSERT_TRUE(tuplet.has_value());
  EXPECT_EQ((std::vector<int>{tuplet->count, tuplet->unit, tuplet->inTheTimeOf, tuplet->referenceUnit}),
            (std::vector<int>{1, 256, 1, 2048}));
  EXPECT_EQ(+a.duration, 128);
  EXPECT_EQ(+b.duration, 128);
  for (uint32_t flag : {kEntryHasTuplets, kEntryBeamStart, kEntryHasBeamExtension, kEntryHasNoteDetails})
    EXPECT_EQ(a.flags & flag, flag) << std::hex << flag;
  EXPECT_EQ(b.flags & kEntryBeamStart, 0u) << "B is beamed to A";
  EXPECT_EQ(m1[2].flags & kEntryBeamStart, kEntryBeamStart) << "the rest starts a beam of its own";
  for (const EXENTRY* e : {&a, &b}) {
    const auto head = Notehead(*e);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(+head->noteID, e->notes[0].noteID);
    EXPECT_EQ(+head->sizePercent, 100);
    EXPECT_EQ(+head->character, 0xF0FAu) << "a half notehead";
    EXPECT_FALSE(testkit::EntryDetailAs<EDTStemLengths>(kTagStemLengths, e->entryNumber).has_value())
        << "the stems lose their lengths";
  }
  for (EXTAG tag : {kTagBeamExtensionDown, kTagBeamExtensionUp}) {
    const auto extension = Extension(tag, a.entryNumber);
    ASSERT_TRUE(extension.has_value());
    EXPECT_EQ(+extension->leftOffset, 22);
    EXPECT_EQ(+extension->rightOffset, -21);
    EXPECT_EQ(+extension->beams, 2048) << "the beams meet no stem";
  }
  for (EXTAG tag : {kTagBeamAlterationDown, kTagBeamAlterationUp})
    EXPECT_FALSE(testkit::EntryDetailAs<EDTBeamAlteration>(tag, a.entryNumber).has_value());
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Tremolos");
}

TEST_F(TremolosCommandTest, HalfNotesGetWholeHeadsLiftedBeamsAndNoStems) {
  Build("c5/h e5/h");
  StartPluginIn(finale_standin::Language::English);
  RunWithDefaults();
  const std::vector<EXENTRY> m1 = Cell();
  ASSERT_EQ(m1.size(), 2u);
  const EXENTRY& a = m1[0];
  EXPECT_EQ(+a.duration, 128);
  for (const EXENTRY& e : m1) {
    EXPECT_EQ(+Notehead(e)->character, 0xF077u) << "a whole notehead";
    EXPECT_EQ(e.flags & kEntryHasStemDetails, kEntryHasStemDetails);
    for (EXTAG tag : {kTagStemUpCustom, kTagStemDownCustom})
      EXPECT_EQ(+testkit::EntryDetailAs<EDTStemCustom>(tag, e.entryNumber)->customFlag, 0);
  }
  const auto down = Extension(kTagBeamExtensionDown, a.entryNumber);
  const auto up = Extension(kTagBeamExtensionUp, a.entryNumber);
  ASSERT_TRUE(down && up);
  EXPECT_EQ((std::vector<int>{down->leftOffset, down->rightOffset, down->beams}), (std::vector<int>{72, -32, 2944}));
  EXPECT_EQ((std::vector<int>{up->leftOffset, up->rightOffset, up->beams}), (std::vector<int>{33, -68, 2944}));
  struct Lift {
    EXTAG tag;
    int16_t inci;
    int word0, word2;
  } lifts[] = {{kTagBeamAlterationDown, 0, 0, 90},
               {kTagBeamAlterationUp, 0, 0, -90},
               {kTagBeamAlterationDown, 1, 2, -1},
               {kTagBeamAlterationUp, 1, 2, -1}};
  for (const Lift& lift : lifts) {
    SCOPED_TRACE(lift.inci);
    const auto record = testkit::EntryDetailAs<EDTBeamAlteration>(lift.tag, a.entryNumber, lift.inci);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(+record->word0, lift.word0);
    EXPECT_EQ(+record->word2, lift.word2);
  }
}

// A note that has a notehead record already, though its entry's flag does not
// say so, keeps one record: the tremolo's character goes into it.
TEST_F(TremolosCommandTest, ANoteheadRecordThereIsUpdatedNotDoubled) {
  Build("c5/h e5/h");
  const EXENTRY first = Cell()[0];
  ASSERT_EQ(first.flags & kEntryHasNoteDetails, 0u);
  EDTNoteheadMods2012 existing{};
  existing.noteID = first.notes[0].noteID;
  existing.sizePercent = 80;
  testkit::PutRecordAs(kTagNoteheadMods, finale_standin::EntryDetailKey(first.entryNumber), existing);
  StartPluginIn(finale_standin::Language::English);
  RunWithDefaults();
  for (const EXENTRY& e : Cell()) {
    SCOPED_TRACE(static_cast<int>(e.entryNumber));
    const std::vector<EDTNoteheadMods2012> records =
        testkit::EntryDetailsAs<EDTNoteheadMods2012>(kTagNoteheadMods, e.entryNumber);
    ASSERT_EQ(records.size(), 1u) << "one record for the one note";
    EXPECT_EQ(+records[0].character, 0xF077u);
    EXPECT_EQ(+records[0].sizePercent, e.entryNumber == first.entryNumber ? 80 : 100);
  }
}

// Which neighbours make a pair, and what the tremolo's values are.
TEST_F(TremolosCommandTest, PairsAndTheirWrittenValues) {
  struct Row {
    const char* what;
    std::string music;
    std::string after;  // the dump line of measure 1; empty: unchanged
  } rows[] = {
      {"dotted quarters keep their dot", "c5/q. d5/q. r/q", "3/t:3/q(c5/t.@404800 d5/t.@400000) r/q@800"},
      // The tremolo takes the time of two of A.
      {"actual durations 7 EDU apart", "c5/1024 c5/1031 r/2041",
       "1/s:1/h(c5/t@404800 c5/t@400000) r/2041@800   (short by 7 EDU)"},
      {"notes in other voices", "c5/q {c5/q} r/h.", ""},
      {"actual durations 8 EDU apart", "c5/1024 c5/1032 r/2040", ""},
      {"a rest between", "c5/q r/q c5/q r/q", ""},
      {"a hidden note", "c5/q c5/q@8000 r/h", ""},
      {"a grace note first", "c5/q@800000 c5/q r/h.", ""},
      {"two notes of a triplet", "3:2(c5/e d5/e e5/e) r/q r/h",
       "3/e:2(1/s:1/q(c5/t@4800 d5/t) e5/e@800) r/q r/h"},
      {"the last note of a triplet and the first of the next",
       "c5/h 3:2(e4/e f4/e g4/e) 3:2(a4/e b4/e c5/e)",
       "c5/h 3/e:2(1/s:1/q(e4/t@4800 f4/t) g4/e@800) 3/e:2(1/s:1/q(a4/t@4800 b4/t) c5/e@800)"},
      {"a note and the first note of a tuplet after it", "c5/e 2:2(c5/e r/e) r/e r/h", ""},
      // Finale nests the tuplets that start on one entry by the time they
      // take: a tremolo that takes longer than the tuplet it lies in would
      // be read around it.
      {"two quarters of a tuplet that plays them as eighths", "3/e:2(2:2/e(c5/q d5/q) e5/e) r/q r/h", ""},
      {"two quarters of a tuplet that plays them slower", "2:3(c5/q d5/q) r/q",
       "2/q:3(1/s:1/h(c5/t@404800 d5/t@400000)) r/q@800"},
      {"two quarters of a triplet of quarters", "3:2(c5/q d5/q e5/q) r/h",
       "3/q:2(1/s:1/h(c5/t@404800 d5/t@400000) e5/q@800) r/h"},
      // The tremolo takes twice A's value, which would leave the triplet
      // unfilled.
      {"notated values 7 EDU apart in a triplet", "3/q:2(c5/1024 c5/1031 r/1017) r/h", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Build(row.music);
    StartPluginIn(finale_standin::Language::English);
    const std::string before = Dump();
    RunWithDefaults();
    if (row.after.empty()) {
      EXPECT_EQ(Dump(), before);
    } else {
      EXPECT_NE(Dump().find("m1 L1  " + row.after + "\n"), std::string::npos) << Dump();
    }
    StopPluginAndDialogs();
  }
}

// A second Go rewrites the tremolo in its own tuplet; "Delete existing
// tremolos?" gives the notes their values back and takes the details away.
TEST_F(TremolosCommandTest, ModifyRewritesInPlaceAndDeleteRestoresThePlainValues) {
  Build("c5/q c5/q r/h");
  StartPluginIn(finale_standin::Language::English);
  RunWithDefaults();
  const int32_t a = Cell()[0].entryNumber;
  const int32_t b = Cell()[1].entryNumber;
  Run([](TDActOpt& dialog) { SetText(dialog, kBeams, u"2"); });
  EXPECT_EQ(+Cell()[0].duration, 256);
  const auto tuplet = testkit::EntryDetailAs<EDTTuplet2005>(kTagTuplet, a, 0);
  ASSERT_TRUE(tuplet.has_value());
  EXPECT_EQ(+tuplet->unit, 512) << "rewritten at index 0";
  EXPECT_FALSE(testkit::EntryDetailAs<EDTTuplet2005>(kTagTuplet, a, 1).has_value());

  Run([](TDActOpt& dialog) { SetCheck(dialog, kDeleteExisting, true); });
  EXPECT_EQ(+Cell()[0].duration, 1024);
  EXPECT_EQ(+Cell()[1].duration, 1024);
  EXPECT_EQ(Cell()[0].flags & (kEntryHasTuplets | kEntryHasBeamExtension), 0u);
  EXPECT_FALSE(testkit::EntryDetailAs<EDTTuplet2005>(kTagTuplet, a, 0).has_value());
  for (int32_t entry : {a, b}) {
    for (EXTAG tag : {kTagNoteheadMods, kTagStemUpCustom, kTagStemDownCustom, kTagStemLengths})
      EXPECT_FALSE(finale_standin::GetRecord(tag, finale_standin::EntryDetailKey(entry)).has_value());
  }
  for (EXTAG tag : {kTagBeamExtensionDown, kTagBeamExtensionUp})
    EXPECT_FALSE(finale_standin::GetRecord(tag, finale_standin::EntryDetailKey(a)).has_value());
  // The beaming the tremolo made stays, and so does the flag of note details.
  EXPECT_EQ(Dump(), "Measures 1-1: 4/4, C major\nViolin (staff 1, treble)\n  m1 L1  c5/q@400800 c5/q@400000 r/h@800\n");
}

// A tuplet with a zero count or unit is no tremolo made here: nothing divides
// by it, "Delete" leaves it, and a new tremolo takes the next tuplet.
TEST_F(TremolosCommandTest, ATupletWithAZeroUnitIsNoTremolo) {
  Build("c5/q@80000 c5/q r/h");
  EDTTuplet2005 broken{};
  broken.count = 1;
  broken.inTheTimeOf = 1;
  broken.referenceUnit = 2048;
  testkit::PutRecordAs(kTagTuplet, finale_standin::EntryDetailKey(1, 0), broken);
  StartPluginIn(finale_standin::Language::English);
  const std::string before = Dump();
  Run([](TDActOpt& dialog) { SetCheck(dialog, kDeleteExisting, true); });
  EXPECT_EQ(Dump(), before);
  Run([](TDActOpt& dialog) { SetCheck(dialog, kDeleteExisting, false); });
  EXPECT_EQ(+Cell()[0].duration, 128);
  EXPECT_EQ(+testkit::EntryDetailAs<EDTTuplet2005>(kTagTuplet, 1, 0)->unit, 0) << "left as it was";
  EXPECT_EQ(+testkit::EntryDetailAs<EDTTuplet2005>(kTagTuplet, 1, 1)->unit, 256) << "the tremolo's own";
}

// "No" to the Human Playback question runs nothing: the run still counts as
// done (result 1), its mass edit ends cancelled.
TEST_F(TremolosCommandTest, NoToTheHumanPlaybackQuestionChangesNothing) {
  Build("c5/q c5/q r/h");
  StartPluginIn(finale_standin::Language::English);
  const std::string before = Dump();
  AnswerBox(u"NoBtn");
  Run([](TDActOpt& dialog) {
    SetCheck(dialog, kPlaybackNotes, true);
    SetCheck(dialog, kOverrideHumanPlayback, false);
  });
  EXPECT_EQ(Dump(), before);
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
  EXPECT_TRUE(finale_standin::UndoSteps().empty()) << "and no undo step";
}

// Playback notes: both notes silenced and the tremolo sounded by hidden
// notes in layer 4 that alternate between the pair's notes; when no layer is
// free the writer says so, and no more attempts follow in the run.
TEST_F(TremolosCommandTest, PlaybackNotesSilenceThePairAndStopAfterAFailure) {
  struct Row {
    const char* what;
    bool busyLayers;
    std::vector<int> silenced;  // the entries of measure 1 and 2 with playback data
    size_t playbackNotes;       // hidden notes in layer 4 of measure 1
  } rows[] = {
      {"each pair sounds through layer 4: 24 hits each", false, {0, 1, 2, 3, 4, 5}, 48},
      {"no free layer: the message, then no more attempts", true, {0, 1}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder builder;
    builder.Measures(2).Staff("Violin").Layer(1, "c5/q c5/q d5/q d5/q | e5/q e5/q f5/h");
    if (row.busyLayers) builder.Layer(2, "c4/w").Layer(3, "c4/w").Layer(4, "c4/w");
    builder.Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    StartPluginIn(finale_standin::Language::English);
    std::vector<std::u16string> texts;
    if (row.busyLayers) {
      ::AnswerBox(u"NoBtn", texts);
      ::AnswerBox(u"OkBtn", texts);
    }
    Run([](TDActOpt& dialog) {
      SetCheck(dialog, kPlaybackNotes, true);
      SetCheck(dialog, kOverrideHumanPlayback, true);
    });
    if (row.busyLayers) {
      ASSERT_EQ(texts.size(), 2u);
      EXPECT_EQ(texts[1], u"No more empty layers. Operation canceled.");
    }
    std::vector<int> silenced;
    int k = 0;
    for (int m = 1; m <= 2; ++m)
      for (const EXENTRY& e : Cell(m)) {
        const auto playback = testkit::EntryDetailAs<EDTPerformanceData>(kTagPerformanceData, e.entryNumber);
        if (playback) {
          silenced.push_back(k);
          EXPECT_EQ(+playback->keyChange, -127);
          EXPECT_EQ(+playback->velocityChange, -127);
          EXPECT_EQ(+playback->endChange, -7);
          EXPECT_EQ(e.flags2 & kEntry2TrillNote, kEntry2TrillNote);
        }
        ++k;
      }
    EXPECT_EQ(silenced, row.silenced);
    size_t notes = 0;
    std::vector<int> pitches;
    for (const EXENTRY& e : finale_standin::GetCell(1, 1, 3))
      if ((e.flags & kEntryHasNotes) != 0 && (e.flags & kEntryHidden) != 0) {
        ++notes;
        pitches.push_back(FX_NoteToMidi(&e.notes[0], 0, kVersionCurrent));
      }
    EXPECT_EQ(notes, row.playbackNotes);
    if (notes >= 2) {
      EXPECT_EQ(pitches[0], 72) << "the first note of the pair";
      EXPECT_EQ(pitches[1], 72) << "the pair's second note is the same c5";
    }
    StopPluginAndDialogs();
  }
}

// A tremolo on two notes of a triplet gives their first entry a second
// tuplet inside the triplet, which takes the time the two notes took there:
// the measure keeps its length, and the saved document keeps both tuplets,
// opens again and shows the same music. A note is paired only within its own
// tuplet: a tremolo across a triplet's edge would break both triplets; nor
// where its tuplet would not lie inside the one the pair lies in. A second
// run changes nothing more, and undoing both gives the document back.
TEST_F(TremolosCommandTest, WhatTremolosLeaveIsSavedAndOpensAgain) {
  struct Row {
    const char* music;
    size_t tupletsOfTheFirstEntry;
  };
  const Row rows[] = {
      {"3:2(c5/e c5/e g5/e) c5/q c5/h", 2},
      {"3:2(c5/e c5/e c5/e) 3:2(d5/e d5/e d5/e) r/h", 2},
      {"c5/h 3:2(e4/e f4/e g4/e) 3:2(a4/e b4/e c5/e)", 0},
      {"c5/q c5/q r/h", 1},
      {"c5/e c5/e c5/e c5/e r/h", 1},
      {"3/e:2(2:2/e(c5/q d5/q) e5/e) r/q r/h", 2},
      {"2:3(c5/q d5/q) r/q", 2},
      {"3:2(c5/q d5/q e5/q) r/h", 2},
      {"3/q:2(c5/1024 c5/1031 r/1017) r/h", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.music);
    Build(row.music);
    const scoredoc::ScoreDocument before = scoredoc::CaptureCurrentDocument(true);
    const size_t steps = finale_standin::DoneUndoSteps();
    StartPluginIn(finale_standin::Language::English);
    RunWithDefaults();
    const scoredoc::ScoreDocument edited = scoredoc::CaptureCurrentDocument(true);
    RunWithDefaults();
    EXPECT_EQ(scoredoc::CaptureCurrentDocument(true), edited) << "a second run changes nothing more";
    StopPluginAndDialogs();
    const int32_t first = Cell()[0].entryNumber;
    size_t tuplets = 0;
    while (finale_standin::GetRecord(kTagTuplet, finale_standin::EntryDetailKey(first, static_cast<int16_t>(tuplets))))
      ++tuplets;
    EXPECT_EQ(tuplets, row.tupletsOfTheFirstEntry);
    // Finale times the entries by their tuplets: the last one ends with the
    // measure.
    const EXENTRY last = Cell().back();
    EXPECT_EQ(last.position + last.actualDuration, 4096);
    EXPECT_EQ(scoredoc::DumpMusic(edited, 1, 1).find("EDU)"), std::string::npos) << scoredoc::DumpMusic(edited, 1, 1);

    while (finale_standin::DoneUndoSteps() > steps) ASSERT_TRUE(finale_standin::Undo());
    EXPECT_EQ(scoredoc::CaptureCurrentDocument(true), before) << "every run undone";

    std::string saved;
    ASSERT_NO_THROW(saved = scoredoc::WriteScoreDocument(edited));
    scoredoc::ScoreDocument reread;
    ASSERT_NO_THROW(reread = scoredoc::ReadScoreDocument(saved, "saved.json"));
    EXPECT_EQ(reread, edited);
    ASSERT_NO_THROW(scoredoc::InstallScoreDocument(reread, "saved.json"));
    EXPECT_EQ(scoredoc::DumpMusic(scoredoc::CaptureCurrentDocument(), 1, 1), scoredoc::DumpMusic(edited, 1, 1));
    EXPECT_EQ(scoredoc::CaptureCurrentDocument(true), edited);
  }
}

}  // namespace
