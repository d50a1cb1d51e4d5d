// FX_UpdateLayout computing the score's systems and pages from its measure
// widths: measures fill a system from the left while their widths fit into
// the system width (each system takes at least one measure); a locked group
// of measures ('otFM' on its first measure) starts a system of its own and
// holds exactly its measures; a measure flagged 0x8000 in its 'SOMS' word at
// byte 14 starts a system; a multimeasure rest ('O\x02XI') counts once with
// its own width and is never broken. Pages take a fixed number of systems.
// Measures are counted in int: a score may hold 32767 measures, and the end
// after its last one, 32768, is written to the 16-bit fields as 32767.
#include "standin_state.h"

#include <finale_standin.h>

#include <algorithm>
#include <cstdint>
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
  int end;
  int32_t width;
};
Unit UnitAt(int m, int count) {
  const EDTMultimeasureRest rest = Read(kTagMultimeasureRest, static_cast<uint16_t>(m), EDTMultimeasureRest{});
  if (rest.endMeasure > m) return {std::min<int>(rest.endMeasure, count + 1), rest.width};
  return {m + 1, GetMeasure(static_cast<int16_t>(m)).width};
}

// The end of the group a lock on measure m holds (exclusive), or 0 when m
// starts none. An end of 32767 takes in measure 32767 too: the field cannot
// say 32768, and a system that ends with measure 32767 is written with 32767.
int LockedEnd(int m) {
  const EDTMeasureLock lock = Read(kTagMeasureLock, static_cast<uint16_t>(m), EDTMeasureLock{});
  if (lock.endMeasure == INT16_MAX) return INT16_MAX + 1;
  return lock.endMeasure > m ? lock.endMeasure : 0;
}

bool BeginsSystem(int m) {
  const EDTMeasureSpec2014 spec = Read(kTagMeasureSpec, static_cast<uint16_t>(m), EDTMeasureSpec2014{});
  return (spec.flags & kMeasureBeginsSystem) != 0 || LockedEnd(m) != 0;
}

// Each system as (first measure, end measure), end exclusive.
std::vector<std::pair<int, int>> ComputeSystems(const LayoutGeometry& geometry) {
  std::vector<std::pair<int, int>> systems;
  const int count = MeasureCount();
  int m = 1;
  while (m <= count) {
    int end = m + 1;
    if (const int locked = LockedEnd(m); locked != 0) {
      end = std::min(locked, count + 1);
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

// A measure as the 16-bit fields hold it: the end after measure 32767 as 32767.
int16_t MeasureField(int measure) { return static_cast<int16_t>(std::min<int>(measure, INT16_MAX)); }

}  // namespace

namespace detail {

void ComputeLayout() {
  const LayoutGeometry geometry = S().layoutGeometry;
  ++S().layoutUpdates;
  const auto systems = ComputeSystems(geometry);
  for (size_t i = 0; i < systems.size(); ++i) {
    const auto number = static_cast<uint16_t>(i + 1);
    EDTStaffSystemSpec2005 spec = Read(kTagStaffSystemSpec, number, EDTStaffSystemSpec2005{});
    spec.startMeasure = MeasureField(systems[i].first);
    spec.endMeasure = MeasureField(systems[i].second);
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
