// Mass edits with a progress bar: FX_StartMassEdit, FX_MassEditProgress,
// FX_EndMassEdit.
#include "fx_impl.h"
#include "standin_state.h"

#include <stdexcept>

namespace finale_standin {
namespace {

// EndMassEdit erases the handle, so using it for progress or ending it twice throws here.
detail::MassEditBox& BoxOf(FXMASSEDIT handle) {
  auto it = detail::S().massEditHandles.find(handle);
  if (it == detail::S().massEditHandles.end())
    throw std::logic_error("stand-in: a mass-edit handle FX_StartMassEdit did not hand out (or already ended)");
  return *it->second;
}

}  // namespace

namespace fx {

FXMASSEDIT StartMassEdit(const EREGION*, int32_t steps, EVERSION) {
  auto& s = detail::S();
  if (!s.progressBarAvailable) return nullptr;
  // The log entry comes first: the box then takes its index, size minus one.
  s.massEdits.push_back({steps, 0, 0, false, false, false});
  auto box = std::make_unique<detail::MassEditBox>();
  box->logIndex = s.massEdits.size() - 1;
  // Taken before the move; the map then owns the box, which stays at this address.
  FXMASSEDIT handle = box.get();
  s.massEditHandles.emplace(handle, std::move(box));
  return handle;
}

// Without a bar (null handle) the job just goes on.
FXBOOL MassEditProgress(FXMASSEDIT handle, int32_t increment, int16_t, int16_t, int32_t, EVERSION) {
  if (!handle) return 1;
  auto& s = detail::S();
  // Looked up by index on each call, since a later start may grow the vector and move its
  // elements.
  MassEdit& edit = s.massEdits[BoxOf(handle).logIndex];
  ++edit.progressCalls;
  edit.progress += increment;
  // Calls count from 1 and 0 turns this off. With 3, calls one and two return 1, the third and
  // later ones 0.
  if (!edit.userCancelled && s.cancelAtProgressCall > 0 && edit.progressCalls >= s.cancelAtProgressCall)
    edit.userCancelled = true;
  return edit.userCancelled ? 0 : 1;
}

void EndMassEdit(FXMASSEDIT handle, int16_t cancelled, EVERSION) {
  if (!handle) return;
  auto& s = detail::S();
  MassEdit& edit = s.massEdits[BoxOf(handle).logIndex];
  edit.ended = true;
  edit.endedCancelled = cancelled != 0;
  // Frees the box; the log entry stays for MassEdits().
  s.massEditHandles.erase(handle);
}

}  // namespace fx

void SetProgressBarAvailable(bool available) { detail::S().progressBarAvailable = available; }
void CancelMassEditAtProgressCall(int k) { detail::S().cancelAtProgressCall = k; }
const std::vector<MassEdit>& MassEdits() { return detail::S().massEdits; }

}  // namespace finale_standin
