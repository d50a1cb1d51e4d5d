// The records of an entry and of its notes, read, written onto the entries
// that take its notes, and erased.
#include "tools/common/entry_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "host/fx_records.h"
#include "model/smart_shape_records.h"

namespace {

// Stem and beam details Finale keeps beside those fx_types.h names: the
// secondary beams' alterations.
constexpr EXTAG kTagSecondaryBeamAlterationUp = MakeExtag('e', 'd', 'b', 'H');
constexpr EXTAG kTagSecondaryBeamAlterationDown = MakeExtag('e', 'd', 'b', 'L');

using enum RecordGoes;
using enum RecordKeyedBy;

// Every kind Finale keys by an entry's number. The flags are those Finale
// reads before it looks for the records: a record whose flag is clear is not
// shown. Ties, sizes, cross-staff details and chord symbols have no flag.
constexpr EntryRecordKind kKinds[] = {
    // A note's own, naming it by its ID at byte 0.
    {kTagNoteheadMods, EntryAndInci, kEntryHasNoteDetails, 0, WithTheNote},
    {kTagAccidentalMods, EntryAndInci, kEntryHasNoteDetails, 0, WithTheNote},
    {kTagTieStart, EntryAndInci, 0, 0, WithTheNote},
    {kTagTieEnd, EntryAndInci, 0, 0, WithTheNote},
    {kTagPerformanceData, EntryAndInci, kEntryHasPerformanceData, 0, WithTheNote},
    {kTagCrossStaffDetail, EntryAndInci, 0, 0, WithTheNote},
    // The entry's as a whole.
    {kTagArticulationAssign, EntryAndInci, kEntryHasArticulations, 0, WithTheEntry},
    {kTagEntrySize, EntryAndInci, 0, 0, WithTheEntry},
    {kTagSecBeamBreak, EntryAndInci, kEntryHasSecBeamBreaks, 0, WithTheEntry},
    {kTagBeamExtensionDown, EntryAndInci, kEntryHasBeamExtension, 0, WithTheEntry},
    {kTagBeamExtensionUp, EntryAndInci, kEntryHasBeamExtension, 0, WithTheEntry},
    // Its rhythm.
    {kTagTuplet, EntryAndInci, kEntryHasTuplets, 0, WithTheRhythm},
    // Printed once.
    {kTagVerseAssign, EntryAndInci, kEntryHasLyrics, 0, Once},
    {kTagSectionAssign, EntryAndInci, kEntryHasLyrics, 0, Once},
    {kTagChorusAssign, EntryAndInci, kEntryHasLyrics, 0, Once},
    {kTagLyricEntryDetail, EntryAndInci, kEntryHasLyrics, 0, Once},
    {kTagLyricDetail, LyricDetail, kEntryHasLyrics, 0, Once},
    {kTagEntryChord, EntryAndInci, 0, 0, Once},
    // Smart shapes attached to the entry.
    {kTagSmartShapeEntMark, EntryAndInci, 0, kEntry2HasSmartShapes, WithTheShape},
    // Stems and beams: the entry that gets the notes decides them.
    {kTagStemUpCustom, EntryAndInci, kEntryHasStemDetails, 0, Nowhere},
    {kTagStemDownCustom, EntryAndInci, kEntryHasStemDetails, 0, Nowhere},
    {kTagStemAlteration, EntryAndInci, kEntryHasStemDetails, 0, Nowhere},
    {kTagStemLengths, EntryAndInci, kEntryHasStemDetails, 0, Nowhere},
    {kTagBeamAlterationUp, EntryAndInci, kEntryHasStemDetails, 0, Nowhere},
    {kTagBeamAlterationDown, EntryAndInci, kEntryHasStemDetails, 0, Nowhere},
    {kTagSecondaryBeamAlterationUp, EntryAndInci, kEntryHasStemDetails, 0, Nowhere},
    {kTagSecondaryBeamAlterationDown, EntryAndInci, kEntryHasStemDetails, 0, Nowhere},
    {kTagBeamAdjustUp, EntryAndInci, kEntryHasStemDetails, 0, Nowhere},
    {kTagBeamAdjustDown, EntryAndInci, kEntryHasStemDetails, 0, Nowhere},
};

// The place of the entry marks of smart shapes among the kinds.
constexpr size_t kShapeMarkKind = [] {
  size_t k = 0;
  while (kKinds[k].tag != kTagSmartShapeEntMark) ++k;
  return k;
}();

// A guard: no entry holds more records of one kind.
constexpr int kMostRecordsOfAKind = 1000;

bool Contains(std::span<const int16_t> ids, int16_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The 16-bit word a record begins with: the note a note's own record names,
// the shape an entry mark names, the text a syllable's assignment names.
int16_t FirstWord(const std::vector<uint8_t>& bytes) {
  int16_t word = 0;
  if (bytes.size() >= sizeof word) std::memcpy(&word, bytes.data(), sizeof word);
  return word;
}
int16_t NoteIdOf(const std::vector<uint8_t>& bytes) { return FirstWord(bytes); }
int ShapeOfMark(const std::vector<uint8_t>& bytes) { return static_cast<uint16_t>(FirstWord(bytes)); }
int16_t LyricTextOf(const std::vector<uint8_t>& bytes) { return FirstWord(bytes); }

bool IsLyricAssignment(EXTAG tag) {
  return tag == kTagVerseAssign || tag == kTagSectionAssign || tag == kTagChorusAssign;
}

// The lyric detail's key holds the entry's number in 16 bits: an entry
// numbered above them has none (another entry's would answer).
constexpr int32_t kHighestLyricDetailEntry = 0xFFFF;
bool KeyedHere(const EntryRecordKind& kind, int32_t entry) {
  return kind.key != LyricDetail || (entry > 0 && entry <= kHighestLyricDetailEntry);
}

// The records of a kind under an entry, by inci (the lyric detail: at most one).
template <typename Each>
void EachRecord(const EntryRecordKind& kind, int32_t entry, Each each) {
  if (!KeyedHere(kind, entry)) return;
  if (kind.key == LyricDetail) {
    EDTLyricDetail detail{};
    if (!fx_loaddetail(kind.tag, 0, entry, &detail, static_cast<int>(sizeof detail), 0)) return;
    std::vector<uint8_t> bytes(sizeof detail);
    std::memcpy(bytes.data(), &detail, sizeof detail);
    each(0, bytes);
    return;
  }
  std::vector<uint8_t> bytes;
  for (int inci = 0; inci < kMostRecordsOfAKind && fx_loadentrydetailbytes(kind.tag, entry, inci, bytes); ++inci)
    if (!each(inci, bytes)) return;
}

// Whether the entry holds a record of the kind that these bytes would
// repeat: the same bytes; for an articulation, one of the same definition (a
// note shows a fermata once, wherever each was placed).
bool HoldsTheSame(const EntryRecordKind& kind, int32_t entry, const std::vector<uint8_t>& bytes) {
  const bool byDefinition = kind.tag == kTagArticulationAssign;
  bool found = false;
  EachRecord(kind, entry, [&](int, const std::vector<uint8_t>& held) {
    found = byDefinition ? FirstWord(held) == FirstWord(bytes) : held == bytes;
    return !found;
  });
  return found;
}

void Append(const EntryRecordKind& kind, int32_t entry, const std::vector<uint8_t>& bytes) {
  if (!KeyedHere(kind, entry)) return;
  if (kind.key == LyricDetail) {
    fx_savedetail(kind.tag, 0, entry, bytes.data(), static_cast<int>(bytes.size()), 0);
    return;
  }
  int inci = kNewInci;
  fx_createentrydetail(kind.tag, static_cast<uint32_t>(entry), inci, bytes.data(), static_cast<int>(bytes.size()),
                       kVersionCurrent);
}

// The first record of the kind under the entry that holds these bytes goes
// (Finale closes the gap behind it).
void EraseOne(const EntryRecordKind& kind, int32_t entry, const std::vector<uint8_t>& bytes) {
  if (!KeyedHere(kind, entry)) return;
  if (kind.key == LyricDetail) {
    fx_deletedetail(kind.tag, 0, entry, 0);
    return;
  }
  int found = -1;
  EachRecord(kind, entry, [&](int inci, const std::vector<uint8_t>& held) {
    if (held == bytes) found = inci;
    return found < 0;
  });
  if (found >= 0) fx_deleteentrydetail(kind.tag, entry, found);
}

// The first `count` records of the kind under the entry move behind the
// others, keeping their order; nothing changes where there are no others.
void MoveBehind(const EntryRecordKind& kind, int32_t entry, int count) {
  std::vector<std::vector<uint8_t>> first;
  int others = 0;
  EachRecord(kind, entry, [&](int inci, const std::vector<uint8_t>& bytes) {
    if (inci < count)
      first.push_back(bytes);
    else
      ++others;
    return true;
  });
  if (others == 0) return;
  // Finale closes the gap behind each record deleted.
  for (const std::vector<uint8_t>& bytes : first) {
    if (!fx_deleteentrydetail(kind.tag, entry, 0)) return;
    Append(kind, entry, bytes);
  }
}

const EntryRecordKind& KindOf(size_t index) { return kKinds[index]; }

// The flag an entry that takes a note's record of the kind gets: the one that
// announces the kind; for the ties' records the tie alterations' flag, which
// the tools that reset ties read before they look for them.
constexpr uint32_t FlagTaken(const EntryRecordKind& kind) {
  if (kind.tag == kTagTieStart || kind.tag == kTagTieEnd) return kEntryHasTieAlterations;
  return kind.flag;
}

// Every flag of the two words that announces a kind of the table.
constexpr std::pair<uint32_t, uint16_t> kAnnouncing = [] {
  std::pair<uint32_t, uint16_t> flags{};
  for (const EntryRecordKind& kind : kKinds) {
    flags.first |= FlagTaken(kind);
    flags.second = static_cast<uint16_t>(flags.second | kind.flag2);
  }
  return flags;
}();

// Each entry-attached shape that the entry's marks name, loaded: `each`
// changes it and says whether it did, and the changed shape is saved.
template <typename Each>
void EachShapeMarked(int32_t entry, Each each) {
  EDTSmartShapeEntMarkNative mark{};
  for (int inci = 0; inci < kMostRecordsOfAKind &&
                     fx_loadentrydetail(kTagSmartShapeEntMark, entry, inci, &mark, static_cast<int>(sizeof mark));
       ++inci) {
    const int number = ShapeNumberOf(mark);
    EDTSmartShapeNative shape{};
    if (fx_loadsmartshape(number, shape) && IsEntryAttached(shape) && each(shape)) fx_savesmartshape(number, shape);
  }
}

// The ends of shapes standing on the entry that name a note it does not
// keep (`keeps(id)` false) name none: the shape stays on the entry itself.
template <typename Keeps>
void UnnameNotesGone(int32_t entry, Keeps keeps) {
  EachShapeMarked(entry, [&](EDTSmartShapeNative& shape) {
    bool changed = false;
    if (shape.start.endPoint.GetEntryNum() == entry && shape.startNoteID != 0 && !keeps(shape.startNoteID)) {
      shape.startNoteID = 0;
      changed = true;
    }
    if (shape.end.endPoint.GetEntryNum() == entry && shape.endNoteID != 0 && !keeps(shape.endNoteID)) {
      shape.endNoteID = 0;
      changed = true;
    }
    return changed;
  });
}

bool MarksShape(int32_t entry, int number) {
  EDTSmartShapeEntMarkNative mark{};
  for (int inci = 0; inci < kMostRecordsOfAKind &&
                     fx_loadentrydetail(kTagSmartShapeEntMark, entry, inci, &mark, static_cast<int>(sizeof mark));
       ++inci)
    if (ShapeNumberOf(mark) == number) return true;
  return false;
}

// Erases, from the entry, each of a note's own records of every kind whose
// note `goes(id)` says leaves (Finale closes the gap behind it), and hands
// its bytes to `gone(kind, bytes)`.
// With `held`, only the kinds the document holds are looked for.
template <typename Goes, typename Gone>
void EraseNoteRecords(int32_t entry, Goes goes, Gone gone, const EntryRecordKindsHeld* held = nullptr) {
  std::vector<uint8_t> bytes;
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    const EntryRecordKind& kind = kKinds[k];
    if (kind.goes != WithTheNote || (held != nullptr && !held->Holds(k))) continue;
    for (int inci = 0, guard = 0; guard < kMostRecordsOfAKind && fx_loadentrydetailbytes(kind.tag, entry, inci, bytes);
         ++guard) {
      if (!goes(NoteIdOf(bytes)) || !fx_deleteentrydetail(kind.tag, entry, inci))
        ++inci;
      else
        gone(kind, bytes);
    }
  }
}

// For EraseNoteRecords: the records erased are dropped.
constexpr auto kDropped = [](const EntryRecordKind&, std::vector<uint8_t>&) {};

}  // namespace

std::span<const EntryRecordKind> EntryRecordKinds() { return kKinds; }

void ClearAnnouncingFlags(EXENTRY& entry) {
  entry.flags &= ~kAnnouncing.first;
  entry.flags2 = static_cast<uint16_t>(entry.flags2 & ~kAnnouncing.second);
}

void CopyAnnouncingFlags(uint32_t flags, uint16_t flags2, EXENTRY& to) {
  to.flags |= flags & kAnnouncing.first;
  to.flags2 = static_cast<uint16_t>(to.flags2 | (flags2 & kAnnouncing.second));
}

EntryRecordKindsHeld EntryRecordKindsHeld::Ask() {
  EntryRecordKindsHeld held;
  held.held_.reserve(std::size(kKinds));
  for (const EntryRecordKind& kind : kKinds) {
    const bool any = fx_anyrecord(kind.tag);
    held.held_.push_back(any);
    held.any_ = held.any_ || any;
    held.namingNotes_ = held.namingNotes_ || (any && (kind.goes == WithTheNote || kind.tag == kTagSmartShapeEntMark));
  }
  return held;
}

void EntryRecords::Clear() {
  entry_ = 0;
  flags_ = 0;
  flags2_ = 0;
  notes_.clear();
  records_.clear();
  shapes_.clear();
}

void EntryRecords::Read(const EXENTRY& entry, const EntryRecordKindsHeld& held) {
  Clear();
  entry_ = entry.entryNumber;
  flags_ = entry.flags;
  flags2_ = entry.flags2;
  if (entry_ <= 0) return;
  if ((flags_ & kEntryHasNotes) != 0)
    for (int n = 0; n < std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry); ++n)
      notes_.push_back({entry.notes[n].noteID, entry.notes[n].displacement, entry.notes[n].alteration});
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    if (!held.Holds(k)) continue;
    const EntryRecordKind& kind = kKinds[k];
    // An entry mark is shown by its shape, which names the entry, whatever
    // the flag says.
    const bool shown = kind.goes == WithTheShape || (kind.flag == 0 && kind.flag2 == 0) || (flags_ & kind.flag) != 0 ||
                       (flags2_ & kind.flag2) != 0;
    EachRecord(kind, entry_, [&](int, const std::vector<uint8_t>& bytes) {
      Record r{static_cast<uint8_t>(k), shown, 0, -1, bytes};
      if (kind.goes == WithTheNote) r.note = NoteIdOf(bytes);
      if (kind.goes == WithTheShape) {
        const int number = ShapeOfMark(bytes);
        for (size_t s = 0; s < shapes_.size() && r.shapeEnd < 0; ++s)
          if (shapes_[s].shape == number) r.shapeEnd = static_cast<int>(s);
        EDTSmartShapeNative shape{};
        if (r.shapeEnd < 0 && fx_loadsmartshape(number, shape) && IsEntryAttached(shape)) {
          ShapeEnd e{number, shape.start.endPoint.GetEntryNum() == entry_, shape.end.endPoint.GetEntryNum() == entry_,
                     shape.startNoteID, shape.endNoteID};
          if (e.start || e.end) {
            r.shapeEnd = static_cast<int>(shapes_.size());
            shapes_.push_back(e);
          }
        }
      }
      records_.push_back(std::move(r));
      return true;
    });
  }
}

bool EntryRecords::Holds(int16_t note) const {
  return note != 0 && std::any_of(notes_.begin(), notes_.end(), [note](const SourceNote& n) { return n.id == note; });
}

int16_t EntryRecords::SourceOf(const EXNOTE& copy) const {
  if (Holds(copy.noteID)) return copy.noteID;
  for (const SourceNote& n : notes_)
    if (n.displacement == copy.displacement && n.alteration == copy.alteration) return n.id;
  return 0;
}

bool EntryRecords::ShapesNameNotes() const {
  return std::any_of(shapes_.begin(), shapes_.end(), [this](const ShapeEnd& e) {
    return (e.start && Holds(e.startNote)) || (e.end && Holds(e.endNote));
  });
}

std::vector<int16_t> EntryRecords::NotesNamedByShapes() const {
  std::vector<int16_t> named;
  auto add = [&](bool stands, int16_t note) {
    if (stands && Holds(note) && !Contains(named, note)) named.push_back(note);
  };
  for (const ShapeEnd& e : shapes_) {
    add(e.start, e.startNote);
    add(e.end, e.endNote);
  }
  return named;
}

bool EntryRecords::LyricsFit(int32_t target) const {
  if (target <= 0) return true;
  for (const Record& r : records_) {
    const EntryRecordKind& kind = KindOf(r.kind);
    if (!r.shown || !IsLyricAssignment(kind.tag)) continue;
    const int16_t text = LyricTextOf(r.bytes);
    bool taken = false;
    EachRecord(kind, target, [&](int, const std::vector<uint8_t>& held) {
      taken = LyricTextOf(held) == text;
      return !taken;
    });
    if (taken) return false;
  }
  return true;
}

std::vector<EntryRecords::StandingEnd> EntryRecords::StandingEnds() const {
  std::vector<StandingEnd> ends;
  for (const ShapeEnd& e : shapes_) {
    if (e.start) ends.push_back({e.shape, Holds(e.startNote) ? e.startNote : int16_t{0}});
    if (e.end) ends.push_back({e.shape, Holds(e.endNote) ? e.endNote : int16_t{0}});
  }
  return ends;
}

bool EntryRecords::TakesEnd(const EntryShare& share, int shape, int16_t note) const {
  if (Holds(note)) return Contains(share.shapeNotes, note);
  if (share.noteLessEnds) return std::ranges::find(*share.noteLessEnds, shape) != share.noteLessEnds->end();
  return share.once;
}

bool EntryRecords::Goes(const Record& r, const EntryShare& share, std::span<const int16_t> notes) const {
  switch (KindOf(r.kind).goes) {
    case WithTheNote:
      return Contains(notes, r.note);
    case WithTheEntry:
      return share.wholeEntry || (share.articulations && KindOf(r.kind).tag == kTagArticulationAssign);
    case WithTheRhythm:
      return share.rhythm;
    case Once:
      return share.once;
    case WithTheShape: {
      if (r.shapeEnd < 0) return share.once;
      const ShapeEnd& e = shapes_[static_cast<size_t>(r.shapeEnd)];
      return (e.start && TakesEnd(share, e.shape, e.startNote)) || (e.end && TakesEnd(share, e.shape, e.endNote));
    }
    case Nowhere:
      return false;
  }
  return false;
}

void EntryRecords::Announce(EXENTRY& target, const EntryShare& share, std::span<const int16_t> notesHeld,
                            bool onlyWhatItTakes) const {
  if (onlyWhatItTakes) ClearAnnouncingFlags(target);
  for (const Record& r : records_) {
    if (!r.shown || !Goes(r, share, notesHeld)) continue;
    target.flags |= FlagTaken(KindOf(r.kind));
    target.flags2 = static_cast<uint16_t>(target.flags2 | KindOf(r.kind).flag2);
  }
}

void EntryRecords::WriteShapeEnd(const ShapeEnd& e, const Record& mark, const EXENTRY& target, int staff,
                                 int measure, const EntryShare& share, std::span<const NoteCopy> copies) const {
  EDTSmartShapeNative shape{};
  if (!fx_loadsmartshape(e.shape, shape)) return;
  // A named note's copy there; naming none, or a note the entry did not
  // hold, the end names none.
  auto copyOf = [&](int16_t note) -> int16_t {
    if (!Holds(note)) return 0;
    for (const NoteCopy& c : copies)
      if (c.source == note) return c.copy;
    return 0;
  };
  bool moved = false;
  const SSENDPT place{static_cast<int16_t>(staff), static_cast<int16_t>(measure), target.entryNumber};
  if (e.start && TakesEnd(share, e.shape, e.startNote) && shape.start.endPoint.GetEntryNum() == entry_) {
    shape.start.endPoint = place;
    shape.startNoteID = copyOf(e.startNote);
    moved = true;
  }
  if (e.end && TakesEnd(share, e.shape, e.endNote) && shape.end.endPoint.GetEntryNum() == entry_) {
    shape.end.endPoint = place;
    shape.endNoteID = copyOf(e.endNote);
    moved = true;
  }
  if (!moved) return;
  fx_savesmartshape(e.shape, shape);
  if (!MarksShape(target.entryNumber, e.shape)) Append(KindOf(mark.kind), target.entryNumber, mark.bytes);
}

void EntryRecords::GiveWayToLines(int32_t target) const {
  std::vector<uint8_t> bytes;
  for (const Record& r : records_) {
    const EntryRecordKind& kind = KindOf(r.kind);
    if (!r.shown || !IsLyricAssignment(kind.tag)) continue;
    const int16_t line = LyricTextOf(r.bytes);
    for (int inci = 0, guard = 0;
         guard < kMostRecordsOfAKind && fx_loadentrydetailbytes(kind.tag, target, inci, bytes); ++guard)
      if (LyricTextOf(bytes) != line || !fx_deleteentrydetail(kind.tag, target, inci)) ++inci;
  }
}

std::vector<int> EntryRecords::HeldOfWhatGoes(int32_t target, const EntryShare& share) const {
  std::vector<int> held(std::size(kKinds), -1);
  for (const Record& r : records_) {
    const EntryRecordKind& kind = KindOf(r.kind);
    if (!r.shown || kind.goes != WithTheEntry || held[r.kind] >= 0 || !Goes(r, share, {})) continue;
    held[r.kind] = 0;
    EachRecord(kind, target, [&](int, const std::vector<uint8_t>&) {
      ++held[r.kind];
      return true;
    });
  }
  return held;
}

void EntryRecords::Write(const EXENTRY& target, int staff, int measure, const EntryShare& share,
                         std::span<const NoteCopy> copies) const {
  const int32_t to = target.entryNumber;
  if (to <= 0 || to == entry_) return;
  if (share.once && share.overRest) GiveWayToLines(to);
  const std::vector<int> heldAsRest = share.overRest ? HeldOfWhatGoes(to, share) : std::vector<int>{};
  std::vector<bool> shapesDone(shapes_.size(), false);
  std::vector<uint8_t> bytes;
  for (const Record& r : records_) {
    if (!r.shown) continue;
    const EntryRecordKind& kind = KindOf(r.kind);
    switch (kind.goes) {
      case WithTheNote:
        for (const NoteCopy& c : copies) {
          if (c.source != r.note || r.bytes.size() < sizeof c.copy) continue;
          bytes = r.bytes;
          std::memcpy(bytes.data(), &c.copy, sizeof c.copy);
          Append(kind, to, bytes);
        }
        break;
      case WithTheRhythm:
        if (share.rhythm) Append(kind, to, r.bytes);
        break;
      case WithTheEntry:
      case Once:
        if (Goes(r, share, {}) && !HoldsTheSame(kind, to, r.bytes)) Append(kind, to, r.bytes);
        break;
      case WithTheShape:
        if (r.shapeEnd < 0) {
          if (share.once && !HoldsTheSame(kind, to, r.bytes)) Append(kind, to, r.bytes);
        } else if (!shapesDone[static_cast<size_t>(r.shapeEnd)]) {
          shapesDone[static_cast<size_t>(r.shapeEnd)] = true;
          WriteShapeEnd(shapes_[static_cast<size_t>(r.shapeEnd)], r, target, staff, measure, share, copies);
        }
        break;
      case Nowhere:
        break;
    }
  }
  // What the entry held as a rest follows what the note brought.
  for (size_t k = 0; k < heldAsRest.size(); ++k)
    if (heldAsRest[k] > 0) MoveBehind(KindOf(k), to, heldAsRest[k]);
}

void EntryRecords::EraseAll() const {
  for (const Record& r : records_) EraseOne(KindOf(r.kind), entry_, r.bytes);
}

bool EntryRecords::Leaves(const Record& r, const EntryShare& left, std::span<const int16_t> notesLeft) const {
  if (r.shapeEnd < 0) return Goes(r, left, notesLeft);
  // The mark stays while one of the shape's ends stands here.
  const ShapeEnd& e = shapes_[static_cast<size_t>(r.shapeEnd)];
  return (!e.start || TakesEnd(left, e.shape, e.startNote)) && (!e.end || TakesEnd(left, e.shape, e.endNote));
}

void EntryRecords::Erase(const EntryShare& left, std::span<const int16_t> notesLeft) const {
  for (const Record& r : records_)
    if (r.shown && Leaves(r, left, notesLeft)) EraseOne(KindOf(r.kind), entry_, r.bytes);
}

void EntryRecords::KeepFlagsOfWhatStays(EXENTRY& entry, const EntryShare& left,
                                        std::span<const int16_t> notesLeft) const {
  uint32_t gone = 0;
  uint32_t stays = 0;
  uint16_t gone2 = 0;
  uint16_t stays2 = 0;
  for (const Record& r : records_) {
    if (!r.shown) continue;
    const bool goes = Leaves(r, left, notesLeft);
    const EntryRecordKind& kind = KindOf(r.kind);
    (goes ? gone : stays) |= FlagTaken(kind);
    (goes ? gone2 : stays2) |= kind.flag2;
  }
  entry.flags &= ~(gone & ~stays);
  entry.flags2 = static_cast<uint16_t>(entry.flags2 & ~(gone2 & ~stays2));
}

void DropRecordsOfNotesGone(EXENTRY& entry, const EntryRecordKindsHeld* kindsHeld) {
  const int32_t number = entry.entryNumber;
  if (number <= 0) return;
  std::array<int16_t, kMaxNotesPerEntry> held{};
  const int count = (entry.flags & kEntryHasNotes) != 0 ? std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry) : 0;
  for (int n = 0; n < count; ++n) held[static_cast<size_t>(n)] = entry.notes[n].noteID;
  const std::span<const int16_t> ids(held.data(), static_cast<size_t>(count));
  if (kindsHeld == nullptr || kindsHeld->AnyNamingNotes()) {
    EraseNoteRecords(number, [ids](int16_t id) { return !Contains(ids, id); }, kDropped, kindsHeld);
    if (kindsHeld == nullptr || kindsHeld->Holds(kShapeMarkKind))
      UnnameNotesGone(number, [ids](int16_t id) { return Contains(ids, id); });
  }
  if (count > 0) return;
  // The note details' flag also announces a changed size of the entry.
  constexpr uint32_t kNotesOwn = [] {
    uint32_t flags = 0;
    for (const EntryRecordKind& kind : kKinds)
      if (kind.goes == WithTheNote) flags |= FlagTaken(kind);
    return flags;
  }();
  EDTEntrySize size{};
  const bool sized = (entry.flags & kEntryHasNoteDetails) != 0 &&
                     fx_loadentrydetail(kTagEntrySize, number, 0, &size, static_cast<int>(sizeof size));
  entry.flags &= ~(sized ? kNotesOwn & ~kEntryHasNoteDetails : kNotesOwn);
}

void HandOverNote(const EXENTRY& from, int16_t fromNote, EXENTRY& to, int16_t toNote) {
  const int32_t source = from.entryNumber;
  const int32_t target = to.entryNumber;
  if (target <= 0 || source == target) return;
  // The notes the entry held are gone, with their records and the shape
  // ends that named them.
  EraseNoteRecords(target, [](int16_t) { return true; }, kDropped);
  UnnameNotesGone(target, [](int16_t) { return false; });
  if (source <= 0 || fromNote == 0) return;

  // The note's own records, those its entry's flags show, go with it.
  EraseNoteRecords(
      source, [fromNote](int16_t id) { return id == fromNote; },
      [&](const EntryRecordKind& kind, std::vector<uint8_t>& bytes) {
        const bool shown = kind.flag == 0 || (from.flags & kind.flag) != 0;
        if (!shown || bytes.size() < sizeof toNote) return;
        std::memcpy(bytes.data(), &toNote, sizeof toNote);
        Append(kind, target, bytes);
        to.flags |= FlagTaken(kind);
      });

  // The ends of shapes that name it move to the note there; an entry mark
  // goes where none of its shape's ends stays.
  EDTSmartShapeEntMarkNative mark{};
  for (int inci = 0, guard = 0;
       guard < kMostRecordsOfAKind &&
       fx_loadentrydetail(kTagSmartShapeEntMark, source, inci, &mark, static_cast<int>(sizeof mark));
       ++guard) {
    const int number = ShapeNumberOf(mark);
    EDTSmartShapeNative shape{};
    bool moved = false;
    if (fx_loadsmartshape(number, shape) && IsEntryAttached(shape)) {
      if (shape.start.endPoint.GetEntryNum() == source && shape.startNoteID == fromNote) {
        shape.start.endPoint.position = target;
        shape.startNoteID = toNote;
        moved = true;
      }
      if (shape.end.endPoint.GetEntryNum() == source && shape.endNoteID == fromNote) {
        shape.end.endPoint.position = target;
        shape.endNoteID = toNote;
        moved = true;
      }
    }
    if (!moved) {
      ++inci;
      continue;
    }
    fx_savesmartshape(number, shape);
    if (!MarksShape(target, number)) {
      int at = kNewInci;
      fx_createentrydetail(kTagSmartShapeEntMark, static_cast<uint32_t>(target), at, &mark,
                           static_cast<int>(sizeof mark), kVersionCurrent);
    }
    to.flags2 |= kEntry2HasSmartShapes;
    const bool stays = shape.start.endPoint.GetEntryNum() == source || shape.end.endPoint.GetEntryNum() == source;
    if (stays || !fx_deleteentrydetail(kTagSmartShapeEntMark, source, inci)) ++inci;
  }
}
