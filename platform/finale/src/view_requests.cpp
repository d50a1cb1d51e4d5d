// Requests about the view and documents: FX_UpdateLayout (recorded, lays the
// document out), FX_RedrawMusic, FX_ScrollTo, FX_ExecuteMenuItem (recorded;
// a recorded run is cut at the commands that change the document),
// FX_GetCurrentWindowInfo, FX_GetWindowCount, FX_GetCurrentPartID,
// FX_OpenDocument.
#include "fx_impl.h"
#include "host_window.h"
#include "run_recording.h"
#include "standin_state.h"

#include <win_standin.h>

#include <cstring>

namespace finale_standin::fx {
namespace {

// Finale's own commands that change the document they run on: the update of
// the layout (older and newer number), the respacing of the selection, the
// note spacing of hosts before 2008 and the check of accidentals. The
// stand-in models none of their changes; a recorded run is cut there.
bool ChangesTheDocument(int32_t command) {
  constexpr int32_t kUpdateLayout = 33017;
  constexpr int32_t kUpdateLayoutNewer = 33000;
  constexpr int32_t kRespace = 12106;
  constexpr int32_t kNoteSpacing = 16028;
  constexpr int32_t kCheckAccidentals = 16021;
  switch (command) {
    case kUpdateLayout:
    case kUpdateLayoutNewer:
    case kRespace:
    case kNoteSpacing:
    case kCheckAccidentals:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Recorded; the current document's systems and pages are laid out anew unless
// a test keeps the layout stale.
FXBOOL UpdateLayout(int16_t page, int16_t argument, EVERSION) {
  detail::S().layouts.push_back({page, argument});
  if (!detail::CurrentOrNull()) return 0;
  if (!detail::S().layoutStale) detail::ComputeLayout();
  return 1;
}

void RedrawMusic(const EREGION* region, EVERSION) {
  RedrawRequest request{};
  request.hasRegion = region != nullptr;
  if (region) std::memcpy(&request.region, region, sizeof(EREGION));
  detail::S().redraws.push_back(request);
}

void ScrollTo(int16_t measure, int16_t staff, EVERSION) { detail::S().scrolls.push_back({measure, staff}); }

FXBOOL Playback(int16_t firstMeasure, int16_t lastMeasure, int16_t flags, uint16_t staffList, EVERSION) {
  if (detail::CurrentOrNull() == nullptr) return 0;
  detail::S().playbacks.push_back({firstMeasure, lastMeasure, flags, staffList});
  return 1;
}

FXBOOL ExecuteMenuItem(int32_t command, EVERSION) {
  if (detail::S().recording && ChangesTheDocument(command)) detail::RunRecorder::HandOver(detail::S().recording);
  detail::S().executedMenuItems.push_back(command);
  return 1;
}

FXBOOL GetCurrentWindowInfo(EXDocWindow25* info, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || !info) return 0;
  MainWindow();  // the document windows live inside it
  std::memset(info, 0, sizeof *info);
  info->window = doc->window;
  info->pageView = doc->pageView ? 1 : 0;
  info->currentPage = doc->pageView ? doc->currentPage : int16_t{0};
  return 1;
}

int16_t GetWindowCount(EVERSION) { return static_cast<int16_t>(detail::S().documents.size()); }

int16_t GetCurrentPartID(EVERSION) {
  const detail::Document* doc = detail::CurrentOrNull();
  return doc ? doc->partID : int16_t{0};
}

// The path (UTF-16 file spec, or 8-bit with kVersion2004) goes to the opener
// the test or host program installed; it builds the document.
FXBOOL OpenDocument(const void* pathSpec, int32_t, int32_t, int32_t, int32_t, int32_t, EVERSION ver) {
  if (!pathSpec) return 0;
  std::u16string path;
  if (ver == kVersion2004) {
    FinPathSpec spec;
    std::memcpy(&spec, pathSpec, sizeof spec);
    path = win_standin::Widen(std::string(spec.path, strnlen(spec.path, sizeof spec.path)));
  } else {
    FinPathSpec25 spec;
    std::memcpy(&spec, pathSpec, sizeof spec);
    for (size_t i = 0; i < std::size(spec.path) && spec.path[i]; ++i) path.push_back(spec.path[i]);
  }
  return detail::OpenDocumentThroughOpener(path) ? 1 : 0;
}

}  // namespace finale_standin::fx
