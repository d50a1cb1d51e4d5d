// FX_UpdateLayout computing the score's systems and pages from its measure
// widths: measures fill a system from the left while their widths fit into
// the system width (each system takes at least one measure); a locked group
// of measures ('otFM' on its first measure) starts a system of its own and
// holds exactly its measures; a measure flagged 0x8000 in its 'SOMS' word at
// byte 14 starts a system; a multimeasure rest ('O\x02XI') counts once with
// its own width and is never broken. Pages take a fixed number of systems.
#include "standin_state.h"

#include <finale_standin.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace finale_standin {
namespace {

template <typename Body>
std::vector<uint8_t> Bytes(const Body& body) {
  std::vector<uint8_t> bytes(sizeof body);
  std::memcpy(bytes.data(), &body, sizeof body);
  return bytes;
}

template <typename Body>
Body Read(EXTAG tag, uint16_t number, const Body& fallback) {
  const auto bytes = GetRecord(tag, OtherKey(number));
  if (!bytes) return fallback;
  Body body{};
  std::memcpy(&body, bytes->data(), std::min(bytes->size(), sizeof body));
  return body;
}

// One unit of line filling from measure m: a multimeasure rest ('O\x02XI' at
// m) is its measures up to its end with its own width, any other measure is
// itself with its width.
struct Unit {
  int16_t end;
  int32_t width;
};
Unit UnitAt(int16_t m, int16_t count) {
  const EDTMultimeasureRest rest = Read(kTagMultimeasureRest, static_cast<uint16_t>(m), EDTMultimeasureRest{});
  if (rest.endMeasure > m) return {std::min<int16_t>(rest.endMeasure, static_cast<int16_t>(count + 1)), rest.width};
  return {static_cast<int16_t>(m + 1), GetMeasure(m).width};
}

bool BeginsSystem(int16_t m) {
  const EDTMeasureSpec2014 spec = Read(kTagMeasureSpec, static_cast<uint16_t>(m), EDTMeasureSpec2014{});
  const EDTMeasureLock lock = Read(kTagMeasureLock, static_cast<uint16_t>(m), EDTMeasureLock{});
  return (spec.flags & kMeasureBeginsSystem) != 0 || lock.endMeasure > m;
}

// Each system as (first measure, end measure), end exclusive.
std::vector<std::pair<int16_t, int16_t>> ComputeSystems(const LayoutGeometry& geometry) {
  std::vector<std::pair<int16_t, int16_t>> systems;
  const int16_t count = MeasureCount();
  int16_t m = 1;
  while (m <= count) {
    const EDTMeasureLock lock = Read(kTagMeasureLock, static_cast<uint16_t>(m), EDTMeasureLock{});
    int16_t end = m + 1;
    if (lock.endMeasure > m) {
      end = std::min<int16_t>(lock.endMeasure, static_cast<int16_t>(count + 1));
    } else {
      const Unit first = UnitAt(m, count);
      int32_t used = first.width;
      end = first.end;
      while (end <= count && !BeginsSystem(end)) {
        const Unit next = UnitAt(end, count);
        if (used + next.width > geometry.systemWidth) break;
        used += next.width;
        end = next.end;
      }
    }
    systems.emplace_back(m, end);
    m = end;
  }
  return systems;
}

}  // namespace

namespace detail {

void ComputeLayout() {
  const LayoutGeometry geometry = S().layoutGeometry;
  ++S().layoutUpdates;
  const auto systems = ComputeSystems(geometry);
  for (size_t i = 0; i < systems.size(); ++i) {
    const auto number = static_cast<uint16_t>(i + 1);
    EDTStaffSystemSpec2005 spec = Read(kTagStaffSystemSpec, number, EDTStaffSystemSpec2005{});
    spec.startMeasure = systems[i].first;
    spec.endMeasure = systems[i].second;
    PutRecord(kTagStaffSystemSpec, OtherKey(number), Bytes(spec));
  }
  for (auto n = static_cast<uint16_t>(systems.size() + 1); GetRecord(kTagStaffSystemSpec, OtherKey(n)); ++n)
    DeleteRecord(kTagStaffSystemSpec, OtherKey(n));
  const int perPage = std::max<int>(1, geometry.systemsPerPage);
  const size_t pages = (systems.size() + static_cast<size_t>(perPage) - 1) / static_cast<size_t>(perPage);
  for (size_t p = 0; p < pages; ++p) {
    const auto number = static_cast<uint16_t>(p + 1);
    EDTPageSpec spec = Read(kTagPageSpec, number, EDTPageSpec{});
    spec.firstSystem = static_cast<int16_t>(p * static_cast<size_t>(perPage) + 1);
    PutRecord(kTagPageSpec, OtherKey(number), Bytes(spec));
  }
  for (auto n = static_cast<uint16_t>(pages + 1); GetRecord(kTagPageSpec, OtherKey(n)); ++n)
    DeleteRecord(kTagPageSpec, OtherKey(n));
}

}  // namespace detail

void SetLayoutGeometry(const LayoutGeometry& geometry) { detail::S().layoutGeometry = geometry; }
void KeepLayoutStale(bool stale) { detail::S().layoutStale = stale; }
int LayoutUpdateCount() { return detail::S().layoutUpdates; }

}  // namespace finale_standin
