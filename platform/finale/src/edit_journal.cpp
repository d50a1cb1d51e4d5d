// Edit blocks: FX_StartFinaleEdit, FX_StartFinaleEdit_UTF16, FX_EndFinaleEdit,
// and Finale's own edits by keys (OwnEdit). An outermost block over a
// document is one undo step: while it is open, the document hands the step
// every piece it changes, as it was before its first change; undo and redo
// swap those pieces with the document's. A block that changed nothing
// leaves no step.
#include "entry_shapes.h"
#include "fx_impl.h"
#include "standin_state.h"

#include <win_standin.h>

#include <stdexcept>

namespace finale_standin {
namespace {

FXBOOL BeginBlock(std::u16string title, bool finalesOwn) {
  auto& s = detail::S();
  detail::OpenBlock block;
  block.title = std::move(title);
  block.finalesOwn = finalesOwn;
  if (detail::Document* doc = detail::CurrentOrNull(); doc && s.openBlocks.empty()) {
    block.doc = doc->id;
    block.journaled = true;
    block.doneAtOpen = doc->done;
    block.changes = std::make_unique<detail::DocumentChanges>();
    doc->data.RecordChangesInto(block.changes.get());
  }
  s.openBlocks.push_back(std::move(block));
  return 1;
}

// Closes the innermost block; false when none is open. Blocks the plug-in
// opened are logged.
bool CloseBlock() {
  auto& s = detail::S();
  if (s.openBlocks.empty()) return false;
  detail::OpenBlock block = std::move(s.openBlocks.back());
  s.openBlocks.pop_back();
  if (!block.finalesOwn) s.completedBlocks.push_back({block.title, static_cast<int>(s.openBlocks.size())});
  if (!block.journaled) return true;
  detail::Document* doc = detail::FindDocument(block.doc);
  if (!doc) return true;
  // The edit ends: the shapes of the entries it took away go with them.
  detail::EraseShapesOfEntriesGone(doc->data);
  doc->data.RecordChangesInto(nullptr);
  block.changes->DropUnchanged(doc->data);
  // Nothing to undo: no step, and the steps undone before stay ready for
  // redo. A block in which an undo or redo moved the journal is a step
  // whatever it left: the undone steps it passed go.
  if (!block.changes->ChangesDocument() && doc->done == block.doneAtOpen) return true;
  doc->journal.resize(doc->done);  // a new step drops what was undone
  doc->journal.push_back({block.title, std::move(block.changes)});
  doc->done = doc->journal.size();
  return true;
}

std::u16string TitleUpTo(const WCHAR* title) {
  std::u16string text;
  for (; title && *title; ++title) text.push_back(*title);
  return text;
}

}  // namespace

namespace fx {

FXBOOL StartFinaleEdit(const char* title, EVERSION) {
  return BeginBlock(win_standin::Widen(title ? title : ""), false);
}

FXBOOL StartFinaleEdit_UTF16(const WCHAR* title, EVERSION) { return BeginBlock(TitleUpTo(title), false); }

// Closing with no block open fails.
FXBOOL EndFinaleEdit(EVERSION) { return CloseBlock() ? 1 : 0; }

}  // namespace fx

namespace detail {

OwnEdit::OwnEdit(std::u16string title) { BeginBlock(std::move(title), true); }

OwnEdit::~OwnEdit() { CloseBlock(); }

}  // namespace detail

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
  doc->data.shapeNumbersFreed.Clear();
  return true;
}

bool Redo() {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || doc->done == doc->journal.size()) return false;
  if (auto& changes = doc->journal[doc->done].changes) changes->SwapWith(doc->data);
  doc->data.shapeNumbersFreed.Clear();
  ++doc->done;
  return true;
}

}  // namespace finale_standin
