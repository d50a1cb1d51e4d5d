// Finale's print dialog (Ctrl+P in the main window with a document open):
// Alt+L moves to the page choice, where each Down arrow chooses the next of
// all / left / right pages; Alt+1 and Alt+2 choose one or two pages per sheet;
// Enter prints the document (a print job in the log) and closes; Escape closes.
#include "host_window.h"
#include "standin_state.h"

#include <algorithm>

namespace finale_standin {
namespace detail {
namespace {

constexpr int kAllPages = 0;
constexpr int kLastPageChoice = 2;  // right pages

const char16_t* PrintTitle(Language language) {
  switch (language) {
    case Language::German:
      return u"Drucken";
    case Language::Italian:
      return u"Stampa la partitura";
    case Language::French:
      return u"Imprimer la partition";
    case Language::English:
      break;
  }
  return u"Print";
}

class PrintDialog : public HostWindow {
 public:
  explicit PrintDialog(DocumentId doc) : doc_(doc) {}

  bool OnKey(uint32_t vk, bool ctrl, bool alt) override {
    if (ctrl) return false;
    if (alt) return OnAccelerator(vk);
    switch (vk) {
      case VK_DOWN:
        if (!inPageChoice_) return false;
        pages_ = std::min(pages_ + 1, kLastPageChoice);
        return true;
      case VK_UP:
        if (!inPageChoice_) return false;
        pages_ = std::max(pages_ - 1, kAllPages);
        return true;
      case VK_RETURN:
        Print();
        Close();
        return true;
      case VK_ESCAPE:
        Close();
        return true;
      default:
        return false;
    }
  }

 private:
  bool OnAccelerator(uint32_t vk) {
    switch (vk) {
      case 'L':
        inPageChoice_ = true;
        return true;
      case '1':
      case '2':
        twoUp_ = vk == '2';
        inPageChoice_ = false;
        return true;
      default:
        return false;
    }
  }

  void Print() {
    const Document* doc = FindDocument(doc_);
    S().printJobs.push_back({doc ? doc->name : std::u16string(), pages_, twoUp_});
  }

  DocumentId doc_;
  int pages_ = kAllPages;
  bool twoUp_ = false;
  bool inPageChoice_ = false;
};

}  // namespace

void ShowPrintDialog() {
  ShowHostWindowObject(PrintTitle(MenuLanguage()), std::make_shared<PrintDialog>(Current().id));
}

}  // namespace detail

const std::vector<PrintJob>& PrintJobs() { return detail::S().printJobs; }

}  // namespace finale_standin
