// Explode to Layers: per measure, the source frame's entries are copied into
// every voice's frame, each copy keeping the notes of the rows its voice
// takes; the assignment of rows to voices follows the simple distribution
// (as many notes as voices, or no usable configuration) or the ranges of the
// configuration's voices.
#include "tools/parts/explode_layers.h"

#include <finale_plugin.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_delete_entries.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "host/scope_guard.h"
#include "tools/common/entry_records.h"
#include "tools/parts/explode_printed_once.h"
#include "tools/parts/join_rests.h"

namespace {

constexpr int kMaxStaves = 10;
constexpr int16_t kLoadOption = 1;
constexpr uint32_t kNotCopied = 0x181;  // stem frozen and up, stem details: the voice decides

constexpr NumberRow kLayersPerStaff{"layersPerStaff", 0, u"Layers per destination staff"};
constexpr NumberRow kVoices{"voices", 1, u"Destination voices"};
constexpr CheckRow kOverwriteSource{"overwriteSource", 2, u"Overwrite source"};
constexpr TextRow kConfiguration{"configuration", 3, u"Configuration"};
constexpr NumberRow kExtraNotesVoice{"extraNotesVoice", 4, u"Which voice receives extra notes"};
constexpr CheckRow kJoinRests{"joinRests", 5, u"Join rests of multiple layers"};
constexpr NumberRow kSingleNoteCopies{"singleNoteCopies", 6, u"Single notes put into how many voices"};
constexpr NoteNameRow kRangeRows[8] = {
    {"sopranoLowest", 7, u"SOPRANO - min pitch"}, {"sopranoHighest", 8, u"max"},
    {"altoLowest", 9, u"ALTO - min pitch"},       {"altoHighest", 10, u"max"},
    {"tenorLowest", 11, u"TENOR - min pitch"},    {"tenorHighest", 12, u"max"},
    {"bassLowest", 13, u"BASS - min pitch"},      {"bassHighest", 14, u"max"}};
constexpr OptionRow kOptionRows[] = {kLayersPerStaff, kVoices,       kOverwriteSource, kConfiguration,
                                     kExtraNotesVoice, kJoinRests,   kSingleNoteCopies, kRangeRows[0],
                                     kRangeRows[1],   kRangeRows[2], kRangeRows[3],    kRangeRows[4],
                                     kRangeRows[5],   kRangeRows[6], kRangeRows[7]};

bool HoldsNotes(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }

// Where voice v lives: the slot and the 0-based layer.
struct VoicePlace {
  int slot;
  int layer;
};

VoicePlace PlaceOf(int voice, const ExplodeOptions& o, int sourceSlot) {
  const int group = voice / o.layersPerStaff;
  return {sourceSlot + group + (o.overwriteSource ? 0 : 1), voice % o.layersPerStaff};
}

// Whether voice v lives in the source layer itself: the first voice, with
// "Overwrite source".
bool InTheSourceLayer(int voice, const ExplodeOptions& o) { return o.overwriteSource && voice == 0; }

int StaffCount(const ExplodeOptions& o) { return (o.voices + o.layersPerStaff - 1) / o.layersPerStaff; }

void CannotFindDestination() {
  _AlertMessage(0,
                AnsiString("Cannot find destination staff - please check that enough empty staves are present to "
                           "match the option settings in the plug-in's dialog."),
                AnsiString("Kann Zielsystem nicht finden - stellen Sie sicher, dass gen\xFCgend leere Systeme "
                           "vorhanden sind, deren Anzahl zu den Optionen im Dialogfenster passen muss."),
                0, 0);
}

// The first voice whose staff does not exist, or the number of voices when
// every one does; asked once a run, as no staff comes or goes while it runs.
int FirstMissingVoice(int list, int source, const ExplodeOptions& o) {
  for (int v = 0; v < o.voices; ++v) {
    const VoicePlace place = PlaceOf(v, o, source);
    if (FX_SlotToInst(static_cast<int16_t>(place.slot), static_cast<uint16_t>(list), kVersionCurrent) == 0) return v;
  }
  return o.voices;
}

// The empty destination frames the check before the run loaded, by measure
// and voice, until the measure's turn takes them: each destination frame is
// loaded once a run. Nothing writes a measure's destinations before its
// turn, so a frame taken is as Finale holds it. Frees what is left.
class CheckedVoices {
 public:
  CheckedVoices(int firstMeasure, int lastMeasure, int voices)
      : first_(firstMeasure),
        voices_(voices),
        frames_(static_cast<size_t>(std::max(lastMeasure - firstMeasure + 1, 0)) * static_cast<size_t>(voices),
                nullptr) {}
  CheckedVoices(const CheckedVoices&) = delete;
  CheckedVoices& operator=(const CheckedVoices&) = delete;
  ~CheckedVoices() {
    for (EXTGF2005a* frame : frames_)
      if (frame != nullptr) FX_FreeTGF(frame, kVersionCurrent);
  }
  // Keeps `frame` (owned from now on) for voice v of measure m.
  void Keep(int m, int v, EXTGF2005a* frame) {
    EXTGF2005a*& at = At(m, v);
    if (at != nullptr) FX_FreeTGF(at, kVersionCurrent);
    at = frame;
  }
  // The frame kept for voice v of measure m, to be freed by the caller; null
  // when none was kept.
  EXTGF2005a* Take(int m, int v) { return std::exchange(At(m, v), nullptr); }
  // Frees the frames of measure m nobody took.
  void Drop(int m) {
    for (int v = 0; v < voices_; ++v) Keep(m, v, nullptr);
  }

 private:
  EXTGF2005a*& At(int m, int v) {
    return frames_[static_cast<size_t>(m - first_) * static_cast<size_t>(voices_) + static_cast<size_t>(v)];
  }
  int first_;
  int voices_;
  std::vector<EXTGF2005a*> frames_;
};

// Before anything changes: in every measure whose source layer holds
// entries, every destination staff exists and no destination layer other
// than the source itself holds music. The destinations are looked at first:
// the source is loaded only in a measure where they show a fault. The empty
// destination frames are kept for the run.
bool DestinationsAreFree(const EREGION& region, const ExplodeOptions& o, int firstMissing, CheckedVoices& checked) {
  const int list = region.start.staffList;
  const int source = region.start.slot;
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    int fault = -1;  // the first voice, in order, that is missing or holds music
    for (int v = 0; v < o.voices && fault < 0; ++v) {
      if (v == firstMissing) {
        fault = v;
        break;
      }
      if (InTheSourceLayer(v, o)) continue;
      const VoicePlace place = PlaceOf(v, o, source);
      LoadedFrame voice(list, place.slot, m, place.layer, kLoadOption);
      if (voice.get() != nullptr && voice->entryCount > 0) fault = v;
      if (voice.get() != nullptr && voice->entryCount == 0) checked.Keep(m, v, voice.Release());
    }
    if (fault < 0) continue;
    const LoadedFrame frame(list, source, m, 0, kLoadOption);
    if (frame.get() == nullptr || frame->entryCount == 0) continue;
    if (fault == firstMissing) {
      CannotFindDestination();
      return false;
    }
    _AlertMessage(0,
                  AnsiString("Exploding would overwrite music in measure %1 of a destination staff. Please "
                             "choose empty staves or layers."),
                  AnsiString("Beim Verteilen w\xFCrde Musik in Takt %1 eines Zielsystems \xFC" "berschrieben. "
                             "Bitte w\xE4hlen Sie leere Systeme oder Ebenen."),
                  0, m);
    return false;
  }
  return true;
}

// The new entry of a voice: the source entry's rhythm with the notes of
// the rows the voice takes, lowest first as the host keeps them; a rest when
// it takes none.
void FillVoiceEntry(EXENTRY& target, const EXENTRY& source, const VoiceAssignment& table, int voice) {
  target.flags = source.flags & ~kNotCopied;
  target.duration = source.duration;
  target.hOffset = source.hOffset;
  target.flags2 = source.flags2;
  target.position = source.position;
  target.actualDuration = source.actualDuration;
  target.noteCount = 0;
  if (HoldsNotes(source)) {
    for (int row = source.noteCount - 1; row >= 0; --row)
      if (table.Takes(row, voice)) target.notes[target.noteCount++] = source.notes[source.noteCount - 1 - row];
  }
  if (target.noteCount == 0) {
    target.flags &= ~kEntryHasNotes;
    target.flags |= kEntryFloatingRest;
  }
}

// What saving gives a rest without a note record while rests get their
// record: one note at the rest's default height, the rest floating. Written
// before the rests are joined, so that the voices' frames are saved once,
// after joining, as they would stand had they been saved before it.
void GiveRestsTheirRecord(EXTGF2005a& frame) {
  for (int i = 0; i < frame.entryCount; ++i) {
    EXENTRY& entry = frame.entries[i];
    if (HoldsNotes(entry) || entry.noteCount != 0) continue;
    entry.noteCount = 1;
    entry.notes[0] = EXNOTE{};
    entry.notes[0].flags = kNoteProgramBuilt;
    entry.flags |= kEntryFloatingRest;
  }
}

// The pitches of a measure's entries as MIDI notes, lowest first (a rest
// has none), in `rows` (one a source entry; the lists of the measure before
// are written over). Only the range rules read them: where every chord of the
// measure goes by the simple distribution, a row holds as many zeros as its
// entry has notes, and neither key nor pitch is asked.
class MeasurePitches {
 public:
  MeasurePitches(const std::vector<EXENTRY>& entries, const ExplodeOptions& o, int measure,
                 std::vector<std::vector<int>>& rows)
      : rows_(rows) {
    rows_.resize(entries.size());
    const bool rangesMayApply = o.configuration.size() >= static_cast<size_t>(o.voices);
    for (const EXENTRY& entry : entries) {
      if (!rangesMayApply || !HoldsNotes(entry)) continue;
      int notes = std::min<int>(entry.noteCount, kExplodeMaxRows);
      if (notes == 1 && o.singleNoteCopies > 1) notes = std::min(o.singleNoteCopies, kExplodeMaxRows);
      exact_ = exact_ || notes < o.voices;
    }
    if (exact_) key_ = FX_GetKeySig(static_cast<int16_t>(measure), 0, 0, 0, kVersionCurrent);
    for (size_t j = 0; j < entries.size(); ++j) Read(j, entries[j]);
  }
  // Reads entry j again (its notes changed).
  void Read(size_t j, const EXENTRY& entry) {
    std::vector<int>& row = rows_[j];
    row.clear();
    for (int n = 0; HoldsNotes(entry) && n < entry.noteCount; ++n)
      row.push_back(exact_ ? FX_NoteToMidi(&entry.notes[n], key_, kVersionCurrent) : 0);
  }
  const std::vector<std::vector<int>>& Rows() const { return rows_; }

 private:
  std::vector<std::vector<int>>& rows_;
  bool exact_ = false;
  uint16_t key_ = 0;
};

// The frames of one measure: the source layer's, the others loaded (the
// voices' and those joining rests looks at), and per voice its frame and
// whether it is written; beside them the lists the measure's work fills.
// One is kept for a run, so that its lists keep their room from measure to
// measure; its frames are freed at the end of each measure (Free).
class MeasureFrames {
 public:
  MeasureFrames() = default;
  MeasureFrames(const MeasureFrames&) = delete;
  MeasureFrames& operator=(const MeasureFrames&) = delete;
  ~MeasureFrames() { Free(); }

  EXTGF2005a* Load(int list, int slot, int m, int layer) {
    return Hold(FX_LoadTGF(static_cast<uint16_t>(list), static_cast<int16_t>(slot), static_cast<int16_t>(m),
                           static_cast<int16_t>(layer), kLoadOption, kVersionCurrent));
  }
  // Holds a frame loaded before (owned from now on; null holds nothing).
  EXTGF2005a* Hold(EXTGF2005a* frame) {
    if (frame == nullptr) return nullptr;
    LoadedFrame owned(frame);  // freed should the list fail to grow
    loaded_.push_back(frame);
    return owned.Release();
  }
  // Frees every frame held, the source's too.
  void Free() {
    source = nullptr;
    for (EXTGF2005a* frame : loaded_) FX_FreeTGF(frame, kVersionCurrent);
    loaded_.clear();
  }

  EXTGF2005a* source = nullptr;  // one of those held
  std::vector<EXTGF2005a*> voices;
  std::vector<bool> written;
  // The measure's work.
  std::vector<EXENTRY> entries;  // a copy of the source's
  std::vector<EntryRecords> records;  // what lies under each source entry
  std::vector<std::vector<int>> pitches;
  std::vector<EXTGF2005a*> toSave;
  std::vector<EXTGF2005a*> joined;
  // Who takes what is printed once, kept from measure to measure for the
  // shapes that cross a barline.
  PrintedOnceVoices printedOnce;

 private:
  std::vector<EXTGF2005a*> loaded_;
};

void CannotAccessDestination() {
  _AlertMessage(0, AnsiString("Cannot access destination staff"), AnsiString("Kann Zielsystem nicht finden"), 0, 0);
}

// Each voice's frame emptied and given `count` new entries; with "Overwrite
// source" the first voice's frame is the source frame itself. False (and the
// message) when a destination is missing or does not load.
bool OpenVoices(MeasureFrames& frames, const EREGION& region, const ExplodeOptions& o, int m, int firstMissing,
                int16_t count, CheckedVoices& checked) {
  const int list = region.start.staffList;
  const int source = region.start.slot;
  frames.voices.assign(static_cast<size_t>(o.voices), nullptr);
  for (int v = 0; v < o.voices; ++v) {
    if (v == firstMissing) {
      CannotFindDestination();
      return false;
    }
    const VoicePlace place = PlaceOf(v, o, source);
    EXTGF2005a* frame = nullptr;
    if (InTheSourceLayer(v, o))
      frame = frames.source;
    else if (EXTGF2005a* kept = checked.Take(m, v); kept != nullptr)
      frame = frames.Hold(kept);
    else
      frame = frames.Load(list, place.slot, m, place.layer);
    if (frame == nullptr) {
      CannotAccessDestination();
      return false;
    }
    if (frame->entryCount > 0) FX_DeleteEXENTRY_PreservingEnharmonics(frame, 0, frame->entryCount);
    if (FX_InsertEXENTRY(frame, 0, count, kVersionCurrent) == 0) {
      CannotAccessDestination();
      return false;
    }
    frames.voices[static_cast<size_t>(v)] = frame;
  }
  return true;
}

// Entry k of every voice from source entry k, as the table assigns its rows.
void FillVoices(MeasureFrames& frames, std::vector<EXENTRY>& entries, const ExplodeOptions& o, int m,
                VoiceAssignment& table) {
  table.NewMeasure();
  MeasurePitches pitches(entries, o, m, frames.pitches);
  for (size_t k = 0; k < entries.size(); ++k) {
    // A single note is repeated for the voices that share it; the entries
    // after it are seen as they stand while it is placed.
    EXENTRY& entry = entries[k];
    if (HoldsNotes(entry) && entry.noteCount == 1 && o.singleNoteCopies > 1) {
      const int copies = std::min(o.singleNoteCopies, kExplodeMaxRows);
      while (entry.noteCount < copies) entry.notes[entry.noteCount++] = entry.notes[0];
      pitches.Read(k, entry);
    }
    if (HoldsNotes(entry) && !table.Assign(pitches.Rows(), k))
      _AlertMessage(0, AnsiString("Error"), AnsiString("Error"), 0, 0);
    for (int v = 0; v < o.voices; ++v)
      FillVoiceEntry(frames.voices[static_cast<size_t>(v)]->entries[k], entry, table, v);
  }
  // The source layer itself is always written: its chords must go. A voice
  // elsewhere that got only rests is not.
  frames.written.assign(static_cast<size_t>(o.voices), false);
  for (int v = 0; v < o.voices; ++v) {
    const EXTGF2005a& frame = *frames.voices[static_cast<size_t>(v)];
    bool write = InTheSourceLayer(v, o);
    for (int k = 0; k < frame.entryCount && !write; ++k) write = HoldsNotes(frame.entries[k]);
    frames.written[static_cast<size_t>(v)] = write;
  }
}

// Joins the rests of every destination staff in its four layers: the voices
// in hand (a voice not written stays empty in the document) and the other
// layers loaded. The frames of the staves whose rests were joined go into
// frames.joined.
void JoinVoiceRests(MeasureFrames& frames, const EREGION& region, const ExplodeOptions& o, int m) {
  const int list = region.start.staffList;
  const int source = region.start.slot;
  std::vector<EXTGF2005a*>& joined = frames.joined;
  joined.clear();
  for (int g = 0; g < StaffCount(o); ++g) {
    const int slot = PlaceOf(g * o.layersPerStaff, o, source).slot;
    StaffLayerFrames staff{};
    for (int layer = 0; layer < kJoinedLayers; ++layer) {
      int voice = -1;
      for (int v = 0; v < o.voices && voice < 0; ++v) {
        const VoicePlace place = PlaceOf(v, o, source);
        if (place.slot == slot && place.layer == layer) voice = v;
      }
      if (voice < 0)
        staff[static_cast<size_t>(layer)] = frames.Load(list, slot, m, layer);
      else if (frames.written[static_cast<size_t>(voice)])
        staff[static_cast<size_t>(layer)] = frames.voices[static_cast<size_t>(voice)];
    }
    if (JoinRestsInFrames(staff, 0, INT_MAX))
      for (EXTGF2005a* frame : staff)
        if (frame != nullptr) joined.push_back(frame);
  }
}

// What the entry of voice v made of source entry k takes of the source
// entry's records: the rhythm every voice; what belongs to the entry as a
// whole each voice that holds notes of it (a rest's the first voice); where
// the source layer goes, what is printed once and the ends of shapes that
// name no note the voice PrintedOnceVoices chooses, the ends of shapes that
// name a note the first voice that holds it. With the source layer kept, its
// lyrics and shapes stay with it. `anyNotes`: whether a voice holds notes of
// entry k.
EntryShare ShareOf(const MeasureFrames& frames, size_t k, int v, const ExplodeOptions& o, bool anyNotes) {
  const EntryRecords& from = frames.records[k];
  EntryShare share;
  share.rhythm = true;
  share.wholeEntry = HoldsNotes(frames.voices[static_cast<size_t>(v)]->entries[k]) || (!anyNotes && v == 0);
  if (!o.overwriteSource) return share;
  share.once = v == frames.printedOnce.OnceVoice(k);
  share.noteLessEnds = frames.printedOnce.NoteLessEnds(k, v);
  if (from.ShapesNameNotes())
    for (const int16_t named : from.NotesNamedByShapes())
      if (FirstVoiceHolding(frames.voices, k, from, named) == v) share.shapeNotes.push_back(named);
  return share;
}

bool AnyVoiceHoldsNotes(const MeasureFrames& frames, size_t k, const ExplodeOptions& o) {
  for (int v = 0; v < o.voices; ++v)
    if (HoldsNotes(frames.voices[static_cast<size_t>(v)]->entries[k])) return true;
  return false;
}

// Each voice's new entries get the flags of the records they will take; with
// "Overwrite source" the source entries' records go with them. Before the
// voices are saved.
void AnnounceRecords(MeasureFrames& frames, const ExplodeOptions& o) {
  if (frames.records.empty()) {
    for (EXTGF2005a* voice : frames.voices)
      for (int k = 0; k < voice->entryCount; ++k) ClearAnnouncingFlags(voice->entries[k]);
    return;
  }
  std::vector<int16_t> held;
  for (size_t k = 0; k < frames.records.size(); ++k) {
    const EntryRecords& from = frames.records[k];
    if (from.Empty()) {
      for (EXTGF2005a* voice : frames.voices) ClearAnnouncingFlags(voice->entries[k]);
      continue;
    }
    const bool anyNotes = AnyVoiceHoldsNotes(frames, k, o);
    for (int v = 0; v < o.voices; ++v) {
      EXENTRY& target = frames.voices[static_cast<size_t>(v)]->entries[k];
      held.clear();
      for (int n = 0; HoldsNotes(target) && n < target.noteCount; ++n) held.push_back(from.SourceOf(target.notes[n]));
      from.Announce(target, ShareOf(frames, k, v, o, anyNotes), held, true);
    }
    if (o.overwriteSource) from.EraseAll();
  }
}

// The records onto the voices written, once their entries have numbers and
// their notes IDs.
void WriteRecords(const MeasureFrames& frames, const ExplodeOptions& o, int m) {
  std::vector<NoteCopy> copies;
  for (size_t k = 0; k < frames.records.size(); ++k) {
    const EntryRecords& from = frames.records[k];
    if (from.Empty()) continue;
    const bool anyNotes = AnyVoiceHoldsNotes(frames, k, o);
    for (int v = 0; v < o.voices; ++v) {
      if (!frames.written[static_cast<size_t>(v)]) continue;
      const EXTGF2005a& frame = *frames.voices[static_cast<size_t>(v)];
      const EXENTRY& target = frame.entries[k];
      copies.clear();
      for (int n = 0; HoldsNotes(target) && n < target.noteCount; ++n)
        copies.push_back({target.notes[n].noteID, from.SourceOf(target.notes[n])});
      from.Write(target, frame.staff, m, ShareOf(frames, k, v, o, anyNotes), copies);
    }
  }
}

// One measure; false when a destination failed. The source layer is loaded
// once, and the rests are joined in the frames in hand, so that each frame
// is saved once (a voice with tuplets twice: see below).
//
// Beyond the notes (their 10 bytes each) the voices take the records the
// source's entries and notes hold, as EntryShare says (ShareOf): nothing the
// user put on the music stays behind on entries that are gone, and nothing
// is printed twice.
bool ExplodeMeasure(MeasureFrames& frames, const EREGION& region, const ExplodeOptions& o, int m,
                    VoiceAssignment& table, int firstMissing, CheckedVoices& checked,
                    const EntryRecordKindsHeld& held) {
  const int source = region.start.slot;
  const ScopeGuard freeFrames([&frames] { frames.Free(); });
  frames.source = frames.Load(region.start.staffList, source, m, 0);
  if (frames.source == nullptr || frames.source->entryCount == 0) {
    frames.Free();
    if (o.joinRests)
      for (int g = 0; g < StaffCount(o); ++g) JoinRests(m, PlaceOf(g * o.layersPerStaff, o, source).slot, 0, INT_MAX);
    return true;
  }
  // A copy: the source layer may be emptied as a voice of its own.
  const EXTGF2005a& src = *frames.source;
  std::vector<EXENTRY>& entries = frames.entries;
  entries.assign(src.entries, src.entries + src.entryCount);
  // A document that holds none of the kinds has no records to read.
  bool withRecords = false;
  frames.records.resize(held.Any() ? entries.size() : 0);
  for (size_t k = 0; k < frames.records.size(); ++k) {
    frames.records[k].Read(entries[k], held);
    withRecords = withRecords || !frames.records[k].Empty();
  }
  const bool withTuplets =
      std::any_of(entries.begin(), entries.end(), [](const EXENTRY& e) { return (e.flags & kEntryHasTuplets) != 0; });
  if (!OpenVoices(frames, region, o, m, firstMissing, static_cast<int16_t>(entries.size()), checked)) return false;
  FillVoices(frames, entries, o, m, table);
  if (o.overwriteSource && withRecords) frames.printedOnce.Plan(frames.voices, frames.written, frames.records);
  AnnounceRecords(frames, o);

  std::vector<EXTGF2005a*>& toSave = frames.toSave;
  toSave.clear();
  for (int v = 0; v < o.voices; ++v)
    if (frames.written[static_cast<size_t>(v)]) toSave.push_back(frames.voices[static_cast<size_t>(v)]);
  // The records are kept by entry number, which a new entry gets when its
  // frame is saved; saved again with its tuplets, a voice's entries take
  // their actual durations and positions from them.
  if (withTuplets) {
    for (EXTGF2005a* frame : toSave) FX_SaveTGF(frame, kVersionCurrent);
    WriteRecords(frames, o, m);
    for (EXTGF2005a* frame : toSave) FX_SaveTGF(frame, kVersionCurrent);
  }
  frames.joined.clear();
  if (o.joinRests) {
    for (EXTGF2005a* frame : toSave) GiveRestsTheirRecord(*frame);
    JoinVoiceRests(frames, region, o, m);
  }
  // Saved with their tuplets already, the voices are written again only
  // where rests were joined.
  if (withTuplets) toSave.clear();
  // A layer beside the voices that holds no entries is as it was: joining
  // changes rests only.
  for (EXTGF2005a* frame : frames.joined)
    if (frame->entryCount > 0 && std::find(toSave.begin(), toSave.end(), frame) == toSave.end())
      toSave.push_back(frame);
  // Joined rests keep no note record; every other rest of the voices has
  // its record already.
  Host.CanAddNoteRecordToRests = !o.joinRests;
  const ScopeGuard restoreRests([] { Host.CanAddNoteRecordToRests = true; });
  for (EXTGF2005a* frame : toSave) FX_SaveTGF(frame, kVersionCurrent);
  if (!withTuplets && withRecords) WriteRecords(frames, o, m);
  return true;
}

// The dispatch's loop: each slot of the region in turn as a region of its
// own; the first that fails ends it.
bool RunExplode(TMiscKernel& run, int) {
  EREGION* region = Host.PSelRegion;
  if (region == nullptr) return false;
  const ExplodeOptions options = ExplodeOptions::Read(run.OptionValues);
  const int last = region->end.slot;
  for (int slot = region->start.slot; slot <= last; ++slot) {
    region->start.slot = static_cast<int16_t>(slot);
    region->end.slot = static_cast<int16_t>(slot);
    if (!ExplodeToLayers(options)) return false;
  }
  return true;
}

}  // namespace

int SATBOfs(int voice, const std::string& configuration) {
  if (voice < 0 || static_cast<size_t>(voice) >= configuration.size()) return 1;
  switch (configuration[static_cast<size_t>(voice)]) {
    case 'S': return 0;
    case 'A': return 1;
    case 'T': return 2;
    case 'B': return 3;
    default: return 1;
  }
}

ExplodeOptions ExplodeOptions::Read(const TOptionValues& values) {
  ExplodeOptions o;
  o.layersPerStaff = std::clamp(kLayersPerStaff.Value(values), 1, 4);
  o.voices = std::clamp(kVoices.Value(values), 1, kExplodeMaxVoices);
  o.overwriteSource = kOverwriteSource.Checked(values);
  o.configuration = kConfiguration.Text(values);
  o.extraNotesVoice = kExtraNotesVoice.Value(values);
  o.joinRests = kJoinRests.Checked(values);
  o.singleNoteCopies = kSingleNoteCopies.Value(values);
  for (int r = 0; r < 4; ++r) {
    o.lowest[r] = kRangeRows[2 * r].Value(values);
    o.highest[r] = kRangeRows[2 * r + 1].Value(values);
  }
  return o;
}

int VoiceAssignment::Low(int voice) const { return o_.lowest[SATBOfs(voice, o_.configuration)]; }
int VoiceAssignment::High(int voice) const { return o_.highest[SATBOfs(voice, o_.configuration)]; }

int VoiceAssignment::NearestVoice(int pitch) const {
  int best = 0;
  for (int v = 1; v < o_.voices; ++v)
    if (std::abs(Centre(v) - pitch) < std::abs(Centre(best) - pitch)) best = v;
  return best;
}

// As many voices as notes from the top; the surplus of a chord with more
// notes than voices goes to the voice named for it, or to the last voice
// when that one is beyond the voices.
void VoiceAssignment::Simple(int notes) {
  Clear();
  int surplus = std::max(0, notes - o_.voices);
  const int extra = std::min(o_.extraNotesVoice, o_.voices);
  int row = 0;
  for (int v = 0; v < o_.voices && row < notes; ++v) {
    table_[row++].set(static_cast<size_t>(v));
    if (surplus > 0 && v + 1 == extra)
      for (; surplus > 0 && row < notes; --surplus) table_[row++].set(static_cast<size_t>(v));
  }
}

// The table of the chord before still fits: every voice a row goes to
// sings its pitch.
bool VoiceAssignment::Keeps(const std::vector<int>& pitches) const {
  const int n = static_cast<int>(pitches.size());
  for (int r = 0; r < n; ++r) {
    const int pitch = pitches[static_cast<size_t>(n - 1 - r)];
    for (int v = 0; v < o_.voices; ++v)
      if (Takes(r, v) && (pitch < Low(v) || pitch > High(v))) return false;
  }
  return true;
}

// Looks ahead from entry k until every row of an entry fits exactly one
// voice; a chord must not put two rows into one voice. False when no window
// settles it.
bool VoiceAssignment::ByRanges(const std::vector<std::vector<int>>& entries, size_t k) {
  int limit = static_cast<int>(entries.size());
  while (limit >= 0) {
    for (RowStats& s : stats_) s = RowStats{};
    size_t j = k;
    bool failed = false;
    while (true) {
      const std::vector<int>& pitches = entries[j];
      const int n = std::min(static_cast<int>(pitches.size()), kExplodeMaxRows);
      bool next = true;
      if (n > 0) {
        for (int r = 0; r < n; ++r) {
          const int pitch = pitches[static_cast<size_t>(static_cast<int>(pitches.size()) - 1 - r)];
          RowStats& s = stats_[r];
          s.highest = s.count == 0 ? pitch : std::max(s.highest, pitch);
          s.lowest = s.count == 0 ? pitch : std::min(s.lowest, pitch);
          s.sum += pitch;
          ++s.count;
        }
        Clear();
        bool ambiguous = false, unplaced = false;
        std::bitset<kExplodeMaxVoices> used;
        bool shared = false;
        for (int r = 0; r < n; ++r) {
          for (int v = 0; v < o_.voices; ++v)
            if (stats_[r].highest <= High(v) && stats_[r].lowest >= Low(v)) table_[r].set(static_cast<size_t>(v));
          ambiguous = ambiguous || table_[r].count() >= 2;
          unplaced = unplaced || table_[r].none();
          shared = shared || (table_[r] & used).any();
          used |= table_[r];
        }
        if (!ambiguous) {
          if (unplaced || (n >= 2 && limit > 0 && shared)) {
            failed = true;
          } else {
            return true;
          }
          next = false;
        }
      }
      if (!next) break;
      if (static_cast<int>(j) + 1 >= limit) return false;  // still ambiguous at the window's end
      ++j;
    }
    if (!failed) return false;
    limit = static_cast<int>(j) < limit ? static_cast<int>(j) : limit - 1;
  }
  return false;
}

// Each row to the voice whose range centre lies nearest to its average
// pitch; two neighbouring rows in one voice are pulled apart.
bool VoiceAssignment::ByNearestCentre(const std::vector<int>& pitches) {
  const int n = std::min(static_cast<int>(pitches.size()), kExplodeMaxRows);
  std::vector<int> choice(static_cast<size_t>(n));
  for (int r = 0; r < n; ++r) {
    const RowStats& s = stats_[r];
    const int average = s.count > 0 ? s.sum / s.count : pitches[static_cast<size_t>(n - 1 - r)];
    choice[static_cast<size_t>(r)] = NearestVoice(average);
  }
  bool apart = true;
  for (int r = 0; r + 1 < n; ++r) {
    int& upper = choice[static_cast<size_t>(r)];
    int& lower = choice[static_cast<size_t>(r + 1)];
    if (upper != lower) continue;
    if (upper > 0 && (r == 0 || choice[static_cast<size_t>(r - 1)] != upper - 1))
      --upper;
    else if (lower < o_.voices - 1)
      ++lower;
    else
      apart = false;
  }
  Clear();
  for (int r = 0; r < n; ++r) table_[r].set(static_cast<size_t>(choice[static_cast<size_t>(r)]));
  return apart;
}

bool VoiceAssignment::Assign(const std::vector<std::vector<int>>& entries, size_t k) {
  const std::vector<int>& pitches = entries[k];
  const int n = std::min(static_cast<int>(pitches.size()), kExplodeMaxRows);
  if (n == 0) return true;
  if (n >= o_.voices || o_.configuration.size() < static_cast<size_t>(o_.voices)) {
    Simple(n);
    return true;
  }
  if (n == chordSize_ && Keeps(pitches)) return true;
  bool apart = true;
  if (!ByRanges(entries, k)) {
    apart = ByNearestCentre(pitches);
  } else {
    // A window settled by a smaller chord leaves the lower rows of this one
    // without a voice: they go to the voice nearest to their pitch.
    for (int r = 0; r < n; ++r)
      if (table_[r].none()) table_[r].set(static_cast<size_t>(NearestVoice(pitches[static_cast<size_t>(n - 1 - r)])));
  }
  chordSize_ = n;
  return apart;
}

bool ExplodeToLayers(const ExplodeOptions& o) {
  if (StaffCount(o) > kMaxStaves) {
    _AlertMessage(0, AnsiString("Can explode to a maximum of %1 staves"),
                  AnsiString("Kann nur auf max. %1 Systeme verteilen"), 0, kMaxStaves);
    return false;
  }
  const EREGION* region = Host.PSelRegion;
  if (region == nullptr) return false;
  if (region->start.slot != region->end.slot) {
    _AlertMessage(0, AnsiString("Please select a region from exactly one staff"),
                  AnsiString("Bitte markieren Sie einen Bereich aus genau einem System"), 0, 0);
    return false;
  }
  const int firstMissing = FirstMissingVoice(region->start.staffList, region->start.slot, o);
  CheckedVoices checked(region->start.measure, region->end.measure, o.voices);
  if (!DestinationsAreFree(*region, o, firstMissing, checked)) return false;
  EREGION walked = *region;
  FXMASSEDIT massEdit = FX_StartMassEdit(&walked, walked.end.measure - walked.start.measure + 1, kVersionCurrent);
  VoiceAssignment table(o);
  MeasureFrames frames;
  const EntryRecordKindsHeld held = EntryRecordKindsHeld::Ask();
  bool failed = false;
  for (int m = walked.start.measure; m <= walked.end.measure && !failed; ++m) {
    if (FX_MassEditProgress(massEdit, 1, walked.start.slot, static_cast<int16_t>(m), -1, kVersionCurrent) == 0)
      failed = true;
    else
      failed = !ExplodeMeasure(frames, walked, o, m, table, firstMissing, checked, held);
    checked.Drop(m);
  }
  FX_EndMassEdit(massEdit, failed ? 1 : 0, kVersionCurrent);
  return !failed;
}

ToolOptionRows ExplodeToLayersOptionRows() { return {kUtilityExplodeToLayers, kOptionRows}; }

ToolSeat ExplodeToLayersSeat() { return {.utility = kUtilityExplodeToLayers, .run = RunExplode}; }
