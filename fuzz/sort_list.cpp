// The sort list of the music fonts (the format of the built-in qdsort) with
// additional font names, as a user types them, and the classification and
// sort of a definition in each font they name. Input: the list, 0xFF, the
// additional fonts, 0xFF, the definition's 8-bit text.
#include <finale_standin.h>

#include <string>

#include "fuzz_support.h"
#include "host/fonts.h"
#include "textexpr/text_expressions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  finale_standin::NewDocument(u"Fuzz");
  const std::vector<std::string> parts = fuzz::Parts(data, size, 3);

  TTextExpressions model;
  model.sortTables.Load(parts[0], parts[1]);
  fuzz::Check(model.sortTables.loaded, "the tables are loaded");
  for (const TSortTables& table : model.sortTables.tables) {
    fuzz::Check(table.ranks[0] == 0, "code 0 has a rank");
    for (size_t code = 1; code < table.ranks.size(); ++code)
      fuzz::Check(table.ranks[code] != 0, "a code of a table has no rank");
    fuzz::Check(model.sortTables.isMusicFont(table.name), "a table's own name is no music font");
  }

  // The text in the first few tables' fonts and in a text font, twice each.
  const std::string text = parts[2].substr(0, parts[2].find('\0'));
  std::vector<std::string> fonts = {"Times New Roman"};
  for (size_t i = 0; i < model.sortTables.tables.size() && i < 4; ++i)
    if (!model.sortTables.tables[i].name.empty()) fonts.push_back(model.sortTables.tables[i].name);
  for (const std::string& font : fonts) {
    for (int copy = 0; copy < 2; ++copy) {
      TTxtExprRec& rec = *model.New();
      rec.text = text;
      rec.unicodeText = eu16string(text.c_str());
      rec.SetOldWord(TTxtExprRec::kFontSizeWord, static_cast<uint16_t>((FX_FontNameToNum(font.c_str()) & 0xFF) |
                                                                        (copy == 0 ? 12 : 1) << 8));
    }
  }
  const int count = model.Count();
  model.Sort(false);
  fuzz::Check(model.count == count, "the sort lost or made definitions");
  for (int i = 0; i < count; ++i)
    fuzz::Check(model.Get(i)->number >= 1 && model.Get(i)->number <= count, "a definition lost its number");
  return 0;
}
