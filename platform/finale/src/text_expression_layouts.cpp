// A text expression definition is stored once, in its current (2012) layout;
// the 2004 layout shares its offsets. The oldest layout's fixed words are a
// view of the stored bytes (record_layouts.cpp); its inline 8-bit text is the
// text of the definition's text block without the font, size and style
// commands it begins with (the oldest layout keeps those in its words 0 and
// 1, which a text block beginning with a font command gives), read and
// written here.
#include "text_expression_layouts.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "fx_impl.h"
#include "standin_state.h"

namespace finale_standin::detail {
namespace {

constexpr uint16_t kExpressionKind = 0x7870;  // raw texts 'txxp'
constexpr int kRawUnits = 4096;
constexpr size_t kStoredStyle = 2;        // style word of the stored definition
constexpr size_t kStoredFontAndSize = 14;  // font number low byte, size high byte
constexpr int kBitsPerByte = 8;
constexpr uint16_t kLowByte = 0xFF;
constexpr size_t kOldFixedWords = 4;        // words 0 and 1 of the oldest layout

EXTAG RawTag(uint16_t kind) { return MakeExtag('t', 'x', 0, 0) | kind; }

EDataID Key(uint16_t cmper) {
  EDataID key{};
  key.other.cmper = cmper;
  return key;
}

int16_t Word(RecordBytes bytes, size_t offset) {
  int16_t v = 0;
  if (offset + 2 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 2);
  return v;
}

bool LoadBlock(int16_t number, EDTTextBlock2004& block) {
  EDataID key = Key(static_cast<uint16_t>(number));
  uint32_t size = sizeof block;
  return number != 0 && fx::LoadEData(kTagTextBlock, &key, &block, &size, kVersionCurrent) != 0;
}

std::u16string BlockText(int16_t number) {
  EDTTextBlock2004 block{};
  if (!LoadBlock(number, block)) return {};
  std::vector<char16_t> units(kRawUnits, 0);
  EDataID key = Key(static_cast<uint16_t>(block.rawText));
  uint32_t size = (kRawUnits - 1) * 2;
  if (fx::LoadEData(RawTag(block.rawTextKind), &key, units.data(), &size, kVersionCurrent) == 0) return {};
  return std::u16string(units.data());
}

std::string ToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(0, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(0, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The length of the run of font, size and style commands ("^font(...)",
// "^fontMus(...)", "^fontTxt(...)", "^size(...)", "^nfx(...)") at the start.
size_t LeadingCommandsLength(const std::u16string& text) {
  static constexpr std::u16string_view kCommands[] = {u"^font(", u"^fontMus(", u"^fontTxt(", u"^size(", u"^nfx("};
  size_t at = 0;
  for (bool found = true; found;) {
    found = false;
    for (const std::u16string_view command : kCommands) {
      if (text.compare(at, command.size(), command) != 0) continue;
      const size_t close = text.find(u')', at + command.size());
      if (close == std::u16string::npos) return at;
      at = close + 1;
      found = true;
      break;
    }
  }
  return at;
}

// The commands that give a text the stored definition's font, size and
// style, as score documents write them ("^font(Times New Roman,1)^size(12)^nfx(0)"):
// for a font of the table with a size; none otherwise.
std::u16string CommandsOf(RecordBytes stored) {
  const auto fontAndSize = static_cast<uint16_t>(Word(stored, kStoredFontAndSize));
  const int font = fontAndSize & kLowByte;
  const int size = fontAndSize >> kBitsPerByte;
  const Document* doc = CurrentOrNull();
  if (doc == nullptr || size == 0 || static_cast<size_t>(font) >= doc->data.Fonts().size()) return {};
  const auto number = [](int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  };
  return u"^font(" + doc->data.Fonts()[static_cast<size_t>(font)] + u"," + number(font) + u")^size(" + number(size) +
         u")^nfx(" + number(static_cast<uint16_t>(Word(stored, kStoredStyle))) + u")";
}

// The value of a whole number of at most five digits, or -1.
int SmallNumber(std::u16string_view text) {
  if (text.empty() || text.size() > 5) return -1;
  int value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

struct LeadingFont {
  int font = -1;   // number in the document's font table; -1: no font command
  int size = -1;   // -1: no size command
  int style = -1;  // -1: no style command
};

// The font, size and style the leading commands of a block text give: the
// font by its name in the document's table (else the number after its
// comma, when the table has it), the size and style by their numbers.
LeadingFont FontOfLeadingCommands(const std::u16string& text) {
  static constexpr std::u16string_view kFontCommands[] = {u"^font(", u"^fontMus(", u"^fontTxt("};
  LeadingFont leading;
  const Document* doc = CurrentOrNull();
  size_t at = 0;
  const size_t end = LeadingCommandsLength(text);
  while (at < end) {
    const size_t open = text.find(u'(', at);
    const size_t close = text.find(u')', open);
    const std::u16string_view command(text.data() + at, open + 1 - at);
    const std::u16string_view argument(text.data() + open + 1, close - open - 1);
    at = close + 1;
    if (command == u"^size(") {
      leading.size = SmallNumber(argument);
    } else if (command == u"^nfx(") {
      leading.style = SmallNumber(argument);
    } else if (doc != nullptr &&
               std::find(std::begin(kFontCommands), std::end(kFontCommands), command) != std::end(kFontCommands)) {
      const size_t comma = argument.rfind(u',');
      const std::u16string_view name = argument.substr(0, comma);
      const auto& fonts = doc->data.Fonts();
      const auto named = std::find(fonts.begin(), fonts.end(), name);
      const int number = comma == std::u16string_view::npos ? -1 : SmallNumber(argument.substr(comma + 1));
      if (named != fonts.end())
        leading.font = static_cast<int>(named - fonts.begin());
      else if (number >= 0 && static_cast<size_t>(number) < fonts.size())
        leading.font = number;
    }
  }
  return leading;
}

std::u16string FromAnsi(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(0, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(0, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace

void ApplyTextBlockFontWords(RecordBytes stored, std::vector<uint8_t>& view) {
  if (view.size() < kOldFixedWords) return;
  const LeadingFont leading = FontOfLeadingCommands(BlockText(Word(stored, 0)));
  if (leading.font < 0 || leading.font > kLowByte) return;
  const auto storedWord = static_cast<uint16_t>(Word(stored, kStoredFontAndSize));
  const int size = leading.size >= 0 && leading.size <= kLowByte ? leading.size : storedWord >> kBitsPerByte;
  const auto fontAndSize = static_cast<uint16_t>(leading.font | (size << kBitsPerByte));
  const auto style = leading.style >= 0 ? static_cast<uint16_t>(leading.style)
                                         : static_cast<uint16_t>(Word(stored, kStoredStyle));
  std::memcpy(view.data(), &fontAndSize, 2);
  std::memcpy(view.data() + 2, &style, 2);
}

std::string TextExpressionInlineText(RecordBytes stored) {
  const std::u16string text = BlockText(Word(stored, 0));
  return ToAnsi(text.substr(LeadingCommandsLength(text)));
}

bool StoreTextExpressionInlineText(std::vector<uint8_t>& stored, const std::string& text) {
  const std::u16string wide = CommandsOf(stored) + FromAnsi(text);
  std::vector<char16_t> units(wide.begin(), wide.end());
  units.push_back(0);
  EDTTextBlock2004 block{};
  if (LoadBlock(Word(stored, 0), block)) {
    EDataID key = Key(static_cast<uint16_t>(block.rawText));
    return fx::SaveEData(RawTag(block.rawTextKind), &key, units.data(), static_cast<uint32_t>(units.size()),
                         kVersionCurrent) != 0;
  }
  EDataID rawKey = Key(0xFFFF);
  if (fx::CreateEData(RawTag(kExpressionKind), &rawKey, units.data(), static_cast<uint32_t>(units.size()),
                      kVersionCurrent) == 0)
    return false;
  block = EDTTextBlock2004{};
  block.rawText = static_cast<int16_t>(rawKey.other.cmper);
  block.rawTextKind = kExpressionKind;
  EDataID blockKey = Key(0xFFFF);
  if (fx::CreateEData(kTagTextBlock, &blockKey, &block, sizeof block, kVersionCurrent) == 0) return false;
  const auto number = static_cast<int16_t>(blockKey.other.cmper);
  if (stored.size() < 2) stored.resize(2, 0);
  std::memcpy(stored.data(), &number, 2);
  return true;
}

}  // namespace finale_standin::detail
