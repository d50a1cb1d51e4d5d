// The glissando, trill and tremolo writer.
#include "tools/playback/gliss_trill.h"

#include <vcl.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "host/durations.h"
#include "host/entry_frames.h"
#include "host/entry_geometry.h"
#include "host/entry_lookup.h"
#include "host/fx_delete_entries.h"
#include "host/fx_records.h"
#include "host/per_note_details.h"
#include "host/regions.h"
#include "model/layer_frames.h"
#include "model/smart_shape.h"
#include "tools/common/rest_padding.h"
#include "tools/playback/midi_expressions.h"
#include "tools/common/playback_options.h"
#include "tools/common/playback_state.h"

namespace {

using namespace playback_rows;

// Turns a glissando, trill or tremolo into something Finale can play: pitch bend expressions, or
// extra playback notes written into a free layer. SmShPlayGlissTrill finds the entries at the two
// ends of a smart shape and hands them to PlayGlissTrill, which works out target pitch, time span,
// step and count. From there WriteBends writes the bends, or WriteNotes picks a layer through
// ChooseLayer and adds notes through AddTiedNote and AddNoteToTGF. The overwrite answer, the
// layers already used and the forced interval live in PlaybackRunState, so BeginPlaybackRun has to
// reset it before the first mark of a run.
constexpr int kLayers = 4;
constexpr int kQuarter = 1024;
constexpr int kPercent = 100;
constexpr int kSemitonesPerOctave = 12;
constexpr int kOffsetUnitsPerSemitone = 7;   // a shape end's vertical offset per semitone
constexpr int kFlatLine = 3;                 // offset units below which a glissando line is flat
// Both the resting value of the 14-bit MIDI pitch bend and the largest distance from it, so a bend
// runs from -8192 to 8191 around 8192.
constexpr int kBendRange = 8192;
// An end position beyond the length of a measure, which makes CleanBends reach to the barline
// without looking the length up.
constexpr int32_t kWholeMeasure = std::numeric_limits<int32_t>::max();
constexpr int kRangeHighAt = 3;              // EDU after the first bend of the range controllers
constexpr int kRangeLowAt = 5;
constexpr int kRangeDataAt = 7;
// Bounds the search in AddNoteToTGF, which would otherwise run on when no alteration satisfies
// both the direction and the interval.
constexpr int kMostSemitonesMoved = 24;
constexpr int32_t kLongestRest = 8192;
constexpr int16_t kShapeTrill = 14;
constexpr uint32_t kTieFlags = kNoteTiedForward | kNoteTiedBackward;
constexpr uint32_t kNotePlayback = 0x00200000;  // a note written for playback only
constexpr uint32_t kPlaybackNoteFlags = kNoteProgramBuilt | kNotePlayback;
constexpr uint16_t kLayerPrefsPlayback = 0x4000;
constexpr int kFirstYearWithLayerPrefs = 2002;
constexpr int kQuestionLayerBusy = 21;
constexpr int kQuestionLayerBusyCancel = 22;
constexpr int kAnswerYes = 6;
constexpr int kAnswerCancel = 2;

// Reduces a difference to -1, 0 or 1, so that two directions can be compared for equality whatever
// their size.
int Sign(int value) { return (value > 0) - (value < 0); }

int32_t MeasureLength(int staff, int measure) {
  return FX_GetMeasureDuration(static_cast<int16_t>(staff), static_cast<int16_t>(measure), kVersionCurrent);
}

uint16_t KeyOf(int measure, int staff) {
  return FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 1, 0, kVersionCurrent);
}

int Midi(const EXNOTE& note, uint16_t key) { return FX_NoteToMidi(&note, key, kVersionCurrent); }

int32_t EndOf(const EXENTRY& entry) { return entry.position + entry.actualDuration; }

// Both tests are needed: SmShPlayGlissTrill clears only the flag on an end entry it builds itself,
// and that entry still carries the note count of the start.
bool IsNote(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0 && entry.noteCount > 0; }

// Where a layer's music ends: the end of its last note entry, the first
// entry's end when it holds only rests, 0 when empty.
int32_t LayerEnd(const EXTGF2005a* frame) {
  if (frame == nullptr || frame->entryCount == 0) return 0;
  for (int i = frame->entryCount - 1; i >= 0; --i)
    if (IsNote(frame->entries[i])) return EndOf(frame->entries[i]);
  return EndOf(frame->entries[0]);
}

// The end of a layer's last entry, 0 when empty.
int32_t LastEntryEnd(const EXTGF2005a* frame) {
  if (frame == nullptr || frame->entryCount == 0) return 0;
  return EndOf(frame->entries[frame->entryCount - 1]);
}

// Every entry is hidden or was written as a playback note.
bool HoldsOnlyPlaybackEntries(const EXTGF2005a& frame) {
  for (int i = 0; i < frame.entryCount; ++i) {
    const EXENTRY& e = frame.entries[i];
    if ((e.flags & kEntryHidden) == 0 && (e.flags2 & kEntry2Ignore) == 0) return false;
  }
  return true;
}

void EmptyFrame(EXTGF2005a& frame) {
  if (frame.entryCount > 0) FX_DeleteEXENTRY_PreservingEnharmonics(&frame, 0, frame.entryCount);
}

// The four layer frames of a slot and measure, freed on every way out.
struct HeldLayers {
  LayerFrames frames{};
  HeldLayers() = default;
  // Not copyable, because two owners would free the same frames. Whoever frees a frame early must
  // also clear or replace its slot here, as WriteNotes does at each barline.
  HeldLayers(const HeldLayers&) = delete;
  HeldLayers& operator=(const HeldLayers&) = delete;
  ~HeldLayers() { FreeLayers(frames); }
};

// Once per run: the layer preferences marked for playback notes.
void MarkLayerPrefs(PlaybackRunState& state) {
  if (state.LayerPrefsMarked || Host.FinaleVersion < kFirstYearWithLayerPrefs) return;
  for (int item = 0; item < kLayers; ++item) {
    EDTLayerPrefs prefs{};
    // A record that does not load is skipped, and one that already has the bit is not saved again.
    if (!fx_loadglobal(kTagLayerPrefs, item, &prefs, static_cast<int>(sizeof prefs))) continue;
    if ((prefs.flags & kLayerPrefsPlayback) != 0) continue;
    prefs.flags |= kLayerPrefsPlayback;
    fx_saveglobal(kTagLayerPrefs, item, &prefs, static_cast<int>(sizeof prefs));
  }
  state.LayerPrefsMarked = true;
}

// The note index a shape's end names: the first from the bottom with the ID,
// else the top note; without an attached end the top note (option 16) or 0.
int NoteIndexOf(const EXENTRY& entry, bool attached, int16_t noteID, bool topNote) {
  const int top = std::max(0, entry.noteCount - 1);
  if (!attached) return topNote ? top : 0;
  for (int i = 0; i < entry.noteCount; ++i)
    if (entry.notes[i].noteID == noteID) return i;
  return top;
}

// The stretch to fill: `startPosition` counts in `startMeasure` and `end` in `endMeasure`, both in
// EDU. `delay` lengthens only the first of the `count` steps. `count` must be at least 1, since
// both writers divide by it; PlayGlissTrill returns early otherwise.
struct Span {
  int startMeasure, endMeasure, staff;
  int32_t startPosition, end;
  int step, count, delay;
};

// Spreads the bend from p1 to p2 evenly over the steps as a staircase of expressions, then returns
// the bender to rest at the end of the span.
void WriteBends(PlaybackRunState& state, const Span& s, int p1, int p2, const TOptionValues& options) {
  const int range = std::max(1, kBenderRange.Value(options));
  // The interval as a share of the bender's range. With a range of 12, a rise of 6 semitones gives
  // 6 * 8192 / 12 = 4096; a rise of 12 gives 8192, which is clamped to 8191 because the upper side
  // is one value shorter.
  const int bend = std::clamp((p2 - p1) * kBendRange / range, -kBendRange, kBendRange - 1);
  int measure = s.startMeasure;
  int32_t position = s.startPosition;
  for (int k = 0; k <= s.count && (measure < s.endMeasure || position < s.end); ++k) {
    // At k = 0 this is the resting value 8192, and at k = count the full bend. With a bend of 4096
    // and 4 steps, the values are 8192, 9216, 10240, 11264 and 12288. Remainder and quotient then
    // give the two data values of the message.
    const int value = bend * k / s.count + kBendRange;
    CreateMidiExpression(s.staff, measure, position, kStatusPitchBend, value % kBendDataBase, value / kBendDataBase);
    state.PlaybackChanged = true;
    // The range is set once, right after the first bend. The two selecting controllers come at 3
    // and 5 EDU and the data at 7, because the data applies to the parameter selected before it.
    if (k == 0 && kSetBenderRange.Checked(options)) {
      CreateMidiExpression(s.staff, measure, position + kRangeHighAt, kStatusController, kControllerRangeHigh, 0);
      CreateMidiExpression(s.staff, measure, position + kRangeLowAt, kStatusController, kControllerRangeLow, 0);
      CreateMidiExpression(s.staff, measure, position + kRangeDataAt, kStatusController, kControllerDataEntry,
                           range);
    }
    // The delay goes on the first step, so the pitch rests at the start note for that time before
    // it begins to move.
    position += s.step + (k == 0 ? s.delay : 0);
    const int32_t length = MeasureLength(s.staff, measure);
    if (length > 0 && position >= length) {
      position -= length;
      // A measure is sorted when the position leaves it, since no more bends are added there; the
      // last measure is sorted after the closing bend.
      SortBends(measure, s.staff);
      ++measure;
    }
  }
  // Without this closing event the staff would go on sounding bent after the glissando.
  CreateMidiExpression(s.staff, s.endMeasure, s.end, kStatusPitchBend, 0, kBendRange / kBendDataBase);
  SortBends(s.endMeasure, s.staff);
}

// The free-layer search and the overwrite question: the layer the notes go
// to (its music ends at `layerEnd`), or -1 when the run must stop (the
// message was shown or the user cancelled).
int ChooseLayer(PlaybackRunState& state, LayerFrames& frames, TOptionValues& options, int staff, int measure,
                int32_t startPosition, int writtenLayer, int32_t& layerEnd, bool& cancelled) {
  // The option counts layers from 1. A value outside 1 to 4 becomes 4 and is written back, so
  // later marks and the question see the corrected number.
  int preferred = kPreferredLayer.Value(options);
  if (preferred < 1 || preferred > kLayers) {
    preferred = kLayers;
    kPreferredLayer.Slot(options).Value = preferred;
  }
  const int wanted = preferred - 1;
  int layer = wanted;
  layerEnd = LastEntryEnd(frames[static_cast<size_t>(wanted)]);
  // The preferred layer is free only when its last entry ends at or before the start. Otherwise
  // the layers are tried from the fourth down to the first, the preferred one included, and there
  // only notes block a layer: rests behind the last note are removed later by TrimBehind.
  if (layerEnd > startPosition) {
    layer = -1;
    for (int j = kLayers - 1; j >= 0; --j) {
      EXTGF2005a* frame = frames[static_cast<size_t>(j)];
      int32_t end = 0;
      if (frame != nullptr && frame->entryCount > 0) {
        // Once the user has allowed overwriting, a layer that holds nothing but hidden or playback
        // entries is emptied to make room. Layers recorded in this run are left out, or a later
        // mark would erase the notes of an earlier one.
        if (state.LayerOverwriteAsked && state.LayerOverwriteAnswer && HoldsOnlyPlaybackEntries(*frame) &&
            !IsPlaybackLayerKey(state, PlaybackLayerKey(staff, measure, j))) {
          EmptyFrame(*frame);
          state.PlaybackChanged = true;
        }
        end = LayerEnd(frame);
      }
      if (end <= startPosition) {
        layer = j;
        layerEnd = end;
        break;
      }
    }
  }
  if (layer != wanted) {
    // No question is asked when the preferred layer is the one the music is written in, or already
    // holds this run's notes: overwriting would destroy what is still needed, so the layer found
    // by the search is used.
    const bool settled = wanted == writtenLayer || IsPlaybackLayerKey(state, PlaybackLayerKey(staff, measure, wanted));
    if (!settled) {
      int answer = 0;
      // The user is asked at most once per run; afterwards the stored answer decides. A stored
      // refusal gives 0, not cancel, so later marks still go to another free layer.
      if (state.LayerOverwriteAsked) {
        answer = state.LayerOverwriteAnswer ? kAnswerYes : 0;
      } else {
        AQuestion(nullptr, layer >= 0 ? kQuestionLayerBusy : kQuestionLayerBusyCancel, 0, preferred, false, true,
                  &answer, layer + 1);
      }
      if (answer == kAnswerYes) {
        state.LayerOverwriteAsked = true;
        state.LayerOverwriteAnswer = true;
        layer = wanted;
        if (EXTGF2005a* frame = frames[static_cast<size_t>(wanted)]; frame != nullptr) EmptyFrame(*frame);
        state.PlaybackChanged = true;
        // The layer was just emptied, so the music now ends at 0 and WriteNotes pads with rests
        // from the start of the measure.
        layerEnd = 0;
      } else {
        state.LayerOverwriteAsked = true;
        state.LayerOverwriteAnswer = false;
        if (answer == kAnswerCancel) {
          cancelled = true;
          return -1;
        }
      }
    }
    if (layer < 0) {
      _AlertMessage(0, AnsiString("No more empty layers. Operation canceled."),
                    AnsiString("Abbruch: keine freien Ebenen mehr."), 0, 0);
      return -1;
    }
  }
  return layer;
}

// Deletes the entries behind the last one that ends at `layerEnd` (all of
// them when none does).
void TrimBehind(EXTGF2005a& frame, int32_t layerEnd) {
  int keep = 0;
  for (int i = frame.entryCount - 1; i >= 0; --i)
    if (EndOf(frame.entries[i]) == layerEnd) {
      keep = i + 1;
      break;
    }
  if (keep < frame.entryCount) FX_DeleteEXENTRY_PreservingEnharmonics(&frame, keep, frame.entryCount - keep);
}

void AddLayerKey(PlaybackRunState& state, int32_t key) {
  if (!IsPlaybackLayerKey(state, key)) state.PlaybackLayerKeys.push_back(key);
}

// The entries one playback note takes in a frame, by index; `written` is
// false when the frame had no room for all of them.
struct NotePieces {
  int first = 0;
  int last = 0;
  bool written = true;
};

// A playback note of `length` EDU at `position`, tied from the note before
// it with `tiedIn` and on to the next with `tiedOut`: one entry, or, when an
// entry cannot hold the length, double whole notes tied one to the next, the
// last holding what is left. Only the first piece is placed by `direction`
// and `interval`; the others continue it.
NotePieces AddTiedNote(EXTGF2005a& frame, int32_t position, int32_t length, const EXNOTE& note, uint16_t key,
                       int direction, bool hidden, std::optional<int> interval, const EXENTRY& previous,
                       const EXENTRY* model, bool tiedIn, bool tiedOut) {
  // As an example, if the longest piece is 8192, a length of 20000 becomes 8192, 8192 and 3616:
  // the first is tied forward, the second both ways, the last backward. The longest piece is fixed
  // before the loop shortens `length`.
  const int32_t longest = LongestPieceOf(length);
  NotePieces pieces{};
  EXENTRY before = previous;
  bool first = true;
  do {
    const int32_t piece = std::min(length, longest);
    length -= piece;
    const bool in = tiedIn || !first;
    const bool on = tiedOut || length > 0;
    const int index = AddNoteToTGF(frame, position, piece, note, key, first ? direction : 0, hidden, false,
                                   first ? interval : std::nullopt, &before, model, on ? 1 : in ? -1 : 0);
    if (index < 0) {
      pieces.written = false;
      if (first) pieces.first = pieces.last = -1;
      return pieces;
    }
    // Tied both ways: the tie from the note before joins the tie on.
    EXENTRY& added = frame.entries[index];
    // AddNoteToTGF takes one tie direction, and forward wins there, so the backward flag is added
    // here. It goes only on notes that received the forward flag, which leaves visible copies of a
    // model untied.
    if (in && on)
      for (int n = 0; n < std::clamp<int>(added.noteCount, 0, kMaxNotesPerEntry); ++n)
        if ((added.notes[n].flags & kNoteTiedForward) != 0) added.notes[n].flags |= kNoteTiedBackward;
    if (first) pieces.first = index;
    pieces.last = index;
    before = added;
    position += piece;
    first = false;
  } while (length > 0);
  return pieces;
}

// Writes the notes of a trill, tremolo or fingered glissando into a free
// layer of the start staff.
bool WriteNotes(PlaybackRunState& state, EXENTRY& start, const EXENTRY& end, const Span& s,
                int startNote, int endNote, int p1, int p2, TOptionValues& options, bool trill,
                const TSmartShape* shape, bool tremolo, const EXENTRY* mainModel, const EXENTRY* auxModel,
                int writtenLayer) {
  int forced = 1;
  if (!tremolo) {
    // A forced interval of 0 leaves no second pitch to alternate with, so the mark is treated as a
    // tremolo from here on. Without a forced interval the 1 only says that the other note lies
    // above.
    forced = ForcedInterval(state, options).value_or(1);
    if (forced == 0) tremolo = true;
  }
  const int slot = FX_InstToSlot(static_cast<int16_t>(s.staff), 0, kVersionCurrent);
  HeldLayers held;
  LoadLayers(0, s.startMeasure, slot, held.frames, "");
  int32_t layerEnd = 0;
  bool cancelled = false;
  const int layer = ChooseLayer(state, held.frames, options, s.staff, s.startMeasure, s.startPosition, writtenLayer,
                                layerEnd, cancelled);
  if (layer < 0) return false;
  EXTGF2005a* frame = held.frames[static_cast<size_t>(layer)];
  if (frame == nullptr) return false;
  // Afterwards the frame really ends at `layerEnd`, which the rest padding below relies on when it
  // fills the gap up to the start.
  TrimBehind(*frame, layerEnd);
  AddLayerKey(state, PlaybackLayerKey(s.staff, s.startMeasure, layer));
  // The mask of filled layers covers one staff and measure at a time and starts afresh when either
  // changes. Only the start measure of a mark is entered; layers in later measures are known by
  // their keys.
  if (state.filledStaff != s.staff || state.filledMeasure != s.startMeasure) {
    state.filledStaff = s.staff;
    state.filledMeasure = s.startMeasure;
    state.filledLayers = 0;
  }
  state.filledLayers |= 1 << layer;

  // The written note falls silent.
  TPerfData performance;
  performance.Load(start);
  if (startNote < static_cast<int>(performance.size())) {
    EDTPerformanceData& record = performance[static_cast<size_t>(startNote)];
    record.velocityChange = kSilencedVelocity;
    record.keyChange = kSilencedKey;
    record.endChange = kSilencedEnd;
  }
  performance.Save(start);
  start.flags |= kEntryHasPerformanceData;
  if (shape != nullptr) {
    const bool attached = shape->EntryAttached();
    EXENTRY copy = start;
    FindEntry(0, slot, s.startMeasure, attached ? shape->Start().GetEntryNum() : shape->Start().position, copy,
              nullptr, nullptr, true, nullptr, s.staff, 0, nullptr,
              static_cast<int>(attached ? FindEntryMode::ByNumber : FindEntryMode::NearestPosition), false, 0);
  }

  const EXNOTE& first = start.notes[startNote];
  // When the written note continues a tie, the first playback note is still added, so that its
  // time is filled, and is turned into rests later. `previous` keeps a copy with the pitch, so the
  // second note still finds its interval.
  const bool tieOver = (first.flags & kNoteTiedBackward) != 0 && !tremolo;
  const bool negative = forced < 0;
  const bool hidden = kHideNotes.Checked(options);
  if (s.startPosition > layerEnd)
    PadRests(*frame, s.startPosition - layerEnd, frame->entryCount, true, false, kLongestRest, true, false, s.staff);

  const int upper = kUpperFirst.Checked(options) ? 1 : 0;
  int measure = s.startMeasure;
  int32_t position = s.startPosition;
  uint16_t key = KeyOf(measure, s.staff);
  int keyMeasure = measure;
  EXENTRY previous = start;
  std::optional<NotePieces> silenced;  // the first note, to become rests
  // The indexes belong to the frame now loaded, so this has to run before that frame is saved and
  // freed. The reset keeps a second call from touching entries of the next measure.
  const auto silence = [&] {
    if (silenced)
      for (int i = silenced->first; i >= 0 && i <= silenced->last; ++i) MakeEntryRest(frame->entries[i]);
    silenced.reset();
  };
  // A frame that has no room for another note ends the notes: what is
  // written stays, the rest of the mark is not played.
  bool full = false;
  int32_t measureLength = MeasureLength(s.staff, measure);
  for (int k = 0; !full && k < s.count && (measure < s.endMeasure || position < s.end); ++k) {
    if (measure != keyMeasure) {
      key = KeyOf(measure, s.staff);
      keyMeasure = measure;
    }
    const int32_t length = s.step + (k == 0 ? s.delay : 0);
    bool main = k == 0;
    if (tremolo)
      main = true;
    else if (trill)
      main = k % 2 == (upper + (negative ? 1 : 0)) % 2;
    EXNOTE note = first;
    // The other note starts without alteration, as the plain scale step of the key; AddNoteToTGF
    // alters it if the interval or direction asks for it.
    note.alteration = main ? first.alteration : 0;
    int direction = 0;
    if (trill) {
      if (!main) note.displacement = static_cast<int16_t>(note.displacement + (negative ? -1 : 1));
      if (!tremolo) direction = !main ? 1 : (k > 0 ? -1 : 0);
    } else {
      // Spreads the scale steps over the notes, and AddNoteToTGF fills in the semitones. For 7
      // steps over 12 notes from C, k = 1 gives 7 / 12 = 0, a second C that is raised to C sharp,
      // and k = 2 gives 14 / 12 = 1, a D. As k stays below the count, the end note is not written
      // here.
      note.displacement =
          static_cast<int16_t>(note.displacement + (end.notes[endNote].displacement - first.displacement) * k / s.count);
      direction = k == 0 ? 0 : Sign(p2 - p1);
    }
    // In a measure of 4096, a note of 512 at 3840 is written as 256 with a tie onward. The
    // position then becomes 4352, and the remaining 256 go into the next measure below.
    const bool cut = measureLength > 0 && position + length > measureLength;
    const int32_t written = cut ? measureLength - position : length;
    const EXENTRY* model = main ? mainModel : auxModel;
    const NotePieces added = AddTiedNote(*frame, position, written, note, key, direction, hidden,
                                         trill ? ForcedInterval(state, options) : std::nullopt, previous, model,
                                         false, cut);
    state.PlaybackChanged = true;
    if (added.last >= 0) previous = frame->entries[added.last];
    MarkLayerPrefs(state);
    if (k == 0 && tieOver) silenced = added;
    if (!added.written) {
      full = true;
      break;
    }
    position += length;
    // A note that passes the barline goes on in the measures after it, as
    // far as it lasts.
    while (measureLength > 0 && position >= measureLength) {
      silence();
      FX_SaveTGF(frame, kVersionCurrent);
      FX_FreeTGF(frame, kVersionCurrent);
      // Cleared at once, so that HeldLayers does not free this frame a second time if the next
      // load fails or the function returns.
      held.frames[static_cast<size_t>(layer)] = nullptr;
      position -= measureLength;
      ++measure;
      frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(measure), static_cast<int16_t>(layer), 0,
                         kVersionCurrent);
      held.frames[static_cast<size_t>(layer)] = frame;
      if (frame == nullptr) return true;  // past the document's end
      // Later measures were not looked at by ChooseLayer, so existing entries there need consent,
      // unless it was already given. A refusal stops the run, while the measures already saved
      // keep their notes.
      if (frame->entryCount > 0 && !(state.LayerOverwriteAsked && state.LayerOverwriteAnswer)) {
        if (!AQuestion(nullptr, kQuestionLayerBusyCancel, 0, layer + 1, false, false, nullptr, 0)) return false;
        state.LayerOverwriteAsked = true;
        state.LayerOverwriteAnswer = true;
      }
      EmptyFrame(*frame);
      FX_SaveTGF(frame, kVersionCurrent);
      FX_FreeTGF(frame, kVersionCurrent);
      frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(measure), static_cast<int16_t>(layer), 0,
                         kVersionCurrent);
      held.frames[static_cast<size_t>(layer)] = frame;
      if (frame == nullptr) return true;
      // The layer of this measure holds this run's playback notes too.
      AddLayerKey(state, PlaybackLayerKey(s.staff, measure, layer));
      measureLength = MeasureLength(s.staff, measure);
      // `position` is now what is left of the note. If it is longer than this measure too, a whole
      // measure is written, tied on both sides, and the loop goes round again; at 0 the note ended
      // on the barline and nothing is carried over.
      if (position > 0) {
        const bool on = measureLength > 0 && position > measureLength;
        const NotePieces rest = AddTiedNote(*frame, 0, on ? measureLength : position, note, key, 0, hidden,
                                            std::nullopt, previous, model, true, on);
        if (rest.last >= 0) previous = frame->entries[rest.last];
        if (!rest.written) {
          full = true;
          break;
        }
      }
    }
  }
  silence();
  // Fills the last measure with rests after the final note. At position 0 nothing was carried into
  // the measure, so it stays empty.
  if (position > 0 && position < measureLength)
    PadRests(*frame, measureLength - position, frame->entryCount, true, false, kLongestRest, true, false, s.staff);
  FX_SaveTGF(frame, kVersionCurrent);
  return true;
}

}  // namespace

// One number for a staff, measure and layer, the layer counted from 0: staff 3, measure 12, layer
// 2 gives 30000 + 48 + 2 = 30050.
int32_t PlaybackLayerKey(int staff, int measure, int layer) {
  constexpr int32_t kStaffFactor = 10000;
  return staff * kStaffFactor + measure * kLayers + layer;
}

bool IsPlaybackLayerKey(const PlaybackRunState& state, int32_t key) {
  return std::find(state.PlaybackLayerKeys.begin(), state.PlaybackLayerKeys.end(), key) !=
         state.PlaybackLayerKeys.end();
}

int32_t PlaybackLayersFilledAt(const PlaybackRunState& state, int staff, int measure) {
  // Only the staff and measure where a mark last started are remembered; for any other place the
  // answer is 0, even if notes were written there.
  return state.filledStaff == staff && state.filledMeasure == measure ? state.filledLayers : 0;
}

PlaybackRunState& BeginPlaybackRun(TMiscKernel& run) {
  PlaybackRunState& state = run.State<PlaybackRunState>();
  // Clears the overwrite answer, the layer keys and the cached interval of an earlier run;
  // otherwise old consent would still count and old keys would protect layers.
  state = PlaybackRunState{};
  return state;
}

// The option text is read once per run and the result kept, so a change of the option takes effect
// only after BeginPlaybackRun. The whole text must be a number: "-2" gives -2, while "3x" gives 1.
// An empty text leaves the value as the reset set it.
std::optional<int> ForcedInterval(PlaybackRunState& state, const TOptionValues& options) {
  if (state.intervalRead) return state.forcedInterval;
  state.intervalRead = true;
  const std::string& text = kForcedInterval.Text(options);
  if (!text.empty()) {
    char* rest = nullptr;
    const long value = std::strtol(text.c_str(), &rest, 10);
    const bool number = rest != text.c_str() && *rest == 0 && value >= std::numeric_limits<int>::min() &&
                        value <= std::numeric_limits<int>::max();
    state.forcedInterval = number ? static_cast<int>(value) : 1;
  }
  return state.forcedInterval;
}

// Duration and position stay, so the entries after it keep their place in time.
void MakeEntryRest(EXENTRY& entry) {
  entry.flags &= ~kEntryHasNotes;
  ClearAllNotes(entry);
}

// Inserts one entry and returns its index, or -1 when the frame has no room. With a direction it
// then alters the note by semitones until it lies on that side of `previous` and, if an interval
// is given, exactly that far away. `tie` is 1 for forward, -1 for backward, 0 for none.
int AddNoteToTGF(EXTGF2005a& frame, int32_t position, int32_t length, const EXNOTE& note, uint16_t key,
                 int direction, bool hidden, bool rest, std::optional<int> interval, const EXENTRY* previous,
                 const EXENTRY* model, int tie) {
  // A negative interval mirrors the trill: the other note goes down and the return goes up, and
  // from here on the size is positive.
  if (interval && *interval < 0) {
    direction = -direction;
    interval = -*interval;
  }
  // Behind the entry that ends there; a gap too short for a rest (the
  // padding gives none below its smallest value) still keeps the order.
  int index = 0;
  for (int i = 0; i < frame.entryCount; ++i)
    if (EndOf(frame.entries[i]) <= position) index = i + 1;
  if (!FX_InsertEXENTRY(&frame, static_cast<int16_t>(index), 1, kVersionCurrent)) return -1;  // the frame is full
  EXENTRY before{};
  if (previous == nullptr && index > 0) {
    before = frame.entries[index - 1];
    previous = &before;
  }
  EXENTRY& entry = frame.entries[index];
  entry = EXENTRY{};
  entry.duration = static_cast<int16_t>(length);
  entry.actualDuration = length;
  entry.position = position;
  entry.flags = kEntryLegal | (rest ? 0 : kEntryHasNotes) | (hidden ? kEntryHidden : 0);
  // This flag is how HoldsOnlyPlaybackEntries recognizes the entry later, even when it is not
  // hidden.
  entry.flags2 = kEntry2Ignore;
  const uint32_t tieFlag = tie > 0 ? kNoteTiedForward : tie < 0 ? kNoteTiedBackward : 0;
  if (model != nullptr) {
    entry.noteCount = model->noteCount;
    std::copy(std::begin(model->notes), std::end(model->notes), std::begin(entry.notes));
    // The model decides whether this is a note or a rest, and its chord is taken over without
    // pitch correction. Its own ties are dropped, since they belong to its place in the music.
    entry.flags = (entry.flags & ~kEntryHasNotes) | (model->flags & kEntryHasNotes);
    for (EXNOTE& n : entry.notes) n.flags &= ~kTieFlags;
    // Hidden copies are marked as playback notes and take the step's tie,
    // each note of the chord whatever flags the model's note had; the other
    // bits stay the model's.
    if (hidden) {
      const int notes = std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry);
      for (int i = 0; i < notes; ++i) entry.notes[i].flags |= kNotePlayback | tieFlag;
    }
    return index;
  }
  if (rest) return index;
  entry.noteCount = 1;
  EXNOTE& written = entry.notes[0];
  written.displacement = note.displacement;
  written.alteration = note.alteration;
  written.noteID = 0;
  written.flags = kPlaybackNoteFlags | tieFlag;
  // With direction 0, or no note to compare with, the spelling stays as it came in. That holds for
  // the opening main note and for the tied pieces that follow a first one.
  if (previous == nullptr || !IsNote(*previous) || direction == 0) return index;
  const EXNOTE original = written;
  int step = direction;
  const int q = Midi(previous->notes[0], key);
  for (int moved = 0;; ++moved) {
    const int n = Midi(written, key);
    bool wrong = Sign(n - q) != direction;
    // From C (60), an interval of 1 turns D (62) down to D flat, because 2 is too far and the step
    // reverses. An interval of -2 first finds B (59), which is too near, and goes on down to B
    // flat (58).
    if (interval && std::abs(n - q) != std::abs(*interval)) {
      wrong = true;
      if (std::abs(n - q) > *interval) step = -direction;
    }
    if (!wrong) break;
    // A forced interval that no spelling reaches: the note keeps its first spelling.
    if (moved == kMostSemitonesMoved) {
      written = original;
      break;
    }
    written.alteration = static_cast<int16_t>(written.alteration + step);
    NormalizeNote(written, key, key, false, nullptr);
  }
  return index;
}

// Returns false only when the run should stop, because the user cancelled or no layer was free. A
// mark with nothing to play returns true, so the caller can go on to the next one.
bool PlayGlissTrill(TMiscKernel& run, EXENTRY& start, EXENTRY end, int startMeasure, int endMeasure, int startStaff,
                    int endStaff, int startNote, int endNote, TOptionValues& options, bool trill,
                    const TSmartShape* shape, bool tremolo, int rate, const EXENTRY* mainModel,
                    const EXENTRY* auxModel, int writtenLayer) {
  PlaybackRunState& state = run.State<PlaybackRunState>();
  startNote = std::clamp(startNote, 0, kMaxNotesPerEntry - 1);
  endNote = std::clamp(endNote, 0, kMaxNotesPerEntry - 1);
  const int p1 = Midi(start.notes[startNote], KeyOf(startMeasure, startStaff));
  int p2 = Midi(end.notes[endNote], KeyOf(endMeasure, endStaff));

  const bool attached = shape != nullptr && shape->EntryAttached();
  const bool sameEntry =
      (shape == nullptr || attached) && end.position == start.position && startMeasure == endMeasure;
  // One entry carries the mark: it lasts as long as the end copy says.
  if (sameEntry) end.position = start.position + end.actualDuration;

  int64_t span = end.position - start.position;
  // Adds the measures in between. A start at 3072 in a measure of 4096 and an end at 1024 in the
  // next give 1024 - 3072 + 4096 = 2048.
  for (int m = startMeasure; m < endMeasure; ++m) span += MeasureLength(0, m);
  int32_t endPosition = end.position;
  // A shape drawn freely counts the end entry in full once it reaches past that entry's first
  // quarter. With an entry at 2048 lasting 1024, a shape end at 2400 lies past 2304, so the span
  // ends at 3072.
  if (shape != nullptr && !attached && shape->End().position > endPosition + end.actualDuration / 4) {
    span += end.actualDuration;
    endPosition += end.actualDuration;
  }
  // Ends that coincide or lie in reverse order would give no time to fill, so the mark lasts as
  // long as its start entry.
  if (span <= 0) {
    span = start.actualDuration;
    endPosition = start.position + start.actualDuration;
    if (span <= 0) return true;
  }

  if (shape != nullptr) {
    const int startOffset = shape->Record.start.endPointAdj.vOffset;
    const int endOffset = shape->Record.end.endPointAdj.vOffset;
    if (!sameEntry && attached) {
      const int b = p2 + endOffset / kOffsetUnitsPerSemitone;
      // The drawn end overrides the note only when it changes the direction. With both notes at 60
      // and an offset of 14 units, b is 62, so the glissando rises by two semitones instead of
      // staying level.
      if (Sign(b - p1) != Sign(p2 - p1)) p2 = b;
    }
    if (shape->Type() != kShapeTrill && (sameEntry || !attached)) {
      if (!sameEntry && std::abs(endOffset - startOffset) < kFlatLine) return true;
      const int moved = (endOffset - startOffset) / kOffsetUnitsPerSemitone;
      // The slope of the line sets the target when the end has no note of its own or contradicts
      // the line. A rise of 35 units gives 5 semitones above p1; otherwise the pitch of the end
      // note stands.
      if (!IsNote(end) || sameEntry || Sign(p2 - p1) != Sign(endOffset - startOffset)) p2 = p1 + moved;
    }
  }

  if (!trill) {
    const bool oneMeasure = startMeasure == endMeasure;
    // Bends already in the span are removed before new ones are written, so that running the tool
    // again does not pile them up. The first and last measure are cleared only within the span,
    // those between them completely.
    CleanBends(endMeasure, startStaff, oneMeasure ? start.position : 0, endPosition, kStatusPitchBend, 0);
    for (int m = startMeasure + 1; m < endMeasure; ++m)
      CleanBends(m, startStaff, 0, kWholeMeasure, kStatusPitchBend, 0);
    CleanBends(startMeasure, startStaff, start.position, oneMeasure ? endPosition : kWholeMeasure, kStatusPitchBend,
               0);
  }

  const int delay = rate > 0 ? 0 : static_cast<int>((trill ? kTrillStart : kGlissStart).Value(options) * span / kPercent);
  const bool fingered = !trill && kFingered.Checked(options);
  // An octave at 7 notes per octave gives 12 * 7 / 12 = 7 notes, and 5 semitones give 35 / 12 = 2.
  // A distance too small for even one note is not played.
  const int fingeredSteps = std::abs(p2 - p1) * kNotesPerOctave.Value(options) / kSemitonesPerOctave;
  if (fingered && fingeredSteps < 1) return true;
  const int64_t playing = span - delay;
  int64_t step = 1;
  if (rate > 0) {
    step = rate;
  } else if (trill) {
    step = std::max(1, kQuarter / std::max(1, kTrillSpeed.Value(options)));
    // Shortens the step until the trill ends on the main note, given an interval that is not
    // negative: an odd count when it starts there, an even one when the upper note comes first.
    // For 2048 EDU at 128 there are 16 notes; the step falls to 120, which gives 17.
    const int parity = kUpperFirst.Checked(options) ? 1 : 0;
    while (step > 1 && (playing / step) % 2 == parity) --step;
  } else if (fingered) {
    step = std::max<int64_t>(1, playing / fingeredSteps);
  } else {
    step = std::max(1, kQuarter / std::max(1, kBendEvents.Value(options)));
  }
  const int64_t count = playing / step;
  if (count < 1) return true;

  const Span s{startMeasure, endMeasure, startStaff, start.position, endPosition, static_cast<int>(step),
               static_cast<int>(count), delay};
  if (tremolo || trill || fingered)
    return WriteNotes(state, start, end, s, startNote, endNote, p1, p2, options, trill, shape, tremolo,
                      mainModel, auxModel, writtenLayer);
  WriteBends(state, s, p1, p2, options);
  return true;
}

// Takes the shape by value because its end may be moved below. A shape that does not start on a
// note inside the selected region is passed over with true, so it does not stop the run.
bool SmShPlayGlissTrill(TMiscKernel& run, TSmartShape shape, TOptionValues& options, bool trill) {
  if (Host.PSelRegion == nullptr) return true;
  const bool attached = shape.EntryAttached();
  const auto mode = static_cast<int>(attached ? FindEntryMode::ByNumber : FindEntryMode::NearestPosition);
  const SSENDPT& from = shape.Start();
  const int startSlot = FX_InstToSlot(from.staff, 0, kVersionCurrent);
  EXENTRY start{};
  int startLayer = 0;
  if (startSlot <= 0 ||
      !FindEntry(0, startSlot, from.measure, attached ? from.GetEntryNum() : from.position, start, &startLayer,
                 nullptr, false, nullptr, from.staff, 0, nullptr, mode, false, 0) ||
      !IsNote(start) || !InRegion(from.measure, start.position, *Host.PSelRegion, 0))
    return true;
  const bool topNote = kTopNote.Checked(options);
  const int startNote = NoteIndexOf(start, attached, shape.Record.startNoteID, topNote);
  // A free shape that ends at or before its own start in the same measure is stretched to the end
  // of the start entry.
  if (!attached && shape.End().position <= from.position && shape.End().measure == from.measure)
    shape.Record.end.endPoint.position = start.position + start.actualDuration;

  const SSENDPT& to = shape.End();
  const int endSlot = FX_InstToSlot(to.staff, 0, kVersionCurrent);
  EXENTRY end{};
  int endLayer = 0;
  const bool found = endSlot > 0 && FindEntry(0, endSlot, to.measure, attached ? to.GetEntryNum() : to.position, end,
                                              &endLayer, nullptr, false, nullptr, to.staff, 0, nullptr, mode, false, 0);
  int endNote = 0;
  if (found) {
    endNote = NoteIndexOf(end, attached, shape.Record.endNoteID, topNote);
  } else {
    // Without an end entry, a copy of the start marks the end position. The start is known to be a
    // note, so the exclusive or clears the note flag, and PlayGlissTrill then takes the target of
    // a free line from its slope.
    end = start;
    end.position = attached ? start.position + start.duration : to.position;
    end.flags ^= kEntryHasNotes;
    endNote = NoteIndexOf(end, false, 0, topNote);
  }
  // The higher of the two layers counts as the written one, which ChooseLayer does not offer to
  // overwrite.
  return PlayGlissTrill(run, start, end, from.measure, to.measure, from.staff, to.staff, startNote, endNote, options,
                        trill, &shape, false, 0, nullptr, nullptr, found ? std::max(startLayer, endLayer) : startLayer);
}
