// Align/Move: per staff of the region, groups of measures (the region, a
// system with option 16, cut where option 17 measures in a row hold no
// dynamics), each aligned on its own: the hairpins and lines of the
// smart-shape cache first, then the measure expressions, then the followers.
#include "tools/dynamics/align_move.h"

#include <vcl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fonts.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "host/entry_geometry.h"
#include "host/scope_guard.h"
#include "host/score_data_ops.h"
#include "model/instruments.h"
#include "model/measure_expression_index.h"
#include "model/score_expressions.h"
#include "model/smart_shapes.h"
#include "model/staff_systems.h"
#include "textexpr/sort_tables.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr int kLayers = 4;

// Align/Move's options, read by field.
struct AlignMoveOptions {
  TAlignOptions lists;               // 0, 3, 4, 5, 6, 7, 8, 9, 10, 21: what the lists and Go read
  bool hairpins = false;             // 1 "Hairpins?"
  bool customShapes = false;         // 2 "Custom Smart Shapes?"
  bool considerHairpins = false;     // 11 "/Positioning/For positioning, consider hairpins?"
  bool considerExpressions = false;  // 12, 13, 14: note- or measure-attached expressions, one switch
  bool avoidCollisions = false;      // 15 "/More/Avoid collisions with staff lines?"
  bool systemsApart = false;         // 16 "Align each system independently?"
  int restartAfter = 0;              // 17 "Restart alignment after how many measures w/o dynamics:"
  std::string musicFonts;            // 18 "Additional music fonts to align (separate with comma)"
  int hairpinAdjustment = 0;         // 19 "/Special/Vertical hairpin adjustment:", EVPU
  bool articulationDynamics = false; // 20 "Convert articulation dynamics to text expressions:"
  bool snapDynamics = false;         // 22 "/Horizontal/Align short note-attached dynamic markings with their note?"
  int snapOffset = 0;                // 23 "Horizontal offset:", EVPU
  int snapDistance = 0;              // 24 "Don't move horizontally if farther than:", EVPU

  static AlignMoveOptions Read(const TData (&v)[30]) {
    AlignMoveOptions o;
    o.lists.textExpressions = v[0].Value != 0;
    o.lists.shapeExpressions = v[3].Value != 0;
    o.lists.move = v[4].Value;
    o.lists.mode = v[5].Value;
    o.lists.alignBelow = v[6].Value != 0;
    o.lists.alignAbove = v[7].Value != 0;
    o.lists.aboveBelowSeparately = v[8].Value != 0;
    o.lists.onlyDynamics = v[9].Value != 0;
    o.lists.adjustOthers = v[10].Value != 0;
    o.lists.straightenOnly = v[21].Value != 0;
    o.hairpins = v[1].Value != 0;
    o.customShapes = v[2].Value != 0;
    o.considerHairpins = v[11].Value != 0;
    o.considerExpressions = v[12].Value != 0 || v[13].Value != 0 || v[14].Value != 0;
    o.avoidCollisions = v[15].Value != 0;
    o.systemsApart = v[16].Value != 0;
    o.restartAfter = v[17].Value;
    o.musicFonts = v[18].Text;
    o.hairpinAdjustment = v[19].Value;
    o.articulationDynamics = v[20].Value != 0;
    o.snapDynamics = v[22].Value != 0;
    o.snapOffset = v[23].Value;
    o.snapDistance = v[24].Value;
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
           const TInstruments* staves)
      : region_(region), o_(options), systems_(systems), staves_(staves),
        spans_(SmS, region.start.measure, region.end.measure),
        index_(region.start.measure, region.end.measure) {}

  // One staff from the region's first to its last measure, group by group.
  void Staff(int slot, int staff) {
    const int staffCode = GetStaffCode(staff, region_.start.measure, nullptr, 0);
    for (int start = region_.start.measure; start <= region_.end.measure;) {
      const int end = GroupEnd(slot, staff, start);
      Group(staff, staffCode, start, end);
      start = end + 1;
    }
  }

 private:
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
    int empty = 0;
    for (int m = start; m < end; ++m) {
      if (!EmptyOfDynamics(slot, staff, m)) {
        empty = 0;
        continue;
      }
      if (++empty >= o_.restartAfter) return m;
    }
    return end;
  }

  bool EmptyOfDynamics(int slot, int staff, int measure) const {
    if (HasMeasDynamics(measure, staff) || spans_.Spans(staff, measure)) return false;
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
  // expressions are read once for all staves.
  TMeasureExpressionIndex index_;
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

bool AlignDynamics(EREGION region, TData (&values)[30], bool refreshCache, const TStaffSystems* systems,
                   const TInstruments* staves, FXMASSEDIT progress, int progressSize) {
  if (values[8].Value == 0 && (values[7].Value == 0 || values[6].Value == 0)) values[8].Value = 1;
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

  AlignRun run(region, options, systems, staves);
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
