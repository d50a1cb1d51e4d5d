// The glissando, trill and tremolo writer: the playback notes of a trill and
// their parity, forced intervals, tied-over notes, fingered glissandi, bend
// ramps, notes across a barline, the questions about a busy layer, and the
// marks of notes copied from a model.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/loaded_frame.h"
#include "host/per_note_details.h"
#include "message_box_driver.h"
#include "tools/playback/gliss_trill.h"
#include "tools/playback/midi_expressions.h"
#include "tools/common/playback_options.h"
#include "tools/common/playback_state.h"

namespace {

// Position and length are in EDU, the pitch is a MIDI number. The defaulted comparison lets the
// tests compare whole notes at once.
struct Note {
  int32_t position, length;
  int pitch;  // 0: a rest
  bool operator==(const Note&) const = default;
};

class GlissTrillTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Defaults(kUtilityPlayback);
  }
  // One violin in C major.
  void Build(const std::string& music, int measures = 1, const std::string& layer4 = "",
             const std::string& layer3 = "", const std::string& layer2 = "") {
    // The layers after the first are optional and come in the order 4, 3, 2, since layer 4 is the
    // one playback notes prefer. An empty text leaves its layer without music.
    testkit::ScoreBuilder builder;
    builder.Measures(measures).Staff("Violin").Layer(1, music);
    if (!layer2.empty()) builder.Layer(2, layer2);
    if (!layer3.empty()) builder.Layer(3, layer3);
    if (!layer4.empty()) builder.Layer(4, layer4);
    builder.Build();
    // Begun after the score is built and again for every score, so that each row of a table starts
    // with a run of its own.
    BeginPlaybackRun(run_);
  }
  static EXENTRY Entry(int measure, int index) {
    // Measures count from 1, layers and entries from 0. The result is a copy: a change to it
    // reaches the score when the cell is written back.
    return finale_standin::GetCell(1, static_cast<int16_t>(measure), 0)[static_cast<size_t>(index)];
  }
  // A trill on entry `index` of measure 1 (the entry as start and end).
  bool Trill(int index = 0) {
    // The writer changes the entry it is given, for instance when it silences the written note.
    // The entry is therefore put back into layer 1 afterwards, where the tests read it again with
    // Entry().
    EXENTRY entry = Entry(1, index);
    const bool result =
        PlayGlissTrill(run_, entry, entry, 1, 1, 1, 1, 0, 0, run_.OptionValues, true, nullptr, false, 0, nullptr,
                       nullptr, 0);
    std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
    cell[static_cast<size_t>(index)] = entry;
    finale_standin::SetCell(1, 1, 0, cell);
    return result;
  }
  // The notes (hidden playback notes and rests) of a layer (0-based).
  static std::vector<Note> Notes(int measure, int layer = 3) {
    // Of a chord the first note alone is taken. The default layer 3 is layer 4 of the score, and a
    // rest gets pitch 0, which NoteEntries() relies on to leave rests out.
    std::vector<Note> notes;
    for (const EXENTRY& e : finale_standin::GetCell(1, static_cast<int16_t>(measure), static_cast<int16_t>(layer)))
      notes.push_back({e.position, e.actualDuration,
                       (e.flags & kEntryHasNotes) != 0 ? FX_NoteToMidi(&e.notes[0], 0, kVersionCurrent) : 0});
    return notes;
  }
  static std::vector<Note> NoteEntries(int measure, int layer = 3) {
    std::vector<Note> notes;
    for (const Note& n : Notes(measure, layer))
      if (n.pitch != 0) notes.push_back(n);
    return notes;
  }
};

// Either way the trill closes on the main note c5 (72): starting on the upper note takes an even
// count, starting on the main note an odd one. The first note is longer by 102 EDU, the tenth of
// the quarter's 1024 that trillStart asks for: 85 + 102 = 187 and 83 + 102 = 185.
TEST_F(GlissTrillTest, ATrillsNotesTakeTheParityItsFirstNoteAsks) {
  struct Row {
    const char* name;
    bool upperFirst;
    size_t count;
    int32_t first, step;
    int firstPitch;
  };
  const Row rows[] = {
      {"upper note first: 10 notes of 85 (even)", true, 10, 187, 85, 74},
      {"main note first: 11 notes of 83 (odd)", false, 11, 185, 83, 72},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build("c5/q r/q r/h");
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(),
                        {{"trillSpeed", 12}, {"trillStart", 10}, {"upperFirst", row.upperFirst ? 1 : 0}}));
    ASSERT_TRUE(Trill());
    const std::vector<Note> notes = NoteEntries(1);
    ASSERT_EQ(notes.size(), row.count);
    int32_t position = 0;
    for (size_t k = 0; k < notes.size(); ++k) {
      SCOPED_TRACE(k);
      const int32_t length = k == 0 ? row.first : row.step;
      // Notes with an even k have the pitch of the first one, those with an odd k the other.
      // Starting on 74 gives 74, 72, 74; starting on 72 gives 72, 74, 72.
      const int pitch = (k % 2 == 0) == (row.firstPitch == 74) ? 74 : 72;
      EXPECT_EQ(notes[k], (Note{position, length, pitch}));
      position += length;
    }
    // After the last note the measure is filled with hidden rests.
    int32_t end = 0;
    for (const EXENTRY& e : finale_standin::GetCell(1, 1, 3)) {
      EXPECT_NE(e.flags & kEntryHidden, 0u);
      // Each entry has to begin where the one before it ended, so a gap or an overlap between
      // notes and rests fails here.
      EXPECT_EQ(int32_t{e.position}, end);
      end = e.position + e.actualDuration;
    }
    EXPECT_EQ(end, 4096);
    // The written note is silenced.
    const EXENTRY written = Entry(1, 0);
    TPerfData records;
    records.Load(written);
    ASSERT_EQ(records.size(), 1u);
    // MIDI velocities end at 127, so a change of -127 leaves nothing of any of them.
    EXPECT_EQ((std::vector<int>{int{records[0].velocityChange}, int{records[0].keyChange}, int{records[0].endChange}}),
              (std::vector<int>{-127, -126, -7}));
    EXPECT_NE(written.flags & kEntryHasPerformanceData, 0u);
  }
}

// The main note is e5, MIDI 76. The option upperFirst asks for the higher note of the pair first;
// with "-1" that is the main note itself, so 76 opens and the auxiliary note 75 follows.
TEST_F(GlissTrillTest, AForcedIntervalPlacesTheAuxiliaryNote) {
  struct Row {
    const char* text;
    std::vector<int> firstPitches;
  };
  const Row rows[] = {
      {"", {77, 76, 77}},       // the next step up: f5 over e5
      {"2", {78, 76, 78}},      // moved until two semitones above
      {"-1", {76, 75, 76}},     // one semitone below, starting on the main note
      {"0", {76, 76, 76}},      // a repeated main note
      {"abc", {77, 76, 77}},    // not a number: 1
      {"200", {77, 76, 77}},    // out of reach: the note keeps its spelling
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Build("e5/q r/q r/h");
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"forcedInterval", row.text}, {"upperFirst", 1}}));
    ASSERT_TRUE(Trill());
    const std::vector<Note> notes = NoteEntries(1);
    // Three notes are enough to show both pitches and the return to the first.
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ((std::vector<int>{notes[0].pitch, notes[1].pitch, notes[2].pitch}), row.firstPitches);
  }
}

TEST_F(GlissTrillTest, ATrillOverATiedOverNoteStartsWithARest) {
  Build("r/h r/q c5/q~ | c5/q r/q r/h", 2);
  // The continuation of the tie, as Finale marks it.
  std::vector<EXENTRY> cell = finale_standin::GetCell(1, 2, 0);
  // Set by hand in the stored cell before Entry() copies the note, so that the writer sees the
  // continuation of a tie.
  cell[0].notes[0].flags |= kNoteTiedBackward;
  finale_standin::SetCell(1, 2, 0, cell);
  EXENTRY entry = Entry(2, 0);
  // Trill() is bound to measure 1, so the writer is called directly; the two numbers after the
  // entries are the measures of the start and the end.
  ASSERT_TRUE(PlayGlissTrill(run_, entry, entry, 2, 2, 1, 1, 0, 0, run_.OptionValues, true, nullptr, false, 0, nullptr,
                             nullptr, 0));
  // Notes() and not NoteEntries(), because the rest at the beginning is what is looked for. It
  // keeps the length of the first playback note, 187.
  const std::vector<Note> notes = Notes(2);
  ASSERT_GE(notes.size(), 2u);
  EXPECT_EQ(notes[0], (Note{0, 187, 0})) << "the first playback note became a rest";
  EXPECT_NE(notes[1].pitch, 0);
}

// From c4 (60) the run climbs by semitones to 71 and stops short of c5 (72), which is the written
// target note.
TEST_F(GlissTrillTest, AFingeredGlissandoRunsChromaticallyUp) {
  Build("c4/h c5/h");
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(),
                      {{"glissandi", 1}, {"fingered", 1}, {"glissStart", 20}}));
  EXENTRY start = Entry(1, 0);
  // A glissando passes false where a trill passes true, and its start and end are two different
  // entries.
  ASSERT_TRUE(PlayGlissTrill(run_, start, Entry(1, 1), 1, 1, 1, 1, 0, 0, run_.OptionValues, false, nullptr, false, 0,
                             nullptr, nullptr, 0));
  std::vector<int> pitches;
  for (const Note& n : NoteEntries(1)) pitches.push_back(n.pitch);
  EXPECT_EQ(pitches, (std::vector<int>{60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71}));
  // The start is held for 20 percent of the half note, 2048 / 5 = 409 EDU. The remaining 1639 are
  // shared by twelve notes, 136 each, and the first note takes the hold as well.
  EXPECT_EQ(NoteEntries(1)[0].length, 409 + 136);
}

// Instead of notes the writer leaves MIDI expressions in the measure: the bend starts at the
// centre, 8192, climbs in steps, and returns to the centre where the target note begins.
TEST_F(GlissTrillTest, ABendGlissandoIsARampOfPitchBends) {
  Build("c4/q e4/q r/h");
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(),
                      {{"glissandi", 1},
                       {"glissStart", 20},
                       {"benderRange", 12},
                       {"setBenderRange", 1},
                       {"bendEvents", 20}}));
  EXENTRY start = Entry(1, 0);
  ASSERT_TRUE(PlayGlissTrill(run_, start, Entry(1, 1), 1, 1, 1, 1, 0, 0, run_.OptionValues, false, nullptr, false, 0,
                             nullptr, nullptr, 0));
  std::vector<std::pair<int32_t, int>> bends, expected;
  std::vector<int> controllers;
  for (const EDTMidiExpression& r : LoadMidiExpressions(1, 1)) {
    // A pitch bend carries its low seven bits in data1 and its high seven in data2, so the centre
    // is 0 + 128 x 64 = 8192.
    if (r.status == kStatusPitchBend) bends.emplace_back(int32_t{r.position}, r.data1 + 128 * r.data2);
    if (r.status == kStatusController) controllers.push_back(r.data1);
  }
  expected.emplace_back(0, 8192);
  // From c4 to e4 are 4 semitones of a range of 12, so the full bend is 8192 x 4 / 12 = 2730. The
  // ramp waits for 20 percent of the quarter, 204 EDU, and then takes 16 steps of 51. The last
  // comes at 1020 with 10922, just before the target at 1024.
  for (int k = 1; k <= 16; ++k) expected.emplace_back(204 + 51 * k, 8192 + 2730 * k / 16);
  expected.emplace_back(1024, 8192);
  EXPECT_EQ(bends, expected);
  // Controllers 101 and 100 select the registered parameter for the bend range and 6 sets its
  // value, so they have to come in this order.
  EXPECT_EQ(controllers, (std::vector<int>{101, 100, 6}));
  EXPECT_TRUE(NoteEntries(1).empty()) << "a bend glissando writes no notes";
}

TEST_F(GlissTrillTest, APlaybackNoteAcrossTheBarlineBecomesATiedPair) {
  Build("r/h r/q c5/q | c5/q r/q r/h", 2);
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"upperFirst", 1}}));
  // The trill begins on the last quarter of measure 1, at 3072, and ends with an entry of measure
  // 2, so its steps run over the barline.
  EXENTRY start = Entry(1, 2);
  ASSERT_TRUE(PlayGlissTrill(run_, start, Entry(2, 1), 1, 2, 1, 1, 0, 0, run_.OptionValues, true, nullptr, false, 0,
                             nullptr, nullptr, 0));
  const std::vector<EXENTRY> before = finale_standin::GetCell(1, 1, 3);
  const std::vector<EXENTRY> after = finale_standin::GetCell(1, 2, 3);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  const EXENTRY& cut = before.back();
  EXPECT_EQ(cut.position + cut.actualDuration, 4096);
  // The two parts carry matching ties, forward here and backward in measure 2, so that they play
  // as one note.
  EXPECT_NE(cut.notes[0].flags & kNoteTiedForward, 0u);
  EXPECT_EQ(int32_t{after[0].position}, 0);
  EXPECT_EQ(cut.actualDuration + after[0].actualDuration, 83) << "one step, split at the barline";
  EXPECT_NE(after[0].notes[0].flags & kNoteTiedBackward, 0u);
}

TEST_F(GlissTrillTest, ABusyPreferredLayerIsAskedAbout) {
  struct Row {
    const char* name;
    bool thirdFree;
    const char16_t* button;
    bool result;
    int layerUsed;  // 0-based; -1 none
    std::vector<std::u16string> texts;
  };
  const std::u16string q21 =
      u"The layer for the invisible playback notes, layer 4, is not empty (it might contain playback notes from "
      u"previously running this plug-in). Click Yes to delete and overwrite existing notes in the complete "
      u"measure(s) in that layer; click No to use layer 3 instead.";
  const std::u16string q22 =
      u"The layer for the invisible playback notes, layer 4, is not empty (it might contain playback notes from "
      u"previously running this plug-in). Click Yes to delete and overwrite existing notes in the complete "
      u"measure(s) in that layer; click No to cancel the operation.";
  // The question depends on whether layer 3 is free. Where it is not, Build() fills layers 2, 3
  // and 4, so No has no layer to turn to and a second box says so.
  const Row rows[] = {
      {"21, Yes: layer 4 is emptied and used", true, u"YesBtn", true, 3, {q21}},
      {"21, No: layer 3", true, u"NoBtn", true, 2, {q21}},
      {"21, Cancel: nothing", true, u"CancelBtn", false, -1, {q21}},
      {"22, Yes: layer 4 is emptied and used", false, u"YesBtn", true, 3, {q22}},
      {"22, No: no layer left", false, u"NoBtn", false, -1, {q22, u"No more empty layers. Operation canceled."}},
      {"22, Cancel: nothing", false, u"CancelBtn", false, -1, {q22}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build("c5/q r/q r/h", 1, "g4/w", row.thirdFree ? "" : "g4/w", row.thirdFree ? "" : "g4/w");
    std::vector<std::u16string> texts;
    ::AnswerBox(row.button, texts);
    // The second answer is prepared for the one row that expects two boxes; both add their text to
    // the same list.
    if (row.texts.size() > 1) ::AnswerBox(u"OkBtn", texts);
    EXPECT_EQ(Trill(), row.result);
    EXPECT_EQ(texts, row.texts);
    for (int layer = 1; layer < 4; ++layer) {
      SCOPED_TRACE(layer);
      // The g4 put into the layers by Build() is not hidden, while what the writer leaves is. A
      // hidden first entry thus tells a layer that was used from one left alone, even where both
      // hold music.
      const bool hidden = !finale_standin::GetCell(1, 1, static_cast<int16_t>(layer)).empty() &&
                          (finale_standin::GetCell(1, 1, static_cast<int16_t>(layer))[0].flags & kEntryHidden) != 0;
      EXPECT_EQ(hidden, layer == row.layerUsed);
    }
  }
}

// A playback note copied from a model (a tremolo's written chord) loses the
// model's ties; only hidden copies are marked as playback notes, each note of
// the chord whatever flags it had, and take the tie of their step.
TEST_F(GlissTrillTest, CopiesOfAModelAreMarkedAsPlaybackNotesOnlyWhenHidden) {
  struct Row {
    const char* name;
    bool hidden;
    int tie;
    uint32_t lower, upper;  // the flags of the copy's two notes
  };
  // The bit 0x01000000 of the upper note is the accidental it shows in the model, kept in every
  // row. Hidden copies add 0x00200000 to both notes, and then 0x40000000 for a tie of 1 or
  // 0x20000000 for one of -1. A shown copy takes no tie, although 1 is passed.
  const Row rows[] = {
      {"hidden", true, 0, 0x00200000, 0x01200000},
      {"hidden, tied on over the barline", true, 1, 0x40200000, 0x41200000},
      {"hidden, the tied continuation", true, -1, 0x20200000, 0x21200000},
      {"shown: the model's notes without their ties", false, 1, 0, 0x01000000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build("<c5 e5>/h r/h");
    // The model's lower note has no flags; the upper one shows its accidental
    // and is tied on.
    EXENTRY model = Entry(1, 0);
    ASSERT_EQ(model.noteCount, 2);
    model.notes[0].flags = 0;
    model.notes[1].flags = kNoteShowAccidental | kNoteTiedForward;
    const LoadedFrame frame(0, 1, 1, 3, 0);
    ASSERT_NE(frame.get(), nullptr);
    const int index = AddNoteToTGF(*frame.get(), 0, 512, model.notes[0], 0, 0, row.hidden, false, std::nullopt,
                                   nullptr, &model, row.tie);
    // The return value is the index of the new entry in the frame, not a count.
    const EXENTRY& copy = frame->entries[index];
    ASSERT_EQ(copy.noteCount, 2);
    EXPECT_EQ(uint32_t{copy.notes[0].flags}, row.lower);
    EXPECT_EQ(uint32_t{copy.notes[1].flags}, row.upper);
    EXPECT_EQ(uint32_t{copy.notes[2].flags}, 0u) << "a slot beyond the chord holds no note";
    EXPECT_EQ(uint32_t{copy.flags} & kEntryHidden, row.hidden ? kEntryHidden : 0u);
  }
}

// A frame holds at most 32767 entries (a fast trill over a long measure
// reaches that): a note that finds no room is not written, and the frame
// stays as it was.
TEST_F(GlissTrillTest, ANoteAFullFrameHasNoRoomForIsNotWritten) {
  // A measure of 8/1 lasts 8 x 4096 = 32768 EDU, one more than the 32767 rests of 1 EDU put into
  // layer 4. The note tried at position 32767 would still fit the measure, so it is the number of
  // entries that refuses it.
  testkit::ScoreBuilder().Measures(1, "8/1").Staff("Violin").Layer(1, "c5/q").Build();
  finale_standin::SetCell(1, 1, 3, std::vector<EXENTRY>(32767, finale_standin::MakeEntry(1, {})));
  const LoadedFrame frame(0, 1, 1, 3, 0);
  ASSERT_NE(frame.get(), nullptr);
  ASSERT_EQ(frame->entryCount, 32767);
  const EXNOTE note = Entry(1, 0).notes[0];
  // The result -1 means no entry was written; a caller must not use it as an index.
  EXPECT_EQ(AddNoteToTGF(*frame.get(), 32767, 1, note, 0, 0, true, false, std::nullopt, nullptr, nullptr, 0), -1);
  EXPECT_EQ(frame->entryCount, 32767);
  EXPECT_EQ(frame->entries[32766].flags & kEntryHasNotes, 0u) << "no note written over the last rest";
  EXPECT_EQ(frame->entries[32766].duration, 1);
}

}  // namespace
