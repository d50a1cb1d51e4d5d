// Respell Notes: the staff walk hands it every note entry of a voice in time
// order; the layer's note context gives the two notes before and after.
//
// Spellings are compared in two forms. A note as stored (displacement from
// the key's tonic, alteration against the key signature) sounds the key
// number FX_NoteToMidi gives under its measure's concert key; every key
// number here is taken that way. A normalised copy (GetNormTCD: displacement
// from middle C and the accidental as shown) is a spelling of its own,
// independent of any key: it is respelled and read in C major. Intervals are
// rated between normalised copies, with the key numbers of their notes.
#include "tools/notes/respell.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/note_context.h"
#include "engine/run_globals.h"
#include "forms/utility_ids.h"
#include "host/entry_geometry.h"
#include "host/fx_calls.h"

namespace {

constexpr int kSemitones = 12;
constexpr int kSteps = 7;
constexpr uint16_t kSpellingKey = 0;  // C major: the key a normalised copy is read in
// The black keys by pitch class, C = 0: C sharp, D sharp, F sharp, G sharp, A sharp.
constexpr bool kBlackKey[kSemitones] = {false, true, false, true, false, false, true, false, true, false, true, false};

// a modulo b (b > 0), from 0 to b - 1.
constexpr int Mod(int a, int b) {
  const int r = a % b;
  return r < 0 ? r + b : r;
}
bool IsBlack(int keyNumber) { return kBlackKey[Mod(keyNumber, kSemitones)]; }

// Answers about spellings that depend only on a note's displacement and
// alteration and on what it is read against (a key, or the keys and staff
// transposition of a normalised copy), each worked out once a run: a black
// key is looked at again as a neighbour of the notes around it, and every
// look asks Finale for key numbers. Spellings within kDisplacements steps and
// kAlterations of natural are kept; others are worked out every time.
class SpellingMemo {
 public:
  // What is kept for the note under `context`; null outside the kept range.
  // A slot holds kNotWorkedOut until it is filled.
  int32_t* Slot(uint64_t context, const EXNOTE& note) {
    const int d = note.displacement - kLowestDisplacement;
    const int a = note.alteration - kLowestAlteration;
    if (d < 0 || d >= kDisplacements || a < 0 || a >= kAlterations) return nullptr;
    return &Table(context)[static_cast<size_t>(d * kAlterations + a)];
  }
  static constexpr int32_t kNotWorkedOut = std::numeric_limits<int32_t>::min();

 private:
  static constexpr int kLowestDisplacement = -64;
  static constexpr int kDisplacements = 128;
  static constexpr int kLowestAlteration = -4;
  static constexpr int kAlterations = 9;
  // A run meets few contexts: the keys of its measures, C major, and the
  // pairs of concert and shown keys.
  std::vector<int32_t>& Table(uint64_t context) {
    for (auto& [kept, table] : tables_)
      if (kept == context) return table;
    tables_.emplace_back(context, std::vector<int32_t>(kDisplacements * kAlterations, kNotWorkedOut));
    return tables_.back().second;
  }
  std::vector<std::pair<uint64_t, std::vector<int32_t>>> tables_;
};

// A spelling kept in one number.
int32_t Packed(const EXNOTE& note) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(note.displacement)) << 16 |
                              static_cast<uint16_t>(note.alteration));
}
EXNOTE Unpacked(EXNOTE note, int32_t packed) {
  const auto bits = static_cast<uint32_t>(packed);
  note.displacement = static_cast<int16_t>(static_cast<uint16_t>(bits >> 16));
  note.alteration = static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFF));
  return note;
}

// The key numbers, enharmonic swaps and normalised copies of one run's
// spellings (the rest of a note is left as it is).
class Spellings {
 public:
  int KeyNumber(const EXNOTE& note, uint16_t key) {
    int32_t* kept = keyNumbers_.Slot(key, note);
    if (kept == nullptr) return FX_NoteToMidi(&note, key, kVersionCurrent);
    if (*kept == SpellingMemo::kNotWorkedOut) *kept = FX_NoteToMidi(&note, key, kVersionCurrent);
    return *kept;
  }
  EXNOTE Swapped(const EXNOTE& note, uint16_t key) {
    int32_t* kept = swaps_.Slot(key, note);
    if (kept == nullptr) return EnharmonicSwap(note, key);
    if (*kept == SpellingMemo::kNotWorkedOut) *kept = Packed(EnharmonicSwap(note, key));
    return Unpacked(note, *kept);
  }
  // The normalised copy (GetNormTCD: displacement from middle C, the
  // accidental as shown) of a stored note under its measure's keys.
  EXNOTE Normalised(const EXNOTE& stored, uint16_t concertKey, uint16_t shownKey, const EDTStaffSpec2014& spec) {
    const uint64_t context = uint64_t{concertKey} | uint64_t{shownKey} << 16 | uint64_t{spec.transposition} << 32 |
                             uint64_t{Runs.transposed ? 1u : 0u} << 48;
    int32_t* kept = normalised_.Slot(context, stored);
    if (kept == nullptr) return WorkedOut(stored, concertKey, shownKey, spec);
    if (*kept == SpellingMemo::kNotWorkedOut) *kept = Packed(WorkedOut(stored, concertKey, shownKey, spec));
    return Unpacked(stored, *kept);
  }

 private:
  static EXNOTE WorkedOut(const EXNOTE& stored, uint16_t concertKey, uint16_t shownKey, const EDTStaffSpec2014& spec) {
    int alteration = 0;
    EXNOTE copy = stored;
    copy.displacement = static_cast<int16_t>(GetNormTCD(stored, concertKey, shownKey, Runs.transposed, &spec, &alteration));
    copy.alteration = static_cast<int16_t>(alteration);
    return copy;
  }
  SpellingMemo keyNumbers_;
  SpellingMemo swaps_;
  SpellingMemo normalised_;
};

// What a run of Respell keeps from note to note.
struct RespellState : TToolState {
  Spellings spellings;
};

// The key a measure's notes are shown in: its transposed key when Finale
// shows transposed pitches.
uint16_t Shown(uint16_t concertKey, uint16_t transposedKey) { return Runs.transposed ? transposedKey : concertKey; }

bool InFrame(const EXTGF2005a& frame, const EXNOTE* note) {
  const std::less<const void*> before;
  const void* first = frame.entries;
  const void* end = frame.entries + frame.entryCount;
  return !before(note, first) && before(note, end);
}

// The rules for note `k` of the step's entry; true when a note of the frame changed.
class NoteSpeller {
 public:
  NoteSpeller(Spellings& spellings, WalkStep& step, int k)
      : spellings_(spellings),
        step_(step),
        k_(k),
        note_(step.Entry().notes[k]),
        ck_(step.concertKey),
        sk_(step.shownKey),
        c0_(Normalised(note_, ck_, sk_)),
        a0_(c0_.alteration) {}

  bool Run() {
    if (!IsBlack(KeyNumberOfSpelling(c0_))) {
      // A white key written with an accidental becomes the natural it sounds.
      if (a0_ != 0 && Respelled(c0_).alteration == 0) Respell();
      return changed_;
    }
    // Outside a staff walk there is no voice to look along.
    if (step_.noteContext == nullptr) return changed_;
    m_ = KeyNumber(note_, ck_);
    uint16_t kA = ck_, tkA = sk_, kB = ck_, tkB = sk_;
    EXNOTE* p1Stored = nullptr;
    EXNOTE* p2Stored = step_.noteContext->GetPrevTwoNotesDP(*step_.frame, step_.index, k_, step_.measure, kA, tkA,
                                                            kB, tkB, true, p1Stored);
    if (p1Stored == nullptr) return changed_;
    p1Stored_ = p1Stored;
    p1_ = Normalised(*p1Stored, kA, Shown(kA, tkA));
    mP1_ = KeyNumber(*p1Stored, kA);

    bool decided = RepeatTwoBack(p2Stored, kB);
    if (!decided) decided = FollowNextNotes();
    if (!decided) {
      const int r = RateInterval(c0_, m_, p1_, mP1_);
      if (r < 1 && RateInterval(Respelled(c0_), m_, p1_, mP1_) > r) Respell();
    }
    Chord();
    return changed_;
  }

 private:
  void Respell() {
    c0_ = Respelled(c0_);
    note_ = spellings_.Swapped(note_, sk_);
    changed_ = true;
  }

  // The same pitch two notes back: spelled as there.
  bool RepeatTwoBack(const EXNOTE* p2Stored, uint16_t kB) {
    if (p2Stored == nullptr || KeyNumber(*p2Stored, kB) != m_) return false;
    if (note_.displacement != p2Stored->displacement) {
      EXNOTE copy = note_;
      copy.displacement = p2Stored->displacement;
      copy.alteration = p2Stored->alteration;
      // Under another key the stored words would spell another pitch.
      if (KeyNumber(copy, ck_) == m_) {
        note_ = copy;
        c0_ = Normalised(note_, ck_, sk_);
        changed_ = true;
      }
    }
    return true;
  }

  // The rules that look at N1 and N2; true when they decided the note.
  bool FollowNextNotes() {
    uint16_t kC = ck_, tkC = sk_, kD = ck_, tkD = sk_;
    EXNOTE* n1Stored = nullptr;
    EXNOTE* n2Stored = step_.noteContext->GetNextTwoNotesDP(*step_.frame, step_.index, k_, step_.measure, kC, tkC,
                                                            kD, tkD, n1Stored);
    if (n1Stored == nullptr) return false;
    const uint16_t n1Shown = Shown(kC, tkC);
    EXNOTE c1 = Normalised(*n1Stored, kC, n1Shown);
    const int mN1 = KeyNumber(*n1Stored, kC);
    const int dPrev = dPitch(m_, mP1_);
    const int dNext = dPitch(mN1, m_);
    EXNOTE c2{};
    int mN2 = 0;
    if (n2Stored != nullptr) {
      c2 = Normalised(*n2Stored, kD, Shown(kD, tkD));
      mN2 = KeyNumber(*n2Stored, kD);
    }
    const int d2 = dPitch(mN2, mN1);
    bool decided = false;

    // A rising chromatic line is spelled with sharps.
    if (dPrev == 1 && dNext == 1) {
      decided = true;
      if (a0_ < 0) Respell();
    }
    const bool fallsBySemitone = (dPrev == 4 || dPrev == 9 || dPrev == 6) && dNext == 11;
    // A tritone above P1: the next notes decide.
    if (!fallsBySemitone && dPrev == 6) {
      bool testCurrent = !IsBlack(mN1);
      if (IsBlack(mN1) && !IsBlack(mN2)) {
        const int r = RateInterval(c2, mN2, c1, mN1);
        const EXNOTE s1 = Respelled(c1);
        if (r < 1 && RateInterval(c2, mN2, s1, mN1) > r) {
          c1 = s1;
          *n1Stored = spellings_.Swapped(*n1Stored, n1Shown);
          // N1 in the walk's frame is saved with it; in a later measure its
          // cached frame is saved at once, or the respelling would be lost.
          if (InFrame(*step_.frame, n1Stored))
            changed_ = true;
          else
            step_.noteContext->SaveCachedFrameOf(n1Stored);
          decided = true;
        }
        testCurrent = true;
      }
      if (testCurrent) {
        const int r = RateInterval(c1, mN1, c0_, m_);
        if (r < 1 && RateInterval(c1, mN1, Respelled(c0_), m_) > r) {
          Respell();
          decided = true;
        }
      }
    }
    // Falling by a semitone to N1, then on by these intervals: a sharp that
    // leaves P1 by more steps when respelled is respelled.
    if (fallsBySemitone && n2Stored != nullptr && (d2 == 10 || d2 == 1 || d2 == 5 || d2 == 8)) {
      decided = true;
      const EXNOTE swapped = spellings_.Swapped(note_, sk_);
      if (note_.alteration > 0 &&
          dSteps(swapped.displacement, p1Stored_->displacement) > dSteps(note_.displacement, p1Stored_->displacement))
        Respell();
    }
    return decided;
  }

  // No two notes of the chord on one staff step, and one pitch spelled alike.
  void Chord() {
    EXENTRY& entry = step_.Entry();
    for (int j = 0; j < entry.noteCount && j < kMaxNotesPerEntry; ++j) {
      if (j == k_) continue;
      const EXNOTE& w = entry.notes[j];
      const int mw = KeyNumber(w, ck_);
      if (Mod(mw - m_, kSemitones) == 0 && Normalised(w, ck_, sk_).alteration != c0_.alteration) Respell();
      if (IsBlack(mw)) continue;
      if (w.displacement == note_.displacement && w.alteration != note_.alteration) {
        Respell();
      } else if (std::abs(mw - m_) > 2 && std::abs(w.displacement - note_.displacement) == 1 &&
                 std::abs(spellings_.Swapped(note_, sk_).displacement - w.displacement) > 1) {
        Respell();
      }
    }
  }

  // A stored note's key number under its measure's concert key.
  int KeyNumber(const EXNOTE& stored, uint16_t concertKey) { return spellings_.KeyNumber(stored, concertKey); }
  // A normalised copy's key number, read in C major.
  int KeyNumberOfSpelling(const EXNOTE& normalised) { return spellings_.KeyNumber(normalised, kSpellingKey); }
  EXNOTE Normalised(const EXNOTE& stored, uint16_t concertKey, uint16_t shownKey) {
    return spellings_.Normalised(stored, concertKey, shownKey, step_.staffSpec);
  }
  EXNOTE Respelled(const EXNOTE& normalised) { return spellings_.Swapped(normalised, kSpellingKey); }

  Spellings& spellings_;
  WalkStep& step_;
  int k_;
  EXNOTE& note_;
  uint16_t ck_, sk_;
  EXNOTE c0_;
  int a0_;
  int m_ = 0;
  const EXNOTE* p1Stored_ = nullptr;
  EXNOTE p1_{};
  int mP1_ = 0;
  bool changed_ = false;
};

}  // namespace

int dPitch(int a, int b) { return Mod(Mod(a, kSemitones) - Mod(b, kSemitones), kSemitones); }

int dSteps(int a, int b) { return Mod(Mod(a, kSteps) - Mod(b, kSteps), kSteps); }

int RateInterval(const EXNOTE& x, int kx, const EXNOTE& y, int ky) {
  if (x.displacement != y.displacement) {
    const bool writtenAbove = x.displacement > y.displacement;
    if (writtenAbove ? !(kx > ky) : !(kx < ky)) return -1;
  }
  int s = dSteps(x.displacement, y.displacement);
  int p = dPitch(kx, ky);
  if (s > 3) {
    s = kSteps - s;
    p = kSemitones - p;
  }
  const bool plain = (s == 0 && p == 0) || (s == 1 && (p == 1 || p == 2)) || (s == 2 && (p == 3 || p == 4)) ||
                     (s == 3 && (p == 5 || p == 6));
  return plain ? 1 : 0;
}

bool RespellNotes(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasNotes) == 0) return false;
  Spellings& spellings = run.State<RespellState>().spellings;
  bool changed = false;
  for (int k = 0; k < entry.noteCount && k < kMaxNotesPerEntry; ++k)
    if (NoteSpeller(spellings, step, k).Run()) changed = true;
  if (changed || step.frameChanged) step.Entry().flags2 |= kEntry2CheckAccidentals;
  return changed;
}

ToolSeat RespellSeat() {
  return {.utility = kUtilityRespellNotes,
          .kind = RunKind::StaffWalk,
          .entryHook = RespellNotes,
          .looksAcrossBarLines = true};
}
