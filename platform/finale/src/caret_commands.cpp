// FX_ParseCaretCommand_UTF16: one caret command of a raw text ('^' name
// '(' arguments ')') read into a text style.
#include "fx_impl.h"
#include "standin_state.h"

#include <cstring>
#include <optional>
#include <string>

namespace finale_standin::fx {
namespace {

bool IsLetter(WCHAR c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A whole number with an optional sign; nothing for any other text.
std::optional<int16_t> Number(const std::u16string& text) {
  size_t i = text.empty() || (text[0] != u'-' && text[0] != u'+') ? 0 : 1;
  if (i == text.size() || text.size() - i > 5) return std::nullopt;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = value * 10 + (text[i] - u'0');
  }
  if (text[0] == u'-') value = -value;
  if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(value);
}

// The font number of the name in the document's font table; the name is the
// argument up to a last comma followed by a number (the font's own value,
// not used here).
std::optional<int16_t> FontOf(const std::u16string& arguments) {
  std::u16string name = arguments;
  const size_t comma = arguments.rfind(u',');
  if (comma != std::u16string::npos && Number(arguments.substr(comma + 1))) name = arguments.substr(0, comma);
  const detail::Document* doc = detail::CurrentOrNull();
  if (!doc) return std::nullopt;
  const auto& fonts = doc->data.Fonts();
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i] == name) return static_cast<int16_t>(i);
  return std::nullopt;
}

// The effects after ^efx(name): a named effect is added to them, "plain"
// clears them; any other name leaves them.
std::optional<int16_t> EffectsAfter(const std::u16string& name, uint16_t effects) {
  if (name == u"plain") return 0;
  uint16_t bit = 0;
  if (name == u"bold") bit = kFontStyleBold;
  else if (name == u"italic") bit = kFontStyleItalic;
  else if (name == u"underline") bit = kFontStyleUnderline;
  else if (name == u"strikeout") bit = kFontStyleStrikeout;
  if (bit == 0) return std::nullopt;
  return static_cast<int16_t>(effects | bit);
}

}  // namespace

// Unknown font names and arguments that are not numbers leave the style
// alone; the command is passed over all the same. The raw-text tag and the
// version word make no difference.
const WCHAR* ParseCaretCommand_UTF16(const WCHAR* position, uint16_t* parsed, EXTAG, ETextStyle* style, EVERSION) {
  if (parsed) *parsed = 0;
  if (!position || *position != u'^') return position;
  const WCHAR* p = position + 1;
  std::u16string name;
  while (IsLetter(*p)) name.push_back(*p++);
  if (name.empty() || *p != u'(') return position;
  std::u16string arguments;
  for (++p; *p != u')'; ++p) {
    if (*p == 0) return position;
    arguments.push_back(*p);
  }
  const WCHAR* after = p + 1;
  if (!style) return after;
  std::optional<int16_t> value;
  int16_t* field = nullptr;
  if (name == u"font" || name == u"fontMus" || name == u"fontTxt") {
    value = FontOf(arguments);
    field = &style->font;
  } else if (name == u"size") {
    value = Number(arguments);
    field = &style->size;
  } else if (name == u"nfx") {
    value = Number(arguments);
    field = reinterpret_cast<int16_t*>(&style->effects);
  } else if (name == u"efx") {
    value = EffectsAfter(arguments, style->effects);
    field = reinterpret_cast<int16_t*>(&style->effects);
  }
  if (field && value) {
    std::memcpy(field, &*value, sizeof *value);
    if (parsed) *parsed = 1;
  }
  return after;
}

}  // namespace finale_standin::fx
