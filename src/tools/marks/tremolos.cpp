#include "tools/marks/tremolos.h"

#include <vcl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/durations.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/noteheads_accidentals.h"
#include "host/per_note_details.h"
#include "model/human_playback.h"
#include "tools/common/custom_flag.h"
#include "tools/common/playback_notes.h"
#include "tools/common/playback_options.h"
#include "tools/common/playback_state.h"
#include "tools/common/tuplet_nesting.h"

namespace {

constexpr int kFirstYearWithHumanPlayback = 2004;
constexpr int kFirstYearWithBeamStyles = 2000;
constexpr int kMaxTuplets = 10;
constexpr int kShortestPaired = 8;        // EDU: shorter notes are never a tremolo's first note
constexpr int kPairTolerance = 8;         // EDU: actual durations of a pair differ by less
constexpr int kQuarter = 1024;
constexpr int kHalf = 2048;
constexpr int kWhole = 4096;
constexpr int kLongestTremoloUnit = 1024; // an existing tremolo's tuplet unit is at most this
constexpr int kBeamFlagsBase = 2048;
constexpr int kFirstBeamBit = 512;
constexpr int kWholeBeamLift = 90;        // EVPU the beams of whole-note tremolos sit from the notes
constexpr int16_t kBeamStyleFallback = 2;
constexpr int kBeamDefaultsNumber = 0xFFFE;  // 'ot41' number -2
constexpr int kAccidentalRoom = 20;       // EVPU the beams end earlier beside an accidental
constexpr int16_t kSilent = -127;
constexpr int kPreferredPlaybackLayer = 4;


// The rows of its options dialog that it reads, by name.
constexpr NumberRow kBeams{"beams", 0, u"Number of beams:"};
constexpr NumberRow kBeamsAtStems{"beamsAtStems", 1, u"For half notes: connect how many outer beams to stem?"};
constexpr CheckRow kRoomWithStems{"roomWithStems", 2, u"Avoid accidentals on notes with stems?"};
constexpr CheckRow kRoomWithoutStems{"roomWithoutStems", 3, u"Avoid accidentals on notes without stems?"};
constexpr CheckRow kCreateNew{"createNew", 4, u"Create new tremolos?"};
constexpr CheckRow kModifyExisting{"modifyExisting", 5, u"Modify existing tremolos?"};
constexpr CheckRow kDeleteExisting{"deleteExisting", 6, u"Delete existing tremolos?"};
constexpr CheckRow kCreatePlaybackNotes{"createPlaybackNotes", 7, u"Create playback notes?"};
constexpr NumberRow kHitsPerQuarter{"hitsPerQuarter", 8, u"Playback speed (hits per quarter note) for unmeasured tremolos"};
constexpr NumberRow kUnmeasuredFromBeams{"unmeasuredFromBeams", 9, u"Use this value when at least how many beams?"};
constexpr CheckRow kOverrideHumanPlayback{"overrideHumanPlayback", 10, u"Override Human Playback?"};
constexpr NumberRow kWholeBeamAdjust{"wholeBeamAdjust", 11, u"Vertical beam adjustment for whole notes"};
constexpr NumberRow kLeftWithStem{"leftWithStem", 12, u"Left horiz. beam offset for notes with stem"};
constexpr NumberRow kLeftWithoutStem{"leftWithoutStem", 13, u"without"};
constexpr NumberRow kRightWithStem{"rightWithStem", 14, u"Right horiz. beam offset for notes with stem"};
constexpr NumberRow kRightWithoutStem{"rightWithoutStem", 15, u"without"};
constexpr CheckRow kShortenStems{"shortenStems", 16, u"Shorten stems for unbeamed notes?"};
constexpr NumberRow kStemAdjust{"stemAdjust", 17, u"Vertical stem length adjustment"};
constexpr NumberRow kStemAdjustPerBeam{"stemAdjustPerBeam", 18, u"plus, per beam"};
constexpr CheckRow kVariableBeams{"variableBeams", 19, u"Use a variable number of beams?"};
constexpr NumberRow kBeamsWhite{"beamsWhite", 20, u"Beams for white noteheads"};
constexpr NumberRow kBeamsQuarter{"beamsQuarter", 21, u"for quarter notes"};
constexpr NumberRow kBeamsEighth{"beamsEighth", 22, u"for eighth notes"};
constexpr NumberRow kBeamsSixteenth{"beamsSixteenth", 23, u"for sixteenth notes"};
constexpr NumberRow kBeams32nd{"beams32nd", 24, u"for 32nd notes"};
constexpr CheckRow kKeepSlashes{"keepSlashes", 25, u"for shorter notes, keep number of slashes constant"};
constexpr OptionRow kOptionRows[] = {kBeams, kBeamsAtStems, kRoomWithStems, kRoomWithoutStems, kCreateNew,
                                     kModifyExisting, kDeleteExisting, kCreatePlaybackNotes, kHitsPerQuarter,
                                     kUnmeasuredFromBeams, kOverrideHumanPlayback, kWholeBeamAdjust, kLeftWithStem,
                                     kLeftWithoutStem, kRightWithStem, kRightWithoutStem, kShortenStems, kStemAdjust,
                                     kStemAdjustPerBeam, kVariableBeams, kBeamsWhite, kBeamsQuarter, kBeamsEighth,
                                     kBeamsSixteenth, kBeams32nd, kKeepSlashes};

// Tremolos' options, read by field once a run.
struct TremolosOptions {
  int beams = 3;
  int beamsAtStems = 3;
  bool roomWithStems = false;
  bool roomWithoutStems = true;
  bool createNew = true;
  bool modifyExisting = true;
  bool deleteExisting = false;
  bool createPlaybackNotes = false;
  int hitsPerQuarter = 12;
  int unmeasuredFromBeams = 3;
  bool overrideHumanPlayback = true;
  int wholeBeamAdjust = 0;
  int leftWithStem = 0;
  int leftWithoutStem = 0;
  int rightWithStem = 0;
  int rightWithoutStem = 0;
  bool shortenStems = false;
  int stemAdjust = 17;
  int stemAdjustPerBeam = -13;
  bool variableBeams = false;
  int beamsWhite = 3;
  int beamsQuarter = 3;
  int beamsEighth = 3;
  int beamsSixteenth = 4;
  int beams32nd = 5;
  bool keepSlashes = false;

  static TremolosOptions Read(const TOptionValues& values) {
    TremolosOptions o;
    o.beams = kBeams.Value(values);
    o.beamsAtStems = kBeamsAtStems.Value(values);
    o.roomWithStems = kRoomWithStems.Checked(values);
    o.roomWithoutStems = kRoomWithoutStems.Checked(values);
    o.createNew = kCreateNew.Checked(values);
    o.modifyExisting = kModifyExisting.Checked(values);
    o.deleteExisting = kDeleteExisting.Checked(values);
    o.createPlaybackNotes = kCreatePlaybackNotes.Value(values) == 1;
    o.hitsPerQuarter = kHitsPerQuarter.Value(values);
    o.unmeasuredFromBeams = kUnmeasuredFromBeams.Value(values);
    o.overrideHumanPlayback = kOverrideHumanPlayback.Checked(values);
    o.wholeBeamAdjust = kWholeBeamAdjust.Value(values);
    o.leftWithStem = kLeftWithStem.Value(values);
    o.leftWithoutStem = kLeftWithoutStem.Value(values);
    o.rightWithStem = kRightWithStem.Value(values);
    o.rightWithoutStem = kRightWithoutStem.Value(values);
    o.shortenStems = kShortenStems.Checked(values);
    o.stemAdjust = kStemAdjust.Value(values);
    o.stemAdjustPerBeam = kStemAdjustPerBeam.Value(values);
    o.variableBeams = kVariableBeams.Checked(values);
    o.beamsWhite = kBeamsWhite.Value(values);
    o.beamsQuarter = kBeamsQuarter.Value(values);
    o.beamsEighth = kBeamsEighth.Value(values);
    o.beamsSixteenth = kBeamsSixteenth.Value(values);
    o.beams32nd = kBeams32nd.Value(values);
    o.keepSlashes = kKeepSlashes.Checked(values);
    return o;
  }
};

struct TremolosState : TToolState {
  TremolosOptions options;
  bool playbackNotes = false;  // option 7; off for the rest of the run after a failed playback
  // The walk's pairing in the current frame: a tremolo was just made, and
  // the voice-2 flag of its first entry.
  bool justMade = false;
  uint32_t madeVoice = 0;
  // The innermost tuplet of each entry of the current frame (see
  // InnermostTuplets), worked out when the frame's first pair is looked at.
  bool tupletsKnown = false;
  std::vector<int> innermostTuplet;
};

void BeginTremolos(TMiscKernel& run) {
  TremolosState& state = run.State<TremolosState>();
  state.options = TremolosOptions::Read(run.OptionValues);
  state.playbackNotes = state.options.createPlaybackNotes;
  BeginPlaybackRun(run);
}

bool ClearPairing(TMiscKernel& run, WalkStep&) {
  TremolosState& state = run.State<TremolosState>();
  state.justMade = false;
  state.tupletsKnown = false;
  return false;
}

// The innermost tuplet that governs entry i of the step's frame (as
// InnermostTuplets names it; 0 for none), worked out once a frame.
int InnermostTupletOf(TremolosState& state, const EXTGF2005a& frame, int i) {
  if (!state.tupletsKnown) {
    bool any = false;
    for (int k = 0; k < frame.entryCount && !any; ++k) any = (frame.entries[k].flags & kEntryHasTuplets) != 0;
    state.innermostTuplet = any ? InnermostTuplets(frame) : std::vector<int>();
    state.tupletsKnown = true;
  }
  return state.innermostTuplet.empty() ? 0 : state.innermostTuplet[static_cast<size_t>(i)];
}

// Beams of a value below a quarter: floor(log2(1024 / its base)); 0 from a
// quarter on.
int Beams(int value) {
  if (value >= kQuarter || value <= 0) return 0;
  return IntLog2(kQuarter / DotsBase(value));
}

// 2^shift as a divisor, for option values outside their ranges too.
int Power(int shift) { return 1 << std::clamp(shift, 0, 30); }

// The tuplet of A that an earlier run made: its index, and the plain value
// the two notes had.
struct ExistingTremolo {
  int index = 0;
  int plainValue = 0;
};

// A tuplet that a run made: no bracket position, flags or hooks, a unit of at
// most a quarter, and numbers from which the plain value follows (a zero or
// negative number, or a value no entry can hold, is none).
std::optional<int> PlainValueOf(const EDTTuplet2005& t, int writtenValue) {
  int16_t word24 = 0;
  std::memcpy(&word24, t.reserved24, sizeof word24);
  if (t.hPos != 0 || t.flags != 0 || t.leftHook != 0 || word24 != 0 || t.unit > kLongestTremoloUnit) return {};
  if (t.count <= 0 || t.unit <= 0 || t.inTheTimeOf <= 0 || t.referenceUnit <= 0) return {};
  const int64_t e = int64_t{writtenValue} * t.referenceUnit * t.inTheTimeOf / t.count / t.unit;
  if (e <= 0 || e > std::numeric_limits<int16_t>::max()) return {};
  return static_cast<int>(e);
}

// What A's tuplets 0..9, read while they load, hold for a tremolo.
struct TupletsOfA {
  std::optional<ExistingTremolo> tremolo;  // the first that a run made
  int freeIndex = 0;                       // the index after the last one read
  // The least time one of them takes (inTheTimeOf x referenceUnit): the
  // innermost, as Finale nests the tuplets that start on one entry (the one
  // that takes the longest time outermost); none: the most a time can be.
  int64_t shortestTime = std::numeric_limits<int64_t>::max();
};

TupletsOfA ReadTupletsOfA(const EXENTRY& a) {
  TupletsOfA found;
  if ((a.flags & kEntryHasTuplets) == 0) return found;
  for (int i = 0; i < kMaxTuplets; ++i) {
    EDTTuplet2005 tuplet{};
    if (!fx_loadtuplet(a.entryNumber, static_cast<short>(i), tuplet)) break;
    found.freeIndex = i + 1;
    if (IsTuplet(tuplet)) found.shortestTime = std::min(found.shortestTime, TimeOf(tuplet));
    if (found.tremolo) continue;
    if (const std::optional<int> e = PlainValueOf(tuplet, a.duration)) found.tremolo = ExistingTremolo{i, *e};
  }
  return found;
}

// Deletes a detail at incis 1 and 0 (Finale closes the gap of a deleted one,
// so the later inci goes first).
void DeleteFirstTwo(EXTAG tag, int32_t entry) {
  fx_deleteentrydetail(tag, entry, 1);
  fx_deleteentrydetail(tag, entry, 0);
}

// Step 3: the plain values back, and every detail the tremolo made gone.
void RemoveTremolo(EXENTRY& a, EXENTRY& b, const ExistingTremolo& tremolo) {
  a.duration = b.duration = static_cast<int16_t>(tremolo.plainValue);
  fx_deleteentrydetail(kTagTuplet, a.entryNumber, tremolo.index);
  for (EXENTRY* entry : {&a, &b}) {
    fx_deleteentrydetail(kTagStemUpCustom, entry->entryNumber, 0);
    fx_deleteentrydetail(kTagStemDownCustom, entry->entryNumber, 0);
    fx_deletenoteheadmod(entry->entryNumber, kTagNoteheadMods);
    fx_deleteentrydetail(kTagStemLengths, entry->entryNumber, 0);
  }
  for (EXTAG tag : {kTagBeamExtensionDown, kTagBeamExtensionUp, kTagBeamAlterationDown, kTagBeamAlterationUp})
    DeleteFirstTwo(tag, a.entryNumber);
  // The flags of details that are gone: the beam extension, and the tuplet
  // when it was A's only one.
  a.flags &= ~kEntryHasBeamExtension;
  EDTTuplet2005 other{};
  if (!fx_loadtuplet(a.entryNumber, 0, other)) a.flags &= ~kEntryHasTuplets;
}

// Step 5: each note's value in the tremolo.
int WrittenValue(const TremolosOptions& o, int e, int f) {
  if (!o.variableBeams) {
    const int below = kHalf / Power(std::min(o.beams, 11));
    int w = e;
    while (w >= below) w /= 2;
    return w;
  }
  if (o.keepSlashes && f < 128) return AddDots(f * 16 / Power(o.beams32nd), CountDots(e));
  const int strokes = f >= kQuarter ? o.beamsWhite
                      : f == 512    ? o.beamsQuarter
                      : f == 256    ? o.beamsEighth
                      : f == 128    ? o.beamsSixteenth
                                    : o.beams32nd;
  return AddDots(kQuarter / Power(std::min(strokes, 10)), CountDots(e));
}

// Step 6: which beams the tremolo draws.
uint16_t BeamFlags(const TremolosOptions& o, int e, int f, int w) {
  int flags = kBeamFlagsBase;
  const int first = 2 * e >= kQuarter ? 0 : Beams(2 * e);
  for (int j = first; j < Beams(w); ++j) flags |= kFirstBeamBit >> j;
  if (f == kQuarter && o.beamsAtStems > 0)
    for (int c = 0; c < std::min(Beams(w), o.beamsAtStems); ++c) flags &= ~(kFirstBeamBit >> c);
  return static_cast<uint16_t>(flags);
}

// Step 7: the notehead every note of the entry shows.
void SetNoteheads(EXENTRY& entry, uint32_t character) {
  const int notes = std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry);
  for (int n = 0; n < notes; ++n) {
    const int16_t id = entry.notes[n].noteID;
    if (id == 0) continue;
    EDTNoteheadMods2012 mod{};
    short inci = 0;
    // The note's record is looked for even without the entry's flag: a note
    // holds one notehead record, updated, never a second one.
    if (fx_loadnoteheadmod(entry.entryNumber, id, mod, inci, kTagNoteheadMods)) {
      mod.character = character;
      fx_savenoteheadmod(entry.entryNumber, mod, inci, kTagNoteheadMods);
    } else {
      EDTNoteheadMods2012 fresh{};
      fresh.noteID = id;
      fresh.sizePercent = 100;
      fresh.character = character;
      fx_addnoteheadmod(entry.entryNumber, fresh, kTagNoteheadMods);
    }
  }
  entry.flags |= kEntryHasNoteDetails;
}

uint32_t TremoloNotehead(int e) {
  const bool standard = Host.GUsingStandardMusicFontLayout;
  if (e < kHalf) return standard ? 0xE0A3 : 0xF0FA;
  if (e < kWhole) return standard ? 0xE0A2 : 0xF077;
  return standard ? 0xE0A0 : 0xF057;
}

// Step 8: the beam extensions for the down and the up stem.
void SaveBeamExtensions(const TremolosOptions& o, const WalkStep& step, const EXENTRY& a, int e, int f,
                        uint16_t beams) {
  const int dots = CountDots(e);
  int left = 40;
  int right = -20;
  switch (f) {
    case 512: left = 20; right = -20; break;
    case 64: case 128: case 256: left = 17; right = -19; break;
    case kQuarter: left = 22; right = -21; break;
    case kHalf: left = dots > 0 ? 12 * dots + 77 : 72; right = -32; break;
    case kWhole: left = dots > 0 ? 12 * dots + 87 : 92; right = -32; break;
    default: break;
  }
  const bool room = (o.roomWithoutStems && e >= kHalf) || (o.roomWithStems && e < kHalf);
  const int accidental = room && AnyNoteHasAcci(step.staff, step.measure, a.entryNumber, a.noteCount) ? kAccidentalRoom : 0;
  right -= accidental;
  left += e >= kHalf ? o.leftWithStem : o.leftWithoutStem;
  right += e >= kHalf ? o.rightWithStem : o.rightWithoutStem;
  EDTBeamExtension down{};
  down.leftOffset = static_cast<int16_t>(left);
  down.rightOffset = static_cast<int16_t>(right);
  down.beams = beams;
  EDTBeamExtension up = down;
  if (f == kHalf || f == kWhole) {
    up.leftOffset = static_cast<int16_t>(o.leftWithStem + 33);
    up.rightOffset = static_cast<int16_t>(o.rightWithStem - (f == kHalf ? 68 : 88) - accidental);
  }
  fx_saveentrydetail(kTagBeamExtensionDown, a.entryNumber, 0, &down, static_cast<int>(sizeof down));
  fx_saveentrydetail(kTagBeamExtensionUp, a.entryNumber, 0, &up, static_cast<int>(sizeof up));
}

// Step 9: whole-note tremolos lift their beams off the notes.
void SaveBeamAlterations(const TremolosOptions& o, int32_t entry) {
  const int lift = o.wholeBeamAdjust + kWholeBeamLift;
  EDTBeamAlteration below{};
  below.word2 = static_cast<int16_t>(lift);
  EDTBeamAlteration above{};
  above.word2 = static_cast<int16_t>(-lift);
  fx_saveentrydetail(kTagBeamAlterationDown, entry, 0, &below, static_cast<int>(sizeof below));
  fx_saveentrydetail(kTagBeamAlterationUp, entry, 0, &above, static_cast<int>(sizeof above));
  if (Host.FinaleVersion < kFirstYearWithBeamStyles) return;
  EDTOther12 defaults{};
  int16_t style = kBeamStyleFallback;
  if (fx_loadother(kTagBeamDefaults, kBeamDefaultsNumber, 0, &defaults, static_cast<int>(sizeof defaults)))
    std::memcpy(&style, defaults.bytes, sizeof style);
  EDTBeamAlteration styled{};
  styled.word0 = style;
  styled.word2 = -1;
  fx_saveentrydetail(kTagBeamAlterationDown, entry, 1, &styled, static_cast<int>(sizeof styled));
  fx_saveentrydetail(kTagBeamAlterationUp, entry, 1, &styled, static_cast<int>(sizeof styled));
}

// Step 10: the stems keep a length of their own, or lose it.
void SetStems(const TremolosOptions& o, EXENTRY& a, EXENTRY& b, int e, int f, int w) {
  const bool none = !o.shortenStems || Host.FinaleVersion < kFirstYearWithBeamStyles || e >= kHalf ||
                    (f == kQuarter && o.beamsAtStems > 0);
  for (EXENTRY* entry : {&a, &b}) {
    if (none) {
      fx_deleteentrydetail(kTagStemLengths, entry->entryNumber, 0);
      continue;
    }
    const int s = o.stemAdjustPerBeam * Beams(w) + o.stemAdjust;
    EDTStemLengths stems{};
    stems.upAdjust = static_cast<int16_t>(s);
    stems.downAdjust = static_cast<int16_t>(-s);
    fx_saveentrydetail(kTagStemLengths, entry->entryNumber, 0, &stems, static_cast<int>(sizeof stems));
    entry->flags |= kEntryHasStemDetails;
  }
}

// Step 11: both notes silent, the tremolo sounded by hidden notes.
void MakePlayback(TMiscKernel& run, TremolosState& state, const WalkStep& step, EXENTRY& a, EXENTRY& b, int e,
                  int w) {
  const int16_t endChange = a.actualDuration <= 2000 ? -7 : a.actualDuration <= 4000 ? -15 : -31;
  TPerfData playback[2];
  EXENTRY* pair[2] = {&a, &b};
  for (int k = 0; k < 2; ++k) {
    playback[k].Load(*pair[k]);
    for (EDTPerformanceData& record : playback[k]) {
      record.keyChange = kSilent;
      record.velocityChange = kSilent;
      record.endChange = endChange;
    }
  }
  const TremolosOptions& o = state.options;
  const int hit = DotsBase(w) > kQuarter / Power(o.unmeasuredFromBeams) ? w : kQuarter / std::max(1, o.hitsPerQuarter);
  EXENTRY span = a;
  span.duration = static_cast<int16_t>(std::min(2 * e, int{std::numeric_limits<int16_t>::max()}));
  span.actualDuration = 2 * a.actualDuration;
  TOptionValues values;
  playback_rows::kTrills.Slot(values).Value = 1;
  playback_rows::kThreeSlashesUnmeasured.Slot(values).Value = 0;
  playback_rows::kTrillSpeed.Slot(values).Value = hit;
  playback_rows::kForcedInterval.Text(values) = "1";
  playback_rows::kHideNotes.Slot(values).Value = 1;
  playback_rows::kPreferredLayer.Slot(values).Value = kPreferredPlaybackLayer;
  if (!PlayGlissTrill(run, a, span, step.measure, step.measure, step.staff, step.staff, 0, 0, values, true, nullptr,
                      false, hit, &a, &b, step.layer))
    state.playbackNotes = false;
  for (int k = 0; k < 2; ++k) {
    pair[k]->flags |= kEntryHasPerformanceData;
    pair[k]->flags2 |= kEntry2TrillNote;
    playback[k].Save(*pair[k]);
  }
}

// Row 17 of the walk: the entry's partner, when the two make a pair: the next
// entry of its voice, of the same length, in the same tuplet.
bool PairHook(TMiscKernel& run, WalkStep& step) {
  TremolosState& state = run.State<TremolosState>();
  EXENTRY& a = step.Entry();
  if (a.duration < kShortestPaired) return false;
  const uint32_t voice = a.flags & kEntryVoice2;
  if (state.justMade && voice == state.madeVoice) {
    state.justMade = false;
    return false;
  }
  int j = step.index + 1;
  if (voice == 0)
    while (j < step.frame->entryCount && (step.frame->entries[j].flags & kEntryVoice2) != 0) ++j;
  if (j >= step.frame->entryCount) return false;
  EXENTRY& b = step.frame->entries[j];
  auto usable = [](const EXENTRY& e) {
    return (e.flags & kEntryHasNotes) != 0 && (e.flags & (kEntryHidden | kEntryGraceNote)) == 0 &&
           (e.flags2 & kEntry2Ignore) == 0;
  };
  if ((b.flags & kEntryVoice2) != voice || !usable(a) || !usable(b)) return false;
  if (std::abs(int64_t{a.actualDuration} - b.actualDuration) >= kPairTolerance) return false;
  // A tremolo is a tuplet inside the one the pair lies in: one across a
  // tuplet's edge would break it. Inside a tuplet the two notated values are
  // alike, so that the tremolo, which takes twice A's, leaves it filled.
  const int tuplet = InnermostTupletOf(state, *step.frame, step.index);
  if (tuplet != InnermostTupletOf(state, *step.frame, j)) return false;
  if (tuplet != 0 && a.duration != b.duration) return false;
  EXENTRY* after = j + 1 < step.frame->entryCount ? &step.frame->entries[j + 1] : nullptr;
  if (!Tremolos(run, step, a, b, after)) return false;
  state.justMade = true;
  state.madeVoice = voice;
  return true;
}

}  // namespace

bool ConfirmTremolosRun(TMiscKernel& run) {
  const TremolosOptions options = TremolosOptions::Read(run.OptionValues);
  if (Host.FinaleVersion < kFirstYearWithHumanPlayback || !options.createPlaybackNotes || options.deleteExisting ||
      options.overrideHumanPlayback || !IsHumanPlaybackOnFor(HPTrillsAndTremolos))
    return true;
  const AnsiString question(
      "Since Human Playback is on, creating playback notes will have no effect unless you select to override Human "
      "Playback. Continue anyway?");
  return _Question(0, question, question, 0, 0);
}

bool Tremolos(TMiscKernel& run, const WalkStep& step, EXENTRY& a, EXENTRY& b, EXENTRY* after) {
  TremolosState& state = run.State<TremolosState>();
  const TremolosOptions& o = state.options;
  if (state.playbackNotes &&
      (PlaybackLayersFilledAt(run.State<PlaybackRunState>(), step.staff, step.measure) & (1 << step.layer)) != 0)
    return false;
  const TupletsOfA tuplets = ReadTupletsOfA(a);
  const std::optional<ExistingTremolo>& existing = tuplets.tremolo;
  const int freeIndex = tuplets.freeIndex;
  if (o.deleteExisting) {
    if (!existing) return false;
    RemoveTremolo(a, b, *existing);
    return true;
  }
  if (existing ? !o.modifyExisting : !o.createNew) return false;
  // An entry holds at most ten tuplets: no room for a new one.
  if (!existing && freeIndex >= kMaxTuplets) return false;
  const int e = existing ? existing->plainValue : a.duration;
  const int f = DotsBase(e);
  if (f > kWhole) return false;
  const int w = WrittenValue(o, e, f);
  if (w <= 0 || w >= 2 * e) return false;
  // The new tuplet takes the time of 2e: one on A that takes less (a tuplet
  // that plays its notes faster than written) would be read inside it, and
  // neither would hold the notes it held. No tremolo there.
  if (!existing && 2 * int64_t{e} > tuplets.shortestTime) return false;

  EDTTuplet2005 tuplet{};
  int count = 0, unit = 0, refCount = 0, refUnit = 0;
  CalcNumDen(2 * w, count, unit);
  CalcNumDen(2 * e, refCount, refUnit);
  tuplet.count = static_cast<int16_t>(count);
  tuplet.unit = static_cast<int16_t>(unit);
  tuplet.inTheTimeOf = static_cast<int16_t>(refCount);
  tuplet.referenceUnit = static_cast<int16_t>(refUnit);
  fx_savetuplet(a.entryNumber, static_cast<short>(existing ? existing->index : freeIndex), tuplet);
  a.duration = b.duration = static_cast<int16_t>(w);
  a.flags |= kEntryHasTuplets | kEntryBeamStart;
  b.flags &= ~kEntryBeamStart;
  if (after != nullptr && (after->flags & kEntryVoice2) == (a.flags & kEntryVoice2)) after->flags |= kEntryBeamStart;
  if (e >= kQuarter) {
    const uint32_t character = TremoloNotehead(e);
    SetNoteheads(a, character);
    SetNoteheads(b, character);
    if (e >= kHalf) {
      SetCustomFlag(a, 0, true, true);
      SetCustomFlag(b, 0, true, true);
    }
  }
  SaveBeamExtensions(o, step, a, e, f, BeamFlags(o, e, f, w));
  if (f >= kHalf) SaveBeamAlterations(o, a.entryNumber);
  a.flags |= kEntryHasBeamExtension;
  SetStems(o, a, b, e, f, w);
  if (state.playbackNotes) MakePlayback(run, state, step, a, b, e, w);
  return true;
}

ToolSeat TremolosSeat() {
  return {.utility = kUtilityTremolos,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginTremolos,
          .confirmRun = ConfirmTremolosRun,
          .frameStart = ClearPairing,
          .entryHook = PairHook};
}

ToolOptionRows TremolosOptionRows() { return {kUtilityTremolos, kOptionRows}; }

