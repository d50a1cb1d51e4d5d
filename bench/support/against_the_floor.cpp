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

#include "derived_floor.h"
#include "forms/dialog_table.h"

namespace qdbench {
namespace {

// No record carries tag 0: WriteAsLeft skips nothing through it.
constexpr EXTAG kNoTag = 0;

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

void RecordChanges::WriteAsLeft() const { WriteAsLeftBut(kNoTag); }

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

// Every frame, in the order of CellIndex.
template <typename Visit>
void EveryFrameOfTheScore(Visit visit) {
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m)
    for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
      for (int layer = 0; layer < testkit::kLargeScoreLayers; ++layer) visit(slot, m, layer);
}

template <typename Visit>
void EveryCell(Visit visit) {
  EveryFrameOfTheScore([&visit](int slot, int m, int layer) {
    visit(slot, m, layer,
          finale_standin::GetCell(static_cast<int16_t>(slot), static_cast<int16_t>(m), static_cast<int16_t>(layer)));
  });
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

// An entry packed as the store keeps it: the note slots it keeps (those up
// to the note count, or all of them when a slot beyond it holds anything),
// its fields before the notes and those slots, its fields after them.
constexpr size_t kEntryHead = offsetof(EXENTRY, notes);
constexpr size_t kEntryTail = sizeof(EXENTRY) - offsetof(EXENTRY, position);

uint8_t SlotsKept(const EXENTRY& entry) {
  static constexpr uint8_t kNoNotes[sizeof(EXNOTE) * kMaxNotesPerEntry] = {};
  if (entry.noteCount < 0 || entry.noteCount > kMaxNotesPerEntry) return kMaxNotesPerEntry;
  const size_t used = sizeof(EXNOTE) * static_cast<size_t>(entry.noteCount);
  const bool restEmpty =
      std::memcmp(reinterpret_cast<const uint8_t*>(&entry) + kEntryHead + used, kNoNotes, sizeof kNoNotes - used) == 0;
  return static_cast<uint8_t>(restEmpty ? entry.noteCount : kMaxNotesPerEntry);
}

// Marks a packed entry whose slots must be emptied first: the frame it is
// unpacked into holds an entry there that keeps more of them.
constexpr uint8_t kEmptySlotsFirst = 0x80;

// Packs `entries`; `slotsThere` (when not empty) gives, by entry, the slots
// the entry a frame holds in its place keeps.
void PackEntries(const std::vector<EXENTRY>& entries, std::vector<uint8_t>& out,
                 const std::vector<uint8_t>& slotsThere = {}) {
  const auto count = static_cast<uint32_t>(entries.size());
  const auto* countBytes = reinterpret_cast<const uint8_t*>(&count);
  out.insert(out.end(), countBytes, countBytes + sizeof count);
  for (size_t i = 0; i < entries.size(); ++i) {
    const EXENTRY& entry = entries[i];
    const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
    const uint8_t slots = SlotsKept(entry);
    out.push_back(!slotsThere.empty() && slotsThere[i] > slots ? slots | kEmptySlotsFirst : slots);
    out.insert(out.end(), bytes, bytes + kEntryHead + slots * sizeof(EXNOTE));
    out.insert(out.end(), bytes + offsetof(EXENTRY, position), bytes + sizeof(EXENTRY));
  }
}

// Unpacks `count` entries into `entries` (their slots emptied first where
// marked), returning where the packed entries end.
const uint8_t* UnpackEntries(const uint8_t* at, uint32_t count, EXENTRY* entries) {
  for (uint32_t i = 0; i < count; ++i) {
    auto* entry = reinterpret_cast<uint8_t*>(&entries[i]);
    const uint8_t mark = *at++;
    const size_t slots = mark & ~kEmptySlotsFirst;
    if ((mark & kEmptySlotsFirst) != 0) std::memset(entry + kEntryHead, 0, sizeof(EXNOTE) * kMaxNotesPerEntry);
    const size_t kept = kEntryHead + slots * sizeof(EXNOTE);
    std::memcpy(entry, at, kept);
    at += kept;
    std::memcpy(entry + offsetof(EXENTRY, position), at, kEntryTail);
    at += kEntryTail;
  }
  return at;
}

template <typename T>
void Put(std::vector<uint8_t>& out, T value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

template <typename T>
T Take(const uint8_t*& at) {
  T value{};
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

// A stretch of a frame's entries: where it begins and how many it holds.
struct Stretch {
  int16_t first;
  int16_t count;
};

// The stretches of the entries `marked` picks out, first first.
std::vector<Stretch> Stretches(const std::vector<bool>& marked) {
  std::vector<Stretch> stretches;
  for (size_t i = 0; i < marked.size(); ++i) {
    if (!marked[i]) continue;
    if (!stretches.empty() && static_cast<size_t>(stretches.back().first + stretches.back().count) == i)
      ++stretches.back().count;
    else
      stretches.push_back({static_cast<int16_t>(i), 1});
  }
  return stretches;
}

using EntriesAt = std::function<std::vector<EXENTRY>(int slot, int measure, int layer)>;

std::vector<EXENTRY> CellNow(int slot, int measure, int layer) {
  return finale_standin::GetCell(static_cast<int16_t>(slot), static_cast<int16_t>(measure),
                                 static_cast<int16_t>(layer));
}

}  // namespace

ScoreFrames::ScoreFrames() {
  start_.reserve(CellIndex(1, testkit::kLargeScoreMeasures + 1, 0) + 1);
  EveryCell([&](int, int, int, const std::vector<EXENTRY>& entries) {
    start_.push_back(bytes_.size());
    PackEntries(entries, bytes_);
  });
  start_.push_back(bytes_.size());
  bytes_.shrink_to_fit();
}

std::vector<EXENTRY> ScoreFrames::Entries(int slot, int measure, int layer) const {
  const uint8_t* at = bytes_.data() + start_[CellIndex(slot, measure, layer)];
  std::vector<EXENTRY> entries(Take<uint32_t>(at));
  UnpackEntries(at, static_cast<uint32_t>(entries.size()), entries.data());
  return entries;
}

// What FramesAsLeft keeps of every frame before the run: a fingerprint of
// its entries, their numbers and the note slots each keeps.
struct FramesAsLeft::Before {
  std::vector<uint64_t> print;  // by frame
  std::vector<size_t> first;    // where a frame's entries begin, by frame, and one past the last
  std::vector<int32_t> numbers;
  std::vector<uint8_t> slots;

  explicit Before(const EntriesAt& entriesAt) {
    const size_t cells = CellIndex(1, testkit::kLargeScoreMeasures + 1, 0);
    print.assign(cells, 0);
    first.assign(cells + 1, 0);
    EveryFrameOfTheScore([&](int slot, int m, int layer) {
      const std::vector<EXENTRY> entries = entriesAt(slot, m, layer);
      const size_t at = CellIndex(slot, m, layer);
      print[at] = Fingerprint(entries);
      first[at] = numbers.size();
      for (const EXENTRY& entry : entries) {
        numbers.push_back(entry.entryNumber);
        slots.push_back(SlotsKept(entry));
      }
    });
    first[cells] = numbers.size();
  }
};

FramesAsLeft::FramesAsLeft(const std::function<void()>& run) {
  const Before before(CellNow);
  run();
  Keep(before, CellNow);
  UndoAndForget();
}

FramesAsLeft::FramesAsLeft(const ScoreFrames& before, const ScoreFrames& after) {
  const auto entriesOf = [](const ScoreFrames& frames) {
    return [&frames](int slot, int m, int layer) { return frames.Entries(slot, m, layer); };
  };
  Keep(Before(entriesOf(before)), entriesOf(after));
}

// A changed frame is kept as: the number of entries before, the stretches to
// delete (last first) and to insert (first first), each a count and its
// stretches, then the entries as left, packed.
void FramesAsLeft::Keep(const Before& before, const EntriesAt& after) {
  const size_t cells = CellIndex(1, testkit::kLargeScoreMeasures + 1, 0);
  start_.assign(cells, -1);
  EveryFrameOfTheScore([&](int slot, int m, int layer) {
    std::vector<EXENTRY> entries = after(slot, m, layer);
    const size_t at = CellIndex(slot, m, layer);
    if (before.print[at] == Fingerprint(entries)) return;
    const auto own = before.numbers.begin() + static_cast<std::ptrdiff_t>(before.first[at]);
    const auto ownEnd = before.numbers.begin() + static_cast<std::ptrdiff_t>(before.first[at + 1]);
    std::vector<bool> inserted(entries.size(), false);
    std::vector<bool> deleted(static_cast<size_t>(ownEnd - own), true);
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto kept = std::find(own, ownEnd, entries[i].entryNumber);
      if (kept != ownEnd) {
        deleted[static_cast<size_t>(kept - own)] = false;
        continue;
      }
      inserted[i] = true;
      entries[i].entryNumber = 0;
      ++inserted_;
    }
    deleted_ += static_cast<int>(std::count(deleted.begin(), deleted.end(), true));
    std::vector<Stretch> deletions = Stretches(deleted);
    std::reverse(deletions.begin(), deletions.end());
    const std::vector<Stretch> insertions = Stretches(inserted);
    // What the frame holds at each place once the calls are made: an
    // inserted entry is empty, the others are the frame's own that stay, in
    // their order.
    std::vector<uint8_t> slotsThere(entries.size(), 0);
    size_t stays = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (inserted[i]) continue;
      while (deleted[stays]) ++stays;
      slotsThere[i] = before.slots[before.first[at] + stays++];
    }
    start_[at] = static_cast<int64_t>(bytes_.size());
    Put(bytes_, static_cast<uint32_t>(ownEnd - own));
    const std::vector<Stretch>* const both[] = {&deletions, &insertions};
    for (const std::vector<Stretch>* stretches : both) {
      Put(bytes_, static_cast<uint32_t>(stretches->size()));
      for (const Stretch& stretch : *stretches) {
        Put(bytes_, stretch.first);
        Put(bytes_, stretch.count);
      }
    }
    PackEntries(entries, bytes_, slotsThere);
    ++count_;
  });
  bytes_.shrink_to_fit();
}

bool FramesAsLeft::operator()(int slot, int measure, int layer) const {
  return slot >= 1 && slot <= testkit::kLargeScoreStaves && measure >= 1 && measure <= testkit::kLargeScoreMeasures &&
         layer >= 0 && layer < testkit::kLargeScoreLayers && start_[CellIndex(slot, measure, layer)] >= 0;
}

void FramesAsLeft::Into(EXTGF2005a* frame) const {
  if (!(*this)(frame->slot, frame->measure, frame->layer)) return;
  const uint8_t* at = bytes_.data() + start_[CellIndex(frame->slot, frame->measure, frame->layer)];
  if (Take<uint32_t>(at) != static_cast<uint32_t>(frame->entryCount))
    throw std::logic_error("FramesAsLeft: a frame of another length");
  for (uint32_t n = Take<uint32_t>(at); n > 0; --n) {
    const auto stretch = Take<Stretch>(at);
    if (FX_DeleteEXENTRY(frame, stretch.first, stretch.count, kVersionCurrent) == 0)
      throw std::logic_error("FramesAsLeft: the host refused a deletion");
  }
  for (uint32_t n = Take<uint32_t>(at); n > 0; --n) {
    const auto stretch = Take<Stretch>(at);
    if (FX_InsertEXENTRY(frame, stretch.first, stretch.count, kVersionCurrent) == 0)
      throw std::logic_error("FramesAsLeft: the host refused an insertion");
  }
  const auto count = Take<uint32_t>(at);
  if (count != static_cast<uint32_t>(frame->entryCount)) throw std::logic_error("FramesAsLeft: a frame of another length");
  UnpackEntries(at, count, frame->entries);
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

void AgainstItsRun(benchmark::State& state, const std::function<void()>& tool, const AroundEach& around) {
  const auto setUp = [&around] {
    CallIfSet(around.beforeTool);
    CallIfSet(around.beforeEach);
  };
  const auto run = [&] {
    tool();
    CallIfSet(around.afterEach);
  };
  setUp();
  run();
  UndoAndForget();
  const DerivedFloor floor(run, setUp);
  const std::function<void()>& besides = around.besides;
  AgainstTheFloor(state, {.floor = [&floor, &besides] { floor.Run(besides); },
                          .tool = tool,
                          .beforeEach = around.beforeEach,
                          .beforeTool = around.beforeTool,
                          .afterEach = around.afterEach});
  floor.Count(state);
}

void WithSpread(benchmark::internal::Benchmark* b) {
  b->Iterations(2)
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("min", Smallest)
      ->ComputeStatistics("max", Largest);
}

}  // namespace qdbench
