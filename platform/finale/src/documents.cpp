// Open documents and the current one.
#include "font_table.h"
#include "host_window.h"
#include "standin_state.h"

#include <algorithm>
#include <stdexcept>

namespace finale_standin {
namespace detail {

// Searches the list in order; the pointer stays good while other documents open or close, as the
// list holds owning pointers, until this one is erased.
Document* FindDocument(DocumentId id) {
  for (auto& doc : S().documents)
    if (doc->id == id) return doc.get();
  return nullptr;
}

// Sets the ID and the pointer together. The pointer comes from the list, so the document must be
// in it already: an ID not found there would leave a current ID with a null pointer.
void SetCurrent(std::optional<DocumentId> id) {
  S().current = id;
  S().currentDocument = id ? FindDocument(*id) : nullptr;
}

Document& Current() {
  Document* doc = CurrentOrNull();
  if (!doc) throw std::logic_error("stand-in: no document is open");
  return *doc;
}

}  // namespace detail

using namespace detail;

DocumentId NewDocument(const std::u16string& name) {
  auto doc = std::make_unique<Document>();
  doc->id = S().nextDocumentId++;
  doc->name = name;
  std::vector<std::u16string> fonts;
  for (const FontRow& row : DefaultFontTable()) fonts.emplace_back(row.name);
  doc->data.SetFonts(std::move(fonts));
  // Read before the move below leaves `doc` null.
  const DocumentId id = doc->id;
  S().documents.push_back(std::move(doc));
  SetCurrent(id);
  UpdateMainWindowTitle();
  return id;
}

void CloseDocument(DocumentId id) {
  auto& docs = S().documents;
  auto it = std::find_if(docs.begin(), docs.end(), [id](const auto& d) { return d->id == id; });
  if (it == docs.end()) throw std::logic_error("stand-in: CloseDocument of a document that is not open");
  // DestroyWindow sends its messages before it returns, so the document is still in the list while
  // they run.
  if ((*it)->window && IsWindow((*it)->window)) DestroyWindow((*it)->window);
  docs.erase(it);
  // Erasing the current document would leave its pointer dangling. The last in the list takes
  // over: of 1, 2, 3 with 3 current, closing 3 makes 2 current, closing 1 changes nothing.
  if (S().current == id) SetCurrent(docs.empty() ? std::nullopt : std::optional<DocumentId>(docs.back()->id));
  UpdateMainWindowTitle();
}

std::vector<DocumentId> Documents() {
  std::vector<DocumentId> ids;
  for (const auto& doc : S().documents) ids.push_back(doc->id);
  return ids;
}

std::optional<DocumentId> CurrentDocument() { return S().current; }

void SetCurrentDocument(DocumentId id) {
  if (!FindDocument(id)) throw std::logic_error("stand-in: SetCurrentDocument of a document that is not open");
  SetCurrent(id);
  UpdateMainWindowTitle();
}

std::u16string DocumentName(DocumentId id) {
  Document* doc = FindDocument(id);
  if (!doc) throw std::logic_error("stand-in: DocumentName of a document that is not open");
  return doc->name;
}

void SetDocumentOpener(std::function<bool(const std::u16string&)> opener) { S().opener = std::move(opener); }

std::vector<std::u16string> OpenDocumentRequests() { return S().openRequests; }

namespace detail {

bool OpenDocumentThroughOpener(const std::u16string& path) {
  // Kept before the opener runs, so a refused request is listed too.
  S().openRequests.push_back(path);
  // Without an opener the answer is false; calling an empty std::function would throw.
  return S().opener && S().opener(path);
}

}  // namespace detail

}  // namespace finale_standin
