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
#include <memory>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_delete_entries.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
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

int StaffCount(const ExplodeOptions& o) { return (o.voices + o.layersPerStaff - 1) / o.layersPerStaff; }

void CannotFindDestination() {
  _AlertMessage(0,
                AnsiString("Cannot find destination staff - please check that enough empty staves are present to "
                           "match the option settings in the plug-in's dialog."),
                AnsiString("Kann Zielsystem nicht finden - stellen Sie sicher, dass gen\xFCgend leere Systeme "
                           "vorhanden sind, deren Anzahl zu den Optionen im Dialogfenster passen muss."),
                0, 0);
}

// Before anything changes: every destination staff exists, and no
// destination layer other than the source itself holds music in a measure
// the explosion writes.
bool DestinationsAreFree(const EREGION& region, const ExplodeOptions& o) {
  const int list = region.start.staffList;
  const int source = region.start.slot;
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    const LoadedFrame frame(list, source, m, 0, kLoadOption);
    if (frame.get() == nullptr || frame->entryCount == 0) continue;
    for (int v = 0; v < o.voices; ++v) {
      const VoicePlace place = PlaceOf(v, o, source);
      if (FX_SlotToInst(static_cast<int16_t>(place.slot), static_cast<uint16_t>(list), kVersionCurrent) == 0) {
        CannotFindDestination();
        return false;
      }
      if (place.slot == source && place.layer == 0) continue;
      const LoadedFrame voice(list, place.slot, m, place.layer, kLoadOption);
      if (voice.get() != nullptr && voice->entryCount > 0) {
        _AlertMessage(0,
                      AnsiString("Exploding would overwrite music in measure %1 of a destination staff. Please "
                                 "choose empty staves or layers."),
                      AnsiString("Beim Verteilen w\xFCrde Musik in Takt %1 eines Zielsystems \xFC" "berschrieben. "
                                 "Bitte w\xE4hlen Sie leere Systeme oder Ebenen."),
                      0, m);
        return false;
      }
    }
  }
  return true;
}

// The tuplets of the source's entries by index, read before the source
// layer is replaced.
struct SourceTuplets {
  size_t index;
  std::vector<EDTTuplet2005> tuplets;
};

std::vector<SourceTuplets> ReadTuplets(const EXTGF2005a& source) {
  std::vector<SourceTuplets> found;
  for (int i = 0; i < source.entryCount; ++i) {
    if ((source.entries[i].flags & kEntryHasTuplets) == 0) continue;
    SourceTuplets one{static_cast<size_t>(i), {}};
    EDTTuplet2005 tuplet{};
    for (short inci = 0; fx_loadtuplet(source.entries[i].entryNumber, inci, tuplet); ++inci)
      one.tuplets.push_back(tuplet);
    found.push_back(std::move(one));
  }
  return found;
}

void WriteTuplets(const std::vector<SourceTuplets>& tuplets, int list, const VoicePlace& place, int measure) {
  const LoadedFrame frame(list, place.slot, measure, place.layer, kLoadOption);
  if (frame.get() == nullptr) return;
  for (const SourceTuplets& one : tuplets) {
    if (one.index >= static_cast<size_t>(frame->entryCount)) continue;
    for (size_t inci = 0; inci < one.tuplets.size(); ++inci)
      fx_savetuplet(frame->entries[one.index].entryNumber, static_cast<short>(inci), one.tuplets[inci]);
  }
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

// One measure; false when a destination failed.
bool ExplodeMeasure(const EREGION& region, const ExplodeOptions& o, int m, VoiceAssignment& table) {
  const int list = region.start.staffList;
  const int source = region.start.slot;
  const uint16_t key = FX_GetKeySig(static_cast<int16_t>(m), 0, 0, 0, kVersionCurrent);
  LoadedFrame sourceFrame(list, source, m, 0, kLoadOption);
  if (sourceFrame.get() != nullptr && sourceFrame->entryCount > 0) {
    EXTGF2005a& src = *sourceFrame.get();
    // Read before the source layer may be emptied as a voice of its own.
    const std::vector<SourceTuplets> tuplets = ReadTuplets(src);
    std::vector<std::unique_ptr<LoadedFrame>> voices;
    for (int v = 0; v < o.voices; ++v) {
      const VoicePlace place = PlaceOf(v, o, source);
      if (FX_SlotToInst(static_cast<int16_t>(place.slot), static_cast<uint16_t>(list), kVersionCurrent) == 0) {
        CannotFindDestination();
        return false;
      }
      voices.push_back(std::make_unique<LoadedFrame>(list, place.slot, m, place.layer, kLoadOption));
      EXTGF2005a* frame = voices.back()->get();
      if (frame == nullptr) {
        _AlertMessage(0, AnsiString("Cannot access destination staff"), AnsiString("Kann Zielsystem nicht finden"), 0,
                      0);
        return false;
      }
      if (frame->entryCount > 0) FX_DeleteEXENTRY_PreservingEnharmonics(frame, 0, frame->entryCount);
    }
    table.NewMeasure();
    std::vector<std::vector<int>> pitches(static_cast<size_t>(src.entryCount));
    auto readPitches = [&](int j) {
      std::vector<int>& row = pitches[static_cast<size_t>(j)];
      row.clear();
      for (int n = 0; HoldsNotes(src.entries[j]) && n < src.entries[j].noteCount; ++n)
        row.push_back(FX_NoteToMidi(&src.entries[j].notes[n], key, kVersionCurrent));
    };
    for (int j = 0; j < src.entryCount; ++j) readPitches(j);
    for (int k = 0; k < src.entryCount; ++k) {
      EXENTRY& entry = src.entries[k];
      if (HoldsNotes(entry) && entry.noteCount == 1 && o.singleNoteCopies > 1) {
        while (entry.noteCount < std::min(o.singleNoteCopies, kExplodeMaxRows)) entry.notes[entry.noteCount++] = entry.notes[0];
        readPitches(k);
      }
      if (HoldsNotes(entry) && !table.Assign(pitches, static_cast<size_t>(k)))
        _AlertMessage(0, AnsiString("Error"), AnsiString("Error"), 0, 0);
      for (int v = 0; v < o.voices; ++v) {
        EXTGF2005a* frame = voices[static_cast<size_t>(v)]->get();
        FX_InsertEXENTRY(frame, static_cast<int16_t>(k), 1, kVersionCurrent);
        FillVoiceEntry(frame->entries[k], src.entries[k], table, v);
      }
    }
    for (int v = 0; v < o.voices; ++v) {
      EXTGF2005a* frame = voices[static_cast<size_t>(v)]->get();
      const VoicePlace place = PlaceOf(v, o, source);
      // The source layer itself is always written: its chords must go.
      bool save = place.slot == source && place.layer == 0;
      for (int k = 0; k < frame->entryCount; ++k) save = save || HoldsNotes(frame->entries[k]);
      if (save) FX_SaveTGF(frame, kVersionCurrent);
    }
    voices.clear();
    if (!tuplets.empty())
      for (int v = 0; v < o.voices; ++v) WriteTuplets(tuplets, list, PlaceOf(v, o, source), m);
  }
  sourceFrame.Reset(nullptr);
  if (o.joinRests)
    for (int g = 0; g < StaffCount(o); ++g) JoinRests(m, PlaceOf(g * o.layersPerStaff, o, source).slot, 0, INT_MAX);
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
  if (!DestinationsAreFree(*region, o)) return false;
  EREGION walked = *region;
  FXMASSEDIT massEdit = FX_StartMassEdit(&walked, walked.end.measure - walked.start.measure + 1, kVersionCurrent);
  VoiceAssignment table(o);
  bool failed = false;
  for (int m = walked.start.measure; m <= walked.end.measure && !failed; ++m) {
    if (FX_MassEditProgress(massEdit, 1, walked.start.slot, static_cast<int16_t>(m), -1, kVersionCurrent) == 0)
      failed = true;
    else
      failed = !ExplodeMeasure(walked, o, m, table);
  }
  FX_EndMassEdit(massEdit, failed ? 1 : 0, kVersionCurrent);
  return !failed;
}

ToolOptionRows ExplodeToLayersOptionRows() { return {kUtilityExplodeToLayers, kOptionRows}; }

ToolSeat ExplodeToLayersSeat() { return {.utility = kUtilityExplodeToLayers, .run = RunExplode}; }
