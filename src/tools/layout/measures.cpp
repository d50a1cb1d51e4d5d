/*
 * Reads the measures' widths once, then changes which measures each staff system holds by shifting
 * the boundary between neighbours. SumWidths turns the widths into running sums, and WidthOf tells
 * from them what a system would weigh with its ends shifted, so a move can be judged before it is
 * made. FitMeasures brings the number of systems to the requested count by splitting or dropping
 * some, then hands the run to RedistributeMeasures, which evens out the widths. Both edit the
 * shared list in TStaffSystems in memory, and a changed system must be saved before
 * AdjustFitMeasures is called for it.
 */
#include "tools/layout/measures.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"
#include "model/instruments.h"

namespace {

constexpr int kMaxMeasures = 100000;
constexpr int kBalanceRange = 1000;
constexpr int kFitRange = 400;
constexpr int kFitStep = 10;
constexpr int kFitSmallStep = 5;
constexpr int kMaxPasses = 100;
constexpr int kPassesWithoutImprovement = 20;

void HostAlert(const char* text) {
  FX_AlertMessage(Host.hMainWindow, kAlertExclamationOk, 0, text, kVersionCurrent);
}

// The region a progress bar of the layout runs is opened over.
const EREGION* ProgressRegion() { return Host.PSelRegion != nullptr ? Host.PSelRegion : Host.DocRegion; }

// A progress bar opened only when asked for, ended on every way out.
class Progress {
 public:
  // Without `wanted` the handle stays null; Step then answers true and End does nothing, so
  // callers need no test of their own.
  Progress(bool wanted, int range) {
    if (wanted) handle_ = FX_StartMassEdit(ProgressRegion(), range, kVersionCurrent);
  }
  ~Progress() { End(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // False when the user cancelled.
  bool Step(int amount) {
    if (handle_ == nullptr) return true;
    // The flag stays set once a step reports a cancel, so later steps also answer false and End
    // passes the cancel on.
    if (FX_MassEditProgress(handle_, amount, 1, 1, 0, kVersionCurrent) == 0) cancelled_ = true;
    return !cancelled_;
  }
  void Cancel() { cancelled_ = true; }
  void End() {
    // Clearing the handle afterwards lets a caller end the bar early; the destructor's own End
    // then finds nothing to close.
    if (handle_ != nullptr) FX_EndMassEdit(handle_, cancelled_ ? 1 : 0, kVersionCurrent);
    handle_ = nullptr;
  }
  bool Cancelled() const { return cancelled_; }

 private:
  FXMASSEDIT handle_ = nullptr;
  bool cancelled_ = false;
};

// Whether moving gives a better balance: the two deviations after the move
// against the two before it.
bool Improves(int before1, int before2, int after1, int after2) {
  const int before = before1 + before2;
  const int after = after1 + after2;
  // A slightly worse sum is accepted when one system gains clearly: deviations 100 and 100 turning
  // into 70 and 135 pass, since 200 >= 205 * 95 / 100 = 194 and 70 < 80.
  return after < before || (before >= after * 95 / 100 && (after1 < before1 * 80 / 100 || after2 < before2 * 80 / 100));
}

// One move as text, such as "[3s+]" for a forward move at system 3; the texts of a pass joined
// together form its signature.
std::string MoveText(int system, char direction) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "[%ds%c]", system, direction);
  return text.data();
}

}  // namespace

// Stops at the first measure whose spec does not load. The three vectors grow together, one
// element per measure, because the other methods use the same index for all of them.
TMeasures::TMeasures(TStaffSystems* systems) : Systems(systems) {
  for (int m = 1; m <= kMaxMeasures; ++m) {
    EDTMeasureSpec2014 spec{};
    if (!fx_loadmeasurespec(static_cast<short>(m), spec)) break;
    Specs.push_back(spec);
    EDTMultimeasureRest rest{};
    if (!fx_loadother(kTagMultimeasureRest, m, 0, &rest, sizeof rest)) {
      Widths.push_back(spec.width);
      InMultimeasureRest.push_back(false);
      continue;
    }
    Widths.push_back(rest.width);
    InMultimeasureRest.push_back(false);
    bool ended = false;
    // endMeasure is the first measure after the rest: a rest at measure 5 with endMeasure 9
    // swallows 6, 7 and 8. Advancing m here keeps the outer loop from reading them again with
    // their own widths.
    while (m + 1 < rest.endMeasure && m + 1 <= kMaxMeasures) {
      EDTMeasureSpec2014 swallowed{};
      if (!fx_loadmeasurespec(static_cast<short>(m + 1), swallowed)) {
        ended = true;
        break;
      }
      ++m;
      Specs.push_back(swallowed);
      Widths.push_back(0);
      InMultimeasureRest.push_back(true);
    }
    if (ended) break;
  }
}

int TMeasures::AddMeasureWidths(int system, int startShift, int endShift) const {
  if (system < 1 || system > Systems->Count()) return 0;
  const EDTStaffSystemSpec2005& spec = System(system);
  int sum = 0;
  for (int m = spec.startMeasure + startShift; m < spec.endMeasure + endShift; ++m)
    if (m >= 1 && m <= Count()) sum += Widths[static_cast<size_t>(m - 1)];
  return sum;
}

// Widths 300, 200, 0 give 0, 300, 500, 500, so the width of any run of measures is one
// subtraction. Must be run again if Widths changes.
void TMeasures::SumWidths() {
  widthsBefore_.assign(Widths.size() + 1, 0);
  for (size_t m = 0; m < Widths.size(); ++m) widthsBefore_[m + 1] = widthsBefore_[m] + Widths[m];
}

// Needs SumWidths first. An empty span gives 0, which the balancing reads as "this move would
// leave a system with nothing".
int TMeasures::WidthOf(int system, int startShift, int endShift) const {
  if (system < 1 || system > Systems->Count()) return 0;
  const EDTStaffSystemSpec2005& spec = System(system);
  // The measures from..to - 1 that lie in the document.
  const int from = std::max(spec.startMeasure + startShift, 1);
  const int to = std::min(spec.endMeasure + endShift, Count() + 1);
  if (from >= to) return 0;
  return static_cast<int>(widthsBefore_[static_cast<size_t>(to - 1)] - widthsBefore_[static_cast<size_t>(from - 1)]);
}

// For the last system there is no next one, so the count starts at its own end measure. If the
// next system opens with a rest over measures 5 to 8, the result is 4, which keeps the rest in one
// piece.
int TMeasures::ForwardCount(int system) const {
  const int first = system < Systems->Count() ? System(system + 1).startMeasure : System(system).endMeasure;
  int count = 1;
  while (Swallowed(first + count)) ++count;
  return count;
}

// Walks back from the last measure to the start of its rest, but not past the system's first
// measure: a system ending with a rest over 5 to 8 gives 4.
int TMeasures::BackCount(int system) const {
  int last = System(system).endMeasure - 1;
  int count = 1;
  while (Swallowed(last) && last > System(system).startMeasure) {
    --last;
    ++count;
  }
  return count;
}

// Both sides of the boundary move by the same count, so the systems still meet without gap or
// overlap. The count is taken first because it depends on the next system's old start. Only memory
// changes; the caller saves.
void TMeasures::MoveForward(int system) {
  const int count = ForwardCount(system);
  System(system).endMeasure = static_cast<int16_t>(System(system).endMeasure + count);
  if (system < Systems->Count())
    System(system + 1).startMeasure = static_cast<int16_t>(System(system + 1).startMeasure + count);
}

// The count comes from the caller, which has already measured the widths with it.
void TMeasures::MoveBack(int system, int count) {
  System(system).endMeasure = static_cast<int16_t>(System(system).endMeasure - count);
  if (system < Systems->Count())
    System(system + 1).startMeasure = static_cast<int16_t>(System(system + 1).startMeasure - count);
}

// Goes over the neighbouring pairs from left to right, pass after pass, and makes the first move
// found that brings the widths closer to their average. A single system is only fitted, and the
// result is then false.
bool TMeasures::RedistributeMeasures(int a, int b, bool lock, bool progress) {
  passes_ = 0;
  if (a < 1 || b > Systems->Count() || a > b) return false;
  SumWidths();
  if (a == b) {
    Systems->AdjustFitMeasures(b, lock);
    return false;
  }
  int total = 0;
  for (int s = a; s <= b; ++s) total += WidthOf(s, 0, 0);
  // Widths 900, 1200 and 900 give a target of 1000. It holds for all passes, since moves inside
  // the run leave the total unchanged.
  const int target = total / (b - a + 1);
  const auto dev = [target](int width) { return std::abs(width - target); };

  Progress bar(progress, kBalanceRange);
  std::array<std::string, 3> history;
  int smallest = INT_MAX;
  bool movedAny = false;
  for (;;) {
    // A cancel takes effect between passes; moves of earlier passes are already saved and remain.
    if (!bar.Step(1)) break;
    bool moved = false;
    std::string signature;
    int passTotal = 0;
    for (int l = a; l < b; ++l) {
      const int A = dev(WidthOf(l, 0, 0));
      const int B = dev(WidthOf(l + 1, 0, 0));
      bool here = false;
      bool three = false;
      // A shift of one measure is enough to judge the move even if MoveForward takes a whole rest,
      // because the swallowed measures weigh 0.
      const int f1 = WidthOf(l, 0, 1);
      const int f2 = WidthOf(l + 1, 1, 0);
      if (f1 != 0 && f2 != 0 && Improves(A, B, dev(f1), dev(f2))) {
        MoveForward(l);
        signature += MoveText(l, '+');
        here = true;
      } else {
        // Going back, the full count is needed: the last measure may be a swallowed one, and a
        // shift of 1 would then show no change in width.
        const int k = BackCount(l);
        const int g1 = WidthOf(l, 0, -k);
        const int g2 = WidthOf(l + 1, -k, 0);
        if (g1 != 0 && g2 != 0 && Improves(A, B, dev(g1), dev(g2))) {
          MoveBack(l, k);
          signature += MoveText(l, '-');
          here = true;
        }
      }
      // When the pair alone offers no gain, a chain over three systems is tried: both boundaries
      // move the same way, so the middle system gives on one side and takes on the other. Here the
      // sum of the deviations must really fall.
      if (!here && l + 1 < b) {
        const int C = dev(WidthOf(l + 2, 0, 0));
        const int h2 = WidthOf(l + 1, 1, 1);
        const int h3 = WidthOf(l + 2, 1, 0);
        if (f1 != 0 && h2 != 0 && h3 != 0 && dev(f1) + dev(h2) + dev(h3) < A + B + C) {
          MoveForward(l);
          MoveForward(l + 1);
          signature += MoveText(l, '+') + MoveText(l + 1, '+');
          here = three = true;
        } else {
          // Both counts are taken before either move, since the first move changes the start of
          // system l + 1, where the second count may stop.
          const int k1 = BackCount(l);
          const int k2 = BackCount(l + 1);
          const int K1 = WidthOf(l, 0, -k1);
          const int K2 = WidthOf(l + 1, -k1, -k2);
          const int K3 = WidthOf(l + 2, -k2, 0);
          if (K1 != 0 && K2 != 0 && K3 != 0 && dev(K1) + dev(K2) + dev(K3) < A + B + C) {
            MoveBack(l, k1);
            MoveBack(l + 1, k2);
            signature += MoveText(l, '-') + MoveText(l + 1, '-');
            here = three = true;
          }
        }
      }
      if (here) {
        moved = true;
        Systems->SaveSystem(l);
        Systems->SaveSystem(l + 1);
        if (three) Systems->SaveSystem(l + 2);
      }
      // Later pairs in this pass move only boundaries further right, so system l is settled and
      // can be measured and fitted now. System b follows after the loop.
      passTotal += dev(WidthOf(l, 0, 0));
      Systems->AdjustFitMeasures(l, lock);
    }
    Systems->AdjustFitMeasures(b, lock);
    passTotal += dev(WidthOf(b, 0, 0));
    movedAny |= moved;

    ++passes_;
    const bool improved = passTotal != smallest;
    if (passTotal < smallest) smallest = passTotal;
    bool repeated = false;
    // Moves within the tolerance of Improves can undo each other. With passes "[1s+]", "[1s-]",
    // "[1s+]" the third matches an earlier one and ends the loop. The empty starting entries also
    // match a first pass without moves.
    for (const std::string& earlier : history) repeated |= earlier == signature;
    if (repeated) break;
    history = {history[1], history[2], signature};
    if (!moved || passes_ >= kMaxPasses || !(improved || passes_ < kPassesWithoutImprovement)) break;
  }
  return movedAny;
}

// Works in stages: divide at forced system starts, split until there are enough systems, set the
// outer boundaries, gather measures from surplus systems, then balance. The order matters, as each
// stage uses the system numbers S, F, L and H left by the one before.
bool TMeasures::FitMeasures(int first, int last, int count, const EREGION* docRegion, bool keepStaffLists,
                            bool progress) {
  if (Systems->Count() == 0 || count < 1 || first > last) return false;
  // A measure that begins a system of its own divides the range and the count.
  for (int i = first + 1; i <= last && i <= Count(); ++i) {
    if ((Specs[static_cast<size_t>(i - 1)].flags & kMeasureBeginsSystem) == 0) continue;
    // The count is shared by number of measures: for measures 1 to 20 in 5 systems with a forced
    // start at 9, the first part gets 5 * 8 / 20 = 2 and the second 3.
    const int c = std::max(1, count * (i - first) / (last - first + 1));
    // With a count of 1 there is nothing to share, so the range is fitted as a whole despite the
    // forced start.
    if (count - c <= 0) break;
    const bool before = FitMeasures(first, i - 1, c, docRegion, keepStaffLists, progress);
    const bool after = FitMeasures(i, last, count - c, docRegion, keepStaffLists, progress);
    return before && after;
  }

  Progress bar(progress, kFitRange);
  SumWidths();
  int S = Systems->GetSystemOfMeasure(first);
  if (S == 0) S = 1;
  // A system that also holds measures before the range stays with them, and the range begins at
  // the next one.
  const bool startsInside = first > 1 && Systems->GetSystemOfMeasure(first - 1) == S;
  if (startsInside) ++S;
  int L = Systems->GetSystemOfMeasure(last);
  // A region never filled in (end measure 0) stands for the whole document.
  const int docEnd = docRegion != nullptr && docRegion->end.measure > 0 ? docRegion->end.measure : Count();
  const bool endsInside = last < docEnd && Systems->GetSystemOfMeasure(last + 1) == L;
  int F = endsInside ? L - 1 : L;
  // S to F are the systems the range has to itself. With systems 1-4, 5-8 and 9-12, range 3 to 10
  // and count 3, S and F are both 2, so 2 more are needed. A negative result means surplus
  // systems.
  int needed = count - (F - S + 1);
  bar.Step(kFitStep);

  while (needed > 0) {
    int split = 0;
    for (int s = L; s >= S && s >= 1; --s) {
      if (System(s).endMeasure - System(s).startMeasure >= 2) {
        split = s;
        break;
      }
    }
    if (split == 0) {
      bar.Cancel();
      bar.End();
      HostAlert("Error: the amount of systems does not seem appropriate for the number of measures.");
      return false;
    }
    // Splitting into k parts adds k - 1 systems: with 2 needed and 4 measures available, k is 3. F
    // and L move up by the same amount, because the new systems push the later ones back.
    const int k = std::min(System(split).endMeasure - System(split).startMeasure, needed + 1);
    if (!Systems->SplitSystem(split, k, keepStaffLists, 0, true)) {
      HostAlert("Error: unable to split a system.");
      bar.Cancel();
      return false;
    }
    needed -= k - 1;
    F += k - 1;
    L += k - 1;
    bar.Step(kFitStep);
  }

  if (S > Systems->Count()) {
    bar.Cancel();
    bar.End();
    HostAlert("Error: the amount of systems does not seem appropriate for the number of measures.");
    return false;
  }
  if (startsInside) {
    System(S - 1).endMeasure = static_cast<int16_t>(first);
    Systems->SaveSystem(S - 1);
    Systems->AdjustFitMeasures(S - 1, true);
    System(S).startMeasure = static_cast<int16_t>(first);
    Systems->SaveSystem(S);
    Systems->AdjustFitMeasures(S, true);
  }
  if (endsInside && L > 1) {
    System(L - 1).endMeasure = static_cast<int16_t>(last + 1);
    int from = L - 1;
    // Cutting the end can leave a system empty. One starting at 10 whose end becomes 10 is given
    // start 9, and its predecessor's end follows to 9; the loop repeats this as long as the
    // predecessor runs empty in turn.
    while (from >= 3 && System(from).endMeasure <= System(from).startMeasure) {
      System(from).startMeasure = static_cast<int16_t>(System(from).endMeasure - 1);
      System(from - 1).endMeasure = System(from).startMeasure;
      --from;
    }
    for (int s = from; s <= L - 1; ++s) {
      Systems->SaveSystem(s);
      Systems->AdjustFitMeasures(s, true);
    }
    System(L).startMeasure = static_cast<int16_t>(last + 1);
    Systems->SaveSystem(L);
    Systems->AdjustFitMeasures(L, true);
  }
  bar.Step(kFitSmallStep);

  const int H = S + count - 1;
  if (H > Systems->Count()) {
    bar.Cancel();
    bar.End();
    HostAlert("Error: the amount of systems does not seem appropriate for the number of measures.");
    return false;
  }
  // Measures of the range still beyond system H. Three systems of 4 measures fitted into 2 leave H
  // ending before 9, so R = 12 - 9 + 1 = 4.
  const int R = last - System(H).endMeasure + 1;
  if (R != 0) {
    for (int r = 0; r < R; ++r) {
      int k = S;
      int narrowest = INT_MAX;
      for (int s = S; s <= H; ++s) {
        // Compares the widths with one more measure added, so the measure goes where the result
        // stays narrowest.
        const int width = WidthOf(s, 0, 1);
        if (width < narrowest) {
          narrowest = width;
          k = s;
        }
      }
      // System k grows, and every boundary from there to H moves on with it, so the systems
      // between pass measures along and H reaches further into the surplus.
      for (int j = k; j <= H; ++j) {
        if (j == H) {
          const int moved = ForwardCount(j);
          System(j).endMeasure = static_cast<int16_t>(std::min(System(j).endMeasure + moved, INT16_MAX));
        } else {
          MoveForward(j);
        }
      }
    }
    bar.Step(kFitSmallStep);
    if (F > H) {
      const int oldCount = Systems->Count();
      const int surplus = F - H;
      Systems->Systems.erase(Systems->Systems.begin() + H, Systems->Systems.begin() + H + surplus);
      if (Systems->Count() > H) System(H + 1).startMeasure = System(H).endMeasure;
      if (!keepStaffLists) {
        // Going upwards, each staff list is read from a higher number before that number is itself
        // overwritten.
        for (int x = H + 1; x <= Systems->Count(); ++x) {
          TInstruments later(x + surplus);
          later.SaveSystem(x);
        }
      }
      for (int s = S; s <= Systems->Count(); ++s) Systems->SaveSystem(s);
      // The list is now shorter than the stored records, so the leftover ones at the end are
      // deleted, highest number first.
      for (int s = oldCount; s > Systems->Count(); --s) Systems->DeleteSystemRecord(s);
    } else {
      for (int s = S; s <= H; ++s) Systems->SaveSystem(s);
    }
    for (int s = S; s <= H; ++s) Systems->AdjustFitMeasures(s, true);
  }
  bar.Step(kFitSmallStep);
  // Ended here because RedistributeMeasures opens a bar of its own.
  bar.End();
  RedistributeMeasures(S, H, true, progress);
  Systems->WriteHeld();
  FX_UpdateLayout(1, 0, kVersionCurrent);
  return true;
}
