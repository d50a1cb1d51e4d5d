/*
 * Measures a tool against the floor derived from its own run, and holds the snapshots and memory
 * readings that benchmarks use beside that. AgainstItsRun runs the tool once to warm up, builds a
 * DerivedFloor from a further run and hands both sides to AgainstTheFloor, which times them in
 * turn through Timed and undoes each run before the next. The order matters: both sides must start
 * from the same document, so a run has to be down to one undo step when UndoAndForget takes it
 * back.
 */
#include "against_the_floor.h"

#include <finale_plugin.h>
#include <finale_standin.h>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <cstdint>
#include <vector>

#include "derived_floor.h"
#include "forms/dialog_table.h"

namespace qdbench {
namespace {

// Counts the CPU time of all threads of the process, so a run that uses several can show more CPU
// than wall time.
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

// An unset hook has to be skipped here, since calling an empty std::function throws.
void CallIfSet(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

// The braces evaluate left to right, so the wall clock is read before the CPU clock and the CPU
// span encloses the wall span.
Times Timed(const std::function<void()>& run) {
  const double cpu = CpuSeconds();
  const auto wall = std::chrono::steady_clock::now();
  run();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), CpuSeconds() - cpu};
}

namespace {

// The key's raw bytes serve as a map key; the explicit length keeps zero bytes from cutting it
// short.
std::pair<EXTAG, std::string> KeyOf(const finale_standin::Record& record) {
  return {record.tag, std::string(reinterpret_cast<const char*>(&record.key), sizeof record.key)};
}

}  // namespace

RecordChanges::RecordChanges() {
  for (finale_standin::Record& record : finale_standin::AllRecords())
    before_.emplace(KeyOf(record), std::move(record.bytes));
}

// Can be called again after further changes: the counts start afresh and the copy in before_ stays
// untouched.
void RecordChanges::Compare() {
  changed_.clear();
  made_.clear();
  removed_.clear();
  size_t kept = 0;
  for (const finale_standin::Record& record : finale_standin::AllRecords()) {
    auto old = before_.find(KeyOf(record));
    if (old == before_.end()) {
      ++made_[record.tag];
      continue;
    }
    ++kept;
    if (old->second != record.bytes) ++changed_[record.tag];
  }
  // With every old key found again, nothing was removed and the second pass is spared. With 10
  // records before, one removed and two made, kept is 9 and the pass runs.
  if (kept == before_.size()) return;
  std::map<std::pair<EXTAG, std::string>, bool> now;
  for (const finale_standin::Record& record : finale_standin::AllRecords()) now.emplace(KeyOf(record), true);
  for (const auto& [key, bytes] : before_)
    if (now.count(key) == 0) ++removed_[key.first];
}

int RecordChanges::Written() const {
  int n = 0;
  for (const auto* counts : {&changed_, &made_, &removed_})
    for (const auto& [tag, count] : *counts) n += count;
  return n;
}

int RecordChanges::Of(const std::map<EXTAG, int>& counts, EXTAG tag) {
  auto count = counts.find(tag);
  return count == counts.end() ? 0 : count->second;
}

// Fields beyond the utility's DialogFieldCount keep what they held; within it, old text is cleared
// even where the field has no default text.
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
  // The file gives kB: "VmRSS: 20480 kB" yields 20, as stod skips the blanks and stops at the
  // unit. A field that isn't found gives 0.
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  return 0;
}

}  // namespace

Resident ResidentOf(const std::function<void()>& run) {
  malloc_trim(0);
  // The kernel restarts the peak from its quick count of the resident
  // pages, which leaves out what each processor holds back (fewer than its
  // batch: 32 pages, or twice the processors where more): the pages
  // malloc_trim just gave back may still be in it, and the peak then starts
  // up to 31 pages above the resident pages that VmRSS counts exactly, a
  // peak no run needs to reach. Two batches of fresh pages, touched here,
  // make this processor hand its count in and hold back only pages it
  // added, so that the peak starts at or below the resident pages. They stay
  // until the peak is read and are taken out of both figures.
  const long page = sysconf(_SC_PAGESIZE);
  // With 8 processors the batch is 32 pages and the scratch 64; with 64 processors they are 128
  // and 256.
  const long batch = std::max(32L, 2 * sysconf(_SC_NPROCESSORS_ONLN));
  const size_t scratchBytes = static_cast<size_t>(2 * batch * page);
  void* scratch = mmap(nullptr, scratchBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const bool held = scratch != MAP_FAILED;
  if (held) std::memset(scratch, 1, scratchBytes);
  const double scratchMiB = held ? static_cast<double>(scratchBytes) / (1024.0 * 1024.0) : 0;
  // Writing 5 resets VmHWM to the present resident size. The temporary stream closes at the end of
  // the statement, so the reset is done before the run starts.
  std::ofstream("/proc/self/clear_refs") << "5";
  Resident resident{StatusMiB("VmRSS") - scratchMiB, 0};
  run();
  resident.peakMiB = StatusMiB("VmHWM") - scratchMiB;
  if (held) munmap(scratch, scratchBytes);
  return resident;
}

// Only the last builder is remembered, so building A, B and then A again builds three times.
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
      // In the first iteration side 0 is the floor and side 1 the tool; once floorFirst flips,
      // side 0 is the tool.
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
  // Each side runs once per iteration, so these are averages per run; a ratio reads 0 when its
  // floor time is 0.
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
  // The closing hook belongs to the run the floor is derived from, whereas the setup is passed
  // separately. In the comparison below, the hook is passed on its own and stays outside the
  // timing.
  const auto run = [&] {
    tool();
    CallIfSet(around.afterEach);
  };
  setUp();
  run();
  UndoAndForget();
  const DerivedFloor floor(run, setUp);
  const std::function<void()>& besides = around.besides;
  const DerivedFloor::Besides at = around.besidesAt;
  AgainstTheFloor(state, {.floor = [&floor, &besides, at] { floor.Run(besides, at); },
                          .tool = tool,
                          .beforeEach = around.beforeEach,
                          .beforeTool = around.beforeTool,
                          .afterEach = around.afterEach});
  floor.Count(state);
}

void WithSpread(benchmark::internal::Benchmark* b) {
  // Two iterations let each side go first once per repetition, which evens out any advantage of
  // order; an odd number would favour one side.
  b->Iterations(2)
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("min", Smallest)
      ->ComputeStatistics("max", Largest);
}

}  // namespace qdbench
