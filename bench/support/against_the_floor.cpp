#include "against_the_floor.h"

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>
#include <win_standin.h>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "forms/dialog_table.h"

namespace qdbench {
namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double Smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void CallIfSet(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

Times Timed(const std::function<void()>& run) {
  const double cpu = CpuSeconds();
  const auto wall = std::chrono::steady_clock::now();
  run();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), CpuSeconds() - cpu};
}

void WalkTheFloor(const FloorWalk& walk) {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  for (int m = 1; m <= walk.measures; ++m) {
    if (walk.eachMeasure) walk.eachMeasure(m);
    for (int slot = 1; slot <= walk.staves; ++slot)
      for (int layer = 0; layer < walk.layers; ++layer) {
        EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                       static_cast<int16_t>(layer), 1, kVersionCurrent);
        if (frame == nullptr) continue;
        benchmark::DoNotOptimize(frame->entryCount);
        if (walk.saves && walk.saves(slot, m, layer)) {
          if (walk.leaves) walk.leaves(frame);
          FX_SaveTGF(frame, kVersionCurrent);
        }
        FX_FreeTGF(frame, kVersionCurrent);
      }
  }
  if (walk.besides) walk.besides();
  FX_EndFinaleEdit(kVersionCurrent);
}

bool EveryFrame(int, int, int) { return true; }

void LoadSaveEveryFrame(int staves, int measures, int layers) {
  WalkTheFloor({.staves = staves, .measures = measures, .layers = layers, .saves = EveryFrame});
}

namespace {

std::pair<EXTAG, std::string> KeyOf(const finale_standin::Record& record) {
  return {record.tag, std::string(reinterpret_cast<const char*>(&record.key), sizeof record.key)};
}

}  // namespace

RecordChanges::RecordChanges() {
  for (finale_standin::Record& record : finale_standin::AllRecords())
    before_.emplace(KeyOf(record), std::move(record.bytes));
}

void RecordChanges::Compare() {
  changed_.clear();
  made_.clear();
  removed_.clear();
  changedKeys_.clear();
  madeKeys_.clear();
  size_t kept = 0;
  for (const finale_standin::Record& record : finale_standin::AllRecords()) {
    auto old = before_.find(KeyOf(record));
    if (old == before_.end()) {
      ++made_[record.tag];
      madeKeys_[record.tag].push_back(record.key);
      continue;
    }
    ++kept;
    if (old->second != record.bytes) {
      ++changed_[record.tag];
      changedKeys_[record.tag].push_back(record.key);
    }
  }
  if (kept == before_.size()) return;
  std::map<std::pair<EXTAG, std::string>, bool> now;
  for (const finale_standin::Record& record : finale_standin::AllRecords()) now.emplace(KeyOf(record), true);
  for (const auto& [key, bytes] : before_)
    if (now.count(key) == 0) ++removed_[key.first];
}

void RecordChanges::CompareKeepingOutput() {
  Compare();
  output_.clear();
  const EXTAG entryLinks = MakeExtag('e', 't', 'e', 'E');
  for (const finale_standin::Record& record : finale_standin::AllRecords()) {
    if (record.tag == entryLinks) continue;
    auto old = before_.find(KeyOf(record));
    if (old != before_.end() && old->second == record.bytes) continue;
    EDataID key = record.key;
    uint32_t size = 0;
    if (FX_LoadEData(record.tag, &key, nullptr, &size, kVersionCurrent) == 0) continue;
    std::vector<uint8_t> bytes(size);
    if (FX_LoadEData(record.tag, &key, bytes.data(), &size, kVersionCurrent) == 0) continue;
    bytes.resize(size);
    output_.push_back({record.tag, record.key, old == before_.end(), std::move(bytes)});
  }
}

void RecordChanges::WriteAsLeft() const {
  for (const Output& record : output_) {
    EDataID key = record.key;
    const auto size = static_cast<uint32_t>(record.bytes.size());
    if (record.made)
      benchmark::DoNotOptimize(FX_CreateEData(record.tag, &key, record.bytes.data(), size, kVersionCurrent));
    else
      benchmark::DoNotOptimize(FX_SaveEData(record.tag, &key, record.bytes.data(), size, kVersionCurrent));
  }
}

void RecordChanges::WriteAsLeftBut(EXTAG skipped) const {
  for (const Output& record : output_) {
    if (record.tag == skipped) continue;
    EDataID key = record.key;
    const auto size = static_cast<uint32_t>(record.bytes.size());
    if (record.made)
      benchmark::DoNotOptimize(FX_CreateEData(record.tag, &key, record.bytes.data(), size, kVersionCurrent));
    else
      benchmark::DoNotOptimize(FX_SaveEData(record.tag, &key, record.bytes.data(), size, kVersionCurrent));
  }
}

int RecordChanges::Written() const {
  int n = 0;
  for (const auto* counts : {&changed_, &made_, &removed_})
    for (const auto& [tag, count] : *counts) n += count;
  return n;
}

std::vector<EDataID> RecordChanges::ChangedKeys(EXTAG tag) const {
  auto keys = changedKeys_.find(tag);
  return keys == changedKeys_.end() ? std::vector<EDataID>{} : keys->second;
}

std::vector<EDataID> RecordChanges::MadeKeys(EXTAG tag) const {
  auto keys = madeKeys_.find(tag);
  return keys == madeKeys_.end() ? std::vector<EDataID>{} : keys->second;
}

int RecordChanges::Of(const std::map<EXTAG, int>& counts, EXTAG tag) {
  auto count = counts.find(tag);
  return count == counts.end() ? 0 : count->second;
}

namespace {

size_t CellIndex(int slot, int measure, int layer) {
  return (static_cast<size_t>(measure - 1) * testkit::kLargeScoreStaves + static_cast<size_t>(slot - 1)) *
             testkit::kLargeScoreLayers +
         static_cast<size_t>(layer);
}

// A fingerprint of a cell's entries (FNV-1a over their bytes).
uint64_t Fingerprint(const std::vector<EXENTRY>& entries) {
  uint64_t hash = 1469598103934665603ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(entries.data());
  for (size_t i = 0; i < entries.size() * sizeof(EXENTRY); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash ^ entries.size();
}

template <typename Visit>
void EveryCell(Visit visit) {
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m)
    for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
      for (int layer = 0; layer < testkit::kLargeScoreLayers; ++layer)
        visit(slot, m, layer,
              finale_standin::GetCell(static_cast<int16_t>(slot), static_cast<int16_t>(m), static_cast<int16_t>(layer)));
}

}  // namespace

ChangedFrames::ChangedFrames(const std::function<void()>& run) {
  const size_t cells = CellIndex(1, testkit::kLargeScoreMeasures + 1, 0);
  std::vector<uint64_t> before(cells);
  EveryCell([&](int slot, int m, int layer, const std::vector<EXENTRY>& entries) {
    before[CellIndex(slot, m, layer)] = Fingerprint(entries);
  });
  run();
  changed_.assign(cells, false);
  EveryCell([&](int slot, int m, int layer, const std::vector<EXENTRY>& entries) {
    const size_t at = CellIndex(slot, m, layer);
    if (before[at] == Fingerprint(entries)) return;
    changed_[at] = true;
    ++count_;
  });
  UndoAndForget();
}

bool ChangedFrames::operator()(int slot, int measure, int layer) const {
  return slot >= 1 && slot <= testkit::kLargeScoreStaves && measure >= 1 && measure <= testkit::kLargeScoreMeasures &&
         layer >= 0 && layer < testkit::kLargeScoreLayers && changed_[CellIndex(slot, measure, layer)];
}

namespace {

// An entry packed: its fields before the notes, the notes it holds, its
// fields after them.
constexpr size_t kEntryHead = offsetof(EXENTRY, notes);
constexpr size_t kEntryTail = sizeof(EXENTRY) - offsetof(EXENTRY, position);

void PackEntries(const std::vector<EXENTRY>& entries, std::vector<uint8_t>& out) {
  const auto count = static_cast<uint32_t>(entries.size());
  const auto* countBytes = reinterpret_cast<const uint8_t*>(&count);
  out.insert(out.end(), countBytes, countBytes + sizeof count);
  for (const EXENTRY& entry : entries) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
    const size_t notes = static_cast<size_t>(std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry));
    out.insert(out.end(), bytes, bytes + kEntryHead + notes * sizeof(EXNOTE));
    out.insert(out.end(), bytes + offsetof(EXENTRY, position), bytes + sizeof(EXENTRY));
  }
}

}  // namespace

FramesAsLeft::FramesAsLeft(const std::function<void()>& run) {
  const size_t cells = CellIndex(1, testkit::kLargeScoreMeasures + 1, 0);
  std::vector<uint64_t> before(cells);
  EveryCell([&](int slot, int m, int layer, const std::vector<EXENTRY>& entries) {
    before[CellIndex(slot, m, layer)] = Fingerprint(entries);
  });
  std::vector<size_t> counts(cells);
  EveryCell([&](int slot, int m, int layer, const std::vector<EXENTRY>& entries) {
    counts[CellIndex(slot, m, layer)] = entries.size();
  });
  run();
  start_.assign(cells, -1);
  EveryCell([&](int slot, int m, int layer, const std::vector<EXENTRY>& entries) {
    const size_t at = CellIndex(slot, m, layer);
    if (before[at] == Fingerprint(entries)) return;
    if (entries.size() != counts[at]) throw std::logic_error("FramesAsLeft: the run changed a frame's entry count");
    start_[at] = static_cast<int64_t>(bytes_.size());
    PackEntries(entries, bytes_);
    ++count_;
  });
  bytes_.shrink_to_fit();
  UndoAndForget();
}

bool FramesAsLeft::operator()(int slot, int measure, int layer) const {
  return slot >= 1 && slot <= testkit::kLargeScoreStaves && measure >= 1 && measure <= testkit::kLargeScoreMeasures &&
         layer >= 0 && layer < testkit::kLargeScoreLayers && start_[CellIndex(slot, measure, layer)] >= 0;
}

void FramesAsLeft::Into(EXTGF2005a* frame) const {
  if (!(*this)(frame->slot, frame->measure, frame->layer)) return;
  const uint8_t* at = bytes_.data() + start_[CellIndex(frame->slot, frame->measure, frame->layer)];
  uint32_t count = 0;
  std::memcpy(&count, at, sizeof count);
  at += sizeof count;
  if (static_cast<int>(count) != frame->entryCount) throw std::logic_error("FramesAsLeft: a frame of another length");
  for (uint32_t i = 0; i < count; ++i) {
    auto* entry = reinterpret_cast<uint8_t*>(&frame->entries[i]);
    std::memcpy(entry, at, kEntryHead);
    at += kEntryHead;
    const size_t notes = static_cast<size_t>(std::clamp<int>(frame->entries[i].noteCount, 0, kMaxNotesPerEntry));
    std::memcpy(entry + kEntryHead, at, notes * sizeof(EXNOTE));
    at += notes * sizeof(EXNOTE);
    std::memcpy(entry + offsetof(EXENTRY, position), at, kEntryTail);
    at += kEntryTail;
  }
}

namespace {

FrameTally tallied;
PFX_LoadTGF realLoad = nullptr;
PFX_SaveTGF realSave = nullptr;

EXTGF2005a* TallyingLoad(uint16_t list, int16_t slot, int16_t measure, int16_t layer, int16_t option, EVERSION v) {
  ++tallied.loads;
  tallied.loaded.insert({slot, measure, layer});
  ++tallied.timesLoaded[{slot, measure, layer}];
  return realLoad(list, slot, measure, layer, option, v);
}

FXBOOL TallyingSave(EXTGF2005a* frame, EVERSION v) {
  ++tallied.saves;
  tallied.saved.insert({frame->slot, frame->measure, frame->layer});
  return realSave(frame, v);
}

}  // namespace

FrameTally TallyFrames(const std::function<void()>& run) {
  HMODULE host = GetModuleHandleW(nullptr);
  realLoad = reinterpret_cast<PFX_LoadTGF>(GetProcAddress(host, "FX_LoadTGF"));
  realSave = reinterpret_cast<PFX_SaveTGF>(GetProcAddress(host, "FX_SaveTGF"));
  win_standin::PublishExport("FX_LoadTGF", reinterpret_cast<void*>(&TallyingLoad));
  win_standin::PublishExport("FX_SaveTGF", reinterpret_cast<void*>(&TallyingSave));
  tallied = FrameTally{};
  run();
  win_standin::PublishExport("FX_LoadTGF", reinterpret_cast<void*>(realLoad));
  win_standin::PublishExport("FX_SaveTGF", reinterpret_cast<void*>(realSave));
  return std::move(tallied);
}

void OptionDefaults(int utility, TOptionValues& values) {
  for (int field = 0; field < DialogFieldCount(utility); ++field) {
    const TDialogField& f = Dialog[static_cast<size_t>(utility)][static_cast<size_t>(field)];
    values[field].Value = f.Defaults[0];
    values[field].Text.clear();
    if (f.IsText != 0 && f.DefaultText != nullptr)
      for (const WCHAR* c = f.DefaultText; *c != 0; ++c) values[field].Text.push_back(static_cast<char>(*c));
  }
}

namespace {

// A field of /proc/self/status in MiB ("VmHWM", "VmRSS").
double StatusMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  return 0;
}

}  // namespace

Resident ResidentOf(const std::function<void()>& run) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  Resident resident{StatusMiB("VmRSS"), 0};
  run();
  resident.peakMiB = StatusMiB("VmHWM");
  return resident;
}

void BuiltOnce(void (*build)()) {
  static void (*built)() = nullptr;
  if (built == build) return;
  build();
  built = build;
}

void UndoAndForget() {
  finale_standin::Undo();
  FX_StartFinaleEdit_UTF16(u"Forget", kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
}

void AgainstTheFloor(benchmark::State& state, const FloorAndTool& sides) {
  Times floor;
  Times tool;
  long floorFaults = 0;
  long toolFaults = 0;
  bool floorFirst = true;
  for (auto _ : state) {
    for (int side = 0; side < 2; ++side) {
      const bool floorSide = (side == 0) == floorFirst;
      state.PauseTiming();
      if (!floorSide) CallIfSet(sides.beforeTool);
      CallIfSet(sides.beforeEach);
      state.ResumeTiming();
      const long faults = MinorFaults();
      const Times t = Timed(floorSide ? sides.floor : sides.tool);
      (floorSide ? floorFaults : toolFaults) += MinorFaults() - faults;
      state.PauseTiming();
      CallIfSet(sides.afterEach);
      Times& sum = floorSide ? floor : tool;
      sum.wall += t.wall;
      sum.cpu += t.cpu;
      UndoAndForget();
      state.ResumeTiming();
    }
    floorFirst = !floorFirst;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["floor_wall_s"] = floor.wall / n;
  state.counters["floor_cpu_s"] = floor.cpu / n;
  state.counters["tool_wall_s"] = tool.wall / n;
  state.counters["tool_cpu_s"] = tool.cpu / n;
  state.counters["ratio_wall"] = floor.wall > 0 ? tool.wall / floor.wall : 0;
  state.counters["ratio_cpu"] = floor.cpu > 0 ? tool.cpu / floor.cpu : 0;
  state.counters["floor_minflt"] = static_cast<double>(floorFaults) / n;
  state.counters["tool_minflt"] = static_cast<double>(toolFaults) / n;
}

void WholeScoreAgainstTheFloor(benchmark::State& state, const std::function<void()>& tool,
                               const std::function<bool(int slot, int measure, int layer)>& saves) {
  tool();
  UndoAndForget();
  const FloorWalk walk{.staves = testkit::kLargeScoreStaves,
                       .measures = testkit::kLargeScoreMeasures,
                       .layers = testkit::kLargeScoreLayers,
                       .saves = saves};
  AgainstTheFloor(state, {.floor = [&walk] { WalkTheFloor(walk); }, .tool = tool});
}

void WholeScoreAgainstTheFloor(benchmark::State& state, const std::function<void()>& tool,
                               const std::function<void()>& floor) {
  tool();
  UndoAndForget();
  AgainstTheFloor(state, {.floor = floor, .tool = tool});
}

void WithSpread(benchmark::internal::Benchmark* b) {
  b->Iterations(2)
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("min", Smallest)
      ->ComputeStatistics("max", Largest);
}

}  // namespace qdbench
