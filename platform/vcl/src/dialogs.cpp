/*
 * Answers file dialogs from a queue of handlers in the shared state. Execute takes the next
 * handler, lets it fill in the dialog, and checks the resulting names against the options.
 */
#include "vcl/dialogs.h"

#include <stdexcept>

#include "vcl/sysutils.h"
#include "vcl_state.h"

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner), files_(new TStringList) {}
TOpenDialog::~TOpenDialog() { delete files_; }

bool TOpenDialog::Execute() {
  auto& s = vcl_detail::State();
  if (s.fileDialogQueue.empty()) {
    const std::string text = "file dialog nobody expected: \"" + title_.Utf8() + "\"";
    vcl_detail::AddModalFailure(text);
    throw std::runtime_error(text);
  }
  // The handler leaves the queue before it runs, so a file dialog opened inside it gets the next
  // entry.
  std::function<bool(TOpenDialog&)> handler = std::move(s.fileDialogQueue.front());
  s.fileDialogQueue.pop_front();
  files_->Clear();
  const bool ok = handler(*this);
  if (!ok) return false;
  // A handler may set either the file name or the list, and the other is filled from it. If both
  // are set, neither is changed.
  if (files_->Count() == 0 && !fileName_.IsEmpty()) files_->Add(fileName_);
  if (fileName_.IsEmpty() && files_->Count() > 0) fileName_ = files_->Strings(0);
  for (int i = 0; i < files_->Count(); ++i) {
    const UnicodeString f = files_->Strings(i);
    if (options_.Contains(ofFileMustExist) && !FileExists(f))
      throw std::logic_error("file dialog \"" + title_.Utf8() + "\" answered with a missing file: " + f.Utf8());
    const UnicodeString dir = ExtractFileDir(f);
    if (options_.Contains(ofPathMustExist) && !dir.IsEmpty() && !DirectoryExists(dir))
      throw std::logic_error("file dialog \"" + title_.Utf8() + "\" answered with a missing folder: " + dir.Utf8());
  }
  return true;
}
