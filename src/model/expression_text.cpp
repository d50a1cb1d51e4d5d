/*
 * Fetches a raw text through one key in two passes, first its byte count and then its characters,
 * and lets the font lookup fall back on the document's preferences when the base class finds none.
 */
#include "model/expression_text.h"

#include <vector>

#include "host/fx_calls.h"

namespace {

constexpr uint32_t kSizeQueryBytes = 256;
constexpr uint16_t kDefaultFontOfTextExpressions = 15;  // 'pfdf' item

}  // namespace

CExpressionText::CExpressionText() {
  Tag = kTagRawTextExpression;
  RawTextTag = kTagRawTextExpression;
}

int16_t CExpressionText::Load(int16_t number, EVERSION version) {
  TextNumber = number;
  Text.reset();
  EDataID key{};
  key.other.cmper = static_cast<uint16_t>(number);
  uint32_t size = kSizeQueryBytes;
  FXBOOL answer = FX_LoadEData(RawTextTag, &key, nullptr, &size, version);
  if (answer == 0) return answer;
  // The size counts bytes and a unit takes two, so 10 bytes give 5 units plus one spare; that
  // spare is zeroed below to end the string even when the record holds no terminator.
  std::vector<char16_t> units(size / 2 + 1, u'\0');
  answer = FX_LoadEData(RawTextTag, &key, units.data(), &size, version);
  if (answer != 0) {
    units.back() = u'\0';
    Text = std::u16string(units.data());
  }
  return answer;
}

int16_t CExpressionText::GetFontInfo(EEnigmaFont& font, int n) const {
  if (CUTextObject::GetFontInfo(font, n) == 1) return 1;
  if (n != 0) return 0;
  EEnigmaFont preference{};
  EDataID key{};
  key.global.item = kDefaultFontOfTextExpressions;
  uint32_t size = sizeof preference;
  if (FX_LoadEData(kTagDefaultFonts, &key, &preference, &size, kVersionCurrent) != 0) font = preference;
  return 1;
}
