/*
 * Finds rows of the working tool table by tool id and gives a row's menu text, filling null text
 * pointers from NamesUnicode as rows are asked for. That lookup uses the effective id, so a tool
 * replaced on newer hosts also gets its replacement's name.
 */
#include "forms/names_unicode.h"
#include "frame/globals.h"
#include "frame/tool_table.h"
#include "host/eu16string.h"

int EffectiveToolId(int toolId) {
  if (Host.FinVersion >= kMelismaLeftAlignHost && UtilityOf(toolId) == UtilityOf(kToolMelismaRight) &&
      VariantOf(toolId) == VariantOf(kToolMelismaRight)) {
    return kToolMelismaLeftAlign;
  }
  return toolId;
}

// A miss and a match in row 0 both give 0, so the result alone cannot tell them apart.
int ToolRowOf(int toolId) {
  for (int row = 0; row < kToolRows; ++row) {
    if (Frame.extensions[row].toolId == toolId) return row;
  }
  return 0;
}

const WCHAR* gettoolname(int row) {
  Frame.WLastToolName.clear();
  if (row < 0 || row >= kToolRows) return Frame.WLastToolName.c_str();
  TExtensionEntry& entry = Frame.extensions[row];
  if (entry.toolId == 0) return Frame.WLastToolName.c_str();

  // A reference to the row's own pointer: the assignment below stays in the table, and later calls
  // skip the lookup.
  const WCHAR*& text = Host.language == 1 ? entry.german : entry.english;
  if (text == nullptr || text[0] == 0) {
    const int lang = Host.language == 1 ? 1 : 0;
    const int effective = EffectiveToolId(entry.toolId);
    const int variant = VariantOf(effective);
    const int utility = UtilityOf(effective);
    // Only tool ids above 10 carry a utility and a variant of 1 or 2.
    if (entry.toolId > kLastFrameTool && (variant == 1 || variant == 2) && utility < kUtilityCount) {
      text = NamesUnicode[lang][variant - 1][utility];
    }
  }
  Frame.LastToolName = eu16string(text);
  if (text != nullptr) Frame.WLastToolName = text;
  return Frame.WLastToolName.c_str();
}
