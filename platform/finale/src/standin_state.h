// The Finale stand-in's process-wide state: open documents, frames, logs.
#pragma once

#include "document_changes.h"
#include "document_data.h"

#include <finale_standin.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace finale_standin::detail {

// What FX_GetEntryMetrics works out from a document's layout records (the
// measures' left x, the staves' heights and clefs), kept while those records
// stay as they were (entry_metrics.cpp).
struct MetricsLayout;

struct JournalStep {
  std::u16string title;
  // What the step changed, as it was before it (after it, once undone); null
  // when it changed nothing.
  std::unique_ptr<DocumentChanges> changes;
};

struct Document {
  DocumentId id = 0;
  std::u16string name;
  DocumentData data;
  EREGION selection{};
  std::array<bool, 4> shownLayers{true, true, true, true};
  bool pageView = false;
  int16_t currentPage = 1;
  int16_t shownStaffList = 0;                 // the staff set shown; 0 = all staves
  int16_t partID = 0;                         // the linked part shown; 0 = the score
  int32_t metricsScale = 10000;               // the scale FX_GetEntryMetrics reports (1/10000)
  uint32_t entryMetricsFlags = 0;             // the flag word FX_GetEntryMetrics reports
  std::set<int16_t> stavesHiddenInPageView;   // FX_GetEntryMetrics fails for them
  std::shared_ptr<MetricsLayout> metricsLayout;  // made on the first FX_GetEntryMetrics
  std::vector<JournalStep> journal;
  size_t done = 0;  // journal[0 .. done) are done, the rest undone
  HWND window = nullptr;
  bool imported = false;                    // opened through the import dialog
  std::optional<bool> unsavedSetByTest;     // overrides the rule of HasUnsavedChanges
};

struct OpenBlock {
  std::u16string title;
  bool finalesOwn = false;  // Finale's own edit (OwnEdit), not logged among the plug-in's blocks
  DocumentId doc = 0;
  bool journaled = false;  // an outermost block over a document
  size_t doneAtOpen = 0;   // the document's done steps when it opened
  std::unique_ptr<DocumentChanges> changes;  // what it changed so far, when journaled
};

// A frame handed out by FX_LoadTGF. The header is the first member, so the
// frame pointer is the box's address.
struct FrameBox {
  EXTGF2005a header{};
  std::vector<EXENTRY> entries;
  DocumentId doc = 0;
  // The entries FX_DeleteEXENTRY took out of the copy, by number, as they
  // were then: their flags decide which details leave with them at the save.
  std::map<int32_t, EXENTRY> deleted;
};

// One of Finale's own top-level windows (host_window.h).
class HostWindow;
// Notes what a run reads and writes while a recording is on (run_recording.h).
class RunRecorder;

struct MassEditBox {
  size_t logIndex = 0;
};

struct State {
  std::vector<std::unique_ptr<Document>> documents;
  std::optional<DocumentId> current;
  // The current document itself, kept with `current` (SetCurrent): every
  // call of Finale's asks for it, so it is not searched for each time.
  Document* currentDocument = nullptr;
  DocumentId nextDocumentId = 1;
  std::function<bool(const std::u16string&)> opener;
  std::vector<std::u16string> openRequests;

  // The open frames by the pointer handed out. Hashed: finding or dropping one
  // costs the same however many a plug-in holds open at once.
  std::unordered_map<const EXTGF2005a*, std::unique_ptr<FrameBox>> frames;
  int failFrameLoadIn = 0;  // FX_LoadTGF calls until the one that fails; 0 = none

  std::vector<OpenBlock> openBlocks;
  std::vector<EditBlock> completedBlocks;

  bool progressBarAvailable = true;
  int cancelAtProgressCall = 0;
  std::vector<MassEdit> massEdits;
  std::map<const void*, std::unique_ptr<MassEditBox>> massEditHandles;

  std::deque<int> alertAnswers;
  std::vector<Alert> alerts;

  std::vector<RedrawRequest> redraws;
  std::vector<ScrollRequest> scrolls;
  std::vector<PlaybackRequest> playbacks;
  std::vector<LayoutRequest> layouts;
  std::vector<ReducedFrame> reducedFrames;
  std::vector<RebarCall> rebarCalls;
  LayoutGeometry layoutGeometry;
  bool layoutStale = false;
  int layoutUpdates = 0;
  std::vector<int32_t> executedMenuItems;
  std::vector<UINT> mainWindowCommands;
  std::vector<uint32_t> mainWindowKeys;

  std::optional<uint32_t> hostVersion;  // the version word the plug-in was started with
  std::map<HWND, std::shared_ptr<HostWindow>> hostWindows;
  std::vector<HWND> hostWindowOrder;  // open host windows, oldest first
  std::map<HWND, std::vector<uint32_t>> hostWindowKeys;
  std::optional<std::vector<uint8_t>> menuWalk;  // keys after F10 while a walk is open
  std::vector<std::vector<uint8_t>> menuWalks;
  std::vector<PrintJob> printJobs;
  std::vector<AudioFile> audioFiles;
  std::vector<ClosedDocument> closedDocuments;

  // The recording of a run's reads and writes; null (the default) when off.
  std::shared_ptr<RunRecorder> recording;
};

// Asked on every call of Finale's functions: inline, one state for the
// whole library.
inline State& S() {
  static State state;
  return state;
}
Document* FindDocument(DocumentId id);
// The current document, or null when none is open.
inline Document* CurrentOrNull() { return S().currentDocument; }
// Makes the open document `id` (or none) the current one.
void SetCurrent(std::optional<DocumentId> id);
// The current document; throws std::logic_error when none is open.
Document& Current();

// One of Finale's own edits of the current document (clearing or pasting
// music by keys), for as long as the object lives: an edit block with that
// title, journaled by the same rule as the plug-in's blocks (within an open
// block it is part of that block, else a step of its own), but not logged
// in CompletedEditBlocks(), which lists the plug-in's.
class OwnEdit {
 public:
  explicit OwnEdit(std::u16string title);
  ~OwnEdit();
  OwnEdit(const OwnEdit&) = delete;
  OwnEdit& operator=(const OwnEdit&) = delete;
};

// Implemented with the main window: brings its title up to date.
void UpdateMainWindowTitle();
// Implemented with the plug-in host: forgets the plug-in without calling it.
void ForgetPlugin();
// Implemented with the main window: destroys it (Reset).
void ForgetMainWindow();
// Implemented with the main window: the menu language.
Language MenuLanguage();
// Implemented with the key reactions: what Finale does with a key that reaches
// its main window; false when it does not react to it.
bool ReactToMainWindowKey(UINT message, uint32_t vk);
// Implemented with the publication table.
void PublishFunctions();
// Implemented with the layout update: lays the current document's measures out
// into systems and pages on the state's geometry.
void ComputeLayout();

}  // namespace finale_standin::detail
