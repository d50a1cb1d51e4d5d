// Closing the current document with Ctrl+W. A document with unsaved changes
// (imported through the import dialog, an undoable edit step completed on it,
// or marked by a test) is closed only after the save question "Finale": 'n'
// closes without saving, 'y', 'j' or Enter closes it as saved (nothing is
// written; the close is logged as saved), Escape keeps it open.
#include "host_window.h"
#include "standin_state.h"

#include <stdexcept>

namespace finale_standin {
namespace detail {
namespace {

void CloseLogged(DocumentId id, bool saved) {
  const Document* doc = FindDocument(id);
  if (!doc) return;  // closed meanwhile by other means
  S().closedDocuments.push_back({doc->name, saved});
  CloseDocument(id);
}

class SaveQuestion : public HostWindow {
 public:
  explicit SaveQuestion(DocumentId doc) : doc_(doc) {}

  bool OnKey(uint32_t vk, bool ctrl, bool alt) override {
    if (ctrl || alt) return false;
    switch (vk) {
      case 'N':
        Close();
        CloseLogged(doc_, false);
        return true;
      case 'Y':
      case 'J':
      case VK_RETURN:
        Close();
        CloseLogged(doc_, true);
        return true;
      case VK_ESCAPE:
        Close();
        return true;
      default:
        return false;
    }
  }

 private:
  DocumentId doc_;
};

Document& Open(DocumentId id) {
  Document* doc = FindDocument(id);
  if (!doc) throw std::logic_error("stand-in: a document that is not open");
  return *doc;
}

}  // namespace

void CloseCurrentDocumentAsked() {
  const Document& doc = Current();
  if (HasUnsavedChanges(doc.id))
    ShowHostWindowObject(u"Finale", std::make_shared<SaveQuestion>(doc.id));
  else
    CloseLogged(doc.id, false);
}

}  // namespace detail

bool HasUnsavedChanges(DocumentId id) {
  const detail::Document& doc = detail::Open(id);
  if (doc.unsavedSetByTest) return *doc.unsavedSetByTest;
  return doc.imported || !doc.journal.empty();
}

void SetUnsavedChanges(DocumentId id, bool unsaved) { detail::Open(id).unsavedSetByTest = unsaved; }

const std::vector<ClosedDocument>& ClosedDocuments() { return detail::S().closedDocuments; }

}  // namespace finale_standin
