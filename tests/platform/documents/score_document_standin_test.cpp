// Score documents in the stand-in Finale: what installing writes into the
// records and entries, capturing it back, and round trips through files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/document_file.h>
#include <testkit/fixture.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <windows.h>

namespace {

namespace fs = finale_standin;
using scoredoc::ScoreDocument;
using testkit::ScoreBuilder;

class ScoreDocumentStandinTest : public QdTest {};

// A temporary file holding "kept" until it is saved over; removed at the end.
class KeptFile {
 public:
  KeptFile() {
    char name[] = "/tmp/qd-kept-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, "kept", 4), 4);
    close(fd);
    path_ = name;
  }
  ~KeptFile() { std::remove(path_.c_str()); }
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;
  const std::string& Path() const { return path_; }
  std::string Text() const {
    std::ifstream in(path_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

// A copy of a field of a packed host record (gtest binds references).
template <typename T>
T V(T value) {
  return value;
}

testkit::ScoreBuilder Quartet() {
  ScoreBuilder b;
  b.Title("Little quartet")
      .Measures(3, "4/4")
      .Key("G major")
      .Time("3/4", 3)
      .Width(300, 2, 2)
      .Staff("Violin I", "treble")
      .Abbreviation("Vln. I")
      .Layer(1, "d5/q g5/q b5/q. a5/e | g5/h d5/h~ | d5/q 3:2(e5/e f#5/e g5/e) a5/q")
      .Staff("Viola", "alto")
      .Layer(1, "<g3 d4>/w | g4/h {b3/q c4/q} r/h | r/q. f4/e e4/q")
      .Staff("Clarinet in Bb", "treble")
      .Transposition(1, 2)
      .Layer(2, "a4/w", 2);
  return b;
}

TEST_F(ScoreDocumentStandinTest, InstallWritesMeasuresStavesAndEntriesAsFinaleKeepsThem) {
  Quartet().Build();
  ASSERT_EQ(fs::MeasureCount(), 3);
  fs::MeasureSpec m3 = fs::GetMeasure(3);
  EXPECT_EQ(m3.beats, 3);
  EXPECT_EQ(m3.beatDuration, 1024);
  EXPECT_EQ(m3.keySig, 1);
  EXPECT_EQ(fs::GetMeasure(2).width, 300);
  EXPECT_EQ(fs::GetStaff(1).abbreviation, u"Vln. I");
  EXPECT_EQ(fs::GetStaff(2).clef, 1);
  EXPECT_EQ(fs::GetStaff(3).transposition, 0x2201);
  EXPECT_EQ(fs::GetStaffList(0), (std::vector<int16_t>{1, 2, 3}));

  // Violin I, measure 1: d5 is the fifth above the tonic G4, g5 the octave.
  std::vector<EXENTRY> m1 = fs::GetCell(1, 1, 0);
  ASSERT_EQ(m1.size(), 4u);
  EXPECT_EQ(V(m1[0].entryNumber), 1);
  EXPECT_EQ(V(m1[0].notes[0].displacement), 4);
  EXPECT_EQ(V(m1[1].notes[0].displacement), 7);
  EXPECT_EQ(V(m1[2].duration), 1536);
  EXPECT_EQ(V(m1[3].position), 3584);
  EXPECT_EQ(V(m1[0].flags & (kEntryHasNotes | kEntryLegal)), kEntryHasNotes | kEntryLegal);

  // The tie at the end of measure 2, the tuplet in measure 3.
  std::vector<EXENTRY> m2 = fs::GetCell(1, 2, 0);
  EXPECT_NE(V(m2[1].notes[0].flags & kNoteTiedForward), 0u);
  std::vector<EXENTRY> v3 = fs::GetCell(1, 3, 0);
  ASSERT_EQ(v3.size(), 5u);
  EXPECT_NE(V(v3[1].flags & kEntryHasTuplets), 0u);
  EXPECT_EQ(V(v3[1].actualDuration + v3[2].actualDuration + v3[3].actualDuration), 1024);
  EXPECT_EQ(V(v3[4].position), 2048);
  // f#5 in G major needs no alteration of its own.
  EXPECT_EQ(V(v3[2].notes[0].alteration), 0);
  auto tuplet = fs::GetRecord(kTagTuplet, fs::EntryDetailKey(v3[1].entryNumber, 0));
  ASSERT_TRUE(tuplet.has_value());
  EDTTuplet2005 t{};
  std::memcpy(&t, tuplet->data(), std::min(tuplet->size(), sizeof t));
  EXPECT_EQ(V(t.count), 3);
  EXPECT_EQ(V(t.unit), 512);
  EXPECT_EQ(V(t.inTheTimeOf), 2);
  EXPECT_EQ(V(t.referenceUnit), 512);

  // Viola: a chord, a voice-2 run under a half note, rests.
  std::vector<EXENTRY> va1 = fs::GetCell(2, 1, 0);
  EXPECT_EQ(V(va1[0].noteCount), 2);
  std::vector<EXENTRY> va2 = fs::GetCell(2, 2, 0);
  ASSERT_EQ(va2.size(), 4u);
  EXPECT_NE(V(va2[0].flags & kEntryVoice2Launch), 0u);
  EXPECT_NE(V(va2[1].flags & kEntryVoice2), 0u);
  EXPECT_EQ(V(va2[2].position), 1024);
  EXPECT_EQ(V(va2[3].position), 2048);
  EXPECT_EQ(V(va2[3].flags & kEntryHasNotes), 0u);
  // Layer 2 of the clarinet from measure 2 on.
  EXPECT_TRUE(fs::GetCell(3, 1, 1).empty());
  EXPECT_EQ(fs::GetCell(3, 2, 1).size(), 1u);
}

TEST_F(ScoreDocumentStandinTest, WrittenPitchesSoundAsFinaleComputesThem) {
  auto noteToMidi = reinterpret_cast<PFX_NoteToMidi>(GetProcAddress(GetModuleHandleW(nullptr), "FX_NoteToMidi"));
  ASSERT_NE(noteToMidi, nullptr);
  struct Row {
    const char* pitch;
    const char* key;
  };
  const std::vector<Row> rows = {{"c4", "C major"},  {"f#4", "G major"}, {"f4", "G major"},  {"bb2", "F major"},
                                 {"g#5", "A minor"}, {"eb3", "Bb minor"}, {"c##6", "D major"}, {"cb4", "Cb major"},
                                 {"e#4", "C# major"}, {"a0", "E minor"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.pitch) + " in " + row.key);
    scoredoc::Pitch p = scoredoc::ParsePitch(row.pitch);
    uint16_t key = scoredoc::ParseKeySignature(row.key);
    scoredoc::HostPitch h = scoredoc::PitchToHost(p, key);
    EXNOTE note{};
    note.displacement = static_cast<int16_t>(h.displacement);
    note.alteration = static_cast<int16_t>(h.alteration);
    EXPECT_EQ(noteToMidi(&note, key, kVersionCurrent), p.CalcMidi());
  }
}

TEST_F(ScoreDocumentStandinTest, CaptureGivesBackWhatWasInstalledWithoutRawRecords) {
  ScoreDocument built = Quartet().Document();
  Quartet().Build();
  ScoreDocument captured = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(captured.title, built.title);
  EXPECT_EQ(captured.measures, built.measures);
  EXPECT_EQ(captured.staves, built.staves);
  EXPECT_EQ(captured.staffLists, built.staffLists);
  EXPECT_EQ(captured.music, built.music);
  EXPECT_TRUE(captured.records.empty()) << scoredoc::WriteScoreDocument(captured);
  // Capturing leaves the document current, and no scratch document behind.
  EXPECT_EQ(fs::Documents().size(), 1u);
  EXPECT_EQ(fs::DocumentName(*fs::CurrentDocument()), u"Little quartet");
}

// Positions go into the staff-list records and come back; a layout part lays
// the document out as it opens.
TEST_F(ScoreDocumentStandinTest, PositionsAndALayoutPartOpenAsWritten) {
  ScoreDocument doc;
  doc.title = "Laid out";
  doc.measures.assign(6, scoredoc::MeasureSpec{4, 1024, 0, 300});
  doc.staves = {{1, "Upper", "", 0, 0, 0}, {2, "Lower", "", 3, 0, 0}};
  doc.staffLists = {{0, {1, 2}, {}}, {2, {2, 1}, {-50, -350}}};
  doc.layout = scoredoc::Layout{700, 2};
  scoredoc::InstallScoreDocument(doc, "laid-out.json");
  std::vector<std::pair<int, int>> systems;
  EDTStaffSystemSpec2005 spec{};
  for (uint16_t n = 1;; ++n) {
    const auto bytes = fs::GetRecord(kTagStaffSystemSpec, fs::OtherKey(n));
    if (!bytes) break;
    std::memcpy(&spec, bytes->data(), std::min(bytes->size(), sizeof spec));
    systems.emplace_back(spec.startMeasure, spec.endMeasure);
  }
  EXPECT_EQ(systems, (std::vector<std::pair<int, int>>{{1, 3}, {3, 5}, {5, 7}})) << "two measures of 300 in 700";
  EXPECT_TRUE(fs::GetRecord(kTagPageSpec, fs::OtherKey(2)).has_value());
  EXPECT_FALSE(fs::GetRecord(kTagPageSpec, fs::OtherKey(3)).has_value()) << "two systems a page";
  const ScoreDocument captured = scoredoc::CaptureCurrentDocument();
  ASSERT_EQ(captured.staffLists.size(), 2u);
  EXPECT_EQ(captured.staffLists[1].positions, (std::vector<int>{-50, -350}));
  EXPECT_TRUE(captured.staffLists[0].positions.empty());
}

TEST_F(ScoreDocumentStandinTest, EditsInFinaleSurviveSaveAndReload) {
  Quartet().Build();
  // What a tool might do: move the viola's first chord up a step, give an
  // entry an articulation and a flag the notation has no word for, and
  // rewrite the first violin's first measure so that its entries get new numbers.
  std::vector<EXENTRY> chord = fs::GetCell(2, 1, 0);
  for (int n = 0; n < chord[0].noteCount; ++n) chord[0].notes[n].displacement += 1;
  chord[0].notes[0].flags |= kNoteShowAccidental;
  chord[0].flags |= kEntryFreezeStem | kEntryHasArticulations;
  fs::SetCell(2, 1, 0, chord);
  std::vector<uint8_t> articulation = {0x05, 0, 0, 0, 0, 0, 0x0C, 0, 0, 0, 0, 0};
  fs::PutRecord(kTagArticulationAssign, fs::EntryDetailKey(chord[0].entryNumber, 0), articulation);
  std::vector<EXENTRY> violin = fs::GetCell(1, 1, 0);
  for (EXENTRY& e : violin) e.entryNumber = 0;
  fs::SetCell(1, 1, 0, violin);
  std::vector<uint8_t> prefs(66, 0);
  prefs[30] = 3;
  fs::PutRecord(kTagGeneralPrefs, fs::GlobalKey(0), prefs);

  ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(scoredoc::FormatMeasureMusic(*saved.FindMusic(2, 1, 1)), "<a3@1000000 e4>/w@200100");
  ScoreDocument loaded = testkit::ThroughFile(saved, "qd-docs-roundtrip");
  EXPECT_EQ(loaded, saved);

  scoredoc::InstallScoreDocument(loaded, "reloaded.json");
  EXPECT_EQ(scoredoc::CaptureCurrentDocument(), saved);
  EXPECT_EQ(fs::Documents().size(), 2u);
  // The articulation follows its entry to the entry's new number.
  std::vector<EXENTRY> again = fs::GetCell(2, 1, 0);
  EXPECT_EQ(fs::GetRecord(kTagArticulationAssign, fs::EntryDetailKey(again[0].entryNumber, 0)), articulation);
  EXPECT_EQ(V(again[0].flags & kEntryFreezeStem), kEntryFreezeStem);
  EXPECT_EQ(V(again[0].notes[0].flags), kNoteShowAccidental);
  EXPECT_EQ(fs::GetRecord(kTagGeneralPrefs, fs::GlobalKey(0)), prefs);
}

// An entry's notes are stored lowest first, as the reader keeps a chord: a
// chord stored in another order (a tool's copy of a note an octave below,
// added after it) is saved as the document in memory and opens again as it.
// The document opened numbers each entry's notes anew, lowest first; each
// note's detail records name, there too, the note they were made for.
TEST_F(ScoreDocumentStandinTest, AChordStoredInAnyOrderSavesAndOpensAsInMemoryWithEachNotesDetails) {
  ScoreBuilder().Measures(1).Key("D major").Staff("Flute").Layer(1, "<d4 f#4>/h r/h").Build();
  std::vector<EXENTRY> cell = fs::GetCell(1, 1, 0);
  EXENTRY& chord = cell[0];
  ASSERT_EQ(V(chord.noteCount), 2);
  const EXNOTE d4 = chord.notes[0];
  const EXNOTE fSharp4 = chord.notes[1];
  EXNOTE d3 = d4;
  d3.displacement = static_cast<int16_t>(d4.displacement - 7);
  d3.noteID = 0;
  chord.notes[0] = fSharp4;
  chord.notes[1] = d4;
  chord.notes[2] = d3;
  chord.noteCount = 3;
  chord.flags |= kEntryHasNoteDetails | kEntryHasPerformanceData;
  const int32_t number = fs::SetCell(1, 1, 0, cell)[0].entryNumber;
  // Each note's details, found by its ID: a notehead, an accidental, performance data.
  const auto idOf = [](const EXENTRY& e, int16_t displacement) -> int16_t {
    for (int n = 0; n < e.noteCount; ++n)
      if (e.notes[n].displacement == displacement) return e.notes[n].noteID;
    return 0;
  };
  struct Detail {
    EXTAG tag;
    int16_t displacement;  // of the note it is made for
  };
  const Detail details[] = {{kTagNoteheadMods, fSharp4.displacement},
                            {kTagAccidentalMods, d4.displacement},
                            {kTagPerformanceData, d3.displacement}};
  const EXENTRY stored = fs::GetCell(1, 1, 0)[0];
  for (const Detail& d : details) {
    std::vector<uint8_t> bytes(10, 0);
    const int16_t id = idOf(stored, d.displacement);
    std::memcpy(bytes.data(), &id, sizeof id);
    fs::PutRecord(d.tag, fs::EntryDetailKey(number, 0), bytes);
  }

  const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(scoredoc::FormatMeasureMusic(*saved.FindMusic(1, 1, 1)), "<d3 d4 f#4>/h@420000 r/h");
  const ScoreDocument loaded = testkit::ThroughFile(saved, "qd-docs-chord-order");
  EXPECT_EQ(loaded, saved);
  scoredoc::InstallScoreDocument(loaded, "reopened.json");
  EXPECT_EQ(scoredoc::CaptureCurrentDocument(), saved);
  const EXENTRY reopened = fs::GetCell(1, 1, 0)[0];
  for (const Detail& d : details) {
    SCOPED_TRACE(scoredoc::FormatTag(d.tag));
    const auto bytes = fs::GetRecord(d.tag, fs::EntryDetailKey(reopened.entryNumber, 0));
    ASSERT_TRUE(bytes.has_value());
    int16_t id = 0;
    std::memcpy(&id, bytes->data(), sizeof id);
    EXPECT_EQ(id, idOf(reopened, d.displacement));
  }
}

// A note's detail record whose note is gone from its entry (taken out of a
// chord by a tool, or the chord made a rest) is not saved: the document opens
// with each entry's notes numbered 1, 2 ... anew, and such a record would come
// back on one of them. The records after it in its entry's list close the gap,
// so that each is found where the list is read. A chord that lost its lowest
// note (its notes renumbered on opening), one that lost its highest (its notes
// keep their numbers), one made a rest.
TEST_F(ScoreDocumentStandinTest, ANoteDetailWhoseNoteIsGoneIsNotSavedAndComesBackOnNoNote) {
  ScoreBuilder().Measures(1).Staff("Flute").Layer(1, "<c4 e4 g4>/q <d4 f4 a4>/q <e4 g4>/h").Build();
  std::vector<EXENTRY> cell = fs::GetCell(1, 1, 0);
  // Each entry's notes hold IDs 1, 2, 3 from the lowest; a notehead on every
  // note, its character the note's ID and the entry's.
  for (const EXENTRY& e : cell)
    for (int n = 0; n < e.noteCount; ++n) {
      std::vector<uint8_t> bytes(20, 0);
      const int16_t id = e.notes[n].noteID;
      std::memcpy(bytes.data(), &id, sizeof id);
      bytes[6] = static_cast<uint8_t>(0x10 * e.entryNumber + id);
      fs::PutRecord(kTagNoteheadMods, fs::EntryDetailKey(e.entryNumber, static_cast<int16_t>(n)), bytes);
    }
  cell[0].notes[0] = cell[0].notes[1];  // c4 goes
  cell[0].notes[1] = cell[0].notes[2];
  cell[0].noteCount = 2;
  cell[1].noteCount = 2;  // a4 goes
  cell[2].flags &= ~kEntryHasNotes;
  for (EXENTRY& e : cell) e.flags |= kEntryHasNoteDetails;
  fs::SetCell(1, 1, 0, cell);
  const std::vector<std::string> kept{"staff 1 layer 1 m1 entry 0 e4 =12", "staff 1 layer 1 m1 entry 0 g4 =13",
                                      "staff 1 layer 1 m1 entry 1 d4 =21", "staff 1 layer 1 m1 entry 1 f4 =22"};
  ASSERT_EQ(testkit::RecordPlaces(kTagNoteheadMods, true, 6).size(), 8U);

  const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  std::vector<std::pair<int, int>> written;  // (entry, inci)
  for (const scoredoc::RawRecord& r : saved.records)
    if (r.tag == kTagNoteheadMods) written.emplace_back(r.cmper, r.inci);
  EXPECT_EQ(written, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 0}, {2, 1}}));
  scoredoc::InstallScoreDocument(testkit::ThroughFile(saved, "qd-docs-notes-gone"), "reopened.json");
  EXPECT_EQ(testkit::RecordPlaces(kTagNoteheadMods, true, 6), kept);
}

// A glissando names a note of its first entry and one of its last by their
// IDs. Saved, it names them by the IDs they get on opening, as the notes'
// detail records do, so that it joins the same notes once the document is
// opened again. An ID that names no note of its entry is saved as 0, naming
// none; the IDs of a shape attached to no entry are saved as they are.
TEST_F(ScoreDocumentStandinTest, AShapeNamesTheSameNotesOfItsEntriesAfterASaveAndReopen) {
  constexpr int kGlissando = 1;
  constexpr int kToNoNote = 2;
  constexpr int kUnattached = 3;
  ScoreBuilder b;
  b.Measures(1).Staff("Piano").Layer(1, "<d4 f4>/h <e4 g4>/h");
  for (const int number : {kGlissando, kToNoNote})
    b.SmartShape({.number = number, .type = kShapeGlissandoLine, .entryAttached = true, .start = {1, 1, 1},
                  .end = {1, 1, 2}, .flags2 = kShapeEntryAttached});
  b.SmartShape({.number = kUnattached, .type = kShapeGlissandoLine, .start = {1, 1, 0}, .end = {1, 1, 2048}});
  b.Build();
  // A copy an octave below each chord's lowest note, added after its notes
  // (as Transpose with Preserve Original Notes adds it): stored lowest first,
  // it keeps the highest ID.
  std::vector<EXENTRY> cell = fs::GetCell(1, 1, 0);
  for (EXENTRY& chord : cell) {
    EXNOTE copy = chord.notes[0];
    copy.displacement = static_cast<int16_t>(copy.displacement - 7);
    copy.noteID = 0;
    chord.notes[chord.noteCount] = copy;
    chord.noteCount = static_cast<int16_t>(chord.noteCount + 1);
  }
  fs::SetCell(1, 1, 0, cell);
  const auto idOf = [](const EXENTRY& e, int16_t displacement) -> int16_t {
    for (int n = 0; n < e.noteCount; ++n)
      if (e.notes[n].displacement == displacement) return e.notes[n].noteID;
    return 0;
  };
  constexpr int16_t kD3 = -6;  // displacements in C major, middle C 0
  constexpr int16_t kF4 = 3;
  constexpr int16_t kG4 = 4;
  const std::vector<EXENTRY> stored = fs::GetCell(1, 1, 0);
  ASSERT_EQ(stored.size(), 2U);
  const auto name = [](int number, int16_t startId, int16_t endId) {
    EDTSmartShapeNative shape = testkit::ShapeRecord(number).value();
    shape.startNoteID = startId;
    shape.endNoteID = endId;
    testkit::PutShapeRecord(number, shape);
  };
  name(kGlissando, idOf(stored[0], kD3), idOf(stored[1], kG4));
  name(kToNoNote, idOf(stored[0], kF4), 99);
  name(kUnattached, idOf(stored[0], kD3), idOf(stored[1], kG4));
  ASSERT_NE(idOf(stored[0], kD3), 1) << "the copy keeps an ID other than the one it gets on opening";

  const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  const ScoreDocument loaded = testkit::ThroughFile(saved, "qd-docs-shape-notes");
  EXPECT_EQ(loaded, saved);
  scoredoc::InstallScoreDocument(loaded, "reopened.json");
  EXPECT_EQ(scoredoc::CaptureCurrentDocument(), saved);
  const std::vector<EXENTRY> reopened = fs::GetCell(1, 1, 0);
  ASSERT_EQ(reopened.size(), 2U);
  const auto names = [](int number) {
    const EDTSmartShapeNative shape = testkit::ShapeRecord(number).value();
    return std::pair<int16_t, int16_t>(shape.startNoteID, shape.endNoteID);
  };
  EXPECT_EQ(names(kGlissando), std::pair(idOf(reopened[0], kD3), idOf(reopened[1], kG4)));
  EXPECT_EQ(names(kToNoNote), std::pair(idOf(reopened[0], kF4), int16_t{0}));
  EXPECT_EQ(names(kUnattached), std::pair(idOf(stored[0], kD3), idOf(stored[1], kG4)));
}

// A shape's end that names a note gone from its entry (taken out of a chord
// by a tool, or the chord made a rest) is saved naming no note of it: the
// document opens with each entry's notes numbered 1, 2 ... anew, and the ID
// it kept would name one of them. Its other end, naming a note that stays,
// follows that note. A chord that lost its lowest note (its notes renumbered
// on opening), one that lost its highest (its notes keep their numbers), one
// made a rest.
TEST_F(ScoreDocumentStandinTest, AShapeEndWhoseNoteIsGoneIsSavedNamingNoNote) {
  constexpr int kFromGoneToGone = 1;
  constexpr int kFromKeptToRest = 2;
  constexpr int kFromGoneToKept = 3;
  ScoreBuilder b;
  b.Measures(1).Staff("Piano").Layer(1, "<c4 e4 g4>/q <d4 f4 a4>/q <e4 g4>/h");
  const std::tuple<int, int, int> spans[] = {{kFromGoneToGone, 1, 2}, {kFromKeptToRest, 1, 3}, {kFromGoneToKept, 1, 2}};
  for (const auto& [number, from, to] : spans)
    b.SmartShape({.number = number, .type = kShapeGlissandoLine, .entryAttached = true, .start = {1, 1, from},
                  .end = {1, 1, to}, .flags2 = kShapeEntryAttached});
  b.Build();
  std::vector<EXENTRY> cell = fs::GetCell(1, 1, 0);
  const auto name = [&cell](int number, int from, int16_t startId, int to, int16_t endId) {
    EDTSmartShapeNative shape = testkit::ShapeRecord(number).value();
    const int32_t first = cell[static_cast<size_t>(from)].entryNumber;  // copies: the record is packed
    const int32_t last = cell[static_cast<size_t>(to)].entryNumber;
    ASSERT_EQ(shape.start.endPoint.GetEntryNum(), first);
    ASSERT_EQ(shape.end.endPoint.GetEntryNum(), last);
    shape.startNoteID = startId;
    shape.endNoteID = endId;
    testkit::PutShapeRecord(number, shape);
  };
  name(kFromGoneToGone, 0, 1, 1, 3);  // c4 .. a4
  name(kFromKeptToRest, 0, 2, 2, 1);  // e4 .. e4
  name(kFromGoneToKept, 0, 1, 1, 2);  // c4 .. f4
  cell[0].notes[0] = cell[0].notes[1];  // c4 goes
  cell[0].notes[1] = cell[0].notes[2];
  cell[0].noteCount = 2;
  cell[1].noteCount = 2;  // a4 goes
  cell[2].flags &= ~kEntryHasNotes;
  fs::SetCell(1, 1, 0, cell);
  const std::vector<std::string> ends{"staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
                                      "staff 1 layer 1 m1 entry 0 e4 .. staff 1 layer 1 m1 entry 2",
                                      "staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1 f4"};

  const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  scoredoc::InstallScoreDocument(testkit::ThroughFile(saved, "qd-docs-shape-notes-gone"), "reopened.json");
  EXPECT_EQ(
      (std::vector<std::string>{testkit::ShapeEnds(kFromGoneToGone), testkit::ShapeEnds(kFromKeptToRest),
                                testkit::ShapeEnds(kFromGoneToKept)}),
      ends);
  EXPECT_EQ(scoredoc::CaptureCurrentDocument(), saved) << "saved again, the same document";
}

// A shape attached to entries whose end names an entry no cell holds (left
// so by a tool that took the entry's mark away before the entry went, and
// never moved the end; or a raw record written so) is not saved, nor is
// anything that names it: its center shape, its assignments to measures and
// the marks of its other entry, the later records of each list closing the
// gap. The shapes that stay read back as they were, with no raw record, and
// the document opened again saves as the same text.
TEST_F(ScoreDocumentStandinTest, AShapeNamingAnEntryThatIsGoneIsNotSavedNorAnythingNamingIt) {
  ScoreBuilder b;
  b.Measures(3).Staff("Flute").Layer(1, "c5/h d5/h | e5/w | f5/w");
  // 1 a slur from d5 to f5 over the three measures, 2 a slur from c5 to e5, 3
  // a hairpin from d5 to e5: they share measures 1 and 2, and d5.
  b.SmartShape({.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 3, 4}})
      .SmartShape({.number = 2, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 2, 3}})
      .SmartShape({.number = 3, .type = 3, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 2, 3}, .width = 36});
  ScoreDocument expected = b.Document();
  b.Build();
  ASSERT_EQ(testkit::MeasureAssignments(2), (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {3, 0}}));
  ASSERT_EQ(testkit::EntryAssignments(2), (std::vector<int>{1, 3}));
  fs::DeleteRecord(kTagSmartShapeEntMark, fs::EntryDetailKey(4, 0));
  fs::SetCell(1, 3, 0, {});
  ASSERT_FALSE(fs::FindEntry(4).has_value());
  ASSERT_TRUE(testkit::ShapeRecord(1).has_value()) << "no mark took it along";

  const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  expected.smartShapes.erase(expected.smartShapes.begin());
  expected.music[0].measures.pop_back();
  EXPECT_EQ(saved.smartShapes, expected.smartShapes);
  EXPECT_TRUE(saved.records.empty()) << scoredoc::WriteScoreDocument(saved);
  scoredoc::InstallScoreDocument(testkit::ThroughFile(saved, "qd-docs-shape-entry-gone"), "reopened.json");
  EXPECT_FALSE(testkit::ShapeRecord(1).has_value());
  EXPECT_EQ(testkit::MeasureAssignments(2), (std::vector<std::pair<int, int>>{{2, 0}, {3, 0}}));
  EXPECT_EQ(testkit::EntryAssignments(2), std::vector<int>{3});
  EXPECT_TRUE(testkit::CenterShapes(1).empty());
  EXPECT_EQ(scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument()), scoredoc::WriteScoreDocument(saved))
      << "saved again, the same text";
}

// A raw record of a document: an entry-attached shape's ('O\x08Sx') of
// `type`, from entry `start` to entry `end` of (staff, measure), or an
// assignment naming shape `shape` ('otMx' of a measure, 'edEx' of an entry;
// with its center shape) or a center shape of it ('D\x03Cx').
scoredoc::RawRecord RawEntryShape(int number, int type, scoredoc::ShapeEnd start, scoredoc::ShapeEnd end) {
  EDTSmartShapeNative shape{};
  shape.type = static_cast<int16_t>(type);
  shape.flags2 = kShapeEntryAttached;
  shape.start.endPoint = {static_cast<int16_t>(start.staff), static_cast<int16_t>(start.measure), start.position};
  shape.end.endPoint = {static_cast<int16_t>(end.staff), static_cast<int16_t>(end.measure), end.position};
  std::vector<uint8_t> bytes(sizeof shape);
  std::memcpy(bytes.data(), &shape, sizeof shape);
  return {kTagSmartShape, scoredoc::KeyShape::kOther, number, 0, 0, bytes};
}
scoredoc::RawRecord RawAssignment(EXTAG tag, int cmper, int inci, int shape, int center = 0) {
  std::vector<uint8_t> bytes(12, 0);
  bytes[0] = static_cast<uint8_t>(shape & 0xFF);
  bytes[1] = static_cast<uint8_t>(shape >> 8);
  bytes[2] = static_cast<uint8_t>(center);
  return {tag, scoredoc::KeyShapeOfTag(tag), cmper, 0, inci, bytes};
}
scoredoc::RawRecord RawCenterShape(int shape, int center) {
  return {kTagCenterShape, scoredoc::KeyShape::kDetail, shape, center, 0, std::vector<uint8_t>(30, 0)};
}

// A shape attached to entries whose start or end names an entry no cell
// holds goes as the document opens, by the rule a save leaves such a shape
// out by: its record, its center shapes, its assignments to measures and the
// marks naming it on any entry, the later records of each list moving down.
// The shapes beside it stay, readable as they were; the document opens as
// the one without it does, and its save writes no record of it; the music
// that measure 3 gets next takes the entry numbers it names, but not it.
// Here shape 5 runs from entry 2 (measure 1) to entry 4, the next number
// the document hands out, in the empty measure 3, its records before those
// of the readable slur 1 (entries 1 to 2) and the hairpin 2 (measures 1 to
// 3, by position) in every list they share.
TEST_F(ScoreDocumentStandinTest, OpeningDropsAShapeNamingAnEntryNoCellHoldsWithEverythingNamingIt) {
  ScoreBuilder b;
  b.Measures(3).Staff("Flute").Layer(1, "c5/h d5/h | e5/w");
  b.SmartShape({.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}})
      .SmartShape({.number = 2, .type = 3, .start = {1, 1, 0}, .end = {1, 3, 0}, .width = 36});
  const ScoreDocument without = b.Document();
  ScoreDocument with = without;
  with.records = {RawEntryShape(5, 15, {1, 1, 2}, {1, 3, 4}),
                  RawCenterShape(5, 1),
                  RawAssignment(kTagSmartShapeMeasMark, 1, 1, 5),
                  RawAssignment(kTagSmartShapeMeasMark, 1, 2, 2),
                  RawAssignment(kTagSmartShapeMeasMark, 2, 0, 5, 1),
                  RawAssignment(kTagSmartShapeMeasMark, 2, 1, 2, 1),
                  RawAssignment(kTagSmartShapeMeasMark, 3, 0, 5),
                  RawAssignment(kTagSmartShapeMeasMark, 3, 1, 2),
                  RawAssignment(kTagSmartShapeEntMark, 2, 0, 5),
                  RawAssignment(kTagSmartShapeEntMark, 2, 1, 1),
                  RawAssignment(kTagSmartShapeEntMark, 4, 0, 5)};
  with = testkit::ThroughFile(with, "qd-docs-shape-on-no-entry");
  ASSERT_EQ(with.records.size(), 11u) << "the document holds the shape";
  scoredoc::InstallScoreDocument(with, "with.json");

  EXPECT_FALSE(testkit::ShapeRecord(5).has_value());
  EXPECT_TRUE(testkit::CenterShapes(5).empty());
  EXPECT_EQ(testkit::MeasureAssignments(1), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
  EXPECT_EQ(testkit::MeasureAssignments(2), (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_EQ(testkit::MeasureAssignments(3), (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(testkit::CenterShapes(2), std::vector<int>{1});
  EXPECT_EQ(testkit::EntryAssignments(1), std::vector<int>{1});
  EXPECT_EQ(testkit::EntryAssignments(2), std::vector<int>{1});
  EXPECT_TRUE(testkit::EntryAssignments(4).empty());
  EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
  const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(saved.smartShapes, without.smartShapes);
  EXPECT_TRUE(saved.records.empty()) << scoredoc::WriteScoreDocument(saved);
  EXPECT_EQ(scoredoc::DumpMusic(saved, 1, 3), scoredoc::DumpMusic(without, 1, 3));

  const std::vector<EXENTRY> m3 =
      fs::SetCell(1, 3, 0, {fs::MakeEntry(2048, {fs::MakeNote(0)}), fs::MakeEntry(2048, {fs::MakeNote(1)})});
  ASSERT_EQ(m3.size(), 2u);
  EXPECT_EQ(V(m3[0].entryNumber), 4);
  EXPECT_EQ(testkit::ShapePlaces(), (std::vector<std::string>{
                                        "slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
                                        "crescendo staff 1 m1 0 .. staff 1 m3 0"}));
}

// Opening gives every entry that holds a mark of a shape ('edEx') the
// smart-shape bit of its second flag word, as Finale keeps it, and no other
// entry: the marks the readable shapes make, a raw mark, but not the mark
// of a shape the opening drops (it names no entry of the score at its end).
// The save does not keep that word: the document saved, opened and saved
// again is the same text, its music as written, with the same bits.
TEST_F(ScoreDocumentStandinTest, OpeningSetsTheSmartShapeBitOfEveryEntryHoldingAMark) {
  ScoreBuilder b;
  b.Measures(2)
      .Staff("Flute")
      .Layer(1, "c5/q d5/q e5/q f5/q | g5/h e5/h")
      .Staff("Oboe")
      .Layer(1, "c4/w | d4/w");
  // Slur 1 from c5 (1) to f5 (4); slur 2 on the Oboe's c4 (7) alone.
  b.SmartShape({.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 4}})
      .SmartShape({.number = 2, .type = 15, .entryAttached = true, .start = {2, 1, 7}, .end = {2, 1, 7}});
  ScoreDocument doc = b.Document();
  doc.records = {RawAssignment(kTagSmartShapeEntMark, 5, 0, 1),                   // g5 holds a mark of slur 1
                 RawEntryShape(3, 15, {1, 2, 6}, {1, 2, 40}),                     // e5 to no entry
                 RawAssignment(kTagSmartShapeMeasMark, 2, 0, 3),
                 RawAssignment(kTagSmartShapeEntMark, 6, 0, 3)};
  // The entries that hold a mark, by the numbers the document opens with,
  // and every entry of the score.
  const auto bits = [] {
    std::vector<int32_t> marked, all;
    for (int16_t staff : {1, 2})
      for (int16_t measure : {1, 2})
        for (int16_t layer = 0; layer < 4; ++layer)
          for (const EXENTRY& e : fs::GetCell(staff, measure, layer)) {
            const int32_t number = e.entryNumber;  // a copy: the record is packed
            all.push_back(number);
            if ((e.flags2 & kEntry2HasSmartShapes) != 0) marked.push_back(number);
          }
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(all.size(), 8u);
    return marked;
  };
  scoredoc::InstallScoreDocument(testkit::ThroughFile(doc, "qd-docs-marked-entries"), "marked.json");
  EXPECT_EQ(bits(), (std::vector<int32_t>{1, 4, 5, 7}));
  EXPECT_TRUE(testkit::EntryAssignments(6).empty()) << "shape 3 went with its mark";
  const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(saved.music, doc.music) << "the bit is no flag of the notation";
  const std::string text = scoredoc::WriteScoreDocument(saved);
  scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(text, "saved.json"), "saved.json");
  EXPECT_EQ(bits(), (std::vector<int32_t>{1, 4, 5, 7}));
  EXPECT_EQ(scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument()), text) << "saved again, the same text";
}

// The raw part lists its records in (tag, key) order by the numbers the
// document opens with, as the document opened lists them: an entry the
// session numbered after a later staff's entries comes out among its own
// staff's, with its records, and saving, opening and saving again writes
// the same text.
TEST_F(ScoreDocumentStandinTest, RawRecordsAreWrittenInKeyOrderOfTheNumbersTheDocumentOpensWith) {
  ScoreBuilder().Measures(2).Staff("Flute").Layer(1, "c5/w | d5/w").Staff("Oboe").Layer(1, "c4/w | d4/w").Build();
  std::vector<EXENTRY> m2 = fs::GetCell(1, 2, 0);
  m2[0].entryNumber = 0;
  const int32_t renumbered = fs::SetCell(1, 2, 0, m2)[0].entryNumber;
  ASSERT_GT(renumbered, 4);
  // A beam extension on each entry, its left offset the entry's number as it
  // opens.
  const std::pair<int32_t, int16_t> extended[] = {{1, 1}, {renumbered, 2}, {3, 3}, {4, 4}};
  for (const auto& [entry, opensAs] : extended) {
    EDTBeamExtension extension{};
    extension.leftOffset = opensAs;
    std::vector<uint8_t> bytes(sizeof extension);
    std::memcpy(bytes.data(), &extension, sizeof extension);
    fs::PutRecord(kTagBeamExtensionUp, fs::EntryDetailKey(entry, 0), bytes);
  }

  const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  std::vector<std::pair<int, int>> written;  // (entry, left offset)
  for (const scoredoc::RawRecord& r : saved.records)
    if (r.tag == kTagBeamExtensionUp) written.emplace_back(r.cmper, r.bytes.at(0));
  EXPECT_EQ(written, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  EXPECT_TRUE(std::is_sorted(saved.records.begin(), saved.records.end(),
                             [](const scoredoc::RawRecord& a, const scoredoc::RawRecord& b) {
                               return std::tie(a.tag, a.cmper, a.cmper2, a.inci) <
                                      std::tie(b.tag, b.cmper, b.cmper2, b.inci);
                             }));
  const std::string text = scoredoc::WriteScoreDocument(saved);
  scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(text, "saved.json"), "saved.json");
  EXPECT_EQ(scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument()), text);
}

// A tuplet record that a plug-in puts on a cell whose notes do not fill it
// (a document's raw part that does so is refused as it opens): the music
// shows the tuplet; saved, it would not read back: the save is refused,
// naming the staff, measure and layer, and the file keeps what it held.
TEST_F(ScoreDocumentStandinTest, ATupletWrittenInTheSessionThatTheNotesDoNotFillIsRefusedOnSave) {
  ScoreBuilder().Measures(1).Staff("Flute").Layer(1, "c4/q d4/q e4/q f4/q").Build();
  EDTTuplet2005 tuplet{};
  tuplet.count = 3;
  tuplet.unit = 512;
  tuplet.inTheTimeOf = 2;
  tuplet.referenceUnit = 512;
  std::vector<uint8_t> bytes(sizeof tuplet);
  std::memcpy(bytes.data(), &tuplet, sizeof tuplet);
  fs::PutRecord(kTagTuplet, fs::EntryDetailKey(fs::GetCell(1, 1, 0)[0].entryNumber, 0), bytes);
  const ScoreDocument captured = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(scoredoc::FormatMeasureMusic(*captured.FindMusic(1, 1, 1)), "3/e:2(c4/q@80000 d4/q) e4/q f4/q");

  const KeptFile file;
  try {
    scoredoc::SaveScoreDocumentFile(captured, file.Path());
    ADD_FAILURE() << "saved";
  } catch (const scoredoc::DocumentError& e) {
    EXPECT_EQ(std::string(e.what()), file.Path() +
                                         ": cannot be written: it would not read back: staff 1, measure 1, layer 1: "
                                         "tuplet 3:2 expects 1536 EDU of notes, holds 2048");
  }
  EXPECT_EQ(file.Text(), "kept");
}

// Saving the document open in the stand-in reads it back first; a document
// that cannot be read back as it stands (a staff record a plug-in put past a
// gap, which no document opens with) is refused as any save is, naming the
// file, which keeps what it held. The document as opened saves and reads
// back as it is.
TEST_F(ScoreDocumentStandinTest, SavingTheOpenDocumentNamesTheFileWhenItCannotBeReadBack) {
  scoredoc::InstallScoreDocument(ScoreBuilder().Measures(1).Staff("Flute").Layer(1, "c4/w").Document(), "solo");
  const KeptFile file;
  scoredoc::SaveCurrentDocumentFile(file.Path());
  EXPECT_EQ(scoredoc::LoadScoreDocumentFile(file.Path()), scoredoc::CaptureCurrentDocument());

  fs::PutRecord(kTagStaffSpec, fs::OtherKey(3), std::vector<uint8_t>(sizeof(EDTStaffSpec2014), 0));
  const std::string saved = file.Text();
  try {
    scoredoc::SaveCurrentDocumentFile(file.Path());
    ADD_FAILURE() << "saved";
  } catch (const scoredoc::DocumentError& e) {
    EXPECT_EQ(std::string(e.what()), file.Path() + ": cannot be written: staff 3 became staff 2");
  }
  EXPECT_EQ(file.Text(), saved);
}

TEST_F(ScoreDocumentStandinTest, GraceNotesTakeNoTimeAndSurviveACapture) {
  ScoreBuilder b;
  b.Measures(1).Staff("Flute").Layer(1, "c5/q d5/e@800000 c5/q e5/h");
  b.Build();
  std::vector<EXENTRY> cell = fs::GetCell(1, 1, 0);
  ASSERT_EQ(cell.size(), 4u);
  EXPECT_EQ(V(cell[1].actualDuration), 0);
  EXPECT_EQ(V(cell[2].position), 1024);
  EXPECT_EQ(V(cell[3].position), 2048);
  ScoreDocument captured = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(captured.music, b.Document().music);
  EXPECT_TRUE(captured.records.empty());
}

// Two staves of five measures; staff 1's entries are numbered 1..8 (one a
// measure, then four quarters in measure 5), staff 2's 9..13.
ScoreBuilder WithShapes() {
  ScoreBuilder b;
  b.Title("Shapes")
      .Measures(5)
      .Staff("Flute")
      .Layer(1, "c5/w | d5/w | e5/w | f5/w | g5/q a5/q b5/q c6/q")
      .Staff("Oboe")
      .Layer(1, "c4/w | d4/w | e4/w | f4/w | g4/w");
  // A hairpin from measure 2 to measure 5, one inside measure 1, a slur from
  // entry 2 (measure 2) to entry 6 (measure 5) and one on staff 2 from
  // entry 9 to itself.
  b.SmartShape({.number = 4, .type = 3, .start = {1, 2, 512}, .end = {1, 5, 1024}, .startHeight = -48,
                .endHeight = -48, .width = 36, .flags = 0x8200})
      .SmartShape({.number = 2, .type = 2, .start = {1, 1, 0}, .end = {1, 1, 3072}})
      .SmartShape({.type = 15, .entryAttached = true, .start = {1, 2, 2}, .end = {1, 5, 6}, .startHeight = 24,
                   .endHeight = 30, .flags = 0x8201})
      .SmartShape({.type = 1, .entryAttached = true, .start = {2, 1, 9}, .end = {2, 1, 9}});
  return b;
}

using testkit::EntryAssignments;
using testkit::MeasureAssignments;

TEST_F(ScoreDocumentStandinTest, SmartShapesInstallTheirRecordAndEveryAssignment) {
  WithShapes().Build();
  EDTSmartShapeNative hairpin = testkit::ShapeRecord(4).value();
  EXPECT_EQ(V(hairpin.type), 3);
  EXPECT_EQ(V(hairpin.flags), 0x8200);
  EXPECT_EQ(V(hairpin.flags2), 0);
  EXPECT_EQ(V(hairpin.start.endPoint.measure), 2);
  EXPECT_EQ(V(hairpin.start.endPoint.position), 512);
  EXPECT_EQ(V(hairpin.end.endPoint.measure), 5);
  EXPECT_EQ(V(hairpin.start.endPointAdj.vOffset), -48);
  EXPECT_EQ(V(hairpin.end.endPointAdj.vOffset), -48);
  // The opening width is the height of all three control points.
  EXPECT_EQ(V(hairpin.start.controlPoint.first.height), 36);
  EXPECT_EQ(V(hairpin.end.controlPoint.first.height), 36);
  EXPECT_EQ(V(hairpin.shapeControl.first.height), 36);
  EDTSmartShapeNative slur = testkit::ShapeRecord(5).value();
  EXPECT_EQ(V(slur.flags2), kShapeEntryAttached);
  EXPECT_EQ(slur.start.endPoint.GetEntryNum(), 2);
  EXPECT_EQ(slur.end.endPoint.GetEntryNum(), 6);

  // Shapes are installed in number order, so their assignments follow it.
  EXPECT_EQ(MeasureAssignments(1), (std::vector<std::pair<int, int>>{{2, 0}, {6, 0}}));
  EXPECT_EQ(MeasureAssignments(2), (std::vector<std::pair<int, int>>{{4, 0}, {5, 0}}));
  EXPECT_EQ(MeasureAssignments(3), (std::vector<std::pair<int, int>>{{4, 1}, {5, 1}}));
  EXPECT_EQ(MeasureAssignments(4), (std::vector<std::pair<int, int>>{{4, 2}, {5, 2}}));
  EXPECT_EQ(MeasureAssignments(5), (std::vector<std::pair<int, int>>{{4, 0}, {5, 0}}));
  EXPECT_EQ(testkit::CenterShapes(4), (std::vector<int>{1, 2}));
  EXPECT_EQ(testkit::CenterShapes(5), (std::vector<int>{1, 2}));
  EXPECT_TRUE(testkit::CenterShapes(2).empty());
  // Entry-attached shapes at both entries; a shape from an entry to itself once.
  EXPECT_EQ(EntryAssignments(2), std::vector<int>{5});
  EXPECT_EQ(EntryAssignments(6), std::vector<int>{5});
  EXPECT_EQ(EntryAssignments(9), std::vector<int>{6});
  EXPECT_TRUE(EntryAssignments(1).empty());
}

// Shapes that share a measure or an entry take its next assignment each, in
// number order, and read back as they were installed: slurs over the same two
// entries, hairpins in the same measures (over an inner one too), and one
// slur more from the first entry on.
TEST_F(ScoreDocumentStandinTest, ShapesSharingAMeasureOrAnEntryTakeItsNextAssignmentsInNumberOrder) {
  ScoreBuilder b;
  b.Measures(3).Staff("Flute").Layer(1, "c5/h d5/h | e5/w | f5/w");
  for (int number : {3, 5, 7, 9})
    b.SmartShape({.number = number, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}});
  for (int number : {4, 6, 8}) b.SmartShape({.number = number, .type = 3, .start = {1, 1, 0}, .end = {1, 3, 0}});
  b.SmartShape({.number = 10, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 3, 4}});
  const ScoreDocument built = b.Document();
  b.Build();
  EXPECT_EQ(MeasureAssignments(1), (std::vector<std::pair<int, int>>{
                                       {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}));
  EXPECT_EQ(MeasureAssignments(2), (std::vector<std::pair<int, int>>{{4, 1}, {6, 1}, {8, 1}, {10, 1}}));
  EXPECT_EQ(MeasureAssignments(3), (std::vector<std::pair<int, int>>{{4, 0}, {6, 0}, {8, 0}, {10, 0}}));
  EXPECT_EQ(EntryAssignments(1), (std::vector<int>{3, 5, 7, 9, 10}));
  EXPECT_EQ(EntryAssignments(2), (std::vector<int>{3, 5, 7, 9}));
  EXPECT_EQ(EntryAssignments(4), std::vector<int>{10});
  const ScoreDocument captured = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(captured.smartShapes, built.smartShapes);
  EXPECT_TRUE(captured.records.empty()) << scoredoc::WriteScoreDocument(captured);
}

// Shape numbers run to 65534, kept in the assignments' 16-bit words: those
// above 32767 install, are found and are captured as any other.
TEST_F(ScoreDocumentStandinTest, SmartShapesNumberedAbove32767SurviveACapture) {
  testkit::ScoreBuilder b;
  b.Measures(2)
      .Staff("Flute")
      .Layer(1, "c5/w | d5/q e5/q f5/q g5/q")
      .SmartShape({.number = 40000, .type = 3, .start = {1, 1, 0}, .end = {1, 2, 1024}})
      .SmartShape({.number = 65534, .type = 15, .entryAttached = true, .start = {1, 2, 2}, .end = {1, 2, 4}});
  const ScoreDocument built = b.Document();
  b.Build();
  EXPECT_EQ(MeasureAssignments(1), (std::vector<std::pair<int, int>>{{40000, 0}}));
  EXPECT_EQ(EntryAssignments(2), std::vector<int>{65534});
  const ScoreDocument captured = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(captured.smartShapes, built.smartShapes);
  EXPECT_TRUE(captured.records.empty()) << scoredoc::WriteScoreDocument(captured);
  EXPECT_EQ(scoredoc::ReadScoreDocument(scoredoc::WriteScoreDocument(captured), "written").smartShapes,
            built.smartShapes);
}

TEST_F(ScoreDocumentStandinTest, SmartShapesSurviveACaptureAndFollowTheirEntries) {
  const ScoreDocument built = WithShapes().Document();
  WithShapes().Build();
  ScoreDocument captured = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(captured.smartShapes, built.smartShapes);
  EXPECT_TRUE(captured.records.empty()) << scoredoc::WriteScoreDocument(captured);

  // Renumber staff 1's entries of measure 2 (the slur's start moves with its
  // entry) and lower the hairpin's end in Finale. The slur's mark leaves
  // entry 2 before the entry does, which would take the slur with it.
  fs::DeleteRecord(kTagSmartShapeEntMark, fs::EntryDetailKey(2, 0));
  std::vector<EXENTRY> m2 = fs::GetCell(1, 2, 0);
  for (EXENTRY& e : m2) e.entryNumber = 0;
  const int32_t renumbered = fs::SetCell(1, 2, 0, m2)[0].entryNumber;
  ASSERT_NE(renumbered, 2);
  EDTSmartShapeNative slur = testkit::ShapeRecord(5).value();
  slur.start.endPoint.position = renumbered;
  testkit::PutShapeRecord(5, slur);
  fs::PutRecord(kTagSmartShapeEntMark, fs::EntryDetailKey(renumbered, 0), {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EDTSmartShapeNative hairpin = testkit::ShapeRecord(4).value();
  hairpin.end.endPointAdj.vOffset = -60;
  testkit::PutShapeRecord(4, hairpin);

  const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  ScoreDocument expected = built;
  expected.smartShapes[1].endHeight = -60;  // shape 4
  EXPECT_EQ(saved.smartShapes, expected.smartShapes) << "the slur starts at entry 2 of the document";
  EXPECT_TRUE(saved.records.empty()) << scoredoc::WriteScoreDocument(saved);
  scoredoc::InstallScoreDocument(saved, "reloaded.json");
  EXPECT_EQ(scoredoc::CaptureCurrentDocument(), saved);
  EXPECT_EQ(EntryAssignments(2), std::vector<int>{5});
}

// A shape whose assignments are not those loading makes is no readable
// shape: it stays the raw records it is, in the save and in the document
// opened again, record for record. The dump shows every shape all the same,
// as before the damage, each the readable part could not read marked as
// held by raw records: in the open document, the saved one and the one
// opened again. (A save keeps raw also a readable shape whose assignments
// would come back at other incis beside such a shape's.)
TEST_F(ScoreDocumentStandinTest, ShapesWhoseAssignmentsDoNotMatchStayRawAndSurviveAReload) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    int unreadable;  // the shape that stays raw
    std::vector<int> shownRaw, savedRaw;  // the shapes the dump marks, of the open and of the saved document
  } cases[] = {
      {"an inner measure's assignment is gone",
       [] { fs::DeleteRecord(kTagSmartShapeMeasMark, fs::OtherKey(3, 0)); },
       4,
       {4},
       {4, 5}},
      {"a center shape is gone", [] { fs::DeleteRecord(kTagCenterShape, fs::DetailKey(5, 2)); }, 5, {5}, {5}},
      {"an entry assignment is gone",
       [] { fs::DeleteRecord(kTagSmartShapeEntMark, fs::EntryDetailKey(9, 0)); },
       6,
       {6},
       {6}},
      {"an assignment stands alone at a later inci",
       [] {
         fs::DeleteRecord(kTagSmartShapeMeasMark, fs::OtherKey(1, 0));
         fs::DeleteRecord(kTagSmartShapeMeasMark, fs::OtherKey(1, 1));
         fs::PutRecord(kTagSmartShapeMeasMark, fs::OtherKey(1, 3), {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
       },
       2,
       {6},
       {2, 6}},
  };
  constexpr std::string_view kRaw = " (raw records)";
  // The dump without its marks, and the shapes it marks.
  const auto unmarked = [kRaw](std::string dump) {
    for (std::size_t at = dump.find(kRaw); at != std::string::npos; at = dump.find(kRaw, at)) dump.erase(at, kRaw.size());
    return dump;
  };
  const auto marked = [kRaw](const std::string& dump) {
    std::vector<int> shapes;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);)
      if (line.ends_with(kRaw)) shapes.push_back(std::stoi(line.substr(line.find("shape ") + 6)));
    return shapes;
  };
  const auto shown = [] { return scoredoc::DumpMusic(scoredoc::CaptureShownDocument(), 1, 5); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WithShapes().Build();
    const std::string intact = shown();
    ASSERT_TRUE(marked(intact).empty()) << intact;
    c.damage();
    const std::string damagedDump = shown();
    EXPECT_EQ(unmarked(damagedDump), intact);
    EXPECT_EQ(marked(damagedDump), c.shownRaw);
    const std::vector<fs::Record> damaged = fs::AllRecords();
    const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
    const std::string savedDump = scoredoc::DumpMusic(saved, 1, 5);
    EXPECT_EQ(unmarked(savedDump), intact) << "the saved document";
    EXPECT_EQ(marked(savedDump), c.savedRaw) << "the saved document";
    bool readable = false;
    for (const scoredoc::SmartShape& shape : saved.smartShapes) readable |= shape.number == c.unreadable;
    EXPECT_FALSE(readable);
    bool raw = false;
    for (const scoredoc::RawRecord& r : saved.records) raw |= r.tag == kTagSmartShape && r.cmper == c.unreadable;
    EXPECT_TRUE(raw);

    scoredoc::InstallScoreDocument(saved, "reloaded.json");
    EXPECT_EQ(shown(), damagedDump) << "opened again";
    const std::vector<fs::Record> reloaded = fs::AllRecords();
    ASSERT_EQ(reloaded.size(), damaged.size());
    for (std::size_t i = 0; i < reloaded.size(); ++i) {
      EXPECT_EQ(reloaded[i].tag, damaged[i].tag);
      EXPECT_EQ(std::memcmp(reloaded[i].key.bytes, damaged[i].key.bytes, sizeof damaged[i].key.bytes), 0);
      EXPECT_EQ(reloaded[i].bytes, damaged[i].bytes);
    }
    for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
  }
}

TEST_F(ScoreDocumentStandinTest, AnEntryAttachedShapeNeedsItsEntriesInItsCells) {
  ScoreBuilder b;
  b.Measures(2).Staff("Flute").Layer(1, "c5/w | d5/w");
  b.SmartShape({.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}});
  try {
    b.Build();
    ADD_FAILURE() << "no error";
  } catch (const scoredoc::DocumentError& e) {
    EXPECT_STREQ(e.what(), "Test score: smartShapes: shape 1: end: no entry 2 in staff 1, measure 1");
  }
  EXPECT_TRUE(fs::Documents().empty());
}

TEST_F(ScoreDocumentStandinTest, RefusedDocumentIsClosedAndNamed) {
  // A document made in code rather than read (reading refuses such a duration).
  ScoreDocument doc = ScoreBuilder().Measures(1).Staff("Tuba", "bass").Layer(1, "c2/w").Document();
  doc.music[0].measures[0][0].duration = 40000;
  try {
    scoredoc::InstallScoreDocument(doc, "long.json");
    ADD_FAILURE() << "no error";
  } catch (const scoredoc::DocumentError& e) {
    EXPECT_STREQ(e.what(),
                 "long.json: staff 1, measure 1, layer 1: a duration of 40000 EDU is longer than an entry can hold (32767)");
  }
  EXPECT_TRUE(fs::Documents().empty());
}

// Every alteration a note holds, on every letter, in keys that sharpen and
// flatten its step or leave it alone, is saved and opens again as it was.
TEST_F(ScoreDocumentStandinTest, EveryAlterationANoteHoldsSurvivesSaveAndReload) {
  for (const char* key : {"C major", "C# major", "Cb major", "A minor", "G major", "F major"}) {
    SCOPED_TRACE(key);
    ScoreBuilder().Measures(1).Key(key).Staff("Any").Layer(1, "r/w").Build();
    std::vector<EXENTRY> cell = fs::GetCell(1, 1, 0);
    ASSERT_EQ(cell.size(), 1u);
    std::vector<EXENTRY> entries;
    for (int alteration = kMinNoteAlteration; alteration <= kMaxNoteAlteration; ++alteration) {
      EXENTRY e = cell[0];
      e.entryNumber = 0;
      e.duration = 64;
      e.flags = kEntryLegal | kEntryHasNotes;
      e.noteCount = 7;
      for (int16_t step = 0; step < 7; ++step) e.notes[step] = fs::MakeNote(step, static_cast<int16_t>(alteration));
      entries.push_back(e);
    }
    fs::SetCell(1, 1, 0, entries);
    const std::vector<EXENTRY> before = fs::GetCell(1, 1, 0);

    const std::string text = scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument());
    scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(text, "again.json"), "again.json");
    const std::vector<EXENTRY> after = fs::GetCell(1, 1, 0);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      for (int n = 0; n < 7; ++n) {
        SCOPED_TRACE("alteration " + std::to_string(kMinNoteAlteration + static_cast<int>(i)) + ", step " +
                     std::to_string(n));
        EXPECT_EQ(V(after[i].notes[n].displacement), V(before[i].notes[n].displacement));
        EXPECT_EQ(V(after[i].notes[n].alteration), V(before[i].notes[n].alteration));
      }
    }
  }
}

// Opening takes time linear in the measures: the most a document holds opens.
TEST_F(ScoreDocumentStandinTest, ADocumentOfThirtyTwoThousandSevenHundredSixtySevenMeasuresOpens) {
  std::string json = R"({"measures": [)";
  for (int m = 1; m <= 32767; ++m) json += m == 1 ? "{}" : ",{}";
  json += R"(], "staves": [{"staff": 1}], "music": [{"staff": 1, "from": 32767, "measures": "g4/w"}]})";
  ScoreDocument doc = scoredoc::ReadScoreDocument(json, "long.json");
  scoredoc::InstallScoreDocument(doc, "long.json");
  EXPECT_EQ(fs::MeasureCount(), 32767);
  EXPECT_EQ(fs::DocumentRegion().end.measure, 32767);
  EXPECT_EQ(scoredoc::FormatMeasureMusic(*scoredoc::CaptureCurrentDocument(false).FindMusic(1, 1, 32767)), "g4/w");
  // No measure beyond the last.
  EXPECT_THROW(fs::AddMeasure(), std::logic_error);
}

TEST_F(ScoreDocumentStandinTest, CaptureWithoutADocumentIsAnError) {
  EXPECT_THROW(scoredoc::CaptureCurrentDocument(), scoredoc::DocumentError);
}

TEST(ScoreBuilderErrors, NameTheCallAndThePlace) {
  struct Row {
    std::function<void()> build;
    const char* message;
  };
  const std::vector<Row> rows = {
      {[] { ScoreBuilder().Measures(2).Staff("Oboe").Layer(1, "c4/q | d4/y"); },
       "ScoreBuilder::Layer(1) of staff 1: column 11: measure 2: unknown note value 'y' (use w h q e s t x or EDU)"},
      {[] { ScoreBuilder().Measures(1).Staff("Oboe").Layer(1, "c4/w | d4/w"); },
       "ScoreBuilder::Layer(1) of staff 1: music for measures 1 to 2 but the score has 1"},
      {[] { ScoreBuilder().Measures(1).Layer(1, "c4/w"); }, "ScoreBuilder::Layer: add a Staff first"},
      {[] { ScoreBuilder().Measures(2).Key("G major", 2, 3); }, "ScoreBuilder::Key: measures 2 to 3 (the score has 2)"},
      {[] { ScoreBuilder().Measures(1, "4/3"); },
       "ScoreBuilder::Measures: unknown time signature '4/3' (write e.g. \"3/4\", \"6/8\", \"2/4.\" or \"3/1000edu\")"},
      {[] { ScoreBuilder().Measures(1).Staff("Harp", "harp"); }, "ScoreBuilder::Staff: unknown clef 'harp'"},
      {[] { ScoreBuilder().Measures(1).Staff("Oboe").StaffList(1, {1, 2}).Document(); },
       "ScoreBuilder: staffLists[1].staves[1]: no staff 2"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].message);
    try {
      rows[i].build();
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), rows[i].message);
    }
  }
}

}  // namespace
