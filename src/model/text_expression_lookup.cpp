/*
 * Works straight on the open document and keeps no list of its own between calls. A definition
 * names a text block and the block names a raw text, so a search follows these links downward for
 * one number after another. Creation runs the other way, raw text first, then block, then
 * definition, because each record stores the number Finale gave the one before it.
 * CreateTextExpression tidies its text and tries the search first, so new records are made only
 * when nothing matches.
 */
#include "model/text_expression_lookup.h"

#include <finale_plugin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "model/expression_text.h"
#include "model/text_expression_layouts.h"

namespace {

constexpr int kLastLookedUp = 999;
constexpr int16_t kKind30 = 30;            // byte 4 of a definition this program makes
// Counts the terminator, so at most 1999 units of commands and text together are passed on.
constexpr size_t kWrittenRawTextUnits = 2000;  // the longest raw text written, terminator included
constexpr size_t kCreatedDefinitionSize = 38;
constexpr uint16_t kPlaybackTypeMask = 0x00FF;

// Layout words of a new definition (their 'SODT' offsets).
constexpr size_t kWord12 = 12;
constexpr size_t kWord14 = 14;
constexpr size_t kPlacement = 24;
constexpr size_t kBaselineOffset = 30;
constexpr size_t kEntryOffset = 32;
constexpr int16_t kDefaultWord12 = 3;
constexpr int16_t kDefaultPlacement = 2;

// Bytes of a text block this program makes beside its raw-text number and kind.
constexpr size_t kBlockWord8 = 8;
constexpr size_t kBlockWord14 = 14;
constexpr int16_t kBlockWord8Value = 100;
constexpr int16_t kBlockWord14Value = 6152;

// A font word of 0x0C05 is font 5 at size 12: 0x0C05 & 0xFF is 5, and 0x0C05 >> 8 is 12. Numbers
// and sizes above 255 do not fit this form.
int FontNumber(int fontWord) { return fontWord & 0xFF; }
int FontSize(int fontWord) { return (fontWord >> 8) & 0xFF; }

// Definition `number` in its current layout, read into a buffer of the size
// Finale reports; nothing when the document lacks it.
std::optional<std::vector<uint8_t>> LoadDefinition(int number) {
  // Two calls are needed: the first has no buffer and only asks for the size, the second fills a
  // buffer of that size. The buffer is zero-filled and never below 38 bytes, so callers may read
  // the fixed words up to the category without a length check, even from a shorter record.
  EDataID key{};
  key.other.cmper = static_cast<uint16_t>(number);
  uint32_t size = 0;
  if (FX_LoadEData(kTagTextExpressionDef, &key, nullptr, &size, kVersionCurrent) == 0) return std::nullopt;
  std::vector<uint8_t> bytes(std::max<size_t>(size, sodt::kMinimumSize), 0);
  uint32_t capacity = static_cast<uint32_t>(bytes.size());
  if (FX_LoadEData(kTagTextExpressionDef, &key, bytes.data(), &capacity, kVersionCurrent) == 0) return std::nullopt;
  return bytes;
}

std::u16string Digits(int value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// "^font(name,n)^size(s)^nfx(e)" for the font word and style; the name and
// n come from the font's 'SOFN' record.
std::u16string FontCommands(int fontWord, int style) {
  // Without a font record the name stays empty and the value 0, so font word 0x0C05 with style 0
  // gives "^font(,0)^size(12)^nfx(0)"; the size and style never depend on the record.
  EDTFontName font{};
  std::u16string name;
  int value = 0;
  if (fx_loadother(kTagFontName, FontNumber(fontWord), 0, &font, sizeof font)) {
    std::array<char16_t, sizeof font.name / sizeof(char16_t)> units{};
    std::memcpy(units.data(), reinterpret_cast<const uint8_t*>(&font) + offsetof(EDTFontName, name), sizeof font.name);
    // The name is read up to its first zero below, so the last unit is forced to zero in case the
    // record's name fills its whole field.
    units.back() = u'\0';
    name = units.data();
    value = font.value;
  }
  return u"^font(" + name + u"," + Digits(value) + u")^size(" + Digits(FontSize(fontWord)) + u")^nfx(" +
         Digits(style) + u")";
}

}  // namespace

int DefinitionPlaybackType(int number) {
  const auto definition = LoadDefinition(number);
  // Real types lie in 0 to 255 after the mask, so -1 cannot be mistaken for one.
  if (!definition) return -1;
  return static_cast<uint16_t>(sodt::Word(definition->data(), sodt::kFlags)) & kPlaybackTypeMask;
}

int FindTextExpression(const std::u16string& text, int fontWord, int style, int playbackType, bool byPlaybackType,
                       bool requireKind30) {
  for (int number = 1; number <= kLastLookedUp; ++number) {
    // A deleted definition leaves a gap; the ones above it are still looked at.
    const auto definition = LoadDefinition(number);
    if (!definition) continue;
    // A definition whose text block or raw text cannot be loaded is passed over like a missing
    // one; it does not end the search.
    EDTTextBlock2004 block{};
    if (!fx_loadother(kTagTextBlock, sodt::Word(definition->data(), sodt::kTextBlock), 0, &block, sizeof block))
      continue;
    CExpressionText raw;
    if (raw.Load(block.rawText, kVersionCurrent) == 0) continue;
    const std::u16string plain = raw.GetPlainText();
    // The lengths are compared before the font is looked up, which settles most mismatches
    // cheaply.
    if (plain.size() != text.size()) continue;
    const int flags = static_cast<uint16_t>(sodt::Word(definition->data(), sodt::kFlags));
    if (byPlaybackType) {
      // Both sides are masked, so a caller's 0x0105 matches a stored type 5; the high byte plays
      // no part.
      if ((flags & kPlaybackTypeMask) == (playbackType & kPlaybackTypeMask)) return number;
      continue;
    }
    EEnigmaFont font{};
    raw.GetFontInfo(font, 0);
    if (font.font != FontNumber(fontWord) || font.size != FontSize(fontWord) || font.effects != style) continue;
    if (requireKind30 && sodt::Word(definition->data(), sodt::kAttr4) != kKind30) continue;
    if (plain == text) return number;
  }
  return 0;
}

int CreateTextExpression(std::u16string text, int fontWord, int style, int playbackType, bool byPlaybackType,
                         bool requireKind30, bool fromCategory, int category) {
  // This must come before the search, since the stored text has the same form: "a\r\nb" is both
  // looked up and written as "a b".
  std::erase(text, u'\n');
  std::replace(text.begin(), text.end(), u'\r', u' ');
  if (const int found = FindTextExpression(text, fontWord, style, playbackType, byPlaybackType, requireKind30))
    return found;

  std::u16string raw = FontCommands(fontWord, style) + text;
  // The commands stand in front, so a cut takes units from the end of the visible text and leaves
  // the font, size and style commands whole.
  if (raw.size() > kWrittenRawTextUnits - 1) raw.resize(kWrittenRawTextUnits - 1);
  EDataID rawKey{};
  // kNewCmper asks for a free number; after the call the key holds the number given, which the
  // text block stores next.
  rawKey.other.cmper = kNewCmper;
  if (FX_CreateEData(kTagRawTextExpression, &rawKey, raw.data(), static_cast<uint32_t>(raw.size()),
                     kVersionCurrent) == 0)
    return 0;

  std::vector<uint8_t> block(sizeof(EDTTextBlock2004), 0);
  sodt::SetWord(block.data(), offsetof(EDTTextBlock2004, rawText), static_cast<int16_t>(rawKey.other.cmper));
  sodt::SetWord(block.data(), kBlockWord8, kBlockWord8Value);
  sodt::SetWord(block.data(), kBlockWord14, kBlockWord14Value);
  sodt::SetWord(block.data(), offsetof(EDTTextBlock2004, rawTextKind), static_cast<int16_t>(sodt::kExpressionKind));
  EDataID blockKey{};
  blockKey.other.cmper = kNewCmper;
  if (FX_CreateEData(kTagTextBlock, &blockKey, block.data(), static_cast<uint32_t>(block.size()), kVersionCurrent) ==
      0)
    return 0;

  // These defaults stay in force when no category is asked for, and also when the category's
  // record cannot be loaded.
  int16_t word12 = kDefaultWord12;
  int16_t word14 = 0;
  int16_t placement = kDefaultPlacement;
  int16_t baselineOffset = 0;
  int16_t entryOffset = 0;
  EDTMarkingCategory2012 source{};
  if (fromCategory && fx_loadother(kTagMarkingCategory, category & sodt::kCategoryMask, 0, &source, sizeof source)) {
    word12 = source.layout12;
    word14 = source.layout14;
    placement = source.placement;
    baselineOffset = source.baselineOffset;
    entryOffset = source.entryOffset;
  }
  std::vector<uint8_t> definition(kCreatedDefinitionSize, 0);
  uint8_t* d = definition.data();
  sodt::SetWord(d, sodt::kTextBlock, static_cast<int16_t>(blockKey.other.cmper));
  // Set on each new definition, so a later search with `requireKind30` does not reject it.
  sodt::SetWord(d, sodt::kAttr4, kKind30);
  // The whole flag word is written here, although searches and DefinitionPlaybackType look at its
  // low byte only.
  sodt::SetWord(d, sodt::kFlags, static_cast<int16_t>(playbackType));
  sodt::SetWord(d, kWord12, word12);
  sodt::SetWord(d, kWord14, word14);
  sodt::SetWord(d, kPlacement, placement);
  // The category word is stored as the caller gave it, high bits included; the mask above serves
  // only to find the category's record.
  sodt::SetWord(d, sodt::kCategory, static_cast<int16_t>(fromCategory ? category : 0));
  sodt::SetWord(d, kBaselineOffset, baselineOffset);
  sodt::SetWord(d, kEntryOffset, entryOffset);
  EDataID definitionKey{};
  definitionKey.other.cmper = kNewCmper;
  if (FX_CreateEData(kTagTextExpressionDef, &definitionKey, d, static_cast<uint32_t>(definition.size()),
                     kVersionCurrent) == 0)
    return 0;
  return definitionKey.other.cmper;
}
