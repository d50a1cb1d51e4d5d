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
// A run that hands the document to one of Finale's own commands that change
// it (its layout update, respacing or note spacing: the recording is cut
// there) cannot keep what it read or wrote across the command: Finale may
// change any of it. Such a run is taken in pieces, from its start or a
// hand-over to the next hand-over or its end, and the floor does the above
// for each piece in turn: what the piece read read once, what it left
// changed (against the document as the piece found it) written once as the
// piece left it. A run without a hand-over is one piece.
// One untimed run of the floor then checks it: `Unlike()` counts the cells
// and records it leaves otherwise than the tool's run did, at the end of
// every piece. The floor calls Finale's functions directly, as the host
// publishes them, not through the plug-in's call layer.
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
  // Where a second row's calls go in the floor's last piece.
  enum class Besides {
    BeforeRecords,  // after the reads and frames, before the records are written:
                    // what a tool asks while it reads (metrics, keys, progress)
    Last,           // after everything is written: what the rule asks of Finale
                    // once the tool's writes are in (a layout update)
  };
  // The floor with the host calls `besides` makes (a second row's calls that
  // the tool's rule requires), in the same edit block, where `at` puts them;
  // null: none.
  void Run(const std::function<void()>& besides, Besides at = Besides::BeforeRecords) const;

  // Summed over the pieces.
  int FramesRead() const;
  int RecordsRead() const;
  int FramesWritten() const;
  // The entries the written frames gain (new ones, or ones brought from
  // another cell) and lose.
  int EntriesInserted() const;
  int EntriesDeleted() const;
  int RecordsSaved() const;
  int RecordsMade() const;
  int RecordsDeleted() const;
  // The pieces the run was cut into at its hand-overs to Finale (1: none).
  int Pieces() const { return static_cast<int>(pieces_.size()); }
  // The tool run's own calls, for comparison, by piece: frame loads and
  // saves, record reads and writes.
  const finale_standin::RunRecording& Recording(int piece) const {
    return pieces_.at(static_cast<size_t>(piece)).recording;
  }
  // The cells and records one run of the floor leaves otherwise than the
  // tool's run (at the end of each piece): 0 for a floor that does the run's
  // work.
  int Unlike() const { return unlike_; }

  // Sets the counters frames_read, records_read, frames_written,
  // records_written (saved, made and deleted), entries_inserted,
  // entries_deleted, floor_unlike_tool, and the
  // tool run's calls: tool_frame_loads, tool_frame_saves, tool_record_reads,
  // tool_record_writes; floor_pieces when the run was cut.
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

  // One piece of the run and what the floor does for it.
  struct Piece {
    finale_standin::RunRecording recording;
    // The frames the floor visits, in its order; by frame, its output in
    // cells (-1: none).
    std::vector<finale_standin::FrameRead> frames;
    std::vector<int> output;
    std::vector<FrameOutput> cells;
    std::vector<RecordOutput> records;
    std::vector<RecordKey> deletions;  // last key first
    // Those written before the frames: the tuplets of entries the piece
    // found and kept, by which Finale times the entries of a frame it stores.
    std::vector<RecordOutput> timingRecords;
    std::vector<RecordKey> timingDeletions;
    int inserted = 0;
    int deleted = 0;
  };
  struct Host;
  struct Document;
  // The piece recorded, against the document as it found it (`at`); the
  // document it leaves goes to the end of `ends`.
  void Derive(finale_standin::RunRecording recording, const Document& at, std::vector<Document>& ends);
  void Reads(const Piece& piece) const;
  void Frames(const Piece& piece) const;
  void Records(const std::vector<RecordOutput>& records, const std::vector<RecordKey>& deletions) const;
  // The pieces in one edit block, `afterPiece` (if set) after each one.
  void RunPieces(const std::function<void()>& besides, Besides at, const std::function<void(size_t)>& afterPiece) const;

  std::unique_ptr<Host> host_;
  std::vector<Piece> pieces_;
  mutable std::vector<uint8_t> buffer_;  // the reads' buffer
  int unlike_ = 0;
};

}  // namespace qdbench
