#include "forms/names_unicode.h"
#include "frame/globals.h"
#include "frame/tool_table.h"
#include "host/eu16string.h"

eu16string LastToolName;
std::u16string WLastToolName;

int EffectiveToolId(int toolId) {
  if (FinVersion >= kMelismaLeftAlignHost && UtilityOf(toolId) == UtilityOf(kToolMelismaRight) &&
      VariantOf(toolId) == VariantOf(kToolMelismaRight)) {
    return kToolMelismaLeftAlign;
  }
  return toolId;
}

int ToolRowOf(int toolId) {
  for (int row = 0; row < kToolRows; ++row) {
    if (extensions[row].toolId == toolId) return row;
  }
  return 0;
}

const WCHAR* gettoolname(int row) {
  WLastToolName.clear();
  if (row < 0 || row >= kToolRows) return WLastToolName.c_str();
  TExtensionEntry& entry = extensions[row];
  if (entry.toolId == 0) return WLastToolName.c_str();

  const WCHAR*& text = language == 1 ? entry.german : entry.english;
  if (text == nullptr || text[0] == 0) {
    const int lang = language == 1 ? 1 : 0;
    const int effective = EffectiveToolId(entry.toolId);
    const int variant = VariantOf(effective);
    const int utility = UtilityOf(effective);
    // Only tool ids above 10 carry a utility and a variant of 1 or 2.
    if (entry.toolId > kLastFrameTool && (variant == 1 || variant == 2) && utility < kUtilityCount) {
      text = NamesUnicode[lang][variant - 1][utility];
    }
  }
  LastToolName = eu16string(text);
  if (text != nullptr) WLastToolName = text;
  return WLastToolName.c_str();
}
