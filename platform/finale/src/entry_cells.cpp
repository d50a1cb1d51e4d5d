#include "entry_cells.h"

#include "entry_shapes.h"
#include "voice_clock.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include <score_document.h>

#include "chord_order.h"

namespace finale_standin::detail {
namespace {

// The flag-to-tag table: the detail records an entry's flags announce. The
// tie-alteration flag keeps no record back: an entry that leaves takes its
// ties' records whatever it says.
struct AnnouncingFlag {
  uint32_t flag;    // in the entry's flag word, or 0
  uint16_t flag2;   // in its second flag word, or 0
  EXTAG tags[6];    // the tags it announces; 0 ends the list
};
constexpr AnnouncingFlag kAnnouncingFlags[] = {
    {kEntryHasNoteDetails, 0, {kTagNoteheadMods, kTagAccidentalMods}},
    {kEntryHasArticulations, 0, {kTagArticulationAssign}},
    {kEntryHasLyrics, 0, {kTagVerseAssign, kTagSectionAssign, kTagChorusAssign, kTagLyricEntryDetail}},
    {kEntryHasTuplets, 0, {kTagTuplet}},
    {kEntryHasPerformanceData, 0, {kTagPerformanceData}},
    {kEntryHasBeamExtension, 0, {kTagBeamExtensionDown, kTagBeamExtensionUp}},
    {kEntryHasSecBeamBreaks, 0, {kTagSecBeamBreak}},
    {kEntryHasStemDetails, 0,
     {kTagStemUpCustom, kTagStemDownCustom, kTagStemAlteration, kTagStemLengths, kTagBeamAlterationUp,
      kTagBeamAlterationDown}},
    {0, kEntry2HasSmartShapes, {kTagSmartShapeEntMark}},
};

// Room for an entry's tuplets taken at once: two that start together, and one
// more.
constexpr size_t kUsualTupletsOfAnEntry = 3;

int32_t TimeTaken(const EXENTRY& e) { return e.actualDuration > 0 ? e.actualDuration : 0; }

TupletTime TimeOf(const EDTTuplet2005& t) {
  return {int64_t{t.count} * t.unit, int64_t{t.inTheTimeOf} * t.referenceUnit};
}

// Each entry's actual duration as the measure clock times it from the
// notated durations and the tuplets that start on the entries (EntryTuplets).
void DeriveActualDurations(const RecordStore& records, std::vector<EXENTRY>& entries) {
  // A document without tuplets has none to look for at each entry.
  if (!records.HoldsAny(kTagTuplet)) {
    for (EXENTRY& e : entries) e.actualDuration = (e.flags & kEntryGraceNote) != 0 ? 0 : e.duration;
    return;
  }
  MeasureClock clock;
  std::vector<EDTTuplet2005> tuplets;
  for (EXENTRY& e : entries) {
    EntryTuplets(records, e.entryNumber, tuplets);
    e.actualDuration = clock.Place((e.flags & kEntryVoice2) != 0, (e.flags & kEntryGraceNote) != 0, e.duration,
                                   tuplets, TimeOf)
                           .duration;
  }
}

// Writes the previous/next links of the entries of a cell (its numbers in
// frame order) whose order changed; a link record already holding its links
// (and all 52 bytes) is left as it is.
void Relink(DocumentData& data, const std::vector<int32_t>& numbers) {
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int32_t previous = i > 0 ? numbers[i - 1] : 0;
    const int32_t next = i + 1 < numbers.size() ? numbers[i + 1] : 0;
    data.records.SetLinks(numbers[i], previous, next);
  }
}

// Calls visit(id) for the ID each note-detail record of an entry names
// (kNoteDetailTags).
template <typename Visit>
void EachNamedNote(const RecordStore& records, int32_t entryNumber, Visit visit) {
  for (const EXTAG tag : kNoteDetailTags)
    records.ForEachEntryDetailOf(tag, entryNumber, [&visit](RecordBytes bytes) {
      int16_t id = 0;
      if (bytes.size() < sizeof id) return;
      std::memcpy(&id, bytes.data(), sizeof id);
      visit(id);
    });
}

// Whether note `n` of the entry is new: ID 0, or the ID of an earlier note.
inline bool IsNewNote(const EXENTRY& e, int n) {
  const int16_t id = e.notes[n].noteID;
  return id <= 0 || std::any_of(e.notes, e.notes + n, [id](const EXNOTE& earlier) { return earlier.noteID == id; });
}

// Raises `highest` past the IDs the entry's note-detail records name, for
// its new notes from note `from` on. Where one past it could pass the
// largest ID, numbers them itself, each the lowest ID that no other note of
// the entry holds and no record names, and answers false.
bool PassNamedNotes(EXENTRY& e, int from, const RecordStore& records, int16_t& highest) {
  EachNamedNote(records, e.entryNumber, [&highest](int16_t named) { highest = std::max(highest, named); });
  if (highest <= std::numeric_limits<int16_t>::max() - kMaxNotesPerEntry) return true;
  const int count = e.noteCount;
  for (int n = from; n < count; ++n) {
    if (!IsNewNote(e, n)) continue;
    std::bitset<size_t{1} << 15> used;
    const auto use = [&used](int16_t id) {
      if (id > 0) used.set(static_cast<size_t>(id));
    };
    for (int other = 0; other < count; ++other)
      if (other != n) use(e.notes[other].noteID);
    EachNamedNote(records, e.entryNumber, use);
    int16_t free = 1;
    while (free < std::numeric_limits<int16_t>::max() && used.test(static_cast<size_t>(free))) ++free;
    e.notes[n].noteID = free;
  }
  return false;
}

// Gives each new note of the entry (IsNewNote) an ID, in the frame's order:
// one past the highest ID its notes hold and, when a frame is saved
// (`records`), its note-detail records name, so that a record of a note that
// left the entry never comes back on a new one (where that could pass the
// largest ID, the lowest free one). Only an entry that gets a new note looks
// at its records. A document being built (null) numbers its notes from 1:
// its records come after its music.
void NumberNotes(EXENTRY& e, const RecordStore* records) {
  int16_t highest = 0;
  for (int n = 0; n < e.noteCount; ++n) {
    const int16_t id = e.notes[n].noteID;
    highest = std::max(highest, id);
  }
  for (int n = 0; n < e.noteCount; ++n) {
    if (!IsNewNote(e, n)) continue;
    if (records != nullptr) [[unlikely]] {
      if (!PassNamedNotes(e, n, *records, highest)) return;
      records = nullptr;  // read once
    }
    e.notes[n].noteID = ++highest;
  }
}

// An entry's notes lowest first, by the rule score documents read a chord by
// (chord_order.h), in the measure's key; each note keeps its ID, so that the
// detail records of a note (keyed by its ID) stay with it. A rest's note
// records are left as they are.
void PutNotesLowestFirst(EXENTRY& e, uint16_t key) {
  const int count = e.noteCount;  // 0..12: StoreCell refuses other counts
  if ((e.flags & kEntryHasNotes) == 0 || count < 2) return;
  struct Placed {
    scoredoc::Pitch pitch;
    EXNOTE note;
  };
  std::array<Placed, kMaxNotesPerEntry> placed;
  for (int n = 0; n < count; ++n) {
    const EXNOTE& note = e.notes[n];
    placed[static_cast<size_t>(n)] = {scoredoc::PitchFromHost({note.displacement, note.alteration}, key), note};
  }
  scoredoc::detail::PutLowestFirst(placed.data(), static_cast<size_t>(count),
                                   [](const Placed& p) -> const scoredoc::Pitch& { return p.pitch; });
  for (int n = 0; n < count; ++n) e.notes[n] = placed[static_cast<size_t>(n)].note;
}

// The entry numbers a frame has given out so far: a short list searched in
// place, a set once the frame is long.
class GivenNumbersSoFar {
 public:
  bool Contains(int32_t number) const {
    return many_.empty() ? std::find(few_.begin(), few_.begin() + fewCount_, number) != few_.begin() + fewCount_
                         : many_.count(number) > 0;
  }
  void Add(int32_t number) {
    if (!many_.empty() || fewCount_ == kFew) {
      if (many_.empty()) many_.insert(few_.begin(), few_.end());
      many_.insert(number);
    } else {
      few_[fewCount_++] = number;
    }
  }

 private:
  static constexpr size_t kFew = 32;
  std::array<int32_t, kFew> few_;
  size_t fewCount_ = 0;
  std::unordered_set<int32_t> many_;
};

}  // namespace

void EntryTuplets(const RecordStore& records, int32_t entryNumber, std::vector<EDTTuplet2005>& out) {
  out.clear();
  EDataID key{};
  key.entryDetail.entryNumber = entryNumber;
  for (int16_t inci = 0; inci < INT16_MAX; ++inci) {
    key.entryDetail.inci = inci;
    const auto bytes = records.Find(kTagTuplet, DecodeKey(KeyShape::EntryDetail, key));
    if (!bytes) break;
    EDTTuplet2005 tuplet{};
    std::memcpy(&tuplet, bytes->data(), std::min(bytes->size(), sizeof tuplet));
    if (tuplet.count > 0 && tuplet.unit > 0 && tuplet.inTheTimeOf > 0 && tuplet.referenceUnit > 0) {
      if (out.capacity() == 0) out.reserve(kUsualTupletsOfAnEntry);
      out.push_back(tuplet);
    }
  }
  NestOutermostFirst(out, [](const EDTTuplet2005& t) { return TimeOf(t).time; });
}

// Summed in 64 bits: raw tuplets may give a measure's entries durations
// whose sum no 32-bit time holds; the positions stop at the largest time.
void ComputePositions(std::vector<EXENTRY>& entries) {
  constexpr int64_t kLatest = std::numeric_limits<int32_t>::max();
  int64_t voiceOne = 0;
  int64_t voiceTwo = 0;
  for (EXENTRY& e : entries) {
    if (e.flags & kEntryVoice2) {
      e.position = static_cast<int32_t>(std::min(voiceTwo, kLatest));
      voiceTwo += TimeTaken(e);
    } else {
      e.position = static_cast<int32_t>(std::min(voiceOne, kLatest));
      voiceTwo = voiceOne;
      voiceOne += TimeTaken(e);
    }
  }
}

int32_t VoiceOneDuration(const EXENTRY* entries, int count) {
  int64_t total = 0;
  for (int i = 0; i < count; ++i)
    if (!(entries[i].flags & kEntryVoice2)) total += TimeTaken(entries[i]);
  return static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

bool AnnouncedDetail(EXTAG tag, uint32_t flags, uint16_t flags2) {
  for (const AnnouncingFlag& a : kAnnouncingFlags)
    for (EXTAG t : a.tags)
      if (t == tag) return (flags & a.flag) != 0 || (flags2 & a.flag2) != 0;
  return true;
}

bool StoreCell(DocumentData& data, const CellKey& cell, std::vector<EXENTRY>& entries, GivenNumbers given,
               const std::map<int32_t, EXENTRY>* deleted, ChordOrder chords) {
  for (const EXENTRY& e : entries)
    if (e.noteCount < 0 || e.noteCount > kMaxNotesPerEntry) return false;

  EntryPool& pool = data.pool;
  const std::vector<int32_t> before = pool.Cell(cell);
  int32_t nextNumber = pool.NextNumber();
  std::set<CellKey> touched;
  GivenNumbersSoFar kept;
  for (EXENTRY& e : entries) {
    // Fields of packed host records are copied out before use: a reference to
    // one may be misaligned.
    int32_t number = e.entryNumber;
    // 0, a number seen earlier in this frame, or (when saving a frame) one never
    // handed out: a new entry. Every number kept so far is below nextNumber,
    // so a given number at or above it is new to this frame.
    if (number > 0 && number >= nextNumber && given == GivenNumbers::Keep)
      nextNumber = number + 1;
    else if (number <= 0 || number >= nextNumber || kept.Contains(number))
      number = nextNumber++;
    e.entryNumber = number;
    kept.Add(number);
    NumberNotes(e, given == GivenNumbers::Renumber ? &data.records : nullptr);
    // An entry that lived in another cell moves here.
    const std::optional<CellKey> from = pool.CellOf(number);
    if (from && *from != cell) {
      pool.Drop(number);
      touched.insert(*from);
      // A copy Finale's paste made is known by the measure that holds it.
      if (const PastedCopy* copy = data.AsCopy(number); copy != nullptr && copy->measure != cell.measure) {
        PastedCopy moved = *copy;
        moved.measure = cell.measure;
        data.SetCopy(number, std::move(moved));
      }
    }
  }
  pool.SetNextNumber(nextNumber);
  // Each note has its ID (given in the frame's order) before the chord is
  // put in order.
  if (chords == ChordOrder::PutLowestFirst) {
    const uint16_t key = data.Key(cell.measure).value_or(0);
    for (EXENTRY& e : entries) PutNotesLowestFirst(e, key);
  }
  // A saved frame's actual durations follow from its notated durations and
  // tuplets; a document being built keeps the durations it was given.
  if (given == GivenNumbers::Renumber) DeriveActualDurations(data.records, entries);
  ComputePositions(entries);

  // Entries that leave the document go with their 'eteE' record, the smart
  // shapes attached to them and the details their flags announce.
  // (The cell still holds them: it changes below.) A document without a
  // mark of a shape has no shape on an entry to look for: asked once, where
  // an entry leaves.
  std::optional<bool> shapeMarks;
  for (const int32_t number : before) {
    if (kept.Contains(number)) continue;
    uint32_t flags = 0;
    uint16_t flags2 = 0;
    const auto found = deleted != nullptr ? deleted->find(number) : std::map<int32_t, EXENTRY>::const_iterator{};
    if (deleted != nullptr && found != deleted->end()) {
      flags = found->second.flags;
      flags2 = found->second.flags2;
    } else if (const std::optional<HeldEntry> gone = pool.Find(number)) {
      flags = gone->entry.flags;
      flags2 = gone->entry.flags2;
    }
    data.records.Erase(kTagEntry, {number, 0, 0});
    if (!shapeMarks) shapeMarks = data.records.HoldsAny(kTagSmartShapeEntMark);
    if (*shapeMarks) NoteShapesOf(data, number);
    if (data.AsCopy(number) != nullptr) data.copiesGone.push_back(number);
    data.records.EraseEntryDetails(number, [flags, flags2](EXTAG tag) { return AnnouncedDetail(tag, flags, flags2); });
  }

  pool.SetEntries(cell, entries);
  // The links change only where the order did.
  bool sameOrder = entries.size() == before.size();
  for (size_t i = 0; sameOrder && i < entries.size(); ++i) sameOrder = entries[i].entryNumber == before[i];
  if (!sameOrder) {
    // As Relink links them, read from the entries themselves (a cell of a
    // score being opened needs no list of its numbers on the heap).
    for (size_t i = 0; i < entries.size(); ++i) {
      const int32_t previous = i > 0 ? entries[i - 1].entryNumber : 0;
      const int32_t next = i + 1 < entries.size() ? entries[i + 1].entryNumber : 0;
      data.records.SetLinks(entries[i].entryNumber, previous, next);
    }
  }
  for (const CellKey& other : touched) Relink(data, pool.Cell(other));
  // Outside an edit block, the shapes of the entries gone go at once, and
  // the copies gone are forgotten.
  if ((shapeMarks.value_or(false) || !data.copiesGone.empty()) && !data.ChangesRecorded())
    EraseShapesOfEntriesGone(data);
  return true;
}

std::vector<EXENTRY> LoadCell(const DocumentData& data, const CellKey& cell) { return data.pool.Entries(cell); }

void RetimeCell(DocumentData& data, const CellKey& cell) {
  std::vector<EXENTRY> entries = data.pool.Entries(cell);
  DeriveActualDurations(data.records, entries);
  ComputePositions(entries);
  data.pool.SetEntries(cell, entries);
}

bool IsNoteDetailTag(EXTAG tag) {
  return std::find(std::begin(kNoteDetailTags), std::end(kNoteDetailTags), tag) != std::end(kNoteDetailTags);
}

}  // namespace finale_standin::detail
