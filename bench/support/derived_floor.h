// The floor a tool's run is held against, derived from the run itself.
//
// One untimed run of the tool is recorded by the Finale stand-in
// (finale_run_recording.h): every frame it loads and every record it reads
// or looks for. The document before and after that run tells what the run
// left changed: the cells whose entries differ, the records made, changed
// and removed. The floor then does exactly this, inside one edit block and
// through the host calls a plug-in makes:
//   - every record the run read (or looked for) read once, in the order the
//     run first reached it, into a buffer of the size the run offered;
//   - every frame the run loaded loaded once and freed: those it left as
//     they were in the order it first loaded them, then those it left
//     changed in the order it first saved them, each made to hold what the
//     run left in it (the entries it deleted deleted, those it inserted
//     inserted, new ones unnumbered and those it brought from another cell
//     with their numbers, every entry written) and saved; a cell the run changed
//     without loading it (an entry moved out of it) loaded, written and
//     saved too;
//   - every record the run left changed saved in its final state, every one
//     it made created at its key, every one it removed deleted, except those
//     the frame saves already leave as the run left them (entry links, the
//     details of the entries a save removes);
//   - nothing else.
// One untimed run of the floor then checks it: `Unlike()` counts the cells
// and records it leaves otherwise than the tool's run did. The floor calls
// Finale's functions directly, as the host publishes them, not through the
// plug-in's call layer.
#pragma once

#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_run_recording.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace qdbench {

class DerivedFloor {
 public:
  // From one untimed run of the tool, which is then undone (as are the
  // untimed runs of the floor that derive and check it); `setUp` runs
  // before it, unrecorded (null: nothing).
  explicit DerivedFloor(const std::function<void()>& run, const std::function<void()>& setUp = nullptr);
  ~DerivedFloor();

  // The floor: one run of it.
  void operator()() const { Run(nullptr); }
  // The floor with the host calls `besides` makes (a second row's calls that
  // the tool's rule requires), in the same edit block after the reads and
  // frames, before the records are written; null: none.
  void Run(const std::function<void()>& besides) const;

  int FramesRead() const { return static_cast<int>(recording_.frames.size()); }
  int RecordsRead() const { return static_cast<int>(recording_.records.size()); }
  int FramesWritten() const { return static_cast<int>(cells_.size()); }
  // The entries the written frames gain (new ones, or ones brought from
  // another cell) and lose.
  int EntriesInserted() const { return inserted_; }
  int EntriesDeleted() const { return deleted_; }
  int RecordsSaved() const { return saved_; }
  int RecordsMade() const { return made_; }
  int RecordsDeleted() const { return static_cast<int>(deletions_.size()); }
  // The tool run's own calls, for comparison: frame loads and saves, record
  // reads and writes.
  const finale_standin::RunRecording& Recording() const { return recording_; }
  // The cells and records one run of the floor leaves otherwise than the
  // tool's run: 0 for a floor that does the run's work.
  int Unlike() const { return unlike_; }

  // Sets the counters frames_read, records_read, frames_written,
  // records_written (saved, made and deleted), entries_inserted,
  // entries_deleted, floor_unlike_tool, and the
  // tool run's calls: tool_frame_loads, tool_frame_saves, tool_record_reads,
  // tool_record_writes.
  void Count(benchmark::State& state) const;

 private:
  using Cell = std::tuple<int16_t, int16_t, int16_t>;  // staff, measure, layer
  // What a changed frame is made to hold: the stretches of entries to delete
  // (last first) and to insert (first first), then the entries as left,
  // packed; the count of entries before.
  struct FrameOutput {
    uint32_t countBefore = 0;
    std::vector<std::pair<int16_t, int16_t>> deletions;
    std::vector<std::pair<int16_t, int16_t>> insertions;
    std::vector<uint8_t> packed;
  };
  struct RecordOutput {
    EXTAG tag;
    EDataID key;
    bool made;
    std::vector<uint8_t> bytes;
  };
  struct RecordKey {
    EXTAG tag;
    EDataID key;
  };

  struct Host;
  void Reads() const;
  void Frames() const;
  void Records() const;

  std::unique_ptr<Host> host_;
  finale_standin::RunRecording recording_;
  // The frames the floor visits, in its order; by frame, its output in
  // cells_ (-1: none).
  std::vector<finale_standin::FrameRead> frames_;
  std::vector<int> output_;
  std::vector<FrameOutput> cells_;
  std::vector<RecordOutput> records_;
  std::vector<RecordKey> deletions_;  // last key first
  mutable std::vector<uint8_t> buffer_;  // the reads' buffer
  int inserted_ = 0;
  int deleted_ = 0;
  int saved_ = 0;
  int made_ = 0;
  int unlike_ = 0;
};

}  // namespace qdbench
