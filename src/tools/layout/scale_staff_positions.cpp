/*
 * Changes the vertical staff positions stored in the staff lists of a range of systems.
 * SpaceStaves works out the region and the range, then passes each system that has a staff list to
 * AlignSystem or ScaleSystem, depending on run.Mode. Both load positions into a TInstruments, edit
 * them in memory through Position, and store them with SaveSystem. Systems without a list are
 * skipped and reported together at the end.
 */
#include "tools/layout/scale_staff_positions.h"

#include <algorithm>
#include <cstdlib>

#include "engine/misc_kernel.h"
#include "engine/sel_region.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/instruments.h"
#include "model/pages.h"
#include "model/staff_systems.h"

namespace {

// The align page works with the first four rows, the scale page with the other eight.
constexpr NumberRow kAlignFrom{"alignFrom", 1, u"From system"};
constexpr NumberRow kAlignTo{"alignTo", 2, u"to"};
constexpr CheckRow kFirstPageEven{"firstPageEven", 3, u"First page is even"};
constexpr CheckRow kMoveSubsequent{"moveSubsequent", 4, u"Move subsequent staves down"};
constexpr NumberRow kScaleFrom{"scaleFrom", 5, u"From system"};
constexpr NumberRow kScaleTo{"scaleTo", 6, u"to"};
constexpr CheckRow kByPercentage{"byPercentage", 7, u"Specify scaling percentage"};
constexpr NumberRow kPercentage{"percentage", 8, u"Scaling Percentage (100=no change)"};
constexpr NumberRow kBottomPosition{"bottomPosition", 9, u"Absolute position of bottom staff"};
constexpr CheckRow kExpand{"expand", 10, u"Expand proportionally"};
constexpr CheckRow kCompress{"compress", 11, u"Compress proportionally"};
constexpr CheckRow kAdjustSubsequent{"adjustSubsequent", 12, u"If scaling only some staves, adjust subsequent ones"};
constexpr OptionRow kOptionRows[] = {kAlignFrom, kAlignTo,       kFirstPageEven, kMoveSubsequent,
                                     kScaleFrom, kScaleTo,       kByPercentage,  kPercentage,
                                     kBottomPosition, kExpand,   kCompress,      kAdjustSubsequent};

// Asked when nothing is selected: scale all staves?
constexpr int kQuestionScaleAll = 24;
constexpr int kAlignPage = 1;

// The staves are kept as staff numbers, not slots, because the same staff can sit in different
// slots in different systems' lists. The numbers count only when allStaves is false.
struct Region {
  bool allStaves = true;
  int firstStaff = 0;
  int lastStaff = 0;
};

// Gives a reference, so assigning to it edits the list; slots count from 1 and must lie within the
// list.
int32_t& Position(TInstruments& list, int slot) { return list.Items[static_cast<size_t>(slot - 1)].Record.position; }

// One system of the Scale page; `target` carries over to the next system.
void ScaleSystem(TInstruments& list, int x, const Region& region, const TOptionValues& options, int& target) {
  const int top = region.allStaves ? 1 : list.InstToSlot(region.firstStaff);
  const int bottom = region.allStaves ? list.Count() : list.InstToSlot(region.lastStaff);
  // A list without the region's first or last staff has nothing to scale between.
  if (top < 1 || bottom < 1 || bottom < top) return;
  // P becomes the position farthest from zero and Q the one nearest to it; comparing absolute
  // values makes this work for either sign.
  int P = Position(list, top);
  int Q = P;
  for (int slot = top; slot <= bottom; ++slot) {
    const int position = Position(list, slot);
    if (std::abs(position) > std::abs(P)) P = position;
    if (std::abs(position) < std::abs(Q)) Q = position;
  }
  if (P == 0) return;
  // The target takes the sign of the positions, so 1000 entered for staves at negative positions
  // means -1000.
  if ((target < 0) != (P < 0) && target != 0) target = -target;
  double percent = kPercentage.Value(options);
  if (!kByPercentage.Checked(options)) {
    // Staves all at one height give no distance to scale.
    if (P == Q) return;
    // The percentage that brings P exactly to the target while Q stays put. With Q = 0, P = -800
    // and target -1000 it is 125, and a staff at -400 goes to -500.
    percent = static_cast<double>(target - Q) * 100.0 / static_cast<double>(P - Q);
  }
  // A computed percentage counts only if its direction is ticked, and exactly 100 changes nothing;
  // a percentage entered by the user is applied as it is.
  const bool change = kByPercentage.Checked(options) || (percent < 100 && kCompress.Checked(options)) ||
                      (percent > 100 && kExpand.Checked(options));
  if (!change) return;
  // With a given percentage no bottom position is known beforehand, so the loop below finds the
  // lowest one, starting from 0.
  if (kByPercentage.Checked(options)) target = 0;
  // The top staff keeps its position; the cast drops fractions towards zero.
  for (int slot = top + 1; slot <= bottom; ++slot) {
    const float scaled = static_cast<float>(Q) + static_cast<float>(Position(list, slot) - Q) *
                                                     static_cast<float>(percent) / 100.0f;
    Position(list, slot) = static_cast<int32_t>(scaled);
    if (Position(list, slot) < target) target = Position(list, slot);
  }
  // The staves below the region follow its bottom staff: if that goes from -800 to -1000, each
  // moves by -200 and the distances below stay the same.
  if (!region.allStaves && kAdjustSubsequent.Checked(options))
    for (int slot = bottom + 1; slot <= list.Count(); ++slot) Position(list, slot) += target - P;
  list.SaveSystem(x);
}

// Moves the staff in `slot` (and, with field 4, every later one) by `amount`.
void MoveStaff(TInstruments& list, int slot, int amount, bool subsequent) {
  const int last = subsequent ? list.Count() : slot;
  for (int s = slot; s <= last; ++s) Position(list, s) += amount;
}

// The system with index k on page p, 0 when the page has none.
int SystemOnPage(const TPages& pages, const TStaffSystems& systems, int page, int k) {
  if (page < 1 || page > pages.Count()) return 0;
  const int first = pages.Pages[static_cast<size_t>(page - 1)].firstSystem;
  if (first <= 0) return 0;
  const int system = first + k;
  // The index may run past the page's last system: on a page starting with system 5 and holding
  // two, k = 2 gives 7, which belongs to a later page.
  if (system > systems.Count() || pages.GetPageOfSystem(system) != page) return 0;
  return system;
}

void AlignSystem(TMiscKernel& run, int x, const TStaffSystems& systems, const TPages& pages,
                 const TOptionValues& options, int ticked) {
  const int p = pages.GetPageOfSystem(x);
  if (p == 0) return;
  // The system's index on its page, from 0; its partner is the system with the same index on the
  // facing page.
  const int k = x - pages.Pages[static_cast<size_t>(p - 1)].firstSystem;
  int left = 0;
  int right = 0;
  int leftPage = 0;
  int rightPage = 0;
  bool leftMoves = false;
  // Left pages are normally the even ones, so 2 faces 3. With "First page is even" page 1 counts
  // as a left page and faces 2.
  if ((p + (kFirstPageEven.Checked(options) ? 1 : 0)) % 2 == 0) {
    left = x;
    leftPage = p;
    rightPage = p + 1;
    right = SystemOnPage(pages, systems, rightPage, k);
    leftMoves = true;
  } else {
    if (!(p - 1 < kAlignFrom.Value(options))) return;
    leftPage = p - 1;
    rightPage = p;
    left = SystemOnPage(pages, systems, leftPage, k);
    right = x;
  }
  // A missing facing system or a page without a scaling has nothing to align with.
  if (left == 0 || right == 0) return;
  const int sL = pages.Pages[static_cast<size_t>(leftPage - 1)].scaling;
  const int sR = pages.Pages[static_cast<size_t>(rightPage - 1)].scaling;
  if (sL == 0 || sR == 0) return;
  const bool rightMoves = kAlignTo.Value(options) >= rightPage;
  TInstruments leftList(left);
  TInstruments rightList(right);
  if (leftList.Count() == 0 || rightList.Count() == 0) return;
  const int leftTop = systems.Systems[static_cast<size_t>(left - 1)].distance;
  const int rightTop = systems.Systems[static_cast<size_t>(right - 1)].distance;
  const bool subsequent = kMoveSubsequent.Checked(options);
  for (int leftSlot = 1; leftSlot <= leftList.Count(); ++leftSlot) {
    const int staff = leftList.SlotToInst(leftSlot);
    const int rightSlot = rightList.InstToSlot(staff);
    // A staff missing from the facing system has no counterpart and stays where it is.
    if (rightSlot == 0) continue;
    const int order = FX_InstToSlot(static_cast<int16_t>(staff), 0, kVersionCurrent);
    if (order <= 0) continue;
    // With no staff ticked, all are aligned. ListSelection counts from 0 and the slot from 1, and
    // a slot beyond the list's end counts as not ticked.
    if (ticked > 0 && (static_cast<size_t>(order) > run.ListSelection.size() ||
                       run.ListSelection[static_cast<size_t>(order - 1)] == 0))
      continue;
    // Read afresh for each staff, because an earlier move may already have shifted the later ones.
    const int yL = leftTop + Position(leftList, leftSlot);
    const int yR = rightTop + Position(rightList, rightSlot);
    // Printed height is position times page scaling, so the other page's height is converted
    // before subtracting. With scalings 100 and 80, yL = -400 and yR = -600, dL is -400 + 480 =
    // 80: the left staff prints higher and goes down to -480, matching 80 * -600.
    const int dL = yL - (sR * yR) / sL;
    const int dR = (sL * yL) / sR - yR;
    // Only the staff that prints higher is moved, and only downwards, so aligning does not push a
    // staff up into the one above.
    if (leftMoves && dL > 0) MoveStaff(leftList, leftSlot, -dL, subsequent);
    if (rightMoves && dR < 0) MoveStaff(rightList, rightSlot, dR, subsequent);
  }
  leftList.SaveSystem(left);
  rightList.SaveSystem(right);
}

bool RunSpaceStaves(TMiscKernel& run, int) { return SpaceStaves(run, run.OptionValues); }

}  // namespace

ToolOptionRows ScaleStaffPositionsOptionRows() { return {kUtilityScaleStaffPositions, kOptionRows}; }

ToolSeat ScaleStaffPositionsSeat() {
  return {.utility = kUtilityScaleStaffPositions, .kind = RunKind::EngineRun, .run = RunSpaceStaves};
}

// The systems and pages are read once for the whole run; the loop changes staff positions, not the
// system distances AlignSystem reads from that snapshot.
bool SpaceStaves(TMiscKernel& run, const TOptionValues& options) {
  const EREGION* region = SelRegion(true, kQuestionScaleAll);
  if (region == nullptr) return false;
  const int ticked =
      static_cast<int>(std::count_if(run.ListSelection.begin(), run.ListSelection.end(), [](int v) { return v != 0; }));
  const bool align = run.Mode == kAlignPage;
  const TStaffSystems systems;
  if (align && systems.Count() == 0) return false;
  const TPages pages;

  Region staves;
  const EREGION& doc = *Host.DocRegion;
  // A region from the document's first slot to its last counts as all staves, so each system is
  // then scaled over its whole list, whatever staves that holds.
  staves.allStaves = region->start.slot == doc.start.slot && region->end.slot == doc.end.slot;
  if (!staves.allStaves) {
    staves.firstStaff = FX_SlotToInst(region->start.slot, region->start.staffList, kVersionCurrent);
    staves.lastStaff = FX_SlotToInst(region->end.slot, region->end.staffList, kVersionCurrent);
  }
  int target = kBottomPosition.Value(options);
  const int first = align ? kAlignFrom.Value(options) : kScaleFrom.Value(options);
  // The range is cut to existing systems: 0 to 99 in a document of 12 runs from 1 to 12.
  const int last = std::min(align ? kAlignTo.Value(options) : kScaleTo.Value(options), systems.Count());
  bool unoptimized = false;
  for (int x = std::max(first, 1); x <= last; ++x) {
    TInstruments list(x);
    // An empty list marks a system that is not optimized. It is only noted here, so that one
    // message covers them all.
    if (list.Count() == 0) {
      unoptimized = true;
      continue;
    }
    if (align)
      AlignSystem(run, x, systems, pages, options, ticked);
    else
      ScaleSystem(list, x, staves, options, target);
  }
  if (unoptimized)
    _AlertMessage(0, AnsiString("At least one system could not be processed because it is not optimized."),
                  AnsiString("Mindestens eine Zeile konnte nicht bearbeitet werden, weil sie noch nicht optimiert ist."),
                  0, 0);
  return true;
}
