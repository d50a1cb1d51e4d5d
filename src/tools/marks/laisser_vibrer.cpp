#include "tools/marks/laisser_vibrer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/durations.h"
#include "host/entry_geometry.h"
#include "host/entry_lookup.h"
#include "host/fonts.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "engine/run_globals.h"

namespace {

constexpr int kMessageEngraverOnly = 19;
constexpr int kLayers = 4;
constexpr int16_t kLoadOption = 1;
constexpr int kStaffSpace = 24;   // EVPU between two staff lines
constexpr int kHalf = 2048;
constexpr int kWhole = 4096;
constexpr int16_t kFullSize = 100;  // notehead size in percent of a new record
// Characters of the notehead font: eight for short notes, eight for half
// notes, eight for whole notes, each group by code (below + 2 x space + 4 x
// third).
constexpr uint16_t kShortNotes = 0xFF83;
constexpr uint16_t kHalfNotes = 0xFF8E;
constexpr uint16_t kWholeNotes = 0xFF97;

// Which layers of one staff's measure hold music, learnt once per staff and
// measure: the walk's own frame gives its layer, the others are loaded once.
struct LaisserVibrerState : TToolState {
  int measure = 0;
  int slot = 0;
  std::array<int, kLayers> entries{};
  std::array<bool, kLayers> known{};
  std::optional<FrameStemSides> stems;  // the stem sides of the frame in hand
};

// Step 1.8 of the walk: the characters belong to the Engraver font set.
bool PrepareLaisserVibrer(TMiscKernel& run, WalkStep&) {
  char name[kFontNameBufferSize] = {};
  std::string upper;
  if (FX_FontNumToName(0, name))
    for (const char* c = name; *c != 0; ++c) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  if (upper.find("ENGRAVER") == std::string::npos) AlertMessage(0, kMessageEngraverOnly, 0, 0, false);
  LoadLayerPrefs();
  run.State<LaisserVibrerState>() = LaisserVibrerState{};
  return true;
}

// Whether another layer of the frame's staff and measure holds entries.
bool OtherLayersHold(LaisserVibrerState& state, const WalkStep& step) {
  if (state.measure != step.measure || state.slot != step.slot) {
    state.measure = step.measure;
    state.slot = step.slot;
    state.known.fill(false);
  }
  state.entries[static_cast<size_t>(step.layer)] = step.frame->entryCount;
  state.known[static_cast<size_t>(step.layer)] = true;
  bool other = false;
  for (int l = 0; l < kLayers; ++l) {
    if (l == step.layer) continue;
    const auto k = static_cast<size_t>(l);
    if (!state.known[k]) {
      const LoadedFrame frame(step.region.start.staffList, step.slot, step.measure, l, kLoadOption);
      state.entries[k] = frame.get() != nullptr ? frame->entryCount : 0;
      state.known[k] = true;
    }
    other = other || state.entries[k] > 0;
  }
  return other;
}

uint16_t GroupOf(int duration) {
  if (duration < kHalf) return kShortNotes;
  return duration < kWhole ? kHalfNotes : kWholeNotes;
}

// Gives the note its let-ring character, in the 2002 notehead layout.
void SetCharacter(const EXENTRY& entry, int16_t noteID, uint16_t character) {
  EDTNoteheadMods2002 mod{};
  short inci = 0;
  if (fx_loadnoteheadmod(entry.entryNumber, noteID, mod, inci, kTagNoteheadMods)) {
    mod.character = character;
    fx_savenoteheadmod(entry.entryNumber, mod, inci, kTagNoteheadMods);
    return;
  }
  EDTNoteheadMods2002 fresh{};
  fresh.noteID = noteID;
  fresh.sizePercent = kFullSize;  // a record of size 0 would shrink the notehead to nothing
  fresh.character = character;
  fx_addnoteheadmod(entry.entryNumber, fresh, kTagNoteheadMods);
}

bool NoteHook(TMiscKernel& run, WalkStep& step) {
  if ((step.Entry().flags & kEntryHasNotes) == 0) return false;
  return LaisserVibrer(run, step);
}

}  // namespace

bool LaisserVibrer(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  LaisserVibrerState& state = run.State<LaisserVibrerState>();
  const bool multiLayer = OtherLayersHold(state, step);
  if (!state.stems || !state.stems->Holds(*step.frame, step.staff, step.measure))
    state.stems.emplace(*step.frame, step.staff, step.measure, step.concertKey, Runs.transposed, step.shownKey);
  const bool stemUp = state.stems->Up(step.index, &multiLayer);
  const bool dotted = CountDots(entry.duration) != 0;
  const int count = std::min<int>(entry.noteCount, kMaxNotesPerEntry);
  for (int i = 0; i < count; ++i) {
    const EXNOTE& note = entry.notes[i];
    if ((note.flags & kNoteTiedForward) != 0) continue;
    const int y = GetEntryY(step.staff, step.measure, entry, step.concertKey, Runs.transposed, nullptr, i != 0,
                            step.shownKey);
    bool onSpace = y % kStaffSpace != 0;
    bool below = multiLayer ? !stemUp : count == 1 ? stemUp : i < count / 2;
    bool third = (note.flags & kNoteStemSideB) != 0;
    if ((note.flags & kNoteStemSideB) != 0) below = true;
    if ((note.flags & kNoteStemSideA) != 0) below = false;
    // A note sharing its staff position (a unison or second with an
    // alteration of its own) curves by which of the two is lower.
    const EXNOTE* neighbour = nullptr;
    if (i > 0 && entry.notes[i - 1].displacement == note.displacement) neighbour = &entry.notes[i - 1];
    if (i + 1 < count && entry.notes[i + 1].displacement == note.displacement) neighbour = &entry.notes[i + 1];
    if (neighbour != nullptr && neighbour->alteration != note.alteration) {
      const bool lower = note.alteration < neighbour->alteration;
      third = below = lower;
      if (lower) onSpace = false;
    }
    if (dotted) third = true;
    const int code = (below ? 1 : 0) + (onSpace ? 2 : 0) + (third ? 4 : 0);
    if (note.noteID != 0) SetCharacter(entry, note.noteID, static_cast<uint16_t>(GroupOf(entry.duration) + code));
  }
  entry.flags |= kEntryHasNoteDetails;
  return true;
}

ToolSeat LaisserVibrerSeat() {
  return {.utility = kUtilityLaisserVibrer,
          .kind = RunKind::MeasureWalk,
          .needsKeys = true,
          .prepareWalk = PrepareLaisserVibrer,
          .entryHook = NoteHook};
}
