// The browser's filter over the text expression definitions: which of them
// the browser shows, and the map from its rows to the definitions.
#include <algorithm>
#include <cctype>

#include "host/fonts.h"
#include "textexpr/selection_flags.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr int kMaxEmptySize = 2;  // a definition this small counts as empty
constexpr int kBitsPerByte = 8;

std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Whether the definition counts as empty for "(empty expressions)": no text
// after its leading blanks, a size of 1 or 2 (or none), or a placeholder's text.
bool IsEmptyDefinition(const TTxtExprRec& rec) {
  const size_t firstNonBlank = rec.text.find_first_not_of(' ');
  if (firstNonBlank == std::string::npos) return true;
  if ((rec.OldWord(TTxtExprRec::kFontSizeWord) >> kBitsPerByte) <= kMaxEmptySize) return true;
  return UpperCase(rec.text).find("EMPTY:") != std::string::npos;
}

}  // namespace

void TTextExpressions::Selection(int flags, const std::string& searchText, int atLeast, int atMost) {
  visibleCount = 0;
  const std::string search = UpperCase(searchText);
  const bool searchesEmpty = search == kSearchEmptyEnglish || search == kSearchEmptyGerman;
  const int usageMode = (flags & kSelectUsageMask) / kSelectUsageUnit;
  for (size_t k = 0; k < definitions.size(); ++k) {
    TTxtExprRec& rec = *definitions[k];
    rec.visible = 0;
    rec.browserRow = 0;
  }
  for (size_t k = 0; k < definitions.size(); ++k) {
    TTxtExprRec& rec = *definitions[k];
    bool visible = (flags & kSelectTextual) != 0 && (flags & kSelectMusical) != 0;
    if (!visible) {
      char name[kFontNameBufferSize] = {};
      FX_FontNumToName(static_cast<int16_t>(rec.OldWord(TTxtExprRec::kFontSizeWord) & 0xFF), name);
      const bool music = sortTables.isMusicFont(name);
      visible = ((flags & kSelectTextual) != 0 && !music) || ((flags & kSelectMusical) != 0 && music);
    }
    if ((flags & kSelectPlayback) != 0 && (rec.Flags() & 0xFF) == 0) visible = false;
    if ((flags & kSelectMetatools) != 0 && rec.metatoolKey == 0) visible = false;
    if ((flags & kSelectSearch) != 0) {
      if (searchesEmpty)
        visible = visible && IsEmptyDefinition(rec);
      else if (search.empty() || UpperCase(rec.text).find(search) == std::string::npos)
        visible = false;
    }
    switch (usageMode) {
      case kUsageAtMost: visible = visible && rec.usage >= 1 && rec.usage <= atMost; break;
      case kUsageAtLeast: visible = visible && rec.usage >= atLeast; break;
      case kUsageUnused: visible = visible && rec.usage == 0; break;
      case kUsageUsed: visible = visible && rec.usage >= 1; break;
      default: break;
    }
    if (!visible) continue;
    rec.visible = 1;
    definitions[static_cast<size_t>(visibleCount)]->browserRow = static_cast<int16_t>(k + 1);
    ++visibleCount;
  }
}
