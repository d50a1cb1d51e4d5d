// Fonts by number and name: FX_FontNameToNum_UTF16, FX_FontNumToName_UTF16,
// FX_IsSMuFLFont.
#include "font_table.h"
#include "fx_impl.h"
#include "standin_state.h"

namespace finale_standin {
namespace fx {

// A name the document does not know yet is added at the end of its table.
int16_t FontNameToNum_UTF16(const WCHAR* name, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || !name) return 0;
  std::u16string wanted;
  for (; *name; ++name) wanted.push_back(*name);
  std::vector<std::u16string> fonts = doc->data.Fonts();
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i] == wanted) return static_cast<int16_t>(i);
  fonts.push_back(wanted);
  doc->data.SetFonts(fonts);
  return static_cast<int16_t>(fonts.size() - 1);
}

// Fails for an unknown number and when the name does not fit.
FXBOOL FontNumToName_UTF16(int16_t font, WCHAR* buffer, int32_t capacityUnits, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || !buffer || font < 0 || static_cast<size_t>(font) >= doc->data.Fonts().size()) return 0;
  const std::u16string& name = doc->data.Fonts()[static_cast<size_t>(font)];
  if (capacityUnits <= 0 || name.size() + 1 > static_cast<size_t>(capacityUnits)) return 0;
  name.copy(buffer, name.size());
  buffer[name.size()] = u'\0';
  return 1;
}

FXBOOL IsSMuFLFont(int16_t font, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || font < 0 || static_cast<size_t>(font) >= doc->data.Fonts().size()) return 0;
  return detail::IsSmuflFontName(doc->data.Fonts()[static_cast<size_t>(font)]) ? 1 : 0;
}

}  // namespace fx

std::vector<std::u16string> FontTable() { return detail::Current().data.Fonts(); }

void SetFontTable(std::vector<std::u16string> fonts) { detail::Current().data.SetFonts(std::move(fonts)); }

}  // namespace finale_standin
