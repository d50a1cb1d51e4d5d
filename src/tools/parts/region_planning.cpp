// The plan of a group: its measures cut into regions in which the parts of
// the source staves map onto the target staves alike, read from every
// measure's voices and part markings. A measure with more parts than target
// staves grows the group onto the staves below it or by staves to be added
// after it, and the planning starts over; the staves are added once the
// plan is made.
#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/messages.h"
#include "host/scope_guard.h"
#include "model/groups.h"
#include "model/layer_frames.h"
#include "model/staff_systems.h"
#include "model/time_steps.h"
#include "tools/parts/part_distribution.h"

namespace {

constexpr int32_t kNoCut = INT32_MAX;
constexpr int kNoneNamed = INT32_MAX;  // no marking has named a target yet
constexpr int kMessageCanceled = 3;
constexpr int kLines = kMostGroupStaves;  // a staff feeds at most this many targets

// The planning's mass edit: one progress unit per step, ended once.
class PlanningEdit {
 public:
  PlanningEdit(const EREGION& region, int steps) : handle_(FX_StartMassEdit(&region, steps, kVersionCurrent)) {}
  ~PlanningEdit() { End(false); }
  PlanningEdit(const PlanningEdit&) = delete;
  PlanningEdit& operator=(const PlanningEdit&) = delete;
  // Progress is shown; a cancel request is not acted on.
  void Step(int measure) {
    if (handle_ != nullptr) FX_MassEditProgress(handle_, 1, 0, static_cast<int16_t>(measure), -1, kVersionCurrent);
  }
  void End(bool cancelled) {
    if (ended_) return;
    ended_ = true;
    FX_EndMassEdit(handle_, cancelled ? 1 : 0, kVersionCurrent);
  }

 private:
  FXMASSEDIT handle_;
  bool ended_ = false;
};

// The layer frames of every source staff in one measure, freed on every way
// out. They stay loaded until another measure is loaded: a region that ends
// with a conflict or a cut in a measure is followed by one that starts in it.
class StaffFrames {
 public:
  explicit StaffFrames(int staves) : frames_(static_cast<size_t>(staves)) {
    for (LayerFrames& f : frames_) f.fill(nullptr);
  }
  ~StaffFrames() { Free(); }
  StaffFrames(const StaffFrames&) = delete;
  StaffFrames& operator=(const StaffFrames&) = delete;
  void Load(int staffList, int measure, int firstSlot) {
    if (measure == measure_) return;
    // Staff by staff, the old measure's frames go just before the new ones
    // come, so that the new take the places the old leave.
    measure_ = 0;
    for (size_t s = 0; s < frames_.size(); ++s) {
      FreeLayers(frames_[s]);
      LoadLayers(staffList, measure, firstSlot + static_cast<int>(s), frames_[s], "");
    }
    measure_ = measure;
  }
  void Free() {
    for (LayerFrames& f : frames_) FreeLayers(f);
    measure_ = 0;
  }
  const LayerFrames& operator[](int s) const { return frames_[static_cast<size_t>(s)]; }
  std::span<const LayerFrames> All() const { return frames_; }

 private:
  std::vector<LayerFrames> frames_;
  int measure_ = 0;  // the measure loaded; 0 none
};

void ErrorPreparing() {
  _AlertMessage(0,
                AnsiString("An error occurred while preparing the distribution. You may have to put more precise "
                           "part specifications such as 1., 2. into the score."),
                AnsiString("Fehler beim Vorbereiten der Stimmenverteilung. Vielleicht m\xFCssen die Stimmenangaben "
                           "wie 1., 2. genauer sein."),
                0, 0);
}

// The document's groups, read once a planning when a measure first needs
// them, and which source staves a group brackets alone: their names are
// markings too.
class GroupNames {
 public:
  GroupNames(const TStaffSystems& systems, std::span<const int> staves) : systems_(systems), staves_(staves) {}
  // The groups, in the first measure of a system; null elsewhere, and for a
  // staff no group brackets alone.
  const TGroups* At(int measure, int s) {
    if (!SystemStart(measure)) return nullptr;
    Load();
    return alone_[static_cast<size_t>(s)] ? groups_.get() : nullptr;
  }

 private:
  bool SystemStart(int measure) const {
    const int system = systems_.GetSystemOfMeasure(measure);
    const bool first = system >= 1 && system <= systems_.Count() &&
                       systems_.Systems[static_cast<size_t>(system - 1)].startMeasure == measure;
    return first || (system == 0 && measure == 1);
  }
  void Load() {
    if (groups_ != nullptr) return;
    groups_ = std::make_unique<TGroups>(false, false);
    alone_.assign(staves_.size(), false);
    for (const TGroupRec& group : groups_->Items) {
      if (group.Record.firstStaff != group.Record.lastStaff) continue;
      for (size_t s = 0; s < staves_.size(); ++s)
        if (staves_[s] == group.Record.firstStaff) alone_[s] = true;
    }
  }
  const TStaffSystems& systems_;
  std::span<const int> staves_;
  std::unique_ptr<TGroups> groups_;
  std::vector<bool> alone_;
};

// A measure's markings sorted out by the source staves they stand on, in
// record order: one pass over the measure's markings, however many staves
// the group has, instead of a pass for each staff.
class MarkingsByStaff {
 public:
  explicit MarkingsByStaff(std::span<const int> staves) : own_(staves.size()) {
    for (size_t s = 0; s < staves.size(); ++s) sources_.push_back({staves[s], s});
    std::sort(sources_.begin(), sources_.end());
  }
  void Read(const std::vector<TMarking>& markings) {
    for (std::vector<TMarking>& list : own_) list.clear();
    for (const TMarking& marking : markings) {
      // A staff may stand in the group more than once.
      for (auto at = std::lower_bound(sources_.begin(), sources_.end(), std::pair{marking.staff, size_t{0}});
           at != sources_.end() && at->first == marking.staff; ++at)
        own_[at->second].push_back(marking);
    }
  }
  const std::vector<TMarking>& Of(size_t s) const { return own_[s]; }

 private:
  std::vector<std::pair<int, size_t>> sources_;  // (staff, source index), rising
  std::vector<std::vector<TMarking>> own_;
};

bool HasNotes(const TNInfo& table, bool restsCount) {
  if (table.stepCount == 0) return false;
  if (!restsCount) return true;
  return !(table.stepCount == 1 && table.steps[0].allRest != 0);
}

// What the planning carries from region to region: the lowest part a
// marking has named (kNoneNamed: none yet), the first region planned since it
// was named, and the highest target any region uses.
struct PlanTotals {
  int globalMin = kNoneNamed;
  size_t firstAffected = 0;
  int maxTarget = 0;
};

// The region being planned, per source staff: the part each of its lines
// feeds (0 none named), its players code, and how many lines it feeds.
struct RegionDraft {
  std::array<std::array<int, kLines>, kMostGroupStaves> T{};
  std::array<int, kMostGroupStaves> P{};
  std::array<int, kMostGroupStaves> Parts{};
};

// A marking of the measure that disagrees with the region so far: at the
// measure's first step (the region ends before the measure) or later (the
// region ends at that step's position).
struct Conflict {
  bool atFirstStep = false;
  int32_t position = 0;
};

// The first marking of measure `measure` that disagrees with what the draft
// holds, in staff, step and line order. A staff without marks has nothing to
// disagree with.
std::optional<Conflict> FindConflict(const TPartDistribution& engine, const RegionDraft& draft, int sources,
                                     int measure, int regionStart) {
  for (int s = 0; s < sources; ++s) {
    if (!engine.Marked[static_cast<size_t>(s)]) continue;
    const TNInfo& table = *engine.StepTables[static_cast<size_t>(s)];
    std::array<bool, kSlotsPerStep> firstCrossed{};
    for (int k = 0; k < table.stepCount; ++k) {
      const TStepDesc& step = table.steps[static_cast<size_t>(k)];
      for (int line = 0; line < kSlotsPerStep; ++line) {
        const TStepSlot& slot = step.slots[static_cast<size_t>(line)];
        const int mp = slot.MarkedPart;
        const int mpl = slot.MarkedPlayers;
        const int t = draft.T[static_cast<size_t>(s)][static_cast<size_t>(line)];
        const bool crossed = line > 0 && mp > 0 && mp < step.slots[static_cast<size_t>(line - 1)].MarkedPart;
        if (k == 0) firstCrossed[static_cast<size_t>(line)] = crossed;
        const int p = draft.P[static_cast<size_t>(s)];
        const bool conflict =
            (crossed && ((measure > regionStart && t != mp) ||
                         (k != 0 && crossed != firstCrossed[static_cast<size_t>(line)]))) ||
            (mp != 0 && t != 0 && mp != t) ||
            (mpl != 0 && ((p != 0 && p != mpl) || mpl < draft.Parts[static_cast<size_t>(s)]));
        if (conflict) return Conflict{k == 0, step.position};
      }
    }
  }
  return std::nullopt;
}

// What taking a measure's markings over found: the staff whose players are
// tutti before the cut (-1 none), and whether the lines outgrew the targets.
struct TakeOver {
  int tutti = -1;
  bool overflow = false;
};

// Takes the measure's markings into the draft, up to the cut, which a
// marking that does not fit moves forward; grows `newParts` (summed in
// `sumNew`) to the players a staff names. The lines outgrowing the targets
// after the region's first measure stop the take-over.
TakeOver TakeMarkingsOver(const TPartDistribution& engine, RegionDraft& draft, int sources, int available,
                          bool laterMeasure, int32_t& cut, std::array<int, kMostGroupStaves>& newParts, int& sumNew,
                          PlanTotals& plan) {
  TakeOver result;
  for (int s = 0; s < sources && !result.overflow; ++s) {
    const TNInfo& table = *engine.StepTables[static_cast<size_t>(s)];
    auto& row = draft.T[static_cast<size_t>(s)];
    int& players = draft.P[static_cast<size_t>(s)];
    // A staff without marks takes nothing over; its players carry on, a
    // tutti from its first step before the cut.
    const int steps = engine.Marked[static_cast<size_t>(s)] ? table.stepCount : 0;
    for (int k = 0; k < steps; ++k) {
      const TStepDesc& step = table.steps[static_cast<size_t>(k)];
      if (step.position >= cut) break;
      for (int line = 0; line < kSlotsPerStep; ++line) {
        const TStepSlot& slot = step.slots[static_cast<size_t>(line)];
        const int mp = slot.MarkedPart;
        if (mp != 0 && mp != row[static_cast<size_t>(line)]) {
          bool used = false;
          for (int o = 0; o < sources && !used; ++o)
            used = std::find(draft.T[static_cast<size_t>(o)].begin(), draft.T[static_cast<size_t>(o)].end(), mp) !=
                   draft.T[static_cast<size_t>(o)].end();
          if (row[static_cast<size_t>(line)] == 0 && !used) {
            row[static_cast<size_t>(line)] = mp;
            if (mp < plan.globalMin) {
              plan.globalMin = mp;
              plan.firstAffected = engine.Regions.size();
            }
          } else {
            cut = step.position;
          }
        }
        const int mpl = slot.MarkedPlayers;
        if (mpl != 0) {
          if (players == 0 || players == mpl) players = mpl;
          else cut = step.position;
        }
      }
      if (result.tutti < 0 && players == kPlayersTutti && step.position < cut) result.tutti = s;
    }
    if (!engine.Marked[static_cast<size_t>(s)] && result.tutti < 0 && players == kPlayersTutti &&
        table.stepCount > 0 && table.steps[0].position < cut)
      result.tutti = s;
    if (players != kPlayersTutti && players > newParts[static_cast<size_t>(s)]) {
      sumNew += players - newParts[static_cast<size_t>(s)];
      newParts[static_cast<size_t>(s)] = players;
    }
    if (sumNew > available && laterMeasure) result.overflow = true;
  }
  return result;
}

// The cut moved back over rests to where every note starts, else forward to
// where every note starts before `limit`; where no note sounds across it.
int32_t SettleCut(std::span<const LayerFrames> frames, int32_t cut, int32_t limit) {
  while (cut > 0 && !AllNotesStart(frames, cut)) {
    const int32_t p = prevEDU(frames, cut);
    if (!AllRests(frames, p)) break;
    cut = p;
  }
  int32_t x = cut;
  while (x < limit && !AllNotesStart(frames, x)) x = nextEDU(frames, x);
  if (x < limit && AllNotesStart(frames, x)) cut = x;
  return cut;
}

// Lays the draft out on the targets: first the lines a marking names, on the
// target it names, then the others on the free targets from the lowest part
// named. A part that changes source within a measure gets its warning. False
// when a part would move upwards onto its own staves (alert shown):
// `examined` is the measure the alert names.
bool LayOutRegion(TPartDistribution& engine, const RegionDraft& draft, int sources, int32_t regionStartEdu,
                  int regionStart, int examined, PlanTotals& plan, TRegionInfo& R) {
  for (int pass = 0; pass < 2; ++pass) {
    int next = plan.globalMin == kNoneNamed ? 0 : plan.globalMin - 1;
    for (int s = 0; s < sources; ++s) {
      const int players = draft.P[static_cast<size_t>(s)];
      const int lines = pass == 0 ? kLines : std::min(draft.Parts[static_cast<size_t>(s)], kLines);
      for (int v = 0; v < lines; ++v) {
        const int marked = draft.T[static_cast<size_t>(s)][static_cast<size_t>(v)];
        int target = 0;
        if (pass == 0) {
          if (marked == 0) continue;
          target = marked - 1;
        } else {
          if (marked != 0) continue;
          while (next < kMostGroupStaves && R.Source[static_cast<size_t>(next)] != 0) ++next;
          if (next >= kMostGroupStaves) break;
          target = next++;
        }
        const auto t = static_cast<size_t>(target);
        R.Source[t] = s + 1;
        R.Line[t] = v;
        R.UnisonIfDoubt[t] = v == 0 || players == 0 || v < players;
        R.Unison[t] = v < players;
        R.LastTarget = std::max(R.LastTarget, target);
        if (pass == 0 && marked < plan.globalMin) {
          plan.globalMin = marked;
          plan.firstAffected = engine.Regions.size();
        }
        if (regionStartEdu != 0 && !engine.Regions.empty()) {
          const int before = engine.Regions.back().Source[t];
          if (before != 0 && before != s + 1 && before <= sources &&
              HasNotes(*engine.StepTables[static_cast<size_t>(before - 1)], pass == 0))
            engine.MidMeasureWarning(regionStart);
        }
      }
    }
    if (engine.TargetOffset == 0) {
      for (int t = 0; t <= R.LastTarget; ++t) {
        if (R.Source[static_cast<size_t>(t)] == 0 || t >= R.Source[static_cast<size_t>(t)] - 1) continue;
        _AlertMessage(0,
                      AnsiString("Exploding parts in upward direction (before document measure #%1) is not "
                                 "supported. Please select the option 'leave original staves untouched'"),
                      AnsiString("Stimmenverteilung in Richtung nach oben (vor Dokument-Takt #%1) wird nicht "
                                 "unterst\xFCtzt. Bitte w\xE4hlen Sie die Option 'Originalsysteme unber\xFChrt lassen'"),
                      0, examined);
        return false;
      }
    }
  }
  return true;
}

// Deletes the part markings the run removes over measures first..last of the
// source staves.
void RemovePartMarkings(TPartDistribution& engine, int first, int last, std::span<const int> staves) {
  // Reading the markings again would only mark step tables planning is
  // done with: planning read every measure it examined in the same
  // windows (its first look at a measure spans all of it that the
  // selection holds), and asked about any lone I it met; a lone I in a
  // measure it skipped is asked about by the deletion that meets it. So
  // the removal only deletes, which reads the measure's expressions and
  // no frame.
  const LayerFrames noFrames{};
  const EREGION& region = engine.Region;
  PlanningEdit removal(region, last - first + 1);
  MarkingsByStaff byStaff(staves);
  for (int m = first; m <= last; ++m) {
    removal.Step(m);
    const int32_t from = m == first ? region.start.position : 0;
    const int32_t to = m == last && region.end.position != 0 ? region.end.position : kNoCut;
    byStaff.Read(MeasureMarkings(m));
    for (size_t s = 0; s < staves.size(); ++s) {
      // A deletion moves the records after it, but leaves every other
      // marking on its staff, so the staves that carry none are known now.
      const std::vector<TMarking>& own = byStaff.Of(s);
      if (std::none_of(own.begin(), own.end(), [&](const TMarking& marking) { return marking.position < to; }))
        continue;
      int minPart = kNoneNamed;
      // The staff's markings as they stand: a deletion on the staff above
      // has moved the records after it.
      engine.InterpretAssignments(m, static_cast<int>(s), noFrames, true, from, to, minPart, nullptr);
    }
  }
}

// When the lowest part named is above 1 and the targets run out, the
// regions planned since it was named move down onto the first targets.
void ShiftToLowestNamed(std::vector<TRegionInfo>& regions, const PlanTotals& plan, int available) {
  if (plan.globalMin == kNoneNamed || plan.globalMin <= 1 || plan.maxTarget <= available - 1) return;
  const int shift = plan.globalMin - 1;
  for (size_t r = plan.firstAffected; r < regions.size(); ++r) {
    TRegionInfo& region = regions[r];
    for (int k = 0; k < kMostGroupStaves; ++k) {
      const int from = k + shift;
      region.Source[static_cast<size_t>(k)] = from < kMostGroupStaves ? region.Source[static_cast<size_t>(from)] : 0;
      region.Line[static_cast<size_t>(k)] = from < kMostGroupStaves ? region.Line[static_cast<size_t>(from)] : 0;
    }
    region.LastTarget -= shift;
  }
}

}  // namespace

bool TPartDistribution::FillTable(int s, const LayerFrames& frames, int32_t startEdu, int32_t endEdu,
                                  bool marksRead) {
  TNInfo& table = *StepTables[static_cast<size_t>(s)];
  Marked[static_cast<size_t>(s)] = false;
  return FillNInfo(table, startEdu, endEdu, frames, Options.ignoreLayers, Options.voiceOrder, Options.layerOrder,
                   Options.midMeasureChanges, Options.ignoreHidden,
                   marksRead ? TableUse::Everything : TableUse::StepsAndSlots);
}

bool TPartDistribution::CalcRegions() {
  PlannedStaves = 0;
  if (PlanRegions() && AddPlannedStaves()) return true;
  // The group ends at the last staff the document has.
  Region.end.slot = static_cast<int16_t>(Region.end.slot - PlannedStaves);
  PlannedStaves = 0;
  return false;
}

bool TPartDistribution::PlanRegions() {
  Kernel->TitleMsg("Checking staves ...");
  if (Options.leaveOriginals && StaffCount == SourceCount) return MoreStaves(2 * SourceCount, 1, true);
  Regions.clear();
  LastMidMeasureWarning = 0;
  Kernel->TitleMsg("Determining regions ...");
  const int first = Region.start.measure;
  const int last = Region.end.measure;
  const int available = StaffCount - TargetOffset;
  const int sources = std::min(SourceCount, kMostGroupStaves);
  const TStaffSystems systems;
  const int staffList = GroupStart.staffList;
  auto edit = std::make_unique<PlanningEdit>(Region, last - first + 1);
  StaffFrames frames(sources);
  std::vector<int> staves(static_cast<size_t>(std::max(sources, 0)));
  for (int s = 0; s < sources; ++s) staves[static_cast<size_t>(s)] = StaffAt(s);
  GroupNames groupNames(systems, staves);
  MarkingsByStaff byStaff(staves);

  int h = first;
  int32_t startEdu = 0;
  PlanTotals plan;
  while (h <= last) {
    RegionDraft draft;
    const int32_t regionStartEdu = startEdu;
    int32_t cut = kNoCut;
    int d = h;
    int examined = h;  // the measure whose look ended the region
    for (int i = h;; ++i) {
      examined = i;
      edit->Step(i);
      cut = kNoCut;
      if (i == first) startEdu = std::max(startEdu, int32_t{Region.start.position});
      const int32_t limit = i == last && Region.end.position != 0 ? Region.end.position : kNoCut;
      if (i < last && !HasEntries(i)) {
        startEdu = 0;
        continue;
      }
      // The measure's steps and markings, staff by staff.
      byStaff.Read(MeasureMarkings(i));
      frames.Load(staffList, i, FirstSlot);
      int maxPart = 0;
      int minPart = kNoneNamed;
      int slotSum = 0;
      for (int s = 0; s < sources; ++s) {
        const TGroups* names = groupNames.At(i, s);
        const std::vector<TMarking>& markings = byStaff.Of(static_cast<size_t>(s));
        const bool marksRead = names != nullptr || !markings.empty();
        if (!FillTable(s, frames[s], startEdu, limit, marksRead)) {
          _AlertMessage(0, AnsiString("Error processing measure %1. Please distribute manually."),
                        AnsiString("Fehler beim Verarbeiten des Taktes %1. Bitte manuell aufteilen."), 0, i);
          Failed = true;
          return false;
        }
        maxPart = std::max(maxPart, InterpretAssignments(i, s, frames[s], markings, startEdu, limit, minPart, names));
        slotSum += StepTables[static_cast<size_t>(s)]->columnCount;
      }
      const int lowest = std::max(1, std::min(minPart, plan.globalMin));
      const int span = maxPart > 0 && maxPart >= lowest ? maxPart - lowest + 1 : maxPart;
      const int need = std::max(slotSum, span);
      if (need > available) {
        frames.Free();
        edit->End(false);
        return MoreStaves(need, i, false);
      }
      std::array<int, kMostGroupStaves> newParts{};
      int sumNew = 0;
      int sumOld = 0;
      for (int s = 0; s < sources; ++s) {
        newParts[static_cast<size_t>(s)] =
            std::max(draft.Parts[static_cast<size_t>(s)], StepTables[static_cast<size_t>(s)]->columnCount);
        sumNew += newParts[static_cast<size_t>(s)];
        sumOld += draft.Parts[static_cast<size_t>(s)];
      }
      const bool tooLow = sumNew > sumOld && available - slotSum + 1 < draft.T[0][0];
      bool mustEnd = sumNew > available || i == last || tooLow;
      d = sumNew > available || tooLow ? i - 1 : i;
      if (!mustEnd || d == i) {
        // Does the measure agree with what the region holds so far?
        if (const std::optional<Conflict> conflict = FindConflict(*this, draft, sources, i, h)) {
          mustEnd = true;
          if (conflict->atFirstStep) {
            d = i - 1;
          } else {
            d = i;
            cut = conflict->position;
            draft.Parts = newParts;
          }
        } else if (const TakeOver taken =
                       TakeMarkingsOver(*this, draft, sources, available, h < i, cut, newParts, sumNew, plan);
                   taken.overflow) {
          d = i - 1;
          mustEnd = true;
        } else {
          if (sumNew < available && taken.tutti >= 0) newParts[static_cast<size_t>(taken.tutti)] += available - sumNew;
          if (cut != kNoCut) {
            for (int s = 0; s < sources; ++s) {
              if (!FillTable(s, frames[s], startEdu, cut)) {
                Failed = true;
                return false;
              }
              newParts[static_cast<size_t>(s)] =
                  std::max(draft.Parts[static_cast<size_t>(s)], StepTables[static_cast<size_t>(s)]->columnCount);
            }
          }
          draft.Parts = newParts;
        }
      }
      if (cut != kNoCut) cut = SettleCut(frames.All(), cut, limit);
      // A cut at or before the region's start would begin the next region
      // where this one began.
      if (cut <= startEdu) cut = kNoCut;
      if (cut != kNoCut) mustEnd = true;
      if (!mustEnd) {
        startEdu = 0;
        continue;
      }
      break;
    }
    int total = 0;
    for (int s = 0; s < sources; ++s) total += draft.Parts[static_cast<size_t>(s)];
    if ((total > available && plan.globalMin == kNoneNamed) ||
        (plan.globalMin != kNoneNamed && total - plan.globalMin + 1 > available)) {
      frames.Free();
      edit->End(false);
      return MoreStaves(total, d, false);
    }
    TRegionInfo R;
    if (!LayOutRegion(*this, draft, sources, regionStartEdu, h, examined, plan, R)) {
      edit->End(true);
      Failed = true;
      return false;
    }
    R.StartMeasure = h;
    R.EndMeasure = d;
    R.StartEdu = regionStartEdu;
    R.EndEdu = cut;
    if (total != 0) Regions.push_back(R);
    plan.maxTarget = std::max(plan.maxTarget, R.LastTarget);
    if (d < h) {
      Failed = true;
      ErrorPreparing();
      edit->End(true);
      return false;
    }
    if (cut == kNoCut) {
      h = d + 1;
      startEdu = 0;
    } else {
      h = d;
      startEdu = cut;
    }
  }
  frames.Free();
  edit->End(false);

  Kernel->TitleMsg("Deleting part specifications ...");
  if (Options.removeNumbers || Options.players) RemovePartMarkings(*this, first, last, staves);

  Kernel->TitleMsg("Optimizing regions ...");
  ShiftToLowestNamed(Regions, plan, available);
  return true;
}

bool TPartDistribution::MoreStaves(int needed, int measure, bool quiet) {
  // A group holds at most 40 staves, those the run adds included: a greater
  // need cannot be planned, and staves added for it would only meet the same
  // need again. The run stops with the alert that names the limit.
  if (needed + TargetOffset > kMostGroupStaves) {
    TooManyStavesAlert();
    Failed = true;
    return false;
  }
  // The staves the plan counts on are added only once it is made (a need
  // above the limit may come to light in a later measure): until then they
  // stand after the group as the plan sees the document.
  const int staves = Instruments.Count() + PlannedStaves;
  const int capacity = SourceCount * Options.mostParts;
  bool mustAdd = true;
  if (!IsDistribution && !Options.newStaves && capacity >= needed) {
    const int old = StaffCount;
    StaffCount = std::min(needed + TargetOffset, staves - FirstSlot + 1);
    Region.end.slot = static_cast<int16_t>(Region.end.slot + StaffCount - old);
    mustAdd = FirstSlot + needed + TargetOffset - 1 > staves;
  }
  if (mustAdd) {
    DetectScoreOrPart();
    if (Runs.inpart) {
      _AlertMessage(0, AnsiString("Cannot add staves when editing a part"),
                    AnsiString("In der Stimmenansicht k\xF6nnen keine Systeme hinzugef\xFCgt werden"), 0, 0);
      Failed = true;
      return false;
    }
    if (!quiet && (!Options.newStaves || capacity < needed)) {
      const int shown = Options.newStaves ? capacity : StaffCount - TargetOffset;
      const std::string most = Options.newStaves ? "max. " : "";
      const AnsiString english("Physical document measure #" + std::to_string(measure) + " appears to contain " +
                               std::to_string(needed) + " parts instead of " + most + std::to_string(shown) +
                               ". Add more stave(s)?");
      const AnsiString german("Dokument-Takt #" + std::to_string(measure) + " scheint " + std::to_string(needed) +
                              " Stimmen statt " + most + std::to_string(shown) +
                              " zu enthalten. Mehr Systeme hinzuf\xFCgen?");
      if (!_Question(0, english, german, 0, 0)) {
        AlertMessage(0, kMessageCanceled, 0, 0, false);
        Failed = true;
        return false;
      }
    }
    // Every staff the plan adds goes after the group's last staff as the
    // first addition finds it: a group that grows onto the staves below it
    // has done so before (each later need is greater, and the staves below
    // come first), so later additions follow the earlier ones.
    if (PlannedStaves == 0) PlannedAfter = Region.end.slot;
    const int adding = needed + TargetOffset - StaffCount;
    PlannedStaves += adding;
    Region.end.slot = static_cast<int16_t>(Region.end.slot + adding);
  }
  InitGroup(Region);
  if (TargetOffset == 0 && Options.leaveOriginals && needed == 2 * SourceCount) TargetOffset = SourceCount;
  return PlanRegions();
}

bool TPartDistribution::AddPlannedStaves() {
  if (PlannedStaves == 0) return true;
  PlanningEdit edit(Region, PlannedStaves);
  // Each a copy of the staff before it; PlannedStaves counts those still to
  // be made, which a staff that could not be made leaves out of the group.
  for (int made = 0; PlannedStaves > 0; ++made) {
    edit.Step(Region.start.measure);
    if (!Instruments.NewStaff(PlannedAfter + made, true, false)) {
      edit.End(true);
      AlertMessage(0, kMessageCanceled, 0, 0, false);
      Failed = true;
      return false;
    }
    --PlannedStaves;
    if (!IsDistribution && static_cast<size_t>(GroupIndex + 1) <= Selection.size())
      Selection.insert(Selection.begin() + GroupIndex + 1, 0);
  }
  // The new staves' own attributes.
  InitGroup(Region);
  return true;
}
