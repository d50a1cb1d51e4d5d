/*
 * Holds what both batches need around their own steps: joining a path, starting and ending a
 * batch, and opening a document. BeginBatch and EndBatch form a pair: the first saves and clears
 * enableassignments and starts the frame's timer, the second undoes both.
 */
#include "tools/io/batch_steps.h"

#include <finale_plugin.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/frame_links.h"
#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/plugin_state.h"
#include "tools/io/batch_state.h"

namespace {
constexpr size_t kMaxPathChars = 259;  // a path spec holds this many and the terminator
}  // namespace

AnsiString BatchFilePath(const AnsiString& folder, const AnsiString& name) {
  std::string path = std::string(folder.c_str()) + "\\" + name.c_str();
  // The search starts behind a network path's pair, so "\\server\share\" and "a.mus" give
  // "\\server\share\a.mus".
  const size_t keep = path.rfind("\\\\", 0) == 0 ? 2 : 0;  // a network path's leading pair stays
  for (size_t at = path.find("\\\\", keep); at != std::string::npos; at = path.find("\\\\", keep))
    path.erase(at, 1);
  return AnsiString(path.c_str());
}

void StopBatchTimer() {
  if (Runs.FrameTimer != nullptr) Runs.FrameTimer->SetEnabled(false);
}

void ResumeBatchTimer() {
  if (Runs.FrameTimer != nullptr) Runs.FrameTimer->SetEnabled(true);
}

void BeginBatch(TMiscKernel*& running, TMiscKernel& kernel) {
  TBatchRun& batch = BatchOf(kernel);
  // Must be read before the next line clears it, since EndBatch restores this value.
  batch.SavedAssignments = Plugin.enableassignments;
  Plugin.enableassignments = false;
  running = &kernel;
  batch.BatchIndex = 0;
  batch.PrintedCount = 0;
  batch.SavedCount = 0;
  if (Runs.FrameTimer != nullptr) {
    // A batch save changes the interval, so each batch sets it anew.
    Runs.FrameTimer->SetInterval(kTimerStartMs);
    Runs.FrameTimer->SetEnabled(true);
  }
}

void EndBatch(TMiscKernel*& running, TMiscKernel& kernel) {
  StopBatchTimer();
  if (running == &kernel) running = nullptr;
  Plugin.enableassignments = BatchOf(kernel).SavedAssignments;
}

void ReportNotLoaded() {
  _AlertMessage(0, "A document could not be loaded.", "Ein Dokument konnte nicht geladen werden.", 0, 0);
}

bool OpenDocumentWide(const AnsiString& path) {
  const std::u16string wide = UnicodeString(path).u16();
  // Too long a path is refused like a failed open, since it would overrun the spec.
  if (wide.size() > kMaxPathChars) return false;
  FinPathSpec25 spec{};
  std::copy(wide.begin(), wide.end(), spec.path);
  return FX_OpenDocument(&spec, 0, 0, 0, 0, 1, kVersionCurrent) != 0;
}

bool OpenDocumentNarrow(const AnsiString& path) {
  if (static_cast<size_t>(path.Length()) > kMaxPathChars) return false;
  FinPathSpec spec{};
  // Copies no terminator; the zeroed spec supplies it.
  std::memcpy(spec.path, path.c_str(), static_cast<size_t>(path.Length()));
  return FX_OpenDocument(&spec, 0, 0, 0, 0, 1, kVersion2004) != 0;
}
