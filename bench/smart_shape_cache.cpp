// The smart-shape cache on a large score with a hairpin and a slur on every
// staff every two measures: a full LoadAll of the document against an Update
// of the kept cache for a 10-measure range. The counter "ratio" is the cost of
// the kept cache against the full load; the goal is under 0.2.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/reset.h>
#include <testkit/shape_records.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "host/host_globals.h"
#include "model/smart_shapes.h"

namespace {

namespace fs = finale_standin;

constexpr int kStaves = 40;
constexpr int kMeasures = 500;
constexpr int kLayers = 4;
constexpr int kUpdateFirst = 241;  // the range Update is asked for
constexpr int kUpdateLast = 250;

std::vector<uint8_t> Bytes(const void* body, size_t size) {
  std::vector<uint8_t> bytes(size);
  std::memcpy(bytes.data(), body, size);
  return bytes;
}

// 40 staves, 500 measures of 4/4, four layers of quarter notes. On every staff,
// from every odd measure m: a crescendo from m to m + 1 and a slur from the
// first entry of m to the last entry of m + 1 (layer 1), each with its
// measure and entry assignments.
void BuildLargeScoreWithShapes() {
  testkit::ResetAllStandins();
  fs::NewDocument(u"Large score");
  for (int s = 0; s < kStaves; ++s) fs::AddStaff({});
  for (int m = 0; m < kMeasures; ++m) fs::AddMeasure({});
  std::vector<std::vector<int32_t>> firstEntry(kStaves + 1, std::vector<int32_t>(kMeasures + 1));
  std::vector<std::vector<int32_t>> lastEntry = firstEntry;
  for (int16_t staff = 1; staff <= kStaves; ++staff)
    for (int16_t m = 1; m <= kMeasures; ++m)
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        const auto d = static_cast<int16_t>((staff + m + layer) % 7);
        const std::vector<EXENTRY> stored =
            fs::SetCell(staff, m, layer,
                        {fs::MakeEntry(1024, {fs::MakeNote(d)}), fs::MakeEntry(1024, {fs::MakeNote(d + 1)}),
                         fs::MakeEntry(1024, {fs::MakeNote(d + 2)}), fs::MakeEntry(1024, {fs::MakeNote(d)})});
        if (layer != 0) continue;
        firstEntry[staff][m] = stored.front().entryNumber;
        lastEntry[staff][m] = stored.back().entryNumber;
      }
  std::vector<int16_t> nextInci(kMeasures + 1, 0);
  int number = 0;
  auto assign = [&](int shape, int first, int last) {
    EDTSmartShapeMeasMarkNative mark{};
    mark.shape = static_cast<int16_t>(shape);
    for (int m = first; m <= last; ++m)
      fs::PutRecord(kTagSmartShapeMeasMark, fs::OtherKey(static_cast<uint16_t>(m), nextInci[m]++), Bytes(&mark, sizeof mark));
  };
  for (int m = 1; m + 1 <= kMeasures; m += 2)
    for (int16_t staff = 1; staff <= kStaves; ++staff) {
      EDTSmartShapeNative hairpin{};
      hairpin.type = kShapeCrescendo;
      hairpin.flags = 0x8200;
      hairpin.start.endPoint = {staff, static_cast<int16_t>(m), 0};
      hairpin.end.endPoint = {staff, static_cast<int16_t>(m + 1), 3072};
      hairpin.start.endPointAdj.vOffset = hairpin.end.endPointAdj.vOffset = -60;
      testkit::PutShapeRecord(++number, hairpin);
      assign(number, m, m + 1);

      EDTSmartShapeNative slur{};
      slur.type = kShapeSlur;
      slur.flags = 0x8201;
      slur.flags2 = kShapeEntryAttached;
      slur.start.endPoint = {staff, static_cast<int16_t>(m), firstEntry[staff][m]};
      slur.end.endPoint = {staff, static_cast<int16_t>(m + 1), lastEntry[staff][m + 1]};
      testkit::PutShapeRecord(++number, slur);
      assign(number, m, m + 1);
      EDTSmartShapeEntMarkNative mark{};
      mark.shape = static_cast<int16_t>(number);
      fs::PutRecord(kTagSmartShapeEntMark, fs::EntryDetailKey(firstEntry[staff][m], 0), Bytes(&mark, sizeof mark));
      fs::PutRecord(kTagSmartShapeEntMark, fs::EntryDetailKey(lastEntry[staff][m + 1], 0), Bytes(&mark, sizeof mark));
    }
  Host.hMainWindow = fs::MainWindow();
  SmS = TSmartShapes{};
}

double Seconds(void (*work)()) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SmartShapeCacheKeptAgainstLoadAll(benchmark::State& state) {
  BuildLargeScoreWithShapes();
  SmS.Update(1, 0);  // loads the whole document and keeps its title
  double loadAll = 0;
  double update = 0;
  for (auto _ : state) {
    loadAll += Seconds([] { SmS.LoadAll(1, 0); });
    update += Seconds([] { SmS.Update(kUpdateFirst, kUpdateLast); });
  }
  if (SmS.Count() != kStaves * kMeasures) state.SkipWithError("the cache does not hold every shape");
  if (SmS.FirstMeasure != 1) state.SkipWithError("Update reloaded instead of keeping the cache");
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["shapes"] = SmS.Count();
  state.counters["loadall_ms"] = 1000 * loadAll / iterations;
  state.counters["update_ms"] = 1000 * update / iterations;
  state.counters["ratio"] = loadAll > 0 ? update / loadAll : 0;
  SmS = TSmartShapes{};
}
BENCHMARK(BM_SmartShapeCacheKeptAgainstLoadAll)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

