// The kernel's calls into subsystems that are not built yet: each goes to its
// seat in LaterSubsystems, and does nothing while the seat is empty.
#include "engine/later_subsystems.h"

#include "engine/misc_kernel.h"

namespace {
LaterSubsystemCalls registered;
}

void RegisterLaterSubsystems(const LaterSubsystemCalls& calls) { registered = calls; }

const LaterSubsystemCalls& LaterSubsystems() { return registered; }

void TMiscKernel::LoadBeatChart(int measure) {
  BeatChart = TBeatChartWork{};
  BeatChart.measure = measure;
  if (LaterSubsystems().LoadBeatChart != nullptr) LaterSubsystems().LoadBeatChart(*this, measure);
}

void TMiscKernel::logBC(bool skipMarked) {
  if (LaterSubsystems().logBC != nullptr) LaterSubsystems().logBC(*this, skipMarked);
}

void TMiscKernel::DoMeasureStuff(bool& skip, int depth) {
  if (LaterSubsystems().DoMeasureStuff != nullptr) LaterSubsystems().DoMeasureStuff(*this, skip, depth);
}

bool TMiscKernel::EntryHasSyllable(int measure, const EXENTRY& entry, EXTAG assignmentTag, EXTAG textTag,
                                   const std::string& text) {
  return LaterSubsystems().EntryHasSyllable != nullptr &&
         LaterSubsystems().EntryHasSyllable(*this, measure, entry, assignmentTag, textTag, text);
}

bool TMiscKernel::MinimizeRests(EXTGF2005a& frame, int index, int nextIndex, bool allowTies, bool resolveTies,
                                EDTMeasureSpec2014& spec) {
  return LaterSubsystems().MinimizeRests != nullptr &&
         LaterSubsystems().MinimizeRests(*this, frame, index, nextIndex, allowTies, resolveTies, spec);
}

bool TMiscKernel::RotateMusic() { return LaterSubsystems().RotateMusic != nullptr && LaterSubsystems().RotateMusic(*this); }

bool TMiscKernel::FillWithPatterns() {
  return LaterSubsystems().FillWithPatterns != nullptr && LaterSubsystems().FillWithPatterns(*this);
}

std::u16string GetSyllable(const EDTLyricAssign& assignment, EXTAG textTag, const std::u16string& text,
                           size_t& place, size_t& length) {
  if (LaterSubsystems().GetSyllable == nullptr) return {};
  return LaterSubsystems().GetSyllable(assignment, textTag, text, place, length);
}

int PadRests(EXTGF2005a& frame, int32_t duration, int index, bool hidden, bool whole, int maximum, bool dotted,
             int spare, bool placed, int staff) {
  if (LaterSubsystems().PadRests == nullptr) return index;
  return LaterSubsystems().PadRests(frame, duration, index, hidden, whole, maximum, dotted, spare, placed, staff);
}

bool TMiscKernel::PlaybackArticulation(int measure, int staff, int layer, EXENTRY& entry, bool& go,
                                       uint16_t concertKey, bool staffWalk) {
  return LaterSubsystems().PlaybackArticulation != nullptr &&
         LaterSubsystems().PlaybackArticulation(*this, measure, staff, layer, entry, go, concertKey, staffWalk);
}

// With its seat empty nothing is written and nothing failed.
bool TMiscKernel::PlayGlissTrill(const EXENTRY& entry, const EXENTRY& span, int measure, int staff,
                                 const TOptionValues& values, int hitLength, const EXENTRY& first,
                                 const EXENTRY& second, int layer) {
  return LaterSubsystems().PlayGlissTrill == nullptr ||
         LaterSubsystems().PlayGlissTrill(*this, entry, span, measure, staff, values, hitLength, first, second, layer);
}
