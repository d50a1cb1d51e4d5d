// Edit blocks: FX_StartFinaleEdit, FX_StartFinaleEdit_UTF16, FX_EndFinaleEdit.
// An outermost block over a document is one undo step: while it is open, the
// document hands the step every piece it changes, as it was before its first
// change; undo and redo swap those pieces with the document's.
#include "fx_impl.h"
#include "standin_state.h"

#include <win_standin.h>

#include <stdexcept>

namespace finale_standin {
namespace {

FXBOOL OpenBlock(std::u16string title) {
  auto& s = detail::S();
  detail::OpenBlock block;
  block.title = std::move(title);
  if (detail::Document* doc = detail::CurrentOrNull(); doc && s.openBlocks.empty()) {
    block.doc = doc->id;
    block.journaled = true;
    block.changes = std::make_unique<detail::DocumentChanges>();
    doc->data.RecordChangesInto(block.changes.get());
  }
  s.openBlocks.push_back(std::move(block));
  return 1;
}

std::u16string TitleUpTo(const WCHAR* title) {
  std::u16string text;
  for (; title && *title; ++title) text.push_back(*title);
  return text;
}

}  // namespace

namespace fx {

FXBOOL StartFinaleEdit(const char* title, EVERSION) { return OpenBlock(win_standin::Widen(title ? title : "")); }

FXBOOL StartFinaleEdit_UTF16(const WCHAR* title, EVERSION) { return OpenBlock(TitleUpTo(title)); }

// Closing with no block open fails.
FXBOOL EndFinaleEdit(EVERSION) {
  auto& s = detail::S();
  if (s.openBlocks.empty()) return 0;
  detail::OpenBlock block = std::move(s.openBlocks.back());
  s.openBlocks.pop_back();
  s.completedBlocks.push_back({block.title, static_cast<int>(s.openBlocks.size())});
  if (block.journaled) {
    if (detail::Document* doc = detail::FindDocument(block.doc)) {
      doc->data.RecordChangesInto(nullptr);
      if (block.changes->Empty()) block.changes.reset();
      doc->journal.resize(doc->done);  // a new step drops what was undone
      doc->journal.push_back({block.title, std::move(block.changes)});
      doc->done = doc->journal.size();
    }
  }
  return 1;
}

}  // namespace fx

const std::vector<EditBlock>& CompletedEditBlocks() { return detail::S().completedBlocks; }

int OpenEditDepth() { return static_cast<int>(detail::S().openBlocks.size()); }

std::vector<std::u16string> UndoSteps() {
  std::vector<std::u16string> titles;
  for (const auto& step : detail::Current().journal) titles.push_back(step.title);
  return titles;
}

size_t DoneUndoSteps() { return detail::Current().done; }

size_t UndoStepBytes(size_t step) {
  const auto& journal = detail::Current().journal;
  if (step >= journal.size()) throw std::logic_error("stand-in: UndoStepBytes of a step that does not exist");
  const auto& changes = journal[step].changes;
  return changes ? changes->KeptBytes() : 0;
}

bool Undo() {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || doc->done == 0) return false;
  --doc->done;
  if (auto& changes = doc->journal[doc->done].changes) changes->SwapWith(doc->data);
  return true;
}

bool Redo() {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || doc->done == doc->journal.size()) return false;
  if (auto& changes = doc->journal[doc->done].changes) changes->SwapWith(doc->data);
  ++doc->done;
  return true;
}

}  // namespace finale_standin
