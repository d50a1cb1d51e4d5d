// Resetting the Finale stand-in to a pristine state.
#include "music_clipboard.h"
#include "standin_state.h"

#include <win_standin.h>

namespace finale_standin {

// These accessors return references into the live state: later entries show up in them, and
// Reset() empties them, so copy a log to keep it.
const std::vector<RedrawRequest>& RedrawRequests() { return detail::S().redraws; }
const std::vector<ScrollRequest>& ScrollRequests() { return detail::S().scrolls; }
const std::vector<PlaybackRequest>& PlaybackRequests() { return detail::S().playbacks; }
const std::vector<LayoutRequest>& LayoutRequests() { return detail::S().layouts; }
const std::vector<ReducedFrame>& ReducedFrames() { return detail::S().reducedFrames; }
const std::vector<RebarCall>& RebarCalls() { return detail::S().rebarCalls; }
const std::vector<int32_t>& ExecutedMenuItems() { return detail::S().executedMenuItems; }

void Reset() {
  detail::ForgetPlugin();
  detail::ForgetMainWindow();
  detail::ForgetMusicClipboard();
  // Drops documents, frames and logs together, after the forget calls have run against the old
  // state. The language is no field of State, so it is set separately.
  detail::S() = detail::State{};
  SetLanguage(Language::English);
  detail::PublishFunctions();
  win_standin::RestoreExports();
}

}  // namespace finale_standin
