// Align/Move: per staff of the region, groups of measures (the region, a
// system with option 16, cut where option 17 measures in a row hold no
// dynamics), each aligned on its own: the hairpins and lines of the
// smart-shape cache first, then the measure expressions, then the followers.
#include "tools/dynamics/align_move.h"

#include <vcl.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/fonts.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "host/entry_geometry.h"
#include "host/scope_guard.h"
#include "model/instruments.h"
#include "model/measure_expression_index.h"
#include "model/score_expressions.h"
#include "model/smart_shapes.h"
#include "model/staff_systems.h"
#include "tools/common/align_move_rows.h"
#include "textexpr/sort_tables.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr int kLayers = 4;

using namespace align_move_rows;
constexpr OptionRow kOptionRows[] = {kTextExpressions, kShapeExpressions, kMove, kMode, kAlignBelow, kAlignAbove,
                                     kAboveBelowSeparately, kOnlyDynamics, kAdjustOthers, kStraightenOnly, kHairpins,
                                     kCustomShapes, kConsiderHairpins, kConsiderNoteAttached,
                                     kConsiderMeasureAttached, kConsiderMeasureAttachedAlone, kAvoidCollisions,
                                     kSystemsApart, kRestartAfter, kMusicFonts, kHairpinAdjustment,
                                     kArticulationDynamics, kSnapDynamics, kSnapOffset, kSnapDistance};

// Align/Move's options, read by field.
struct AlignMoveOptions {
  TAlignOptions lists;               // what the lists and Go read
  bool hairpins = false;
  bool customShapes = false;
  bool considerHairpins = false;
  bool considerExpressions = false;  // note- or measure-attached expressions, one switch
  bool avoidCollisions = false;
  bool systemsApart = false;
  int restartAfter = 0;
  std::string musicFonts;
  int hairpinAdjustment = 0;         // EVPU
  bool articulationDynamics = false;
  bool snapDynamics = false;
  int snapOffset = 0;                // EVPU
  int snapDistance = 0;              // EVPU

  static AlignMoveOptions Read(const TOptionValues& v) {
    AlignMoveOptions o;
    o.lists.textExpressions = kTextExpressions.Checked(v);
    o.lists.shapeExpressions = kShapeExpressions.Checked(v);
    o.lists.move = kMove.Value(v);
    o.lists.mode = kMode.Value(v);
    o.lists.alignBelow = kAlignBelow.Checked(v);
    o.lists.alignAbove = kAlignAbove.Checked(v);
    o.lists.aboveBelowSeparately = kAboveBelowSeparately.Checked(v);
    o.lists.onlyDynamics = kOnlyDynamics.Checked(v);
    o.lists.adjustOthers = kAdjustOthers.Checked(v);
    o.lists.straightenOnly = kStraightenOnly.Checked(v);
    o.hairpins = kHairpins.Checked(v);
    o.customShapes = kCustomShapes.Checked(v);
    o.considerHairpins = kConsiderHairpins.Checked(v);
    o.considerExpressions = kConsiderNoteAttached.Checked(v) || kConsiderMeasureAttached.Checked(v) ||
                            kConsiderMeasureAttachedAlone.Checked(v);
    o.avoidCollisions = kAvoidCollisions.Checked(v);
    o.systemsApart = kSystemsApart.Checked(v);
    o.restartAfter = kRestartAfter.Value(v);
    o.musicFonts = kMusicFonts.Text(v);
    o.hairpinAdjustment = kHairpinAdjustment.Value(v);
    o.articulationDynamics = kArticulationDynamics.Checked(v);
    o.snapDynamics = kSnapDynamics.Checked(v);
    o.snapOffset = kSnapOffset.Value(v);
    o.snapDistance = kSnapDistance.Value(v);
    return o;
  }
};

// The measures of the region that the cached shapes of each staff span,
// counted once for all staves (ExistInMeasure without a scan of the cache
// per measure).
class ShapeSpans {
 public:
  ShapeSpans(const TSmartShapes& shapes, int first, int last) : first_(first), last_(last) {
    for (int i = 0; i < shapes.Count(); ++i) {
      const TSmartShape& shape = shapes.Get(i);
      const int from = std::max<int>(shape.Start().measure, first);
      const int to = std::min<int>(shape.End().measure, last);
      if (from > to) continue;
      std::vector<int>& counts = counts_[shape.Start().staff];
      if (counts.empty()) counts.assign(static_cast<size_t>(last - first + 2), 0);
      ++counts[static_cast<size_t>(from - first)];
      --counts[static_cast<size_t>(to - first + 1)];
    }
    for (auto& [staff, counts] : counts_)
      for (size_t m = 1; m < counts.size(); ++m) counts[m] += counts[m - 1];
  }
  bool Spans(int staff, int measure) const {
    const auto found = counts_.find(staff);
    return found != counts_.end() && measure >= first_ && measure <= last_ &&
           found->second[static_cast<size_t>(measure - first_)] > 0;
  }
  // Whether a cached shape of the staff spans any of measures from..to.
  bool SpansAny(int staff, int from, int to) const {
    const auto found = counts_.find(staff);
    if (found == counts_.end()) return false;
    for (int m = std::max(from, first_); m <= std::min(to, last_); ++m)
      if (found->second[static_cast<size_t>(m - first_)] > 0) return true;
    return false;
  }

 private:
  int first_;
  int last_;
  std::unordered_map<int, std::vector<int>> counts_;
};

// Whether an articulation of the entry is a dynamics sign of its font that
// shows its main character.
bool HasDynamicsArticulation(const EXENTRY& entry) {
  EDTArticulationAssign assignment{};
  for (int inci = 0; fx_loadentrydetail(kTagArticulationAssign, entry.entryNumber, inci, &assignment,
                                        static_cast<int>(sizeof assignment));
       ++inci) {
    EDTArticulationDefinition2012 definition{};
    if (!fx_loadother(kTagArticulationDef, assignment.definition, 0, &definition, static_cast<int>(sizeof definition)))
      continue;
    // Bit 0x4000 of the flag word: the alternate character shows.
    if ((definition.word24 & kArticulationNoCharacterAbove) != 0 || (definition.flags & kArticulationAltBelow) != 0)
      continue;
    char font[kFontNameBufferSize] = {};
    if (!FX_FontNumToName(definition.font, font)) font[0] = 0;
    if (isDynamicsChar(definition.mainChar, font)) return true;
  }
  return false;
}

// What one run walks: its region, options and lists.
class AlignRun {
 public:
  AlignRun(const EREGION& region, const AlignMoveOptions& options, const TStaffSystems* systems,
           const TInstruments* staves, const TMeasureExpressionIndex* index)
      : region_(region), o_(options), systems_(systems), staves_(staves),
        spans_(SmS, region.start.measure, region.end.measure),
        index_(index != nullptr ? *index : ownIndex_.emplace(region.start.measure, region.end.measure)) {
    // Only the staves of the region's slots are walked: an index that
    // covers the other staves of its measures too (a caller's, read for
    // every staff) must not make each run pay for all of them.
    for (int slot = region.start.slot; slot <= region.end.slot; ++slot)
      expressionMeasures_.try_emplace(
          FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent));
    for (int m = region.start.measure; m <= region.end.measure; ++m) {
      int previous = 0;
      for (const int staff : index_.StavesIn(m)) {
        if (staff == previous) continue;
        previous = staff;
        if (const auto walked = expressionMeasures_.find(staff); walked != expressionMeasures_.end())
          walked->second.push_back(m);
      }
    }
  }

  // One staff from the region's first to its last measure, group by group.
  void Staff(int slot, int staff) {
    const int staffCode = GetStaffCode(staff, region_.start.measure, nullptr, 0);
    MarkItemMeasures(staff);
    for (int start = region_.start.measure; start <= region_.end.measure;) {
      const int end = GroupEnd(slot, staff, start);
      Group(staff, staffCode, start, end);
      start = end + 1;
    }
  }

 private:
  static constexpr int kNoItem = INT_MAX;

  // Where the staff's items can stand: measures holding a measure expression
  // of the staff or spanned by one of its cached shapes. For each measure of
  // the region, the first such measure at or after it.
  void MarkItemMeasures(int staff) {
    const int first = region_.start.measure;
    const int last = region_.end.measure;
    holdsExpressions_.assign(static_cast<size_t>(last - first + 1), 0);
    if (const auto found = expressionMeasures_.find(staff); found != expressionMeasures_.end())
      for (const int m : found->second) holdsExpressions_[static_cast<size_t>(m - first)] = 1;
    nextItem_.assign(static_cast<size_t>(last - first + 2), kNoItem);
    for (int m = last; m >= first; --m)
      nextItem_[static_cast<size_t>(m - first)] =
          HoldsItems(staff, m) ? m : nextItem_[static_cast<size_t>(m - first + 1)];
  }
  // For the staff MarkItemMeasures last marked, a measure of the region.
  bool HoldsItems(int staff, int measure) const {
    return holdsExpressions_[static_cast<size_t>(measure - region_.start.measure)] != 0 ||
           spans_.Spans(staff, measure);
  }
  int NextItemMeasure(int measure) const { return nextItem_[static_cast<size_t>(measure - region_.start.measure)]; }

  // Where the group starting at `start` ends. A run of empty measures only
  // decides which items share a group, so the frames of a measure are read
  // only where a run could complete between two items: not where the next
  // item comes before a run could, and, on a staff without cached shapes in
  // the group, not before its first item nor after its last (groups without
  // items there would align nothing and leave the shape cache as the group
  // with items leaves it: every shape a follower).
  int GroupEnd(int slot, int staff, int start) const {
    const int last = region_.end.measure;
    int end = last;
    if (o_.systemsApart && systems_ != nullptr) {
      const int system = systems_->GetSystemOfMeasure(start);
      end = system > 0 ? systems_->Systems[static_cast<size_t>(system - 1)].endMeasure - 1 : 0;
      if (end < start) end = last;
      end = std::min(end, last);
    }
    if (end - start < o_.restartAfter) return end;
    const bool shapes = spans_.SpansAny(staff, start, end);
    bool itemMet = false;
    int empty = 0;
    for (int m = start; m < end; ++m) {
      if (HoldsItems(staff, m)) {
        itemMet = true;
        empty = 0;
        continue;
      }
      const int next = NextItemMeasure(m);
      if (!shapes && next > end) return end;
      if ((!shapes && !itemMet) || empty + (next - m) < o_.restartAfter) {
        // No run can complete before the next item: go on there.
        m = next - 1;
        empty = 0;
        continue;
      }
      if (!EmptyOfDynamics(slot, m)) {
        empty = 0;
        continue;
      }
      if (++empty >= o_.restartAfter) return m;
    }
    return end;
  }

  // Whether no entry of the measure's four layers carries a note expression
  // (nor, with option 20, a dynamics articulation); its measure expressions
  // and shapes are asked by HoldsItems.
  bool EmptyOfDynamics(int slot, int measure) const {
    const bool articulations = o_.articulationDynamics && !Host.GUsingStandardMusicFontLayout;
    for (int layer = 0; layer < kLayers; ++layer) {
      const LoadedFrame frame(region_.start.staffList, slot, measure, layer, 1);
      if (frame.get() == nullptr) continue;
      for (int i = 0; i < frame->entryCount; ++i) {
        const EXENTRY& entry = frame->entries[i];
        if ((entry.flags2 & kEntry2HasNoteExpressions) != 0) return false;
        if (articulations && (entry.flags & kEntryHasArticulations) != 0 && HasDynamicsArticulation(entry))
          return false;
      }
    }
    return true;
  }

  void Group(int staff, int staffCode, int first, int last) {
    SmS.CalcOther(first, last, region_, staffCode, staff, o_.hairpins, o_.customShapes,
                  o_.lists.aboveBelowSeparately, Runs.transposed, o_.hairpinAdjustment);
    if (o_.articulationDynamics) ConvertDynamicsArticulations();
    TScoreExpressions expressions;
    if (o_.lists.textExpressions || o_.lists.shapeExpressions) {
      TScoreExpressionsLoad load;
      load.first = first;
      load.last = last;
      load.region = region_;
      load.options = &o_.lists;
      load.staff = staff;
      load.staffCode = staffCode;
      load.instruments = staves_;
      load.systems = systems_;
      load.snapDynamics = o_.snapDynamics;
      load.snapOffset = o_.snapOffset;
      load.snapDistance = o_.snapDistance;
      load.index = &index_;
      expressions.Load(load);
    }
    // A side no chosen source fills takes its values from the other sources.
    TAlignStats stats;
    for (const bool onlyIntoEmpty : {false, true}) {
      stats.ConditionalAdd(expressions.Stats, o_.considerExpressions, o_.considerExpressions, onlyIntoEmpty);
      stats.ConditionalAdd(SmS.Stats, o_.considerHairpins, o_.considerHairpins, onlyIntoEmpty);
    }
    const bool avoid = o_.avoidCollisions && o_.lists.aboveBelowSeparately;
    const bool shapes = o_.hairpins || o_.customShapes;
    if (shapes) SmS.Go(stats, o_.lists, staffCode, avoid, first, last);
    expressions.Go(stats, o_.lists, staffCode, avoid, first, last);
    if (!o_.lists.straightenOnly && o_.lists.adjustOthers)
      expressions.AdjustOthers(expressions, shapes ? &SmS : nullptr, nullptr, first, last);
  }

  EREGION region_;
  const AlignMoveOptions& o_;
  const TStaffSystems* systems_;
  const TInstruments* staves_;
  ShapeSpans spans_;
  // The run moves expressions but creates and deletes none: each measure's
  // expressions are read once for all staves, by the run itself unless its
  // caller hands it an index.
  std::optional<TMeasureExpressionIndex> ownIndex_;
  const TMeasureExpressionIndex& index_;
  // The measures of the region where each staff field has expressions, rising.
  std::unordered_map<int, std::vector<int>> expressionMeasures_;
  // Whether the staff holds expressions, by measure of the region.
  std::vector<char> holdsExpressions_;
  // The staff's next measure that holds items, by measure of the region.
  std::vector<int> nextItem_;
};

// Whether the staff is notated with a percussion map at the measure.
bool PercussionStaff(int staff, int measure) {
  EDTStaffSpec2014 spec{};
  return fx_loadcurrstaffspec(staff, measure, 0, spec) && (spec.notationStyle & kStaffPercussionStyle) != 0;
}

bool RunAlignMove(TMiscKernel& run, int) {
  return AlignDynamics(*Host.PSelRegion, run.OptionValues, true, nullptr, nullptr, run.MassEdit, run.RegionMeasures);
}

}  // namespace

void ConvertDynamicsArticulations() {
  if (Tools.ArticulationDynamicsReported) return;
  Tools.ArticulationDynamicsReported = true;
  _AlertMessage(0, AnsiString("Converting dynamics articulations is currently not implemented."),
                AnsiString("Das Konvertieren von Dynamik als Artikulationszeichen ist momentan nicht implementiert."),
                0, 0);
}

bool AlignDynamics(EREGION region, TOptionValues& values, bool refreshCache, const TStaffSystems* systems,
                   const TInstruments* staves, FXMASSEDIT progress, int progressSize,
                   const TMeasureExpressionIndex* index) {
  if (!kAboveBelowSeparately.Checked(values) && (!kAlignAbove.Checked(values) || !kAlignBelow.Checked(values)))
    kAboveBelowSeparately.Slot(values).Value = 1;
  const AlignMoveOptions options = AlignMoveOptions::Read(values);

  std::unique_ptr<TStaffSystems> ownSystems;
  if (systems == nullptr) systems = (ownSystems = std::make_unique<TStaffSystems>()).get();
  std::unique_ptr<TInstruments> ownStaves;
  if (staves == nullptr) staves = (ownStaves = std::make_unique<TInstruments>(region.start.staffList)).get();
  if (!TE->sortTables.loaded) TE->sortTables.Load(options.musicFonts);
  if (TE->sortKeysPrepared == 0) TE->PrepareSortRecs();
  if (refreshCache) SmS.Update(region.start.measure, region.end.measure);

  const bool reports = progress != nullptr || progressSize != -1;
  FXMASSEDIT massEdit = progress;
  const bool ownMassEdit = progress == nullptr && progressSize != -1;
  if (ownMassEdit) massEdit = FX_StartMassEdit(&region, region.end.slot - region.start.slot + 1, kVersionCurrent);
  bool cancelled = false;
  const auto endMassEdit = ScopeGuard([&] {
    if (ownMassEdit && massEdit != nullptr) FX_EndMassEdit(massEdit, cancelled ? 1 : 0, kVersionCurrent);
  });

  AlignRun run(region, options, systems, staves, index);
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
    if (reports && FX_MassEditProgress(massEdit, 1, static_cast<int16_t>(slot), region.start.measure, -1,
                                       kVersionCurrent) == 0) {
      cancelled = true;
      break;
    }
    const int staff = FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent);
    if (staff < 1) continue;
    if (PercussionStaff(staff, region.start.measure)) {
      if (!Tools.PercussionStavesReported) {
        Tools.PercussionStavesReported = true;
        _AlertMessage(0, AnsiString("The Align/Move plug-in does not support staves using percussion maps"),
                      AnsiString("Der Ausrichten-Plug-In unterst\xFCtzt keine Perkussions-Notationsstile"), 0, 0);
      }
      continue;
    }
    run.Staff(slot, staff);
  }
  return !cancelled;
}

ToolSeat AlignMoveSeat() {
  return {.utility = kUtilityAlignMove, .kind = RunKind::OwnRun, .fullTextExpressionReload = true, .run = RunAlignMove};
}

ToolOptionRows AlignMoveOptionRows() { return {kUtilityAlignMove, kOptionRows}; }
