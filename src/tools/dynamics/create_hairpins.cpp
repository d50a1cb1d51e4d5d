// Create Hairpins: the measure expressions of each staff of the region in
// time order; a hairpin where two successive dynamics differ in level.
#include "tools/dynamics/create_hairpins.h"

#include <vcl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"
#include "model/instruments.h"
#include "model/measure_expression_index.h"
#include "model/score_expressions.h"
#include "model/smart_shape_records.h"
#include "model/smart_shapes.h"
#include "model/staff_systems.h"
#include "textexpr/parse_dynamics.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr uint16_t kHairpinFlags = 0x8200;
constexpr uint16_t kHairpinContext = 0x4000;  // the end points' context words and the control points' flags
constexpr int kHeightAboveDynamic = 12;       // a hairpin's offset stands this far above its dynamic's height
constexpr int kNoDuration = 4096;             // a measure whose duration Finale does not know
constexpr int kNewShape = 65535;

struct HairpinState : TToolState {
  HairpinOptions options;
};

struct Levels {
  int start = 0;
  int end = 0;
};

// A copy of the definition's text read as a dynamic: its UTF-16 text under
// the standard music-font layout, else its 8-bit text.
std::optional<Levels> LevelsOf(const TTxtExprRec& definition) {
  Levels levels;
  if (Host.GUsingStandardMusicFontLayout) {
    eu16string text = definition.UnicodeText();
    if (!ParseDynamics(text, levels.start, levels.end)) return std::nullopt;
  } else {
    std::string text = definition.Text();
    if (!ParseDynamics(text, levels.start, levels.end)) return std::nullopt;
  }
  return levels;
}

// What a run keeps across its staves: the measure durations it has asked
// Finale for (they do not change while hairpins are made), the levels read
// from each dynamics definition, and the measures whose smart-shape flag it
// has saved already (one save a measure leaves the same flag as one a
// hairpin).
class HairpinRun {
 public:
  // FX_GetMeasureDuration(staff, measure); staff 0: the measure's own.
  int32_t Duration(int staff, int measure) {
    if (staff < 0 || measure < 0)
      return FX_GetMeasureDuration(static_cast<int16_t>(staff), static_cast<int16_t>(measure), kVersionCurrent);
    if (static_cast<size_t>(staff) >= durations_.size()) durations_.resize(static_cast<size_t>(staff) + 1);
    std::vector<int32_t>& ofStaff = durations_[static_cast<size_t>(staff)];
    if (static_cast<size_t>(measure) >= ofStaff.size()) ofStaff.resize(static_cast<size_t>(measure) + 1, kNotAsked);
    int32_t& duration = ofStaff[static_cast<size_t>(measure)];
    if (duration == kNotAsked)
      duration = FX_GetMeasureDuration(static_cast<int16_t>(staff), static_cast<int16_t>(measure), kVersionCurrent);
    return duration;
  }
  // The definition's levels (LevelsOf), read once a run.
  const std::optional<Levels>& LevelsOnce(const TTxtExprRec& definition) {
    const auto known = levels_.find(&definition);
    if (known != levels_.end()) return known->second;
    return levels_.emplace(&definition, LevelsOf(definition)).first->second;
  }
  // True the first time a run asks for the measure.
  bool FirstFlagOf(int measure) {
    const auto at = static_cast<size_t>(measure);
    if (at >= flagged_.size()) flagged_.resize(at + 1, false);
    if (flagged_[at]) return false;
    flagged_[at] = true;
    return true;
  }

 private:
  static constexpr int32_t kNotAsked = -1;  // no duration Finale gives
  std::vector<std::vector<int32_t>> durations_;  // by staff (0: the measure's own), then measure
  std::unordered_map<const TTxtExprRec*, std::optional<Levels>> levels_;
  std::vector<bool> flagged_;
};

void BeginCreateHairpins(TMiscKernel& run) { run.State<HairpinState>().options = HairpinOptions::Read(run.OptionValues); }

// The definition of a text item when the model classifies it as dynamics.
const TTxtExprRec* DynamicOf(const TExpression& item) {
  if (item.Follower || !item.IsText()) return nullptr;
  const int number = item.DyNumber();
  if (number < 1 || number > TE->Count()) return nullptr;
  const TTxtExprRec* definition = TE->Get(number - 1);
  return definition->dynamic != 0 ? definition : nullptr;
}

bool IsDynamicText(const std::string& marking) {
  std::string copy = marking;
  int start = 0;
  int end = 0;
  return ParseDynamics(copy, start, end);
}

// The staff's duration of the measure; a whole when Finale does not know it.
int Duration(HairpinRun& run, int staff, int measure) {
  const int32_t duration = run.Duration(staff, measure);
  return duration == 0 ? kNoDuration : duration;
}

// A position from the staff's duration of the measure to the measure's own.
int32_t ToMeasureTime(HairpinRun& run, int32_t position, int staff, int measure) {
  int64_t own = run.Duration(0, measure);
  int64_t staffs = run.Duration(staff, measure);
  if (own == 0) own = kNoDuration;
  if (staffs == 0) staffs = kNoDuration;
  return static_cast<int32_t>(position * own / staffs);
}

// One end of a hairpin: its place, height and opening.
void SetEnd(SSTERMSEG& end, int staff, int measure, int32_t position, int height, int width) {
  end.endPoint.staff = static_cast<int16_t>(staff);
  end.endPoint.measure = static_cast<int16_t>(measure);
  end.endPoint.position = position;
  end.endPointAdj.vOffset = static_cast<int16_t>(height);
  end.endPointAdj.context = kHairpinContext;
  end.controlPoint.first.height = static_cast<int16_t>(width);
  end.controlPoint.flags = kHairpinContext;
}

// The hairpin from the dynamic `from` to the dynamic `to`, when it fits.
void Place(HairpinRun& run, const TExpression& from, const TExpression& to, bool crescendo,
           const HairpinOptions& o) {
  int startHeight = from.GetY(from.Measure, from.Measure) + from.ReferenceHeight + kHeightAboveDynamic;
  int endHeight = to.GetY(to.Measure, to.Measure) + to.ReferenceHeight + kHeightAboveDynamic;
  const int difference = endHeight - startHeight;
  startHeight += difference / 4;
  endHeight -= difference / 4;

  const int startMeasure = from.Measure;
  const int32_t startPosition = std::min(from.Position + o.leftOffset, Duration(run, from.Staff, startMeasure) - 1);
  int endMeasure = to.Measure;
  int32_t endPosition = to.Position - o.rightOffset;
  while (endPosition < 0 && endMeasure > 1) {
    --endMeasure;
    endPosition += Duration(run, from.Staff, endMeasure);
  }
  if (endPosition < 0) endPosition = 0;
  // The start must come before the end in time: dynamics closer than the
  // two offsets make no hairpin, not one that runs backwards.
  const bool forward = startMeasure < endMeasure || (startMeasure == endMeasure && startPosition < endPosition);
  if (!forward || endMeasure - startMeasure + 1 > o.maximumWidth) return;

  EDTSmartShapeNative record{};
  record.type = crescendo ? kShapeCrescendo : kShapeDecrescendo;
  record.flags = kHairpinFlags;
  SetEnd(record.start, from.Staff, startMeasure, ToMeasureTime(run, startPosition, from.Staff, startMeasure),
         startHeight, o.openingWidth);
  SetEnd(record.end, to.Staff, endMeasure, ToMeasureTime(run, endPosition, to.Staff, endMeasure), endHeight,
         o.openingWidth);
  record.shapeControl.first.height = static_cast<int16_t>(o.openingWidth);
  record.shapeControl.flags = kHairpinContext;
  int number = kNewShape;
  if (!fx_createsmartshape(number, record)) return;
  CreateMeasureAssignmentRecordsAndCenterShapes(record, number);
  for (int m = startMeasure; m <= endMeasure; ++m) {
    if (!run.FirstFlagOf(m)) continue;
    EDTMeasureSpec2014 spec{};
    if (!fx_loadmeasurespec(static_cast<short>(m), spec)) continue;
    spec.flags12 |= kMeasureHasSmartShapes;
    fx_savemeasurespec(static_cast<short>(m), spec);
  }
}

// The hairpins of one staff's sorted list (CreateHairpins), with what the
// run keeps across its staves.
void PlaceHairpins(HairpinRun& run, const TExpressions& sorted, const HairpinOptions& o) {
  if ((!o.left.empty() && !IsDynamicText(o.left)) || (!o.right.empty() && !IsDynamicText(o.right))) {
    _AlertMessage(0, AnsiString("Could not identify the specified dynamics expressions"),
                  AnsiString("Die angegebenen Dynamikbezeichnungen konnten nicht identifiziert werden"), 0, 0);
    return;
  }
  const TExpression* last = nullptr;
  const TTxtExprRec* lastDefinition = nullptr;
  for (const std::unique_ptr<TExpression>& held : sorted.Items) {
    const TExpression& item = *held;
    if (item.Follower) continue;
    const TTxtExprRec* definition = DynamicOf(item);
    if (definition == nullptr) continue;
    if (last != nullptr) {
      const std::optional<Levels>& before = run.LevelsOnce(*lastDefinition);
      const std::optional<Levels>& now = run.LevelsOnce(*definition);
      const bool marked = (o.left.empty() || lastDefinition->Text() == o.left) &&
                          (o.right.empty() || definition->Text() == o.right);
      if (before && now && marked && before->end != now->start) {
        const bool crescendo = now->start > before->end;
        if (crescendo ? o.crescendos : o.decrescendos) Place(run, *last, item, crescendo, o);
      }
    }
    last = &item;
    lastDefinition = definition;
  }
}

}  // namespace

namespace {

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kCrescendos{"crescendos", 0, u"Crescendos"};
constexpr CheckRow kDecrescendos{"decrescendos", 1, u"Decrescendos"};
constexpr TextRow kLeft{"left", 2, u"Left marking must be"};
constexpr TextRow kRight{"right", 3, u"Right marking"};
constexpr NumberRow kLeftOffset{"leftOffset", 4, u"Left offset (EDUs)"};
constexpr NumberRow kRightOffset{"rightOffset", 5, u"Right offset"};
constexpr NumberRow kMaximumWidth{"maximumWidth", 6, u"Maximum width (how many measures wide)"};
constexpr NumberRow kOpeningWidth{"openingWidth", 7, u"Opening width"};
constexpr OptionRow kOptionRows[] = {kCrescendos, kDecrescendos, kLeft, kRight, kLeftOffset, kRightOffset,
                                     kMaximumWidth, kOpeningWidth};

}  // namespace

HairpinOptions HairpinOptions::Read(const TOptionValues& values) {
  HairpinOptions o;
  o.crescendos = kCrescendos.Checked(values);
  o.decrescendos = kDecrescendos.Checked(values);
  o.left = kLeft.Text(values);
  o.right = kRight.Text(values);
  o.leftOffset = kLeftOffset.Value(values);
  o.rightOffset = kRightOffset.Value(values);
  o.maximumWidth = kMaximumWidth.Value(values);
  o.openingWidth = kOpeningWidth.Value(values);
  return o;
}

void CreateHairpins(const TExpressions& sorted, const HairpinOptions& options) {
  HairpinRun run;
  PlaceHairpins(run, sorted, options);
}

bool RunCreateHairpins(TMiscKernel& run, int) {
  const HairpinOptions& options = run.State<HairpinState>().options;
  const EREGION region = *Host.PSelRegion;
  const TStaffSystems systems;
  const TInstruments staves(region.start.staffList);
  if (!TE->sortTables.loaded) TE->sortTables.Load("");
  if (TE->sortKeysPrepared == 0) TE->PrepareSortRecs();
  SmS.Update(region.start.measure, region.end.measure);

  // Hairpins are no expressions: each measure's expressions are read once
  // for all staves.
  const TMeasureExpressionIndex index(region.start.measure, region.end.measure);
  HairpinRun hairpins;
  bool cancelled = false;
  {
    FXMASSEDIT massEdit = FX_StartMassEdit(&region, region.end.slot - region.start.slot + 1, kVersionCurrent);
    const auto endMassEdit = ScopeGuard([&] {
      if (massEdit != nullptr) FX_EndMassEdit(massEdit, cancelled ? 1 : 0, kVersionCurrent);
    });
    for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
      if (FX_MassEditProgress(massEdit, 1, static_cast<int16_t>(slot), region.start.measure, -1, kVersionCurrent) ==
          0) {
        cancelled = true;
        break;
      }
      const int staff = FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent);
      if (staff < 1) continue;
      TScoreExpressionsLoad load;
      load.first = region.start.measure;
      load.last = region.end.measure;
      load.region = region;
      load.staff = staff;
      load.instruments = &staves;
      load.systems = &systems;
      load.index = &index;
      TScoreExpressions expressions;
      expressions.Load(load);
      expressions.Sort();
      PlaceHairpins(hairpins, expressions, options);
    }
  }
  // The new hairpins join the cache.
  SmS.Update(region.start.measure, region.end.measure);
  return !cancelled;
}

ToolSeat CreateHairpinsSeat() {
  return {.utility = kUtilityCreateHairpins,
          .kind = RunKind::OwnRun,
          .beginRun = BeginCreateHairpins,
          .fullTextExpressionReload = true,
          .run = RunCreateHairpins};
}

ToolOptionRows CreateHairpinsOptionRows() { return {kUtilityCreateHairpins, kOptionRows}; }
