/*
 * Collects what a plug-in run loads, saves, reads and writes, as running totals plus lists without
 * repeats. The totals count each call, while a set beside each list decides whether the call also
 * adds an item. The current recorder sits in the shared state from StartRecordingRun until
 * StopRecordingRun. In between, a hand-over can pass the recording so far to the receiver and
 * start an empty one, so stopping returns just the part since the last cut.
 */
#include "run_recording.h"

#include "record_layouts.h"
#include "standin_state.h"

namespace finale_standin::detail {

void RunRecorder::FrameLoaded(const EXTGF2005a& frame) {
  ++run_.frameLoads;
  // The load option is not part of the set's key: loading the same cell twice with different
  // options lists the first one and counts 2 loads.
  if (frames_.insert({frame.staff, frame.measure, frame.layer}).second)
    run_.frames.push_back(
        {frame.staffList, frame.slot, frame.staff, frame.measure, frame.layer, frame.loadOption});
}

void RunRecorder::CellSaved(const EXTGF2005a& frame) {
  ++run_.frameSaves;
  if (cells_.insert({frame.staff, frame.measure, frame.layer}).second)
    run_.savedCells.push_back({frame.staff, frame.measure, frame.layer});
}

void RunRecorder::RecordRead(EXTAG tag, const EDataID& key, EVERSION version, const void* buffer,
                             const uint32_t* size, bool missed) {
  ++run_.recordReads;
  const KeyShape shape = KeyShapeOf(tag);
  const StoreKey k = DecodeKey(shape, key);
  // `missed` belongs to the key, so a record missed first and found later is listed twice. Version
  // and size are those of the first such read.
  if (records_.insert({tag, k, missed}).second)
    run_.records.push_back({tag, EncodeKey(shape, k), version, buffer != nullptr && size != nullptr ? *size : 0, missed});
}

void RunRecorder::RecordWritten(EXTAG tag, const EDataID& key) {
  ++run_.recordWrites;
  // Writes are listed under the stored tag, unlike reads, which keep the tag they were asked with.
  const EXTAG stored = StoredTag(tag);
  const KeyShape shape = KeyShapeOf(stored);
  const StoreKey k = DecodeKey(shape, key);
  if (written_.insert({stored, k}).second) run_.writtenRecords.push_back({stored, EncodeKey(shape, k)});
}

void RunRecorder::HandOver(std::shared_ptr<RunRecorder> self) {
  // Without a receiver nothing is cut, and the whole run stays together for StopRecordingRun.
  if (!self || !self->atHandOver_) return;
  RunRecording piece = std::move(self->run_);
  // Moving leaves plain counters at their old values, hence the explicit reset. The sets are
  // emptied too, or items already seen would be missing from the next piece's lists.
  self->run_ = RunRecording{};
  self->frames_.clear();
  self->cells_.clear();
  self->records_.clear();
  self->written_.clear();
  // Nothing is recorded while the receiver looks at the document; the
  // recording is back on afterwards, also when the receiver throws.
  S().recording = nullptr;
  struct Back {
    std::shared_ptr<RunRecorder>& self;
    ~Back() { S().recording = std::move(self); }
  } back{self};
  self->atHandOver_(std::move(piece));
}

void RunRecorder::Invoked(std::shared_ptr<RunRecorder> self) {
  if (!self) return;
  const RunRecording& soFar = self->run_;
  // The totals are enough to test, because an item is listed only in a call that also raises a
  // total.
  if (soFar.frameLoads == 0 && soFar.frameSaves == 0 && soFar.recordReads == 0 && soFar.recordWrites == 0) return;
  HandOver(std::move(self));
}

}  // namespace finale_standin::detail

namespace finale_standin {

void StartRecordingRun(std::function<void(RunRecording)> atHandOver) {
  detail::S().recording = std::make_shared<detail::RunRecorder>(std::move(atHandOver));
}

RunRecording StopRecordingRun() {
  std::shared_ptr<detail::RunRecorder> recorder = std::move(detail::S().recording);
  detail::S().recording = nullptr;
  return recorder ? recorder->Take() : RunRecording{};
}

}  // namespace finale_standin
