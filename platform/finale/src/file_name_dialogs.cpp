// Finale's two dialogs that take a typed file name: "Open" (File > Import >
// MusicXML) and "Save As Audio File" (File > Export > Audio). Typed characters
// collect the name, Backspace takes the last one back, Escape closes without
// doing anything, Enter acts on the name and closes.
#include "host_window.h"
#include "standin_state.h"

#include <algorithm>

namespace finale_standin {
namespace detail {
namespace {

constexpr char16_t kBackspaceCharacter = 0x08;
constexpr char16_t kFirstPrintable = 0x20;

class FileNameDialog : public HostWindow {
 public:
  bool OnKey(uint32_t vk, bool ctrl, bool alt) override {
    if (ctrl || alt) return false;
    if (vk == VK_ESCAPE) {
      Close();
      return true;
    }
    if (vk != VK_RETURN) return vk == VK_BACK || CharacterKey(vk);
    const std::u16string name = typed_;
    Close();
    Act(name);
    return true;
  }

  void OnCharacter(char16_t ch) override {
    if (ch == kBackspaceCharacter) {
      if (!typed_.empty()) typed_.pop_back();
    } else if (ch >= kFirstPrintable) {
      typed_.push_back(ch);
    }
  }

 protected:
  // Runs after the dialog closed.
  virtual void Act(const std::u16string& name) = 0;

 private:
  // Keys that type a character into the name field (their WM_CHAR follows).
  static bool CharacterKey(uint32_t vk) {
    constexpr uint32_t kFirstNumpadKey = 0x60;
    constexpr uint32_t kLastNumpadKey = 0x6F;
    return vk == VK_SPACE || (vk >= '0' && vk <= 'Z') || (vk >= kFirstNumpadKey && vk <= kLastNumpadKey) ||
           vk >= VK_OEM_1;
  }

  std::u16string typed_;
};

// The opened document counts as changed: an import is never saved.
class ImportDialog : public FileNameDialog {
 protected:
  void Act(const std::u16string& path) override {
    if (OpenDocumentThroughOpener(path)) {
      Current().imported = true;
    } else {
      ShowHostWindowObject(u"Finale", std::make_shared<MessageWindow>());
    }
  }
};

class ReplaceQuestion : public HostWindow {
 public:
  ReplaceQuestion(std::u16string document, std::u16string fileName)
      : document_(std::move(document)), fileName_(std::move(fileName)) {}

  bool OnKey(uint32_t vk, bool ctrl, bool alt) override {
    if (ctrl || alt) return false;
    switch (vk) {
      case 'Y':
      case 'J':
        S().audioFiles.push_back({document_, fileName_, true});
        Close();
        return true;
      case 'N':
      case VK_ESCAPE:
        Close();
        return true;
      default:
        return false;
    }
  }

 private:
  std::u16string document_;
  std::u16string fileName_;
};

class AudioDialog : public FileNameDialog {
 public:
  explicit AudioDialog(std::u16string document) : document_(std::move(document)) {}

 protected:
  void Act(const std::u16string& fileName) override {
    const auto& files = S().audioFiles;
    const bool savedBefore = std::any_of(files.begin(), files.end(), [&](const AudioFile& f) {
      return CaseFolded(f.fileName) == CaseFolded(fileName);
    });
    if (savedBefore)
      ShowHostWindowObject(u"Finale", std::make_shared<ReplaceQuestion>(document_, fileName));
    else
      S().audioFiles.push_back({document_, fileName, false});
  }

 private:
  static std::u16string CaseFolded(std::u16string text) {
    for (char16_t& c : text)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
  }

  std::u16string document_;
};

}  // namespace

void ShowImportDialog() { ShowHostWindowObject(u"Open", std::make_shared<ImportDialog>()); }

void ShowAudioDialog() { ShowHostWindowObject(u"Save As Audio File", std::make_shared<AudioDialog>(Current().name)); }

}  // namespace detail

const std::vector<AudioFile>& AudioFiles() { return detail::S().audioFiles; }

}  // namespace finale_standin
