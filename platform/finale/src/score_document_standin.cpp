// Score documents in the stand-in Finale: installing a document as an open
// document, and capturing the current document as a score document.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include <finale_standin.h>
#include <win_standin.h>

#include "entry_cells.h"
#include "music_notation_reading.h"
#include "packed_music.h"
#include "record_key.h"
#include "score_document.h"
#include "score_document_reading.h"
#include "standin_state.h"
#include "score_document_expressions.h"
#include "score_document_lyrics.h"
#include "score_document_measure_texts.h"
#include "score_document_shapes.h"

namespace scoredoc {

namespace fs = finale_standin;

namespace {

constexpr int kLayerCount = 4;
constexpr uint16_t kTupletShown = 0x24B0;  // number and bracket shown, as a new tuplet
constexpr std::size_t kEntryPreviousOffset = offsetof(EDTEntry, previous);
constexpr std::size_t kEntryNextOffset = offsetof(EDTEntry, next);

// ---- Text --------------------------------------------------------------------
// Titles and staff names are UTF-8 in documents and UTF-16 in Finale.
std::u16string Utf16(const std::string& s) { return win_standin::Widen(s, CP_UTF8); }

std::string Utf8(const std::u16string& s) { return win_standin::Narrow(s, CP_UTF8); }

// ---- Entries -----------------------------------------------------------------
// The flags an entry carries when it is exactly what its notation says.
uint32_t UsualFlags(const MusicEntry& e) {
  uint32_t flags = kEntryLegal | (e.IsRest() ? kEntryFloatingRest : kEntryHasNotes);
  if (e.voice2) flags |= kEntryVoice2;
  if (e.launchesVoice2) flags |= kEntryVoice2Launch;
  if (!e.tuplets.empty()) flags |= kEntryHasTuplets;
  return flags;
}

std::string CellPlace(int staff, int measure, int layer) {
  return "staff " + std::to_string(staff) + ", measure " + std::to_string(measure) + ", layer " +
         std::to_string(layer);
}

// The usual flags never hold the grace note's: its extra flags tell.
bool IsGrace(const MusicEntry& m) { return (m.extraFlags & kEntryGraceNote) != 0; }

// Timings of the entries into `out` (its storage reused); grace notes take
// no time.
void HostTimings(const MeasureMusic& music, std::vector<EntryTiming>& out) {
  if (std::none_of(music.begin(), music.end(), IsGrace)) {
    CalcEntryTimingsInto(music, out);
    return;
  }
  MeasureMusic timed;
  for (const MusicEntry& m : music) {
    if (!IsGrace(m)) timed.push_back(m);
  }
  std::vector<EntryTiming> timedTimings = CalcEntryTimings(timed);
  out.clear();
  std::size_t k = 0;
  for (const MusicEntry& m : music) {
    if (IsGrace(m)) {
      out.push_back({k < timedTimings.size() ? timedTimings[k].position : 0, 0});
    } else {
      out.push_back(timedTimings[k++]);
    }
  }
}

// The entries of a cell as the host keeps them, into `out`; `timings` is
// room for their timings. Both keep their storage from cell to cell.
void ToHostEntries(const MeasureMusic& music, const detail::KeyPitches& keys, int staff, int measure, int layer,
                   std::vector<EntryTiming>& timings, std::vector<EXENTRY>& out) {
  HostTimings(music, timings);
  out.clear();
  for (std::size_t i = 0; i < music.size(); ++i) {
    const MusicEntry& m = music[i];
    if (m.duration > INT16_MAX) {
      throw DocumentError(CellPlace(staff, measure, layer) + ": a duration of " + std::to_string(m.duration) +
                          " EDU is longer than an entry can hold (32767)");
    }
    EXENTRY& e = out.emplace_back();
    e.duration = static_cast<int16_t>(m.duration);
    e.position = timings[i].position;
    e.actualDuration = timings[i].actualDuration;
    e.flags = UsualFlags(m) ^ m.extraFlags;
    // An entry holds at most 12 notes (the notation reads no more; a
    // document built otherwise is refused as the stand-in refuses it).
    if (m.notes.size() > static_cast<std::size_t>(kMaxNotesPerEntry))
      throw std::logic_error("stand-in: an entry with more than 12 notes");
    e.noteCount = static_cast<int16_t>(m.notes.size());
    for (std::size_t n = 0; n < m.notes.size(); ++n) {
      HostPitch hp = keys.ToHost(m.notes[n].pitch);
      e.notes[n].displacement = static_cast<int16_t>(hp.displacement);
      e.notes[n].alteration = static_cast<int16_t>(hp.alteration);
      e.notes[n].flags = m.notes[n].extraFlags | (m.notes[n].tied ? kNoteTiedForward : 0);
    }
  }
}

std::vector<uint8_t> TupletBytes(const Tuplet& t) {
  EDTTuplet2005 rec{};
  rec.count = static_cast<int16_t>(t.count);
  rec.unit = static_cast<int16_t>(t.unit);
  rec.inTheTimeOf = static_cast<int16_t>(t.refCount);
  rec.referenceUnit = static_cast<int16_t>(t.refUnit);
  rec.flags = kTupletShown;
  const auto* p = reinterpret_cast<const uint8_t*>(&rec);
  return {p, p + sizeof rec};
}

// The tuplets of an entry as Finale nests them, the outermost first
// (fs::detail::EntryTuplets); a record with a count or unit that is not
// positive is no tuplet the notation can show and stays a raw record.
std::vector<Tuplet> ReadTuplets(int32_t entryNumber) {
  std::vector<EDTTuplet2005> records;
  fs::detail::EntryTuplets(fs::detail::Current().data.records, entryNumber, records);
  std::vector<Tuplet> tuplets;
  tuplets.reserve(records.size());
  for (const EDTTuplet2005& rec : records)
    tuplets.push_back(Tuplet{rec.count, rec.unit, rec.inTheTimeOf, rec.referenceUnit});
  return tuplets;
}

MeasureMusic FromHostEntries(const std::vector<EXENTRY>& entries, uint16_t key) {
  MeasureMusic out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const EXENTRY& e = entries[i];
    MusicEntry m;
    m.duration = e.duration;
    // A rest holds no notes, whatever records it carries.
    const int count = (e.flags & kEntryHasNotes) != 0 ? std::clamp<int>(e.noteCount, 0, kMaxNotesPerEntry) : 0;
    for (int n = 0; n < count; ++n) {
      Note note;
      note.pitch = PitchFromHost({e.notes[n].displacement, e.notes[n].alteration}, key);
      uint32_t flags = e.notes[n].flags;
      note.tied = (flags & kNoteTiedForward) != 0;
      note.extraFlags = flags & ~kNoteTiedForward;
      m.notes.push_back(note);
    }
    m.voice2 = (e.flags & kEntryVoice2) != 0;
    m.launchesVoice2 = !m.voice2 && (e.flags & kEntryVoice2Launch) != 0 && i + 1 < entries.size() &&
                       (entries[i + 1].flags & kEntryVoice2) != 0;
    m.tuplets = ReadTuplets(e.entryNumber);
    m.extraFlags = e.flags ^ UsualFlags(m);
    out.push_back(std::move(m));
  }
  return out;
}

// ---- Records -------------------------------------------------------------------
EDataID HostKey(const RawRecord& r) {
  switch (r.shape) {
    case KeyShape::kOther:
      return fs::OtherKey(static_cast<uint16_t>(r.cmper), static_cast<int16_t>(r.inci));
    case KeyShape::kDetail:
      return fs::DetailKey(static_cast<uint16_t>(r.cmper), static_cast<uint16_t>(r.cmper2),
                           static_cast<int16_t>(r.inci));
    case KeyShape::kEntryDetail:
      return fs::EntryDetailKey(r.cmper, static_cast<int16_t>(r.inci));
    case KeyShape::kGlobal:
      return fs::GlobalKey(static_cast<uint16_t>(r.cmper));
    case KeyShape::kEntry:
      return fs::EntryKey(r.cmper);
    case KeyShape::kStaffSpecAt:
      return fs::StaffSpecAtKey(static_cast<int16_t>(r.cmper), static_cast<int16_t>(r.cmper2), r.inci);
  }
  return fs::OtherKey(0);
}

// Entry numbers as InstallScoreDocument hands them out; null = keep as stored.
using detail::Renumbering;

// Note IDs as InstallScoreDocument hands them out: the notes of an entry
// 1, 2, 3 ... lowest first. For each entry (by its number as stored) whose
// notes hold other IDs: each note's ID and the one it gets.
using NoteRenumbering = std::map<int32_t, std::vector<std::pair<int16_t, int16_t>>>;

// The ID the note `id` of an entry (by its number as stored) gets; nothing
// when the entry's notes keep their IDs or none of them holds it.
std::optional<int16_t> GivenNoteId(const NoteRenumbering& noteIds, int32_t entry, int16_t id) {
  const auto ids = noteIds.find(entry);
  if (ids == noteIds.end()) return std::nullopt;
  for (const auto& [held, given] : ids->second)
    if (held == id) return given;
  return std::nullopt;
}

// The notes of each entry as InstallScoreDocument numbers the entries: by
// the number an entry gets (1, 2, 3 ...), how many notes it opens with (0 for
// a rest).
using NoteCounts = std::vector<uint8_t>;

// The ID that the note `id` of an entry (by its number as stored and the
// one it gets) has once the document is opened again; nothing when the
// entry opens with no note of that ID (its note is gone; a rest holds none).
std::optional<int16_t> IdOnOpening(int16_t id, int32_t stored, int32_t given, const NoteRenumbering& noteIds,
                                   const NoteCounts& counts) {
  if (noteIds.count(stored) != 0) return GivenNoteId(noteIds, stored, id);
  const int notes = given > 0 && static_cast<size_t>(given) < counts.size() ? counts[static_cast<size_t>(given)] : 0;
  if (id >= 1 && id <= notes) return id;
  return std::nullopt;
}

// Whether a note detail record under an entry (by its number as stored and
// the one it gets) names a note the entry opens with.
bool NamesANoteOfItsEntry(const std::vector<uint8_t>& bytes, int32_t stored, int32_t given,
                          const NoteRenumbering& noteIds, const NoteCounts& counts) {
  int16_t id = 0;
  if (bytes.size() < sizeof id) return false;
  std::memcpy(&id, bytes.data(), sizeof id);
  return IdOnOpening(id, stored, given, noteIds, counts).has_value();
}

// A note detail record's ID (at byte 0) becomes the one its note gets.
void RenumberNoteDetail(std::vector<uint8_t>& bytes, const NoteRenumbering& noteIds, int32_t entry) {
  int16_t id = 0;
  if (bytes.size() < sizeof id) return;
  std::memcpy(&id, bytes.data(), sizeof id);
  if (const auto given = GivenNoteId(noteIds, entry, id)) std::memcpy(bytes.data(), &*given, sizeof id);
}

// With the entries' numbering and their notes: each record as the document
// opened again holds it, its entries and notes named by the numbers and IDs
// they get there.
std::optional<RawRecord> FromHostRecord(const fs::Record& rec, const Renumbering* renumber,
                                        const NoteRenumbering* noteIds = nullptr,
                                        const NoteCounts* noteCounts = nullptr) {
  RawRecord r;
  r.tag = rec.tag;
  r.shape = KeyShapeOfTag(rec.tag);
  r.bytes = rec.bytes;
  const EDataID& k = rec.key;
  auto entry = [&](int32_t number) -> std::optional<int32_t> {
    if (renumber == nullptr) return number;
    auto it = renumber->find(number);
    if (it == renumber->end()) return std::nullopt;  // an entry in no cell: not kept
    return it->second;
  };
  switch (r.shape) {
    case KeyShape::kOther:
      r.cmper = k.other.cmper;
      r.inci = k.other.inci;
      // An entry-attached smart shape names its entries, and a note of each:
      // an end whose ID names no note of its entry names none (0), so that
      // it never comes back on another note.
      if (rec.tag == kTagSmartShape) {
        if (renumber != nullptr && noteIds != nullptr && noteCounts != nullptr)
          detail::RenameShapeNotes(r.bytes, [&](int32_t number, int16_t id) -> std::optional<int16_t> {
            const auto given = renumber->find(number);
            if (id == 0 || given == renumber->end()) return std::nullopt;
            return IdOnOpening(id, number, given->second, *noteIds, *noteCounts).value_or(int16_t{0});
          });
        detail::RenumberShapeEntries(r.bytes, entry);
      }
      break;
    case KeyShape::kDetail:
      r.cmper = k.detail.cmper1;
      r.cmper2 = k.detail.cmper2;
      r.inci = k.detail.inci;
      break;
    case KeyShape::kEntryDetail: {
      auto n = entry(k.entryDetail.entryNumber);
      if (!n) return std::nullopt;
      r.cmper = *n;
      r.inci = k.entryDetail.inci;
      if (noteIds != nullptr && fs::detail::IsNoteDetailTag(rec.tag))
        RenumberNoteDetail(r.bytes, *noteIds, k.entryDetail.entryNumber);
      break;
    }
    case KeyShape::kGlobal:
      r.cmper = k.global.item;
      break;
    case KeyShape::kEntry: {
      auto n = entry(k.entry.entryNumber);
      if (!n) return std::nullopt;
      r.cmper = *n;
      // The links name entries too.
      for (std::size_t offset : {kEntryPreviousOffset, kEntryNextOffset}) {
        if (r.bytes.size() < offset + sizeof(int32_t)) continue;
        int32_t linked = 0;
        std::memcpy(&linked, r.bytes.data() + offset, sizeof linked);
        if (linked == 0) continue;
        auto m = entry(linked);
        if (m) std::memcpy(r.bytes.data() + offset, &*m, sizeof linked);
      }
      break;
    }
    case KeyShape::kStaffSpecAt:
      r.cmper = k.staffSpecAt.staff;
      r.cmper2 = k.staffSpecAt.measure;
      r.inci = k.staffSpecAt.position;
      break;
  }
  return r;
}

// Whether the record of the tag at `key` belongs to an entry that no cell
// holds: its link record ('eteE') or a detail record (of an entry-detail
// tag: a tuplet, an articulation, a mark of a smart shape ...), whatever the
// flags its entry had. A save leaves it out (CurrentRecords) and an opening
// drops it (DropRecordsOfEntriesGone), as it would come back on whichever
// entry takes that number later: a new entry's links are written into the
// link record its number holds, its other bytes kept. The records of an
// entry in a cell stay, the details its flags do not announce too.
bool RecordOfEntryGone(EXTAG tag, const EDataID& key, const detail::EntryHeld& held) {
  switch (fs::detail::KeyShapeOf(tag)) {
    case fs::detail::KeyShape::Entry: return !held(key.entry.entryNumber);
    case fs::detail::KeyShape::EntryDetail: return !held(key.entryDetail.entryNumber);
    default: return false;
  }
}

// Opening, once every record is written: the raw records of the document
// that RecordOfEntryGone names go, silently, as the save leaves them out.
// Only raw records can key a record by an entry no cell holds: the readable
// part writes those of its own entries.
void DropRecordsOfEntriesGone(const std::vector<RawRecord>& records) {
  fs::detail::DocumentData& data = fs::detail::Current().data;
  const detail::EntryHeld held = [&data](int32_t entry) { return data.pool.CellOf(entry).has_value(); };
  for (const RawRecord& r : records) {
    const EDataID key = HostKey(r);
    if (RecordOfEntryGone(r.tag, key, held)) fs::DeleteRecord(r.tag, key);
  }
}

// With the entries' numbering and their notes: a note's detail record whose
// ID names no note its entry opens with (the note is gone; a rest names none)
// is left out, so that it never comes back on another note; so are the
// link and detail records of an entry no cell holds (RecordOfEntryGone),
// and a smart shape attached to an entry no cell holds, with its center
// shapes and every assignment and entry mark naming it, as an entry that
// leaves a cell takes its shapes (either would come back on whichever entry
// opens under that number). The records after one left out in its list
// close the gap, as Finale closes it.
std::vector<RawRecord> CurrentRecords(const Renumbering* renumber, const NoteRenumbering* noteIds = nullptr,
                                      const NoteCounts* noteCounts = nullptr) {
  std::vector<RawRecord> out;
  const std::vector<fs::Record> records = fs::AllRecords();
  const detail::EntryHeld held = [renumber](int32_t entry) { return renumber->contains(entry); };
  const std::set<int> shapesGone =
      renumber != nullptr ? detail::ShapesOnEntriesGone(records, held) : std::set<int>{};
  EXTAG listTag = 0;  // the list of a tag and entry (or cmper) being walked, and the records it left out so far
  int64_t list = 0;
  int16_t leftOut = 0;
  for (const fs::Record& rec : records) {
    if (renumber != nullptr && RecordOfEntryGone(rec.tag, rec.key, held)) continue;
    auto r = FromHostRecord(rec, renumber, noteIds, noteCounts);
    if (!r) continue;
    const bool noteDetail = noteIds != nullptr && noteCounts != nullptr && fs::detail::IsNoteDetailTag(rec.tag);
    const bool shapeMark =
        !shapesGone.empty() && (rec.tag == kTagSmartShapeMeasMark || rec.tag == kTagSmartShapeEntMark);
    if (noteDetail || shapeMark) {
      const int64_t stored = noteDetail || rec.tag == kTagSmartShapeEntMark ? int64_t{rec.key.entryDetail.entryNumber}
                                                                           : int64_t{rec.key.other.cmper};
      if (rec.tag != listTag || stored != list) {
        listTag = rec.tag;
        list = stored;
        leftOut = 0;
      }
      const bool kept = noteDetail ? NamesANoteOfItsEntry(rec.bytes, rec.key.entryDetail.entryNumber, r->cmper,
                                                          *noteIds, *noteCounts)
                                   : !detail::ShapeRecordGone(rec, shapesGone);
      if (!kept) {
        ++leftOut;
        continue;
      }
      r->inci -= leftOut;
    } else if (detail::ShapeRecordGone(rec, shapesGone)) {
      continue;
    }
    out.push_back(std::move(*r));
  }
  return out;
}

// ---- Readable part -------------------------------------------------------------
// The music of one staff's cells, as the installer asks for it: staff by
// staff, then measure by measure and layer by layer.
class StaffCells {
 public:
  virtual ~StaffCells() = default;
  // The next staff; its measures 1..`measures` are asked for next.
  virtual void Start(int staff, int measures) = 0;
  // The music of a measure and layer (1..4) of that staff; null when none is
  // written. Valid until the next call.
  virtual const MeasureMusic* Cell(int measure, int layer) = 0;
};

// The cells of a document's music: for each cell the first layer's music
// that holds it, as ScoreDocument::FindMusic finds it.
class DocumentCells : public StaffCells {
 public:
  explicit DocumentCells(const ScoreDocument& doc) : doc_(doc) {}
  void Start(int staff, int measures) override {
    cells_.assign(static_cast<std::size_t>(measures) * kLayerCount, nullptr);
    for (const LayerMusic& l : doc_.music) {
      if (l.staff != staff || l.layer < 1 || l.layer > kLayerCount) continue;
      for (std::size_t k = 0; k < l.measures.size(); ++k) {
        const int measure = l.firstMeasure + static_cast<int>(k);
        if (measure < 1 || measure > measures) continue;
        const MeasureMusic*& cell = cells_[Index(measure, l.layer)];
        if (cell == nullptr) cell = &l.measures[k];
      }
    }
  }
  const MeasureMusic* Cell(int measure, int layer) override { return cells_[Index(measure, layer)]; }

 private:
  std::size_t Index(int measure, int layer) const {
    return static_cast<std::size_t>(measure - 1) * kLayerCount + static_cast<std::size_t>(layer - 1);
  }
  const ScoreDocument& doc_;
  std::vector<const MeasureMusic*> cells_;  // by measure, then layer
};

// The cells of music kept packed, each unpacked as it is asked for.
class PackedCells : public StaffCells {
 public:
  explicit PackedCells(const std::vector<detail::PackedLayer>& music) : music_(music) {}
  void Start(int staff, int measures) override {
    cells_.assign(static_cast<std::size_t>(measures) * kLayerCount, {});
    for (const detail::PackedLayer& l : music_) {
      if (l.staff != staff || l.layer < 1 || l.layer > kLayerCount) continue;
      for (std::size_t k = 0; k < l.measures.size(); ++k) {
        const int measure = l.firstMeasure + static_cast<int>(k);
        if (measure < 1 || measure > measures) continue;
        Kept& cell = cells_[Index(measure, l.layer)];
        if (cell.layer == nullptr) cell = {&l, &l.measures[k]};
      }
    }
  }
  const MeasureMusic* Cell(int measure, int layer) override {
    const Kept& cell = cells_[Index(measure, layer)];
    if (cell.layer == nullptr) return nullptr;
    detail::UnpackMeasure(cell.layer->packed.data() + cell.slice->offset, cell.slice->entries, buffer_);
    return &buffer_;
  }

 private:
  struct Kept {
    const detail::PackedLayer* layer = nullptr;
    const detail::MeasureSlice* slice = nullptr;
  };
  static std::size_t Index(int measure, int layer) {
    return static_cast<std::size_t>(measure - 1) * kLayerCount + static_cast<std::size_t>(layer - 1);
  }
  const std::vector<detail::PackedLayer>& music_;
  std::vector<Kept> cells_;  // by measure, then layer
  MeasureMusic buffer_;
};

void InstallReadable(const ScoreDocument& doc, StaffCells& cells) {
  std::vector<fs::MeasureSpec> measures;
  measures.reserve(doc.measures.size());
  for (const MeasureSpec& m : doc.measures) {
    fs::MeasureSpec spec;
    spec.beats = static_cast<int16_t>(m.beats);
    spec.beatDuration = static_cast<int16_t>(m.beatDuration);
    spec.keySig = m.key;
    spec.width = static_cast<int16_t>(m.width);
    measures.push_back(spec);
  }
  fs::AppendMeasures(measures);
  for (const StaffSpec& s : doc.staves) {
    fs::StaffSpec spec;
    spec.fullName = Utf16(s.name);
    spec.abbreviation = Utf16(s.abbreviation);
    spec.clef = static_cast<int16_t>(s.clef);
    spec.transposition = s.transposition;
    spec.notationStyle = s.notationStyle;
    int16_t number = fs::AddStaff(spec);
    if (number != s.number) {
      throw DocumentError("staff " + std::to_string(s.number) + " became staff " + std::to_string(number));
    }
  }
  for (const StaffList& l : doc.staffLists) {
    std::vector<int16_t> staves(l.staves.begin(), l.staves.end());
    fs::SetStaffList(static_cast<uint16_t>(l.number), staves);
    for (std::size_t i = 0; i < l.positions.size(); ++i) {
      const EDataID key = fs::OtherKey(static_cast<uint16_t>(l.number), static_cast<int16_t>(i));
      std::optional<std::vector<uint8_t>> bytes = fs::GetRecord(kTagInstrumentUsed, key);
      if (!bytes) continue;
      EDTInstrumentUsed used{};
      std::memcpy(&used, bytes->data(), std::min(bytes->size(), sizeof used));
      used.position = l.positions[i];
      bytes->resize(std::max(bytes->size(), sizeof used));
      std::memcpy(bytes->data(), &used, sizeof used);
      fs::PutRecord(kTagInstrumentUsed, key, *bytes);
    }
  }
  const std::set<detail::EntryPlace> withSyllables = detail::EntriesWithSyllables(doc.lyrics);
  // Cells in the order that numbers their entries 1, 2, 3 ...
  std::vector<EXENTRY> entries;
  std::vector<EntryTiming> timings;
  detail::KeyPitches keys;
  fs::detail::DocumentData& data = fs::detail::Current().data;
  for (const StaffSpec& s : doc.staves) {
    cells.Start(s.number, static_cast<int>(doc.measures.size()));
    for (int measure = 1; measure <= static_cast<int>(doc.measures.size()); ++measure) {
      uint16_t key = doc.measures[static_cast<std::size_t>(measure - 1)].key;
      for (int layer = 1; layer <= kLayerCount; ++layer) {
        const MeasureMusic* music = cells.Cell(measure, layer);
        if (music == nullptr || music->empty()) continue;
        keys.Use(key);
        ToHostEntries(*music, keys, s.number, measure, layer, timings, entries);
        if (!withSyllables.empty()) {
          for (std::size_t i = 0; i < entries.size(); ++i)
            if (withSyllables.count({s.number, measure, layer, static_cast<int>(i) + 1}) != 0)
              entries[i].flags |= kEntryHasLyrics;
        }
        // Stored as SetCell stores a cell, without its checks: the staff and
        // the measure were made above, and the reader put each chord lowest
        // first.
        if (!fs::detail::StoreCell(data, {static_cast<int16_t>(s.number), static_cast<int16_t>(measure),
                                          static_cast<int16_t>(layer - 1)},
                                   entries, fs::detail::GivenNumbers::Keep, nullptr,
                                   fs::detail::ChordOrder::LowestFirstAlready))
          throw std::logic_error("stand-in: an entry with more than 12 notes");
        const std::vector<EXENTRY>& stored = entries;
        if (stored.size() != music->size())
          throw DocumentError(CellPlace(s.number, measure, layer) + ": the stand-in refused the entries");
        for (std::size_t i = 0; i < music->size(); ++i) {
          const std::vector<Tuplet>& tuplets = (*music)[i].tuplets;
          for (std::size_t k = 0; k < tuplets.size(); ++k) {
            fs::PutRecord(kTagTuplet, fs::EntryDetailKey(stored[i].entryNumber, static_cast<int16_t>(k)),
                          TupletBytes(tuplets[k]));
          }
        }
      }
    }
  }
  detail::InstallSmartShapes(doc.smartShapes);
  detail::InstallTextExpressions(doc.textExpressions);
  detail::InstallMeasureExpressions(doc.expressions);
  detail::InstallMeasureTexts(doc.measureTexts);
  detail::InstallLyrics(doc.lyrics);
}

ScoreDocument CaptureReadable(Renumbering& renumber, NoteRenumbering& noteIds, NoteCounts& noteCounts) {
  ScoreDocument doc;
  doc.title = Utf8(fs::DocumentName(*fs::CurrentDocument()));
  int measures = fs::MeasureCount();
  for (int m = 1; m <= measures; ++m) {
    fs::MeasureSpec spec = fs::GetMeasure(static_cast<int16_t>(m));
    doc.measures.push_back({spec.beats, spec.beatDuration, spec.keySig, spec.width});
  }
  for (int16_t number : fs::Staves()) {
    fs::StaffSpec spec = fs::GetStaff(number);
    doc.staves.push_back(
        {number, Utf8(spec.fullName), Utf8(spec.abbreviation), spec.clef, spec.transposition, spec.notationStyle});
  }
  std::vector<int> lists;
  for (const fs::Record& rec : fs::AllRecords()) {
    if (rec.tag == kTagInstrumentUsed && (lists.empty() || lists.back() != rec.key.other.cmper)) {
      lists.push_back(rec.key.other.cmper);
    }
  }
  for (int list : lists) {
    std::vector<int16_t> staves = fs::GetStaffList(static_cast<uint16_t>(list));
    std::vector<int> positions;
    bool placed = false;
    for (std::size_t i = 0; i < staves.size(); ++i) {
      EDTInstrumentUsed used{};
      const auto bytes =
          fs::GetRecord(kTagInstrumentUsed, fs::OtherKey(static_cast<uint16_t>(list), static_cast<int16_t>(i)));
      if (bytes) std::memcpy(&used, bytes->data(), std::min(bytes->size(), sizeof used));
      positions.push_back(used.position);
      placed |= used.position != 0;
    }
    if (!placed) positions.clear();
    doc.staffLists.push_back({list, std::vector<int>(staves.begin(), staves.end()), positions});
  }
  // Music, numbering the entries in the order InstallReadable stores them.
  std::map<std::pair<int, int>, std::vector<MeasureMusic>> layers;  // (staff, layer) -> measures 1..n
  int32_t next = 1;
  for (const StaffSpec& s : doc.staves) {
    for (int measure = 1; measure <= measures; ++measure) {
      uint16_t key = doc.measures[static_cast<std::size_t>(measure - 1)].key;
      for (int layer = 1; layer <= kLayerCount; ++layer) {
        std::vector<EXENTRY> entries =
            fs::GetCell(static_cast<int16_t>(s.number), static_cast<int16_t>(measure), static_cast<int16_t>(layer - 1));
        auto& cells = layers[{s.number, layer}];
        cells.resize(static_cast<std::size_t>(measures));
        if (entries.empty()) continue;
        for (const EXENTRY& e : entries) {
          int32_t number = e.entryNumber;  // a copy: the record is packed
          if (noteCounts.empty()) noteCounts.push_back(0);  // no entry is numbered 0
          renumber[number] = next++;
          const bool notes = (e.flags & kEntryHasNotes) != 0;  // a rest opens without notes
          const int count = notes ? std::clamp<int>(e.noteCount, 0, kMaxNotesPerEntry) : 0;
          noteCounts.push_back(static_cast<uint8_t>(count));
          if (!notes) continue;
          bool asOpened = true;
          for (int n = 0; n < count; ++n) asOpened = asOpened && e.notes[n].noteID == n + 1;
          if (asOpened) continue;
          auto& ids = noteIds[number];
          for (int n = 0; n < count; ++n) ids.emplace_back(e.notes[n].noteID, static_cast<int16_t>(n + 1));
        }
        cells[static_cast<std::size_t>(measure - 1)] = FromHostEntries(entries, key);
      }
    }
  }
  for (auto& [where, cells] : layers) {
    auto first = std::find_if(cells.begin(), cells.end(), [](const MeasureMusic& m) { return !m.empty(); });
    if (first == cells.end()) continue;
    auto last = std::find_if(cells.rbegin(), cells.rend(), [](const MeasureMusic& m) { return !m.empty(); }).base();
    LayerMusic l;
    l.staff = where.first;
    l.layer = where.second;
    l.firstMeasure = static_cast<int>(first - cells.begin()) + 1;
    l.measures.assign(first, last);
    doc.music.push_back(std::move(l));
  }
  doc.smartShapes = detail::CaptureSmartShapes(renumber);
  doc.textExpressions = detail::ReadTextExpressions(true);
  doc.expressions = detail::CaptureMeasureExpressions();
  doc.measureTexts = detail::CaptureMeasureTexts();
  doc.lyrics = detail::CaptureLyrics();
  // Loading sets the lyric flag of an entry with syllables: its notation leaves it out.
  for (const detail::EntryPlace& place : detail::EntriesWithSyllables(doc.lyrics)) {
    const auto [staff, measure, layer, entry] = place;
    for (LayerMusic& l : doc.music) {
      const int k = measure - l.firstMeasure;
      if (l.staff != staff || l.layer != layer || k < 0 || k >= static_cast<int>(l.measures.size())) continue;
      MeasureMusic& cell = l.measures[static_cast<std::size_t>(k)];
      if (entry >= 1 && entry <= static_cast<int>(cell.size()))
        cell[static_cast<std::size_t>(entry - 1)].extraFlags &= ~kEntryHasLyrics;
    }
  }
  return doc;
}

// Restores the current document when a capture leaves it.
class CurrentDocumentGuard {
 public:
  explicit CurrentDocumentGuard(fs::DocumentId doc) : doc_(doc) {}
  ~CurrentDocumentGuard() {
    if (scratch_) fs::CloseDocument(*scratch_);
    fs::SetCurrentDocument(doc_);
  }
  void SetScratch(fs::DocumentId scratch) { scratch_ = scratch; }
  CurrentDocumentGuard(const CurrentDocumentGuard&) = delete;
  CurrentDocumentGuard& operator=(const CurrentDocumentGuard&) = delete;

 private:
  fs::DocumentId doc_;
  std::optional<fs::DocumentId> scratch_;
};

// A raw tuplet record puts a tuplet on an entry of the music. The cell that
// holds the entry must then read as music a saved document holds: the
// notes fill each of its tuplets, by the rule the save refuses music by
// (ReadBackProblem). The first record, in the document's order, that lands
// in a cell that does not is refused, naming the cell. A record that a later
// one of its entry and inci replaces lands nowhere: the document does not
// hold it.
void CheckRawTuplets(const std::vector<RawRecord>& records) {
  std::map<std::pair<int, int>, std::size_t> held;  // (entry, inci) -> the record the document holds there
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].tag == kTagTuplet) held[{records[i].cmper, records[i].inci}] = i;
  std::set<std::tuple<int, int, int>> checked;  // (staff, measure, layer 0-3)
  for (std::size_t i = 0; i < records.size(); ++i) {
    const RawRecord& r = records[i];
    if (r.tag != kTagTuplet || held.at({r.cmper, r.inci}) != i) continue;
    const std::optional<fs::CellAddress> cell = fs::FindEntry(r.cmper);
    if (!cell || !checked.emplace(cell->staff, cell->measure, cell->layer).second) continue;
    const uint16_t key = fs::GetMeasure(cell->measure).keySig;
    const std::string why =
        ReadBackProblem(FromHostEntries(fs::GetCell(cell->staff, cell->measure, cell->layer), key));
    if (why.empty()) continue;
    throw DocumentError("records[" + std::to_string(i) + "].bytes: " +
                        CellPlace(cell->staff, cell->measure, cell->layer + 1) + ": " + why);
  }
}

}  // namespace

namespace {

int Install(const ScoreDocument& document, StaffCells& cells, const std::string& source) {
  const std::string& name = source;
  fs::DocumentId id = fs::NewDocument(Utf16(document.title.empty() ? source : document.title));
  try {
    InstallReadable(document, cells);
    for (const RawRecord& r : document.records) fs::PutRecord(r.tag, HostKey(r), r.bytes);
    DropRecordsOfEntriesGone(document.records);
    detail::DropShapesOnEntriesGone();
    detail::MarkEntriesHoldingShapes();
    CheckRawTuplets(document.records);
    if (document.layout) {
      fs::SetLayoutGeometry({document.layout->systemWidth, static_cast<int16_t>(document.layout->systemsPerPage)});
      fs::detail::ComputeLayout();
    }
  } catch (const DocumentError& e) {
    fs::CloseDocument(id);
    throw DocumentError(name + ": " + e.what());
  } catch (const std::exception& e) {
    fs::CloseDocument(id);
    throw DocumentError(name + ": the stand-in refused the document: " + e.what());
  }
  return id;
}

}  // namespace

int InstallScoreDocument(const ScoreDocument& document, const std::string& source) {
  DocumentCells cells(document);
  return Install(document, cells, source);
}

int detail::InstallPackedDocument(const PackedDocument& read, const std::string& source) {
  PackedCells cells(read.music);
  return Install(read.document, cells, source);
}

std::vector<RawRecord> CurrentRawRecords(uint32_t tag) {
  if (!fs::CurrentDocument()) throw DocumentError("no document is open");
  std::vector<RawRecord> out;
  for (RawRecord& r : CurrentRecords(nullptr)) {
    if (r.tag == tag) out.push_back(std::move(r));
  }
  return out;
}

ScoreDocument CaptureShownDocument() {
  if (!fs::CurrentDocument()) throw DocumentError("no document is open");
  Renumbering renumber;
  NoteRenumbering noteIds;
  NoteCounts noteCounts;
  ScoreDocument doc = CaptureReadable(renumber, noteIds, noteCounts);
  const detail::EntryHeld held = [&renumber](int32_t entry) { return renumber.contains(entry); };
  for (const fs::Record& rec : detail::UnreadShapeRecords(doc.smartShapes, held))
    if (auto r = FromHostRecord(rec, &renumber, &noteIds, &noteCounts)) doc.records.push_back(std::move(*r));
  return doc;
}

ScoreDocument CaptureCurrentDocument(bool withRecords) {
  std::optional<fs::DocumentId> current = fs::CurrentDocument();
  if (!current) throw DocumentError("no document is open");
  Renumbering renumber;
  NoteRenumbering noteIds;
  NoteCounts noteCounts;
  ScoreDocument doc = CaptureReadable(renumber, noteIds, noteCounts);
  if (!withRecords) return doc;
  std::vector<RawRecord> records = CurrentRecords(&renumber, &noteIds, &noteCounts);

  // What the readable part alone makes, in a scratch document. A record it
  // makes must be in the document, or reloading would add it: a smart shape
  // or a definition that would make one stays raw. A measure text stays raw
  // also when a record it makes differs from the document's: its block and
  // raw text numbers must come out as they are.
  auto key = [](const RawRecord& r) { return std::make_tuple(r.tag, r.shape, r.cmper, r.cmper2, r.inci); };
  using Key = decltype(key(RawRecord{}));
  std::map<Key, const RawRecord*> actualByKey;
  for (const RawRecord& r : records) actualByKey[key(r)] = &r;
  std::vector<RawRecord> made;
  for (;;) {
    {
      CurrentDocumentGuard guard(*current);
      guard.SetScratch(fs::NewDocument(u"(capture)"));
      DocumentCells cells(doc);
      InstallReadable(doc, cells);
      made = CurrentRecords(nullptr);
    }
    std::set<int> unreadableShapes;
    std::set<int> unreadableDefinitions;
    std::set<int> unreadableTexts;
    for (const RawRecord& r : made) {
      const auto actual = actualByKey.find(key(r));
      if (actual == actualByKey.end()) {
        unreadableShapes.merge(detail::ShapesMaking(r, doc.smartShapes));
        unreadableDefinitions.merge(detail::DefinitionsMaking(r, made, doc.textExpressions));
      }
      if (actual == actualByKey.end() || actual->second->bytes != r.bytes)
        unreadableTexts.merge(detail::MeasureTextsMaking(r, made, doc.measureTexts));
    }
    if (unreadableShapes.empty() && unreadableDefinitions.empty() && unreadableTexts.empty()) break;
    std::erase_if(doc.smartShapes, [&](const SmartShape& s) { return unreadableShapes.count(s.number) != 0; });
    std::erase_if(doc.textExpressions,
                  [&](const TextExpression& d) { return unreadableDefinitions.count(d.number) != 0; });
    std::vector<MeasureText> readableTexts;
    for (std::size_t i = 0; i < doc.measureTexts.size(); ++i)
      if (unreadableTexts.count(static_cast<int>(i)) == 0) readableTexts.push_back(std::move(doc.measureTexts[i]));
    doc.measureTexts = std::move(readableTexts);
  }
  std::map<Key, const RawRecord*> madeByKey;
  for (const RawRecord& r : made) madeByKey[key(r)] = &r;
  for (RawRecord& r : records) {
    auto it = madeByKey.find(key(r));
    if (it != madeByKey.end() && it->second->bytes == r.bytes) continue;
    doc.records.push_back(std::move(r));
  }
  // In (tag, key) order by the numbers the document opens with, as the
  // document opened lists them: entry numbers as the session keeps them
  // would order them otherwise, and the file would change with no change
  // made.
  std::sort(doc.records.begin(), doc.records.end(),
            [&key](const RawRecord& a, const RawRecord& b) { return key(a) < key(b); });
  return doc;
}

}  // namespace scoredoc
