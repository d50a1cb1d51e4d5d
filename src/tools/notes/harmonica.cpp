// Harmonica Griffschrift: the buttons of a diatonic button harmonica for the
// notes of an entry, and the bass-button letters for its chord syllables.
#include "tools/notes/harmonica.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "forms/messages.h"
#include "host/entry_geometry.h"
#include "host/fx_records.h"
#include "host/host_texts.h"
#include "model/smart_shapes.h"
#include "tools/common/syllables.h"

namespace {

// Turns the pitches of one entry into button positions. Harmonica settles which instrument
// applies, renames matching chord syllables, asks HarmonicaCandidates for the ways to play each
// note and lets ChooseHarmonicaButtons weigh them for the chord as a whole. The picks overwrite
// displacement and alteration in the caller's entry, so the pitches of the whole chord have to be
// read before the first note is written. Accidentals are shifted last, because that step compares
// the new positions of neighbouring notes.
constexpr int kStepsPerOctave = 7;
constexpr int16_t kInstrumentShape = 11;  // measure-attached shape that selects instrument A
constexpr int kShapeLookAhead = 64;       // EDU after the entry's start where the shape is looked for
constexpr int kPull = 2;                  // the bellows direction written as an alteration
constexpr int kBestScore = 100;
constexpr int kNeighbourPenalty = 3;      // for buttons side by side
constexpr int kBellowsPenalty = 2;        // for two directions at once
constexpr int16_t kPullAccidentalShift = -29;

// Chord names and the letters of their bass buttons.
struct ChordGriff {
  const char16_t* chord;
  const char16_t* button;
};
constexpr std::array<ChordGriff, 6> kGriffsA = {{
    {u"C", u"A"}, {u"F", u"B"}, {u"Bb", u"C"}, {u"c", u"a"}, {u"f", u"b"}, {u"bb", u"c"}}};
constexpr std::array<ChordGriff, 6> kGriffsB = {{
    {u"G", u"A"}, {u"C", u"B"}, {u"F", u"C"}, {u"g", u"a"}, {u"c", u"b"}, {u"f", u"c"}}};

// The % operator keeps the sign of its left operand, so the second step lifts negative remainders:
// -1 gives 6, not -1.
int Mod7(int value) { return ((value % kStepsPerOctave) + kStepsPerOctave) % kStepsPerOctave; }

bool In(int value, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), value) != set.end(); }

// The chord syllables of the entry's verses become the letters of their bass
// buttons.
void RenameChordSyllables(const EXENTRY& entry, bool instrumentA) {
  const auto& griffs = instrumentA ? kGriffsA : kGriffsB;
  // Walks the entry's verse assignments by rising inci until one fails to load; a verse text that
  // cannot be read ends the walk as well.
  for (int inci = 0;; ++inci) {
    EDTLyricAssign assignment{};
    if (!fx_loadentrydetail(kTagVerseAssign, entry.entryNumber, inci, &assignment, sizeof assignment)) return;
    std::u16string text;
    // The text is read anew for each assignment, so a replacement saved by an earlier pass, which
    // may have changed the text's length, is already in it.
    if (!ReadWholeRawText(kTagRawTextVerse, assignment.lyric, text)) return;
    size_t place = 0;
    size_t length = 0;
    if (!SyllablePlace(assignment, kTagRawTextVerse, text, place, length)) continue;
    ETextStyle style{};
    const std::u16string syllable = GetSyllable(assignment, kTagRawTextVerse, text.c_str(), style, nullptr);
    // The match is exact and case-sensitive: "C" and "c" are separate rows. Letters written here
    // can be chord names themselves (instrument A turns Bb into C, and C into A), so a syllable
    // must pass through only once.
    const auto griff =
        std::find_if(griffs.begin(), griffs.end(), [&](const ChordGriff& g) { return syllable == g.chord; });
    if (griff == griffs.end()) continue;
    text.replace(place, std::min(length, text.size() - place), griff->button);
    short number = assignment.lyric;
    fx_putrawtext(number, reinterpret_cast<const unsigned short*>(text.c_str()), kTagRawTextVerse);
  }
}

// The pull mark of a note whose next note lies a little apart: its
// accidental moved left, the record made when the note has none.
void ShiftPullAccidental(EXENTRY& entry, const EXNOTE& note) {
  EDTAccidentalMods2012 mod{};
  short inci = 0;
  // An existing record keeps its other fields and changes in word6 alone. The noteID comparison
  // guards against changing a record that belongs to another note of the entry.
  if (fx_loadaccidentalmod(entry.entryNumber, note.noteID, mod, inci) && mod.noteID == note.noteID) {
    mod.word6 = kPullAccidentalShift;
    fx_saveaccidentalmod(entry.entryNumber, mod, inci);
  } else {
    EDTAccidentalMods2012 fresh{};
    fresh.noteID = note.noteID;
    fresh.word6 = kPullAccidentalShift;
    fx_addaccidentalmod(entry.entryNumber, fresh);
  }
  entry.flags |= kEntryHasNoteDetails;
}

}  // namespace

std::vector<HarmonicaButton> HarmonicaCandidates(int e, int a, bool instrumentA) {
  // f is the step within the octave (0 to 6) and g the octave that scales the button number. Each
  // rule below stands for one row and direction. On instrument A, e = 10 with a = 0 gives f = 3:
  // the second rule yields button 0 + 6 * 1 + 2 = 8 on push, the third 4 + 0 + 3 = 7 on pull.
  const int f = Mod7(e + 70);
  const int g = e / kStepsPerOctave;
  std::vector<HarmonicaButton> found;
  if (instrumentA) {
    if (a == 0 && In(f, {0, 2, 4})) found.push_back({f + 6 * g + 1, 0});
    if (a == 0 && In(f, {0, 3, 5})) found.push_back({Mod7(e + 74) + 6 * ((e - 3) / kStepsPerOctave) + 2, 0});
    if ((a == 0 && In(f, {1, 3})) || (a == -1 && f == 6))
      found.push_back({Mod7(e + 71) + 6 * ((e - 6) / kStepsPerOctave) + 3, kPull});
  } else {
    // Instrument B advances 8 buttons per octave instead of 6, and its extra conditions on g cut
    // off the ends of the rows: e = 14 has f = 0 and g = 2, so the push rule drops out and the
    // pull rule gives 4 + 8 - 1 = 11.
    if (a == 0 && In(f, {6, 1, 3, 5}) && !(f == 5 && g < 0))
      found.push_back({Mod7(e + 71) + 8 * ((e + 1) / kStepsPerOctave) - 1, 0});
    if (((a == 0 && In(f, {0, 2, 4})) || (a == -1 && f == 6)) && !(f == 0 && g >= 2))
      found.push_back({f + 8 * g - 2, 0});
    if (((a == 0 && In(f, {0, 3, 5})) || (a == -1 && f == 2)) && !(f == 3 && g >= 2))
      found.push_back({Mod7(e + 74) + 8 * ((e - 3) / kStepsPerOctave) - 1, kPull});
  }
  return found;
}

std::vector<int> ChooseHarmonicaButtons(const std::vector<std::vector<HarmonicaButton>>& candidates) {
  const size_t n = std::min<size_t>(candidates.size(), kMaxNotesPerEntry);
  std::vector<int> best(candidates.size(), 0);
  int bestScore = 0;
  bool any = false;
  std::vector<int> choice(n, 0);
  // Bit i of c is the candidate index of note i, so one bit per note suffices only while
  // HarmonicaCandidates returns at most two. The loop makes 2^n passes, which is why n is capped.
  for (uint32_t c = 0; c < (1u << n); ++c) {
    bool valid = true;
    for (size_t i = 0; i < n && valid; ++i) {
      choice[i] = static_cast<int>((c >> i) & 1u);
      valid = static_cast<size_t>(choice[i]) < candidates[i].size();
    }
    if (!valid) continue;
    int score = kBestScore;
    for (size_t i = 0; i + 1 < n; ++i) {
      const HarmonicaButton& x = candidates[i][static_cast<size_t>(choice[i])];
      const HarmonicaButton& y = candidates[i + 1][static_cast<size_t>(choice[i + 1])];
      const int distance = std::abs(x.button - y.button);
      // For candidates {7 push, 6 push} and {8 push, 7 pull}, c = 0 scores 100 - 3 = 97, c = 1
      // scores 100 - 2 = 98, c = 2 scores 100 - 0 - 2 = 98 and c = 3 scores 95. The earlier 98
      // wins, buttons 6 and 8.
      score -= distance == 1 ? kNeighbourPenalty : distance;
      if (x.direction != y.direction) score -= kBellowsPenalty;
    }
    // Large distances can push a score below zero, so the first valid choice is taken through the
    // flag and not by comparison with the initial 0.
    if (!any || score > bestScore) {
      any = true;
      bestScore = score;
      std::copy(choice.begin(), choice.end(), best.begin());
    }
  }
  return best;
}

bool Harmonica(int measure, int staff, EXENTRY& entry, uint16_t concertKey) {
  const bool instrumentA = SmS.HasMAShape(measure, staff, entry.position + kShapeLookAhead, kInstrumentShape);
  if ((entry.flags & kEntryHasLyrics) != 0) RenameChordSyllables(entry, instrumentA);

  const int notes = std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry);
  std::vector<std::vector<HarmonicaButton>> candidates(static_cast<size_t>(notes));
  for (int i = 0; i < notes; ++i) {
    int accidental = 0;
    const int displacement = GetNormTCD(entry.notes[i], concertKey, concertKey, false, nullptr, &accidental);
    candidates[static_cast<size_t>(i)] = HarmonicaCandidates(displacement, accidental, instrumentA);
    // The note stays as it is and the run goes on. The German literal is split after \xFC because
    // a hex escape would otherwise take in the following "be" as digits.
    if (candidates[static_cast<size_t>(i)].empty())
      _AlertMessage(0, AnsiString("Could not translate a note in measure %1."),
                    AnsiString("In Takt %1 konnte ein Ton nicht \xFC" "bersetzt werden."), 0, measure);
  }
  const std::vector<int> chosen = ChooseHarmonicaButtons(candidates);
  for (int i = 0; i < notes; ++i) {
    const auto& mine = candidates[static_cast<size_t>(i)];
    // Without this test the index 0 that ChooseHarmonicaButtons leaves for such a note would read
    // past an empty list.
    if (mine.empty()) continue;
    const HarmonicaButton& button = mine[static_cast<size_t>(chosen[static_cast<size_t>(i)])];
    EXNOTE& note = entry.notes[i];
    note.displacement = static_cast<int16_t>(button.button);
    note.alteration = static_cast<int16_t>(button.direction);
    if (button.direction != 0)
      note.flags |= kNoteShowAccidental;
    else
      note.flags &= ~kNoteShowAccidental;
    note.flags |= kNoteFreezeAccidental;
  }
  for (int i = 0; i + 1 < notes; ++i) {
    const EXNOTE& note = entry.notes[i];
    // A note without candidates kept its original alteration, which says nothing about the
    // bellows, so it is passed over here.
    if (note.alteration == 0 || candidates[static_cast<size_t>(i)].empty()) continue;
    const int distance = std::abs(entry.notes[i + 1].displacement - note.displacement);
    if (distance > 1 && distance < kStepsPerOctave) ShiftPullAccidental(entry, note);
  }
  return true;
}
