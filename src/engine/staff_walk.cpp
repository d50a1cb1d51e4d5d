// The staff-major walk: staff by staff, shown layer by shown layer, measure
// by measure, entry by entry, so that a tool follows one voice in time. It
// opens its own mass edit; per staff it keeps one note context per layer, and
// per voice the entries visited before. Only changed frames are saved; every
// loaded frame is freed, on every path. For a tool that looks across bar
// lines a voice's frames are loaded once: the walk takes a frame its note
// context loaded ahead, and hands the context each frame it is done with.
#include <array>
#include <memory>
#include <vector>

#include "engine/measure_walk.h"
#include "engine/misc_kernel.h"
#include "engine/note_context.h"
#include "engine/run_globals.h"
#include "engine/tool_seats.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "host/window_state.h"
#include "model/staff_systems.h"

namespace {

constexpr int kLayers = 4;
constexpr int16_t kLoadOption = 1;
constexpr int kProgressEvery = 40;  // visited measures between two progress reports
constexpr int kAllLayersFactor = 4;

enum class FrameOutcome { Done, StopRun };

// The mass edit's size: slots x measures, times 4 when layers 2 and 3 are
// both shown or both hidden.
int32_t WorkTotal(const EREGION& region) {
  const int32_t slots = region.end.slot - region.start.slot + 1;
  const int32_t measures = region.end.measure - region.start.measure + 1;
  const bool layersAlike = QD_GetShowLayer(1) == QD_GetShowLayer(2);
  return slots * measures * (layersAlike ? kAllLayersFactor : 1);
}

// The measure's limits, spec, duration, keys and system, before its frame.
void EnterMeasure(TMiscKernel& run, WalkStep& step, const std::vector<int>& systemOf, TStaffKeys& keys) {
  const int m = step.measure;
  HandlePartialMeasureSelection(m, step.staff, step.region, step.lo, step.hi, 0);
  step.measureSpecLoaded = fx_loadmeasurespec(static_cast<short>(m), run.MeasureSpec);
  step.measureDuration =
      step.measureSpecLoaded ? int32_t{run.MeasureSpec.beats} * run.MeasureSpec.beatDuration : 0;
  step.concertKey = keys.Concert(m);
  step.shownKey = Runs.transposed ? keys.Transposed(m) : step.concertKey;
  const size_t at = static_cast<size_t>(m - step.region.start.measure);
  step.system = at < systemOf.size() ? systemOf[at] : 0;
}

// Whether the walk shares its frames with the voice's note context.
bool SharesFrames(const ToolSeat& seat, const WalkStep& step) {
  return seat.looksAcrossBarLines && step.noteContext != nullptr;
}

// The layer's frame of the measure: the one the voice's note context loaded
// ahead already, else loaded now.
EXTGF2005a* MeasureFrame(const ToolSeat& seat, const WalkStep& step) {
  EXTGF2005a* ahead = SharesFrames(seat, step) ? step.noteContext->TakeAhead(step.measure) : nullptr;
  if (ahead != nullptr) return ahead;
  return FX_LoadTGF(static_cast<uint16_t>(step.region.start.staffList), static_cast<int16_t>(step.slot),
                    static_cast<int16_t>(step.measure), static_cast<int16_t>(step.layer), kLoadOption, kVersionCurrent);
}

// One measure of one layer: its frame loaded, its start, its entries in the
// region's limits with the entries before them, its end; saved when changed,
// then handed to the note context (a tool that looks across bar lines) or
// freed, on every path.
FrameOutcome RunMeasureFrame(TMiscKernel& run, const ToolSeat& seat, WalkStep& step) {
  LoadedFrame frame(MeasureFrame(seat, step));
  step.previousInMeasure.reset();
  if (frame.get() == nullptr) return FrameOutcome::Done;
  step.holder = &frame;
  step.frame = frame.get();
  step.endFrame = false;
  bool changed = false;
  if (seat.frameStart != nullptr && seat.frameStart(run, step)) changed = true;
  for (step.index = 0; step.index < step.frame->entryCount; ++step.index) {
    const EXENTRY& entry = step.Entry();
    if (entry.position < step.lo || entry.position > step.hi) continue;
    step.endEntryHooks = false;
    step.frameChanged = changed;
    if (seat.entryHook != nullptr && seat.entryHook(run, step)) changed = true;
    if (step.stopRun) {
      step.frame = nullptr;
      step.holder = nullptr;
      return FrameOutcome::StopRun;
    }
    if (step.index >= 0 && step.index < step.frame->entryCount) {
      step.previousInMeasure = step.Entry();
      step.previousOnStaff = step.Entry();
    }
    if (step.endFrame) break;
  }
  if (seat.frameEnd != nullptr && seat.frameEnd(run, step)) changed = true;
  const bool asStored = !changed || FX_SaveTGF(step.frame, kVersionCurrent) != 0;
  // The notes before the voice's later ones: the note context keeps the frame
  // as Finale holds it, and frees it once no search back can reach it.
  if (asStored && SharesFrames(seat, step) && frame.get() == step.frame)
    step.noteContext->KeepBehind(step.measure, frame.Release());
  step.frame = nullptr;
  step.holder = nullptr;
  return FrameOutcome::Done;
}

// The staff systems of the region's measures, looked up once.
std::vector<int> SystemsOfMeasures(const TStaffSystems* systems, const EREGION& region) {
  std::vector<int> systemOf;
  if (systems == nullptr) return systemOf;
  for (int m = region.start.measure; m <= region.end.measure; ++m) systemOf.push_back(systems->GetSystemOfMeasure(m));
  return systemOf;
}

}  // namespace

bool TMiscKernel::MainLoop2() { return MainLoop2(SeatOrEmpty(Utility)); }

bool TMiscKernel::MainLoop2(const ToolSeat& seat) {
  if (Host.PSelRegion == nullptr) return false;

  WalkStep step;
  step.region = *Host.PSelRegion;
  const EREGION& region = step.region;
  std::unique_ptr<TStaffSystems> systems;
  if (seat.needsStaffSystems) systems = std::make_unique<TStaffSystems>();
  step.systems = systems.get();
  const std::vector<int> systemOf = SystemsOfMeasures(systems.get(), region);

  MassEdit = FX_StartMassEdit(Host.PSelRegion, WorkTotal(region), kVersionCurrent);
  bool cancelled = false;
  if (seat.prepareWalk != nullptr && !seat.prepareWalk(*this, step)) cancelled = true;

  int visited = 0;
  for (step.slot = region.start.slot; !cancelled && step.slot <= region.end.slot; ++step.slot) {
    step.staff = FX_SlotToInst(static_cast<int16_t>(step.slot), region.start.staffList, kVersionCurrent);
    step.staffSpec = EDTStaffSpec2014{};
    fx_loadother(kTagStaffSpec, step.staff, 0, &step.staffSpec, static_cast<int>(sizeof step.staffSpec));
    step.previousOnStaff.reset();
    // The staff's keys, asked once a measure for all its layers and their notes' neighbours.
    TStaffKeys keys(step.staff);
    std::array<std::unique_ptr<TNoteContext>, kLayers> contexts;
    for (int layer = 0; layer < kLayers; ++layer)
      contexts[static_cast<size_t>(layer)] =
          std::make_unique<TNoteContext>(step.staff, region.start.staffList, step.slot, layer, &keys);
    if (seat.staffStart != nullptr) seat.staffStart(*this, step);

    bool firstShown = true;
    for (step.layer = 0; !cancelled && step.layer < kLayers; ++step.layer) {
      if (!QD_GetShowLayer(step.layer)) continue;
      step.firstShownLayer = firstShown;
      firstShown = false;
      step.noteContext = contexts[static_cast<size_t>(step.layer)].get();
      if (seat.layerStart != nullptr) seat.layerStart(*this, step);

      for (step.measure = region.start.measure; step.measure <= region.end.measure; ++step.measure) {
        if (++visited % kProgressEvery == 0 &&
            FX_MassEditProgress(MassEdit, 1, static_cast<int16_t>(step.slot), static_cast<int16_t>(step.measure),
                                -1, kVersionCurrent) == 0) {
          cancelled = true;
          break;
        }
        CurrentMeasure = step.measure;
        EnterMeasure(*this, step, systemOf, keys);
        if (seat.measureInPlaceOfFrames != nullptr && seat.measureInPlaceOfFrames(*this, step)) continue;
        // A hook stopped the run: the mass edit stays for CallUtility to end.
        if (RunMeasureFrame(*this, seat, step) == FrameOutcome::StopRun) return true;
      }
    }
    step.noteContext = nullptr;
  }

  FX_EndMassEdit(MassEdit, cancelled ? 1 : 0, kVersionCurrent);
  MassEdit = nullptr;
  return !cancelled;
}
