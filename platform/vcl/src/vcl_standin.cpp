/*
 * Creates the global application, screen and mouse objects and gives tests their controls over the
 * shared state: queues of handlers for expected dialogs, watchers for forms, and read access to
 * what was recorded. The state itself lives in vcl_detail::State(). Reset brings everything back
 * to a fresh start between tests, destroying the forms first and clearing the records afterwards.
 */
#include <vcl_standin.h>
#include <win_standin.h>

#include <algorithm>

#include "vcl_state.h"

namespace {

// The application object, the screen and the mouse live as long as the
// process (they are never destroyed: the Windows stand-in may be gone first).
struct Globals {
  Globals() {
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
    Mouse = new TMouse;
  }
};
// Constructing this object fills the three global pointers; static initialisers in other source
// files cannot rely on them being set yet.
const Globals gGlobals;

}  // namespace

void ResetApplicationState() {
  TApplication& a = *Application;
  a.initialized_ = false;
  a.showHint_ = true;
  a.hintPause_ = 500;
  a.hintHidePause_ = 2500;
  a.hint_ = UnicodeString();
  a.title_ = UnicodeString();
  a.handle_ = nullptr;
  a.terminateProcs_.clear();
  a.terminated_ = false;
  a.OnHint = nullptr;
}

void ForgetApplicationTerminateProcs() { Application->terminateProcs_.clear(); }

void ResetScreenState() {
  Screen->OnActiveFormChange = nullptr;
  Screen->OnActiveControlChange = nullptr;
  Screen->activeForm_ = nullptr;
  Mouse->capture_ = nullptr;
}

namespace vcl_standin {

void ForgetTerminateProcs() { ForgetApplicationTerminateProcs(); }


void Reset() {
  auto& s = vcl_detail::State();
  // Emptied before the forms go, so no pending release points to a form destroyed below and no
  // watcher hears of the teardown.
  s.releaseList.clear();
  s.formWatchers.clear();
  // Forms and components of the application, then forms nobody owns.
  Application->DestroyComponents();
  // Freeing one form can take others with it, so the list is scanned afresh after each Free. The
  // loop ends when a scan finds no ownerless form, which relies on a freed form leaving the
  // screen's list.
  for (;;) {
    TForm* orphan = nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i)->Owner() == nullptr) orphan = Screen->Forms(i);
    if (orphan == nullptr) break;
    orphan->Free();
  }
  // Handlers run by the destruction may have scheduled new releases, so the list is cleared again
  // before the hook goes.
  s.releaseList.clear();
  if (s.pumpHook >= 0) {
    win_standin::RemovePumpHook(s.pumpHook);
    s.pumpHook = -1;
  }
  // Cleared after the forms, so that whatever their destruction recorded is dropped too.
  s.modalQueue.clear();
  s.modalFailures.clear();
  s.modalCaptions.clear();
  s.fileDialogQueue.clear();
  s.shownExceptions.clear();
  s.hint = UnicodeString();
  s.hintPos = TPoint();
  ResetApplicationState();
  ResetScreenState();
  vcl_detail::ResetRuntimeState();
}

void ExpectModal(std::function<void(TForm&)> handler) { vcl_detail::State().modalQueue.push_back(std::move(handler)); }
int PendingModalCount() { return static_cast<int>(vcl_detail::State().modalQueue.size()); }
// This is the live list: ClearModalFailures and Reset empty it under the caller, who must copy
// what is to be kept.
const std::vector<std::string>& ModalFailures() { return vcl_detail::State().modalFailures; }
void ClearModalFailures() { vcl_detail::State().modalFailures.clear(); }
const std::vector<UnicodeString>& ModalCaptions() { return vcl_detail::State().modalCaptions; }

int WatchForms(FormWatcher watcher) {
  auto& s = vcl_detail::State();
  // Reset does not turn this counter back, so an id from before a Reset cannot stop a later
  // watcher.
  const int id = s.nextFormWatcher++;
  s.formWatchers.emplace(id, std::move(watcher));
  return id;
}

void StopWatchingForms(int id) { vcl_detail::State().formWatchers.erase(id); }

void ExpectFileDialog(std::function<bool(TOpenDialog&)> handler) {
  vcl_detail::State().fileDialogQueue.push_back(std::move(handler));
}
int PendingFileDialogCount() { return static_cast<int>(vcl_detail::State().fileDialogQueue.size()); }

const std::vector<UnicodeString>& ShownExceptions() { return vcl_detail::State().shownExceptions; }
const UnicodeString& ActiveHint() { return vcl_detail::State().hint; }
TPoint ActiveHintPos() { return vcl_detail::State().hintPos; }

TComponent* FindByName(TComponent* owner, const UnicodeString& name) {
  if (owner == nullptr) return nullptr;
  // A direct component wins over one nested deeper; after that each branch is searched to its end
  // before the next.
  if (TComponent* direct = owner->FindComponent(name)) return direct;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (TComponent* deep = FindByName(owner->Components(i), name)) return deep;
  return nullptr;
}

}  // namespace vcl_standin
