// What a target staff keeps of its source's music: the note each chord size
// gives it, by its line among the parts the source feeds, and the phrases
// its dynamics are aligned in.
#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <string>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "host/entry_geometry.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "host/scope_guard.h"
#include "host/staff_styles.h"
#include "model/measure_expression_index.h"
#include "model/score_expressions.h"
#include "model/smart_shape_records.h"
#include "model/smart_shapes.h"
#include "tools/common/align_move_rows.h"
#include "tools/common/dynamics_alignment.h"
#include "tools/parts/part_distribution.h"
#include "tools/parts/process_parts.h"

namespace {

constexpr int kMostPreparedChord = 7;      // the row of 8 notes stays 0
constexpr int kMostDoubledChord = 4;       // bottom notes are doubled in chords of 2 to 4
constexpr uint32_t kFlagsRestingStart = 2;  // the next measure starts with a long rest
constexpr uint32_t kFlagsAll = 7;
constexpr int kLayers = 4;
constexpr int kYearOfOwnAlignBlock = 2004;
constexpr int kProcessMode = 2;
constexpr int kUnitsPerStep = 24;
constexpr int kStaffCodeBase = 96;

// A whole-measure region of one staff slot.
EREGION StaffRegion(uint16_t list, int slot, int first, int last) {
  EREGION region{};
  region.start = {list, static_cast<int16_t>(slot), static_cast<int16_t>(first), 0};
  region.end = {list, static_cast<int16_t>(slot), static_cast<int16_t>(last), kEndOfMeasure};
  return region;
}

// Copies the measure expressions of the source staff alone to the target staff.
void CopyScoreExpressions(int first, int last, const EREGION& region, int sourceStaff, int targetStaff) {
  if (targetStaff == 0) return;
  TScoreExpressions expressions;
  TScoreExpressionsLoad walk;
  walk.first = first;
  walk.last = last;
  walk.region = region;
  walk.staff = sourceStaff;
  walk.targetStaff = targetStaff;
  expressions.Load(walk);
}

// Whether the phrase goes on from a measure with words f1 into one with f2.
bool PhraseGoesOn(uint32_t f1, uint32_t f2) {
  // Equal words go on, and so does a word above 7. From 0 the phrase breaks only at a word with
  // the resting bit: 0 then 1 goes on, 0 then 2 or 6 ends it.
  if (f1 == f2 || f1 > kFlagsAll) return true;
  if (f1 == 0) return (f2 & kFlagsRestingStart) == 0;
  // From 4 or 6 only 7 carries the phrase on. A 7 itself goes on into another 7 alone, which the
  // equality test at the top has already let through.
  if (f1 == 4 || f1 == 6) return f2 == kFlagsAll;
  return f1 != kFlagsAll;  // 1, 2, 3 and 5
}

}  // namespace

// Works out one target's settings from the region's Source and Line tables. With another source,
// or with no source at all, the target is inactive: the chord rows and the keep-single option stay
// 0, while the inherit and ignore-layers options are still passed on.
void TPartDistribution::ExtractionSettings(int regionIndex, int target, bool otherSource,
                                           TOptionValues& settings) const {
  for (TData& field : settings) {
    field.Value = 0;
    field.Text.clear();
  }
  const TRegionInfo& q = Regions[static_cast<size_t>(regionIndex)];
  const auto t = static_cast<size_t>(target);
  const bool active = !otherSource && q.Source[t] != 0;
  int n = 0;
  // Counts the parts that the target's source feeds, the target included. An active target must
  // not lie above LastTarget: n would then miss it and could be 0, and the chord rows below divide
  // by n.
  for (int k = 0; k <= q.LastTarget && k < kMostGroupStaves; ++k)
    if (q.Source[static_cast<size_t>(k)] == q.Source[t]) ++n;
  const int line = q.Line[t];
  kPartCustomKeepSingle.Slot(settings).Value =
      active && (line == 0 || q.Unison[t] || (q.UnisonIfDoubt[t] && Options.unisonInDoubt)) ? 1 : 0;
  for (int k = kPartFewestChordNotes; k <= kMostPreparedChord; ++k) {
    int note = 0;
    if (active) {
      note = std::min(k, (k * line) / n + 1);
      if (Options.doubleBottom && k <= kMostDoubledChord && note < k && note < n && n % k != 0 && note < line + 1)
        ++note;
    }
    PartChordNoteRow(k).Slot(settings).Value = note;
  }
  kPartInherit.Slot(settings).Value = Options.inherit ? 1 : 0;
  kPartIgnoreLayers.Text(settings) = Options.ignoreLayers;
}

// Walks on from start while neighbouring measures belong together and returns the phrase's last
// measure. The result is never below start, which FinalAlign's loop needs to advance. Without
// phrase alignment the rest of the region is one phrase.
int TPartDistribution::PhraseEnd(int staff, int start) const {
  const int first = Region.start.measure;
  const int last = Region.end.measure;
  if (!Options.alignPhrases) return last;
  const std::vector<uint32_t>& flags = MeasInfo[static_cast<size_t>(staff)].MeasureFlags;
  const auto word = [&](int measure) {
    const auto index = static_cast<size_t>(measure - first);
    // Flags are stored from the region's first measure on; a measure without a stored word counts
    // as 0.
    return index < flags.size() ? flags[index] : 0U;
  };
  int j = start;
  while (j < last && PhraseGoesOn(word(j), word(j + 1))) ++j;
  return j;
}

// Reads the settings for a single call. ProcessTarget uses this form only for a neighbouring
// region's share of a measure; its own measures share settings read once.
void TPartDistribution::CallProcessParts(int regionIndex, int measure, int target, int targetStaff, bool otherSource) {
  TOptionValues settings;
  ExtractionSettings(regionIndex, target, otherSource, settings);
  CallProcessParts(regionIndex, measure, target, targetStaff,
                   ProcessPartsSettings::Read(settings, Kernel->ExtraValues[0], kProcessMode));
}

void TPartDistribution::CallProcessParts(int regionIndex, int measure, int target, int targetStaff,
                                         const ProcessPartsSettings& settings) {
  const TRegionInfo& q = Regions[static_cast<size_t>(regionIndex)];
  // Only the region's outer measures are cut. For a region from EDU 2048 of measure 5 to EDU 1024
  // of measure 7, measure 5 is processed from 2048 on, measure 6 whole and measure 7 up to 1024.
  const int32_t lo = measure == q.StartMeasure ? q.StartEdu : 0;
  const int32_t hi = measure == q.EndMeasure ? q.EndEdu : kEndOfMeasure;
  ProcessParts(GroupStart.staffList, measure, FirstSlot + TargetOffset + target, lo, hi, settings, false,
               &MeasInfo[static_cast<size_t>(TargetOffset + target)], targetStaff);
}

// Does the work of one target, called by NextStep either after the paste has been carried out or
// directly for a staff that keeps its own music. False comes only from a failed RepairV2s and ends
// the run.
bool TPartDistribution::ProcessTarget() {
  const int t = CurrentPart;
  const TRegionInfo& r = Regions[static_cast<size_t>(CurrentRegion)];
  const int index = TargetOffset + t;
  const int targetStaff = StaffAt(index);
  TPartMeasInfo& info = MeasInfo[static_cast<size_t>(index)];
  info.LowestBefore = INT32_MAX;
  info.LowestAfter = INT32_MAX;
  RefreshShapes(r.StartMeasure, r.EndMeasure);
  const int first = r.StartMeasure;
  const int sourceStaff = Instruments.SlotToInst(SourcePoint.slot);
  if (Pasted) {
    // The copies below can put expressions and shapes into measures noted as empty, so those notes
    // must go first.
    ForgetStepReads();
    // One paste serves all regions up to RunEnd, so the repairs and copies cover them all now. The
    // extraction further down takes the current region alone; the later ones follow in their own
    // turn, without a new paste.
    const int last = Regions[static_cast<size_t>(RunEnd)].EndMeasure;
    if (sourceStaff != 0 && SourcePoint.slot < TargetPoint.slot &&
        !RepairV2s(SourcePoint, last, TargetPoint, targetStaff))
      return false;
    CopyScoreExpressions(first, last, Region, sourceStaff, targetStaff);
    if (Options.copyClefs) CopyClefs(sourceStaff, targetStaff, first, last);
    CopyStaffStyles(sourceStaff, targetStaff, first, last);
    // The shapes placed by position the source staff starts in the measures
    // moved, from the cache, which holds them once it spans those measures.
    if (sourceStaff != targetStaff) {
      if (first < SmS.FirstMeasure || last > SmS.LastMeasure) RefreshShapes(first, last);
      std::map<int, std::vector<EDTSmartShapeNative>> placed{{sourceStaff, {}}, {targetStaff, {}}};
      SmS.PlacedStarting(first, last, placed);
      CopyPlacedShapes(std::move(placed[sourceStaff]), placed[targetStaff], targetStaff);
    }
  }
  {
    // The region's settings for the target, the same in each of its measures:
    // read once for them all.
    TOptionValues values;
    ExtractionSettings(CurrentRegion, t, false, values);
    const ProcessPartsSettings settings = ProcessPartsSettings::Read(values, Kernel->ExtraValues[0], kProcessMode);
    FXMASSEDIT edit = FX_StartMassEdit(&Region, r.EndMeasure - first + 1, kVersionCurrent);
    bool cancelled = false;
    // The guard reads cancelled when the block closes, so the mass edit ends with the right result
    // after a break too, and before the alignment opens an edit of its own.
    const ScopeGuard endEdit([&] { FX_EndMassEdit(edit, cancelled ? 1 : 0, kVersionCurrent); });
    for (int i = first; i <= r.EndMeasure; ++i) {
      if (edit != nullptr &&
          FX_MassEditProgress(edit, 1, static_cast<int16_t>(FirstSlot + index), static_cast<int16_t>(i), -1,
                              kVersionCurrent) == 0) {
        cancelled = true;
        break;
      }
      // The paste replaced whole measures, including the part of the first one that belongs to the
      // region before. That part is extracted again by the earlier region's settings; if the
      // earlier region took this target from another source, the settings are inactive ones.
      if (Pasted && CurrentRegion > 0 && i == first && r.StartEdu != 0) {
        const TRegionInfo& before = Regions[static_cast<size_t>(CurrentRegion - 1)];
        const auto k = static_cast<size_t>(t);
        const bool otherSource = before.Source[k] != 0 && r.Source[k] != 0 && before.Source[k] != r.Source[k];
        CallProcessParts(CurrentRegion - 1, i, t, targetStaff, otherSource);
      }
      CallProcessParts(CurrentRegion, i, t, targetStaff, settings);
      // The last measure is shared with a region that has no such target. No later step would come
      // back to this staff for the rest of the measure, so it is dealt with here.
      if (i == r.EndMeasure && r.EndEdu != kEndOfMeasure && CurrentRegion + 1 < static_cast<int>(Regions.size()) &&
          Regions[static_cast<size_t>(CurrentRegion + 1)].LastTarget < t)
        CallProcessParts(CurrentRegion + 1, i, t, targetStaff, false);
    }
    // Further targets can be processed in place within the same invocation and must not repeat the
    // copies made for this paste.
    Pasted = false;
  }
  if (!Options.alignDynamics) return true;
  const int limit =
      kUnitsPerStep * GetStaffCode(targetStaff, r.StartMeasure, &StaffSpecs[static_cast<size_t>(index)], 0) -
      kStaffCodeBase;
  // Capping both values at the limit leaves only the change beyond it. With a limit of -96, lows
  // of -144 before and -60 after become -144 and -96, a move of 48. If no measure set either
  // value, both equal the limit and the move is 0.
  info.LowestBefore = std::min(info.LowestBefore, limit);
  info.LowestAfter = std::min(info.LowestAfter, limit);
  align_move_rows::kMove.Slot(AlignOptions).Value = info.LowestAfter - info.LowestBefore;
  align_move_rows::kMode.Slot(AlignOptions).Value = align_move_rows::kModeFarthest;
  align_move_rows::kSystemsApart.Slot(AlignOptions).Value = 0;
  Kernel->TitleMsg(("Adjusting dynamics ... measures " + std::to_string(r.StartMeasure) + " to " +
                    std::to_string(r.EndMeasure)).c_str());
  if (Host.FinaleVersion >= kYearOfOwnAlignBlock) {
    // The edit already open is closed so that the alignment gets a block of its own, which
    // TakeStep's closing FX_EndAllFinaleEdit ends.
    FX_EndAllFinaleEdit();
    FX_StartFinaleEdit("QD Align Dynamics", kVersionCurrent);
  }
  AlignStaffDynamics(StaffRegion(GroupStart.staffList, FirstSlot + index, r.StartMeasure, r.EndMeasure));
  return true;
}

// Makes both remembered ranges empty, first above last, so that no real measure matches them.
// NextStep calls this at the start because the host has carried out typed keys since the last
// invocation.
void TPartDistribution::ForgetStepReads() {
  QuietFirst = 0;
  QuietLast = -1;
  EmptyShapesFirst = 0;
  EmptyShapesLast = -1;
}

void TPartDistribution::RefreshShapes(int first, int last) {
  // An empty cache stays right within one invocation: the steps create,
  // move and delete shapes only through the cache (copying the measure-
  // attached ones, deleting hairpins and slurs, aligning), so with nothing
  // in it they change none, and a refresh over the same measures would find
  // what the last one found.
  if (first == EmptyShapesFirst && last == EmptyShapesLast && SmS.Count() == 0 && SmS.FirstMeasure == first &&
      SmS.LastMeasure == last)
    return;
  SmS.Update(first, last);
  // Only an empty result is remembered. A cache with shapes in it is updated again at each call.
  const bool empty = SmS.Count() == 0;
  EmptyShapesFirst = empty ? first : 0;
  EmptyShapesLast = empty ? last : -1;
}

void TPartDistribution::AlignStaffDynamics(const EREGION& region, const TMeasureExpressionIndex* index) {
  const int first = region.start.measure;
  const int last = region.end.measure;
  // The index may refer to either of these two locals, so both have to live until AlignDynamics
  // has returned.
  const TMeasureExpressionIndex none(1, 0);
  std::optional<TMeasureExpressionIndex> read;
  if (index == nullptr) index = &ExpressionsOf(first, last, none, read);
  AlignDynamics(region, AlignOptions, false, nullptr, &Instruments, nullptr, -1, index);
}

// Returns the caller's empty index for measures known to be without expressions, otherwise a new
// one built in read. The reference is valid only as long as the caller keeps both objects.
const TMeasureExpressionIndex& TPartDistribution::ExpressionsOf(int first, int last,
                                                                const TMeasureExpressionIndex& none,
                                                                std::optional<TMeasureExpressionIndex>& read) {
  // Measures found without any measure expression earlier in this
  // invocation are not read again: the alignments and extractions between
  // create none, and neither moves nor deletes any where there is none.
  if (first >= QuietFirst && last <= QuietLast) return none;
  const TMeasureExpressionIndex& index = read.emplace(first, last);
  for (int m = first; m <= last; ++m)
    if (!index.StavesIn(m).empty()) return index;
  // Joined to the measures known before when the two meet.
  if (QuietFirst <= QuietLast && first <= QuietLast + 1 && last + 1 >= QuietFirst) {
    // Measures 1 to 4 and then 5 to 8 become 1 to 8. A range beyond a gap replaces the old one
    // instead, since one pair of bounds can't leave out the unread measures between.
    QuietFirst = std::min(QuietFirst, first);
    QuietLast = std::max(QuietLast, last);
  } else {
    QuietFirst = first;
    QuietLast = last;
  }
  return index;
}

// Compares the pasted staff with its source, layer by layer, and moves voice-2 entries that landed
// too late back to the source's place. A target frame that is absent or differs in its number of
// entries raises the alert and returns false; changes in earlier frames are already saved by then.
bool TPartDistribution::RepairV2s(const EMUSICPOINT& sourcePoint, int lastMeasure, const EMUSICPOINT& targetPoint,
                                  int targetStaff) {
  for (int m = sourcePoint.measure; m <= lastMeasure; ++m) {
    for (int layer = 0; layer < kLayers; ++layer) {
      LoadedFrame source(sourcePoint.staffList, sourcePoint.slot, m, layer, 1);
      if (source.get() == nullptr) continue;
      LoadedFrame target(nullptr);
      bool loaded = false;
      int searchFrom = 0;
      bool changed = false;
      // Starts at 1 because each entry is judged together with the one before it.
      for (int l = 1; l < source->entryCount; ++l) {
        // The target frame is loaded at the first entry that needs it, so a source layer with a
        // single entry costs no second load.
        if (!loaded) {
          target.Reset(FX_LoadTGF(targetPoint.staffList, targetPoint.slot, static_cast<int16_t>(m),
                                  static_cast<int16_t>(layer), 1, kVersionCurrent));
          loaded = true;
          if (target.get() == nullptr || target->entryCount != source->entryCount) {
            _AlertMessage(
                0,
                AnsiString("Error using Selection tool to copy and paste music. Please verify as follows: (1) 3rd-last "
                           "option in the dialog box set correctly?  (2) 'Show active layer only' must be OFF (View "
                           "menu), (3) is there a pickup defined in Finale's music options? (4) if these are not the "
                           "cause, try selecting the staff with the Selection tool rather than from the staff list in "
                           "the dialog. You should also undo any changes that this plug-in has made. The error was "
                           "detected in measure %1."),
                AnsiString("Es konnte nicht kopiert werden.  Bitte \xDC" "berpr\xFC" "fen Sie :  1. zweitunterste Option im "
                           "Dialogfenster richtig gesetzt? 2. 'Nur aktive Ebene zeigen'  sollte aus sein  (Ansicht) .  "
                           "3. ist in den Musikalischen Optionen ein Auftakt definiert? Au\xDF" "erdem sollten Sie die "
                           "bereits geschehenen \xC4nderungen r\xFC" "ckg\xE4ngig machen. Der Fehler ist in Takt %1 "
                           "passiert."),
                0, m);
            return false;
          }
        }
        const EXENTRY& wanted = source->entries[l];
        if ((wanted.flags & kEntryVoice2) == 0) continue;
        int k = -1;
        for (int j = searchFrom; j < target->entryCount; ++j) {
          if (target->entries[j].flags == wanted.flags && target->entries[j].noteCount == wanted.noteCount) {
            k = j;
            break;
          }
        }
        if (k < 0) continue;
        searchFrom = k;
        const EXENTRY& sourceBefore = source->entries[l - 1];
        const EXENTRY& targetBefore = target->entries[l - 1];
        // The entries before must agree in note count and in all flags but the launch flag, and at
        // least one of them must be in voice 2 or launch it. Otherwise the place isn't a reliable
        // one for the move.
        const bool alike = ((sourceBefore.flags ^ targetBefore.flags) & ~kEntryVoice2Launch) == 0 &&
                           ((sourceBefore.flags | targetBefore.flags) & (kEntryVoice2 | kEntryVoice2Launch)) != 0 &&
                           sourceBefore.noteCount == targetBefore.noteCount;
        if (k <= l || k >= target->entryCount || !alike) continue;
        // Move the found voice-2 entry to where the source has it.
        if (FX_InsertEXENTRY(target.get(), static_cast<int16_t>(l), 1, kVersionCurrent) == 0) continue;
        // The insertion pushed the found entry from k to k + 1. With l = 2, k = 4 and 6 entries,
        // there are now 7: entry 5 is copied to 2, entry 6 closes up to 5, and the count returns
        // to 6.
        target->entries[l] = target->entries[k + 1];
        std::copy(target->entries + k + 2, target->entries + target->entryCount, target->entries + k + 1);
        --target->entryCount;
        // Takes over the source's launch flag along with the rest, so that the entry before leads
        // into voice 2 as it does there.
        target->entries[l - 1].flags = sourceBefore.flags;
        const bool voice2After = k + 1 < target->entryCount && (target->entries[k + 1].flags & kEntryVoice2) != 0;
        // Entry k is now the one that stood before the moved entry. With no voice-2 entry behind
        // it any more, it must not launch one.
        if (!voice2After) target->entries[k].flags &= ~kEntryVoice2Launch;
        // Gives the shape cache the same move, from k to l, so that its entry numbers keep up with
        // the frame.
        SmS.AdjustEntryNums(m, targetStaff, k, l);
        changed = true;
      }
      if (changed && target.get() != nullptr) FX_SaveTGF(target.get(), kVersionCurrent);
    }
  }
  return true;
}

// Runs from RegionGo once all regions of a group are done, and aligns each target staff phrase by
// phrase.
void TPartDistribution::FinalAlign() {
  RefreshShapes(Region.start.measure, Region.end.measure);
  FXMASSEDIT edit = FX_StartMassEdit(&Region, std::max(StaffCount - TargetOffset, 1), kVersionCurrent);
  bool cancelled = false;
  const ScopeGuard endEdit([&] { FX_EndMassEdit(edit, cancelled ? 1 : 0, kVersionCurrent); });
  Kernel->TitleMsg("Aligning dynamics ...");
  // The alignments below move expressions but create and delete none, and
  // each reads only its own staff's expressions in its own measures, once:
  // one index of the group's measures serves them all, as one index serves
  // the staves of an Align/Move run.
  const TMeasureExpressionIndex none(1, 0);
  std::optional<TMeasureExpressionIndex> read;
  const TMeasureExpressionIndex& index = ExpressionsOf(Region.start.measure, Region.end.measure, none, read);
  for (int s = TargetOffset; s < StaffCount; ++s) {
    if (edit != nullptr && FX_MassEditProgress(edit, 1, static_cast<int16_t>(FirstSlot + s),
                                               static_cast<int16_t>(Region.start.measure), -1, kVersionCurrent) == 0) {
      cancelled = true;
      return;
    }
    for (int start = Region.start.measure; start <= Region.end.measure;) {
      // With words 1, 1, 4, 2 in measures 1 to 4, the first phrase is measures 1 to 3, because 4
      // doesn't go on into 2, and the second is measure 4 alone.
      const int j = PhraseEnd(s, start);
      // AlignOptions is shared with ProcessTarget, whose last move would otherwise be applied
      // again here.
      align_move_rows::kMove.Slot(AlignOptions).Value = 0;
      align_move_rows::kMode.Slot(AlignOptions).Value = align_move_rows::kModeFarthest;
      align_move_rows::kSystemsApart.Slot(AlignOptions).Value = 0;
      align_move_rows::kRestartAfter.Slot(AlignOptions).Value = Options.restartAlignment;
      AlignStaffDynamics(StaffRegion(GroupStart.staffList, FirstSlot + s, start, j), &index);
      start = j + 1;
    }
  }
}
