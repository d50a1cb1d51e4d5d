// The Beam Breaker's run: the region's frames, each walked once; per frame
// the rest and primary-beam steps over the whole measure, the secondary beams
// of every beam group inside the selected positions.
#include "tools/slurs_beams/beam_breaker/sbb_kernel.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/measure_walk.h"
#include "engine/sel_region.h"
#include "host/durations.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/host_texts.h"
#include "host/loaded_frame.h"
#include "host/scope_guard.h"
#include "host/window_state.h"
#include "tools/tools_state.h"

namespace {

// Parts of a tuplet group of n notes, n = 0 to 32.
constexpr std::array<int32_t, TSBBKernel::kTupletSizes> kDefaultTupletTable = {
    0, 0, 2, 3, 4, 5, 0, 7, 2, 3, 2, 0, 0, 0, 2, 3, 4, 0, 6, 0, 4, 3, 2, 0, 6, 5, 2, 0, 4, 0, 3, 0, 8};

constexpr int32_t kDefaultPrimaryBeat = 1024;
constexpr int kQuarter = 1024;          // the cells of beamed rests
constexpr int kEighth = 512;
constexpr int kSixteenth = 256;
constexpr int kThirtySecond = 128;
constexpr int kHitWindow = 8;           // an entry within 7 EDU of a target takes the break
constexpr int kMaxNesting = 11;         // dobreak calls nested at most
constexpr int kSmallestDividedGroup = 4;
constexpr int kHalves = 2;
constexpr int kThirds = 3;
constexpr int kPartitionParts = 5;
constexpr int kBeamLevels = 9;          // bytes of 'edsB' for beam levels 2 to 10
constexpr int kUnitsPerShortest = 4;    // calldobreak tries units down to 4 x the shortest note
constexpr int kMaxTupletDetails = 10;
// The largest int, so the first real duration replaces it through std::min. A group that keeps it
// makes calldobreak try no units, because four times this value, taken in 64 bits, exceeds the
// beat length.
constexpr int kNoShortest = std::numeric_limits<int>::max();
constexpr int16_t kLoadOption = 1;
constexpr int kLayers = 4;

bool IsNote(const EXENTRY& e) { return (e.flags & kEntryHasNotes) != 0; }
bool IsRest(const EXENTRY& e) { return !IsNote(e); }
bool IsGrace(const EXENTRY& e) { return (e.flags & kEntryGraceNote) != 0; }
// The test compares sounding with written length: an eighth in a triplet is written as 512 but
// sounds about 341, so it counts as a tuplet entry.
bool InTuplet(const EXENTRY& e) { return e.actualDuration != e.duration; }
// Whether `position` lies on a multiple of `length` (never for a length of 0 or less).
bool OnMultiple(int64_t position, int64_t length) { return length > 0 && position % length == 0; }
bool IsPowerOfTwo(int64_t x) { return x > 0 && (x & (x - 1)) == 0; }

// The longest and shortest actual durations of entries first..last that are
// not grace notes.
void ActualExtremes(const EXTGF2005a* frame, int first, int last, int& longest, int& shortest) {
  longest = 0;
  shortest = kNoShortest;
  for (int k = first; k <= last; ++k) {
    const EXENTRY& e = frame->entries[k];
    if (IsGrace(e)) continue;
    const int actual = e.actualDuration;
    longest = std::max(longest, actual);
    if (actual != 0) shortest = std::min(shortest, actual);
  }
}

}  // namespace

TSBBKernel::TSBBKernel() : tupletTable(kDefaultTupletTable) {}

// Errors are only collected here and do not stop the run. The text in `what` follows the
// instrument name directly, so it brings its own leading space or is empty. Go sets measure_ and
// staff_ before any frame is worked on.
void TSBBKernel::AddError(const std::string& what) {
  message += "Error processing measure " + std::to_string(measure_) + ", instrument " +
             std::string(fx_getinstname(static_cast<short>(staff_))) + what + ".\n";
}

void TSBBKernel::Go() {
  const EREGION* selected = SelRegion(true, 0);
  if (selected == nullptr) return;
  const EREGION region = *selected;
  // These three depend on Simplify. They are cleared in the kernel itself, so they stay off after
  // the run until something sets them again.
  if (!Simplify) {
    BreakMore = false;
    BreakAllRests = false;
    BeamRestsToEighths = false;
  }
  // Beats are counted from the beat length: one of 0 or less would count nothing.
  const int32_t beat = PrimaryBeat > 0 ? PrimaryBeat : kDefaultPrimaryBeat;
  const int32_t measures = region.end.measure - region.start.measure + 1;
  // The staves of the slots and the layers the view shows, asked once a run.
  std::vector<int> staves;
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot)
    staves.push_back(FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent));
  std::array<bool, kLayers> shown{};
  for (int layer = 0; layer < kLayers; ++layer) shown[static_cast<size_t>(layer)] = QD_GetShowLayer(layer);

  // Once the mass edit is open, the way out leads through FX_EndMassEdit below. Cancelling
  // therefore breaks out of the loop instead of returning.
  FXMASSEDIT massEdit = FX_StartMassEdit(&region, measures, kVersionCurrent);
  message.clear();
  bool cancelled = false;
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    if (FX_MassEditProgress(massEdit, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent) == 0) {
      cancelled = true;
      break;
    }
    // Cleared first so that no value of the previous measure survives if loading stores nothing.
    measureSpec = EDTMeasureSpec2014{};
    fx_loadmeasurespec(static_cast<short>(m), measureSpec);
    simpleTime = (measureSpec.flags12 & kMeasureCompoundTime) == 0;
    measure_ = m;
    for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
      staff_ = staves[static_cast<size_t>(slot - region.start.slot)];
      int32_t lo = 0;
      int32_t hi = 0;
      HandlePartialMeasureSelection(m, staff_, region, lo, hi, 0);
      for (int layer = 0; layer < kLayers; ++layer) {
        if (!shown[static_cast<size_t>(layer)]) continue;
        LoadedFrame frame(region.start.staffList, slot, m, layer, kLoadOption);
        if (frame.get() == nullptr) continue;
        // A frame is written back only if an entry in it changed, which BreakFrame reports through
        // changed_.
        if (BreakFrame(frame.get(), lo, hi, beat)) FX_SaveTGF(frame.get(), kVersionCurrent);
      }
    }
  }
  FX_EndMassEdit(massEdit, cancelled ? 1 : 0, kVersionCurrent);
  if (!message.empty()) FX_AlertMessage(Host.hMainWindow, kAlertExclamationOk, 0, message.c_str(), kVersionCurrent);
}

// Returns true only if the flag was not set before. Setting it twice is harmless, so the steps for
// rests and beats may reach the same entry, and changed_ stays untouched when nothing new happens.
bool TSBBKernel::SetBeamStart(EXTGF2005a* frame, int i) {
  EXENTRY& e = frame->entries[i];
  if ((e.flags & kEntryBeamStart) != 0) return false;
  e.flags |= kEntryBeamStart;
  changed_ = true;
  return true;
}

// Walks the entries once, setting primary beam starts on the way and gathering runs of entries
// into groups for calldobreak. frame_ and changed_ are set first because BeamedRests reads the one
// and SetBeamStart writes the other. The result says whether the frame needs saving.
bool TSBBKernel::BreakFrame(EXTGF2005a* frame, int32_t lo, int32_t hi, int32_t beat) {
  frame_ = frame;
  changed_ = false;
  const int count = frame->entryCount;
  // The limit itself is not short: with 256 EDUs a 16th does not trigger a break, but a 32nd does.
  const auto shortNote = [&](const EXENTRY& e) { return BPonlywhen && e.duration < BPonlywhenEDUs; };
  // A rest is strange if its written length is no multiple of the beat. With a beat of 1024, rests
  // of 512 and 1536 count, those of 1024 and 2048 do not.
  const auto strangeRest = [&](const EXENTRY& e) {
    return OrStrangeRests && IsRest(e) && !OnMultiple(e.duration, beat);
  };
  // With neither condition chosen, every beat is broken. With BreakWhole, a single short note or
  // strange rest anywhere in the frame has the same effect, which is why the frame is searched
  // before the walk starts.
  bool wholeMeasure = !BPonlywhen && !OrStrangeRests;
  if (!wholeMeasure && BreakPrimary && BreakWhole)
    for (int i = 0; i < count && !wholeMeasure; ++i)
      wholeMeasure = shortNote(frame->entries[i]) || strangeRest(frame->entries[i]);

  int lastBeatStart = 0;
  bool beatPending = false;
  int groupStart = -1;
  int groupCount = 0;
  int longest = 0;
  int shortest = kNoShortest;
  bool lastScanFoundRest = false;
  for (int i = 0; i < count; ++i) {
    if ((frame->entries[i].flags & kEntryHidden) != 0) continue;
    // An entry at position 0 drops the running group and its extremes, so no group reaches across
    // it.
    if (frame->entries[i].position == 0) {
      groupStart = -1;
      groupCount = 0;
      longest = 0;
      shortest = kNoShortest;
    }
    // Over the whole measure: rests standing alone, primary beams on beats.
    if (SimpleBreakAllRests && IsRest(frame->entries[i])) {
      SetBeamStart(frame, i);
      if (i + 1 < count) SetBeamStart(frame, i + 1);
    }
    if (BreakPrimary) {
      // beatPending means that the beat just left held a short note or strange rest, so its end is
      // broken here as its beginning was below. With a beat of 1024 and a short note at 1280, the
      // entries at 1024 and 2048 both start beams.
      if (OnMultiple(frame->entries[i].position, beat)) {
        if (beatPending || wholeMeasure) SetBeamStart(frame, i);
        beatPending = false;
        lastBeatStart = i;
      }
      if (!beatPending && (shortNote(frame->entries[i]) || strangeRest(frame->entries[i]))) {
        beatPending = true;
        SetBeamStart(frame, lastBeatStart);
      }
    }
    // Only inside the selected positions: beamed rests and secondary beams.
    const EXENTRY& e = frame->entries[i];
    // Both ends of the selection are inclusive. Entries outside it are skipped before the counting
    // below, so they never add to a group.
    if (e.position < lo || e.position > hi) continue;
    if (ForBeamedRests) BeamedRests(i, lastScanFoundRest);
    if (Secondary) {
      EXENTRY& entry = frame->entries[i];
      // Old breaks go before the boundary test. Otherwise their flag would still count as a mark
      // and split the group at the old place.
      if (OverWrite && (entry.flags & kEntryHasSecBeamBreaks) != 0) {
        entry.flags &= ~kEntryHasSecBeamBreaks;
        fx_deletesecbeambreak(entry.entryNumber);
        changed_ = true;
      }
      const int beatLength = measureSpec.beatDuration;
      const bool marked = (entry.flags & (kEntryBeamStart | kEntryHasSecBeamBreaks)) != 0;
      // A group ends before a marked note, a marked rest on a beat, or anything longer than an
      // eighth. It also ends before a plain eighth that finishes on a beat: with a beat of 1024,
      // two 16ths at 0 and 256 followed by an eighth at 512 leave the 16ths as a group of their
      // own.
      const bool boundary =
          (marked && (IsNote(entry) || OnMultiple(entry.position, beatLength))) || entry.duration > kEighth ||
          (entry.actualDuration == kEighth && entry.duration == kEighth &&
           OnMultiple(int64_t{entry.position} + kEighth, beatLength));
      if (boundary) {
        // The finished group must be handed over before its start, count and extremes are
        // overwritten for the new one.
        calldobreak(frame, groupStart, groupCount, longest, shortest);
        groupStart = i;
        groupCount = 0;
        // The first entry enters with its actual duration here and with its written one below. A
        // triplet eighth thus begins with longest 512 and shortest 341, while later entries add
        // only written durations.
        const int actual = entry.actualDuration;
        longest = actual;
        shortest = actual != 0 ? actual : kNoShortest;
      }
    }
    const EXENTRY& counted = frame->entries[i];
    ++groupCount;
    longest = std::max<int>(longest, counted.duration);
    // A duration of 0 is left out, since a shortest of 0 would let calldobreak halve its unit all
    // the way down to 1.
    if (counted.duration != 0) shortest = std::min<int>(shortest, counted.duration);
  }
  // No later boundary closes the last group, so it is divided here. If none was opened, groupStart
  // is -1 and the call returns at once.
  if (Secondary) calldobreak(frame, groupStart, groupCount, longest, shortest);
  return changed_;
}

void TSBBKernel::BeamedRests(int i, bool& lastScanFoundRest) {
  EXTGF2005a* frame = frame_;
  const int count = frame->entryCount;
  const EXENTRY e = frame->entries[i];
  // The end of the quarter that holds the entry: position 1280 gives (1 + 1) * 1024 = 2048.
  const int64_t cellEnd = (int64_t{e.position} / kQuarter + 1) * kQuarter;
  if (BreakMore && IsNote(e) && e.position % kQuarter == kEighth && i > 0 && IsRest(frame->entries[i - 1])) {
    SetBeamStart(frame, i - 1);
    SetBeamStart(frame, i);
  }
  // Goes back to the start of the quarter and treats all of it, including entries before this
  // rest. A quarter with several rests is handled once for each, which does no harm because
  // setting a beam start again changes nothing.
  if (BreakAllRests && IsRest(e)) {
    int first = i;
    while (first > 0 && frame->entries[first].position % kQuarter != 0) --first;
    for (int k = first; k < count && frame->entries[k].position < cellEnd; ++k) {
      if (IsRest(frame->entries[k])) SetBeamStart(frame, k);
      if (BeamRestsToEighths && frame->entries[k].position % kQuarter == kEighth) SetBeamStart(frame, k);
    }
  }
  if (!Simplify || !IsRest(e) || e.duration >= kQuarter || InTuplet(e)) return;
  // Read again from the frame: `e` is a copy taken before the steps above, which may have given
  // this rest a beam start.
  const EXENTRY& current = frame->entries[i];
  if ((current.flags & kEntryBeamStart) != 0) {
    // A rest that starts a beam: the entry after it starts one too, unless
    // another rest follows in the beam and the quarter.
    bool found = false;
    for (int k = i + 1; k < count; ++k) {
      const EXENTRY& f = frame->entries[k];
      if ((f.flags & kEntryBeamStart) != 0 || f.position % kQuarter == 0) break;
      if (IsRest(f)) {
        found = true;
        break;
      }
    }
    lastScanFoundRest = found;
    if (!found && i + 1 < count) SetBeamStart(frame, i + 1);
    return;
  }
  // A rest ending a quarter after notes of one duration since its beam and
  // quarter began stands alone.
  if (i == 0 || lastScanFoundRest || !OnMultiple(int64_t{e.position} + e.actualDuration, kQuarter)) return;
  bool alike = true;
  bool metRest = false;
  // Example: 16ths at 0, 256 and 512 and a rest at 768 that ends on 1024. The three notes are
  // alike, so the rest is split off. An eighth and a 16th before the rest differ, and it stays in
  // the beam. The walk stops at k == 0 before entries[k - 1] would be read.
  for (int k = i - 1; k >= 0; --k) {
    const EXENTRY& f = frame->entries[k];
    if (IsRest(f)) metRest = true;
    const bool groupStart = (f.flags & kEntryBeamStart) != 0 || f.position % kQuarter == 0 || k == 0;
    if (groupStart) break;
    if (f.actualDuration != frame->entries[k - 1].actualDuration) {
      alike = false;
      break;
    }
  }
  lastScanFoundRest = metRest;
  if (alike && !metRest) SetBeamStart(frame, i);
}

// Tries the group as it stands, then enlarged to the left by rests that share a unit with its
// first entry. It stops at the first attempt that breaks something. Start moves back and count
// grows together, so the last entry stays the same.
bool TSBBKernel::calldobreak(EXTGF2005a* frame, int start, int count, int longest, int shortest) {
  if (start < 0) return false;
  // A group too small to divide, with no rest before it to take in, stays
  // as it is whatever the unit: most groups of a measure (single quarters,
  // pairs of eighths) end here.
  if (count < kSmallestDividedGroup && (start == 0 || !IsRest(frame->entries[start - 1])) &&
      start < frame->entryCount && start + count <= frame->entryCount)
    return false;
  if (dobreak(frame, start, count, longest, shortest, 0)) return true;
  // With a beat of 1024 and a shortest note of 128, the units 1024 and 512 are tried. With a
  // shortest of 256 only 1024 is.
  for (int64_t unit = measureSpec.beatDuration; unit > 0 && unit >= int64_t{kUnitsPerShortest} * shortest;
       unit /= 2) {
    const int tried = start;
    // With a unit of 1024, a rest at 1024 joins a group starting at 1280, because both positions
    // divide to 1. A rest at 768 would divide to 0 and stay out.
    while (start > 0 && IsRest(frame->entries[start - 1]) &&
           frame->entries[start - 1].position / unit == frame->entries[start].position / unit) {
      --start;
      ++count;
    }
    if (start + count - 1 >= frame->entryCount) {
      // The group's end does not move with the units: no unit helps.
      AddError("");
      return false;
    }
    // A division that stored nothing changed nothing: the same group again
    // would store nothing again.
    if (start == tried) continue;
    if (dobreak(frame, start, count, longest, shortest, 0)) return true;
  }
  return false;
}

// Computes where the parts of the group should begin and hands each entry near such a target to
// SBBhit, which may call back here for the halves. Mode 0 considers tuplets and beats; mode 2
// forces two equal halves. Returns true if a break was made at any depth.
bool TSBBKernel::dobreak(EXTGF2005a* frame, int start, int count, int longest, int shortest, int mode) {
  if (Tools.sbbDepth >= kMaxNesting) return false;
  if (start < 0 || start >= frame->entryCount) {
    AddError(" (lastbeamstart invalid in TSBBKernel::dobreak)");
    return false;
  }
  // Most groups a measure holds are too small to divide: they leave before
  // the nesting is counted.
  if (count < kSmallestDividedGroup ||
      (count == kSmallestDividedGroup && longest == shortest && !break4))
    return false;
  ++Tools.sbbDepth;
  // Restores the depth on every return below. It is shared through Tools, so a missed decrement
  // would use up the nesting limit for later groups.
  const auto leave = ScopeGuard([] { --Tools.sbbDepth; });
  TSBBdata data;
  data.frame = frame;
  data.start = start;
  data.count = count;
  data.longest = longest;
  data.shortest = shortest;
  data.mode = mode;
  if (!calcellduras(data)) return false;
  if (mode == 0) {
    if ((frame->entries[start].flags & kEntryHasTuplets) != 0) SelectTuplet(data);
    // Beats are consulted only if no tuplet division was chosen. A refusal leaves the group
    // undivided.
    if (data.parts == 0 && !CheckTimeSig(data)) return false;
  }
  const int parts = calcparts(data);
  data.partLength = data.total / parts;
  // Under a partition rule, accumulated is the number of entries before the next target, so the
  // first part is counted before the loop.
  data.accumulated = data.parts < 0 ? RulePart(data, 0) : 0;
  const int64_t lastPosition = frame->entries[data.last].position;
  bool broken = false;
  int64_t previousTarget = std::numeric_limits<int64_t>::min();
  for (int i = 1; i < parts && data.accumulated < data.count; ++i) {
    const int64_t target = calctargetelldurandaccum(data, i, parts);
    // Targets only grow: one past the group, or one met before, finds no new entry.
    if (target >= lastPosition + kHitWindow || target == previousTarget) break;
    previousTarget = target;
    for (int j = data.start; j <= data.last; ++j)
      if (std::llabs(frame->entries[j].position - target) < kHitWindow && SBBhit(data, j, parts)) broken = true;
  }
  // Default divisions such as thirds may find no entry at their targets. The group is then tried
  // once more in halves; mode 2 yields two parts, so this cannot repeat itself.
  if (!broken && parts > kHalves && data.parts == 0) return dobreak(frame, start, count, longest, shortest, 2);
  return broken;
}

bool TSBBKernel::calcellduras(TSBBdata& data) {
  data.last = data.start + data.count - 1;
  if (data.last < 0 || data.last >= data.frame->entryCount) {
    AddError(" (d.lastentry invalid in TSBBKernel::calcellduras)");
    return false;
  }
  const EXENTRY& last = data.frame->entries[data.last];
  // Measured from the first position to the sounding end of the last entry. Four 16ths from 1024
  // end at 1792 + 256, giving 1024 and so the in_4 setting.
  const int64_t total = int64_t{last.position} + last.actualDuration - data.frame->entries[data.start].position;
  if (total <= 0 || total > std::numeric_limits<int>::max()) return false;
  data.total = static_cast<int>(total);
  switch (data.total) {
    case kThirtySecond: data.defaultParts = in_32; break;
    case kSixteenth: data.defaultParts = in_16; break;
    case kEighth: data.defaultParts = in_8; break;
    case kQuarter: data.defaultParts = in_4; break;
    // Totals of three equal power-of-two lengths go into thirds: 1536 / 3 * 2 = 1024 is a power of
    // two. 1280 gives 852, which is not, and goes into halves.
    default: data.defaultParts = IsPowerOfTwo(int64_t{data.total / kThirds} * 2) ? kThirds : kHalves;
  }
  return true;
}

void TSBBKernel::SelectTuplet(TSBBdata& data) {
  const EXENTRY& first = data.frame->entries[data.start];
  EDTTuplet2005 chosen{};
  bool any = false;
  for (short k = 0; k < kMaxTupletDetails; ++k) {
    EDTTuplet2005 tuplet{};
    if (!fx_loadtuplet(first.entryNumber, k, tuplet)) break;
    // Only a tuplet that fills exactly this group counts, such as five 16ths in the time of four:
    // 4 * 256 = 1024. If several match, the last one loaded wins.
    if (tuplet.unit == tuplet.referenceUnit && int64_t{tuplet.inTheTimeOf} * tuplet.referenceUnit == data.total) {
      chosen = tuplet;
      any = true;
    }
  }
  const int n = chosen.count;
  if (!any || n < 1 || n >= kTupletSizes) return;
  const int32_t entry = tupletTable[static_cast<size_t>(n)];
  // A table entry of 0 leaves parts at 0, so the beat check and the default division decide. A
  // positive entry is a number of equal parts, a negative one selects a partition rule, whose unit
  // is one tuplet note.
  if (entry == 0) return;
  data.parts = entry;
  data.unit = entry > 0 ? data.total / entry : data.total / n;
  // Falls back to the default division if that divides the tuplet's count evenly and no note is
  // shorter than one tuplet note, within the hit window.
  if (entry > 0 && data.defaultParts > 0 && n % data.defaultParts == 0 &&
      int64_t{data.shortest} + kHitWindow >= int64_t{chosen.inTheTimeOf} * chosen.unit / n)
    data.parts = 0;
}

bool TSBBKernel::CheckTimeSig(TSBBdata& data) {
  if (!simpleTime) return true;
  const int64_t length = measureSpec.beatDuration;
  const int64_t first = data.frame->entries[data.start].position;
  for (int i = 1; i < measureSpec.beats; ++i) {
    const int64_t boundary = i * length;
    // Only the first beat strictly inside the group matters. Skipping boundaries at or before the
    // start also keeps d above 0 for the divisions below.
    if (boundary <= first || boundary >= first + data.total) continue;
    const int64_t d = boundary - first;
    if (data.total % d != 0 && d % length != 0 && data.total / d != 1) return false;
    // Rounded up so that a shorter last part counts. A group from 512 with total 1536 and a beat
    // of 1024 has d = 512, so 3 parts with targets at 1024 and 1536.
    data.parts = static_cast<int>((data.total + d - 1) / d);
    data.unit = static_cast<int>(d);
    return true;
  }
  return true;
}

int TSBBKernel::calcparts(TSBBdata& data) {
  if (data.mode == kHalves) return kHalves;
  if (data.parts < 0) return kPartitionParts;
  int parts = data.parts > 0 ? data.parts : (data.defaultParts != 0 ? data.defaultParts : kHalves);
  parts = std::max(parts, kHalves);
  // An odd division would cut across a middle where tuplet and plain notes meet, so such a group
  // is halved instead. One EDU of tolerance absorbs rounded tuplet positions.
  if (parts >= kThirds && parts % 2 == 1) {
    const EXTGF2005a* frame = data.frame;
    const int64_t middle = int64_t{frame->entries[data.start].position} + data.total / 2;
    for (int j = data.start + 1; j < data.last; ++j) {
      if (std::llabs(frame->entries[j].position - middle) > 1) continue;
      if (InTuplet(frame->entries[j]) != InTuplet(frame->entries[j - 1])) parts = kHalves;
      break;
    }
  }
  return parts;
}

// Sizes count entries, and 0 or too large a size means all that remain. For 7 entries and a rule
// of 3, 0 the parts are 3 and 4.
int TSBBKernel::RulePart(const TSBBdata& data, int i) const {
  const std::array<int32_t, kRuleParts>& rule = data.parts == -1 ? rule1Parts : rule2Parts;
  const int remaining = data.count - data.accumulated;
  const int32_t size = rule[static_cast<size_t>(i)];
  return size <= 0 || size > remaining ? remaining : size;
}

int TSBBKernel::calctargetelldurandaccum(TSBBdata& data, int i, int parts) {
  const int64_t first = data.frame->entries[data.start].position;
  int64_t target = 0;
  if (data.parts > 0) {
    target = first + int64_t{i} * data.unit;
  } else if (data.parts == 0) {
    target = first + int64_t{i} * (data.total / parts);
  } else {
    // The target uses the entries counted so far, and only then is the next part added. In the
    // reverse order, each break would fall one part too late.
    target = first + int64_t{data.unit} * data.accumulated;
    data.accumulated += RulePart(data, i);
  }
  return static_cast<int>(std::clamp<int64_t>(target, 0, std::numeric_limits<int>::max()));
}

bool TSBBKernel::SBBhit(TSBBdata& data, int j, int parts) {
  EXTGF2005a* frame = data.frame;
  bool deeper = false;
  // The halves go first because StoreSBB needs to know whether a deeper break exists. Grace notes
  // at the end of a half are left out, as they would distort its last position and length.
  if (parts == kHalves) {
    // Each half of at least four entries is divided itself first.
    if (j - data.start >= kSmallestDividedGroup) {
      int end = j;
      while (end > data.start && IsGrace(frame->entries[end - 1])) --end;
      int longest = 0;
      int shortest = 0;
      ActualExtremes(frame, data.start, end - 1, longest, shortest);
      if (dobreak(frame, data.start, end - data.start, longest, shortest, 0)) deeper = true;
    }
    if (data.last - j + 1 >= kSmallestDividedGroup) {
      int end = data.last;
      while (end > j && IsGrace(frame->entries[end])) --end;
      int longest = 0;
      int shortest = 0;
      ActualExtremes(frame, j, end, longest, shortest);
      if (dobreak(frame, j, end - j + 1, longest, shortest, 0)) deeper = true;
    }
  }
  if (data.parts >= 0) {
    // A note as long as a part leaves nothing to break.
    if (j < 1 || frame->entries[j].actualDuration + kHitWindow >= data.partLength ||
        frame->entries[j - 1].actualDuration + kHitWindow >= data.partLength)
      return deeper;
  }
  // Looks for rests around the break: two entries before it, and after it when it falls on the
  // group's last entry. If one is there, or the frame ends, PrimaryIfWrongDirection breaks the
  // primary beam instead, unless ForBeamedRests is on.
  const bool rightDirection =
      (j < 2 || IsNote(frame->entries[j - 2])) && j + 1 < frame->entryCount &&
      (j + 1 <= data.last || IsNote(frame->entries[j + 1]));
  if (!PrimaryIfWrongDirection || ForBeamedRests || rightDirection) {
    StoreSBB(data, deeper, j);
    return true;
  }
  return SetBeamStart(frame, j) || deeper;
}

void TSBBKernel::StoreSBB(TSBBdata& data, bool deeper, int j) {
  const int64_t span = std::clamp<int64_t>(2 * int64_t{data.longest} - 1, 0, std::numeric_limits<int>::max());
  int kept = std::max(0, kBeamLevels - 1 - IntLog2(static_cast<int>(span)));
  if (BreakAll) kept = 0;
  // A break with further breaks inside its halves cuts one more beam level than it otherwise
  // would, so the main division stands out from the inner ones.
  if (deeper) kept = std::max(0, kept - 1);
  EDTSecBeamBreak breaks{};
  for (int k = 0; k < kBeamLevels; ++k) breaks.levels[k] = k < kept ? 0 : 1;
  breaks.marker = 1;
  EXENTRY& entry = data.frame->entries[j];
  fx_savesecbeambreak(entry.entryNumber, breaks);
  // The break itself is stored separately by entry number. The frame needs saving only if the
  // entry's flag is new.
  if ((entry.flags & kEntryHasSecBeamBreaks) == 0) {
    entry.flags |= kEntryHasSecBeamBreaks;
    changed_ = true;
  }
}
