// The model of all text expression definitions of the open document: texts,
// fonts, styles, flags, enclosures, descriptions, text blocks and metatool
// keys, loaded from the host's oldest and 2004 record layouts, with the sort
// tables and options that order them.
//
// TTextExpressions is split by concern:
//   text_expressions.cpp         loading, lookups, the definitions' setters
//   sort_keys.cpp                classification, sort keys, ExprCompare, Sort
//   display_order.cpp            Finale's display order of expressions
//   text_expression_writing.cpp  SaveOne, SaveAFewChangedOnes, Save, GetDy
//   text_expression_usage.cpp    CalcUsage and the walk over measure expressions
//   sort_run.cpp                 Engine: the sorter's run on the model
//   text_expression_selection.cpp  Selection: the browser's filter
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/eu16string.h"
#include "host/score_expression_wrap.h"
#include "textexpr/sort_options.h"
#include "textexpr/sort_tables.h"

class TTxtExprRec {
 public:
  static constexpr size_t kOldAttributes = 14;
  static constexpr size_t k2004Attributes = 36;
  using OldSpecs = std::array<uint8_t, kOldAttributes>;
  using Specs2004Bytes = std::array<uint8_t, k2004Attributes>;

  const std::string& Text() const { return text; }
  const OldSpecs& Specs() const { return oldAttributes; }
  const Specs2004Bytes& Specs2004() const { return attributes2004; }
  const eu16string& UnicodeText() const { return unicodeText; }
  void SetSpecs2003(const OldSpecs& specs) { oldAttributes = specs; }
  void SetSpecs2004(const Specs2004Bytes& specs) { attributes2004 = specs; }

  // Setters do nothing when the value is already held.
  void SetText(const std::string& value);
  void SetFlag(unsigned short flags);
  void SetSizeFont(short word);
  void SetEFX(short style);

  // Words of the old attributes.
  uint16_t OldWord(size_t word) const;
  void SetOldWord(size_t word, uint16_t value);
  uint16_t Flags() const { return OldWord(kFlagWord); }

  static constexpr size_t kFontSizeWord = 0;
  static constexpr size_t kStyleWord = 1;
  static constexpr size_t kFlagWord = 5;

  int16_t oldSize = 14;        // bytes in the oldest layout
  int16_t size2004 = 36;       // bytes in the 2004 layout
  OldSpecs oldAttributes{};
  Specs2004Bytes attributes2004{};
  std::string text;            // 8-bit text of the oldest layout, carets included
  std::string rawText;         // the text block's text in the ANSI code page
  eu16string unicodeText;      // the text block's text
  int16_t number = 0;
  uint8_t has2004Attributes = 0;
  uint8_t writeOldLayout = 0;
  std::string description;
  EDTEnclosure enclosure{};
  std::string firstSortKey;
  std::string secondSortKey;
  uint8_t visible = 0;
  uint8_t unreadable = 0;
  uint8_t changed = 0;
  uint8_t textChanged = 0;
  uint8_t isNew = 0;
  uint8_t musicFont = 0;
  uint8_t dynamic = 0;
  int16_t browserRow = 0;
  int16_t newNumber = 0;       // a slot of the renumber map (see TTextExpressions::Sort)
  EDTTextBlock2004 textBlock{};
  int32_t usage = 0;
  uint8_t metatoolKey = 0;
};

// What the sort run (TTextExpressions::Engine) shows and asks through the
// layers above the model. Texts are 8-bit, in the ANSI code page.
struct SortRunCalls {
  // A message in the program's message box, in the user's language.
  std::function<void(const std::string& english, const std::string& german)> alert;
  // A yes/no question in Finale's alert box; true for yes.
  std::function<bool(const std::string& english, const std::string& german)> ask;
  // Asks Finale whether it shows a part (refreshing what the tools read
  // about it); true for a part.
  std::function<bool()> showsPart;
};

class TTextExpressions {
 public:
  TTextExpressions() = default;
  void CleanUp();
  void Load();
  // Reloads only when the model no longer matches the document.
  void LazyLoad();
  int Count() const { return static_cast<int>(definitions.size()); }
  TTxtExprRec* Get(int index);
  TTxtExprRec* New();
  void LoadShortcuts();

  // ---- writing and finding definitions (text_expression_writing.cpp) ----
  // Writes the definition at 1-based `position` under `position` (renumber)
  // or under its own number, with its metatool and enclosure. An unreadable
  // definition is never written. True when Finale took the definition record.
  bool SaveOne(int position, bool renumber);
  // The number of the first definition with this text, font, size, style and
  // flags (0: any without an enclosure; word2, word3: 0 = any), or of a new
  // one made from them and written. `fontName`, when given, stands for
  // `fontNumber`. 0 when a new definition could not be written.
  int GetDy(const std::string& text, const char* fontName, int size, int style, int flags, int word2, int word3,
            int fontNumber);
  // Writes every changed, readable definition under its own number and
  // marks the document changed.
  void SaveAFewChangedOnes();
  // Rewrites the document in model order: every measure expression of the
  // document follows the renumber map of the last Sort, the definitions are
  // written as 1 .. count with their metatools and enclosures, the deleted
  // ones and every number after count go. A cancel at the progress bar puts
  // the expressions renumbered so far back and writes nothing; false then.
  bool Save();

  // ---- sort keys and sorting (sort_keys.cpp, display_order.cpp) ----
  // Classifies the definition at 0-based `position` (music font, dynamic) and
  // builds its two sort keys from the sort options and tables.
  void PrepareSortRec(TTxtExprRec* definition, int position);
  void PrepareSortRecs();
  // Orders the definitions by ExprCompare (unless keepOrder) and makes the
  // renumber map: the new number of the definition numbered `old` is the
  // newNumber of the definition at position old - 1 (blank definitions are
  // appended beyond `count` where the map needs them).
  void Sort(bool keepOrder);
  // Rewrites Finale's display order of expressions ('otML') as the text
  // expressions 1 .. count, then the shape expressions; a list holding other
  // kinds, or that does not read, stays as it is.
  void SaveDisplayOrder();

  // ---- usage (text_expression_usage.cpp) ----
  // Counts the measure expressions of the whole document that use each
  // definition (through the renumber map after an unsaved sort). False when
  // the user cancelled at the progress bar: the counts are then incomplete
  // and usage stays invalid.
  bool CalcUsage();
  // Calls `visit` for every measure expression of the region's measures that
  // is not a shape expression, saving it when `visit` answers true; inside a
  // mass edit of its own. True when the user cancelled.
  bool OnAllTextExpressionsDo(const EREGION& region, bool (*visit)(EDTScoreExpressionWrap&, TTextExpressions&));

  // ---- the sorter's run (sort_run.cpp) ----
  // Sorts the model, on the document (renumbering it) or in memory only,
  // after deleting the unused definitions when asked. 0 when it refused or
  // the user declined, 1 otherwise.
  int16_t Engine(bool document, bool deleteUnused, bool keepOrder, const SortRunCalls& calls);

  // ---- the browser's filter (text_expression_selection.cpp) ----
  // Marks visible the definitions the flags (textexpr/selection_flags.h)
  // select, counts them, and makes the browser-row map: browserRow of the
  // definition at position j holds the 1-based position of the j-th visible
  // definition, 0 from visibleCount on. The search text is compared in upper
  // case; an empty one is found nowhere.
  void Selection(int flags, const std::string& searchText, int atLeast, int atMost);

  std::vector<std::unique_ptr<TTxtExprRec>> definitions;
  std::vector<std::unique_ptr<TTxtExprRec>> deleted;
  TCSortTables sortTables;
  TSortOptions sortOptions;
  std::vector<EDTShortcut> metatools;  // entry k - 1 is metatool k
  std::string windowTitle;
  int32_t highestNumber = 0;
  int32_t visibleCount = 0;
  int32_t count = 0;
  uint8_t usageValid = 0;
  uint8_t hasUnreadable = 0;
  uint8_t reloadNeeded = 1;
  uint8_t sorted = 0;
  uint8_t anotherDocument = 0;
  uint8_t sortKeysPrepared = 0;
  uint8_t changedTheDocument = 0;
  // A copy of the case-sensitive option, made by Sort for ExprCompare (which
  // reads the global model's).
  bool CaseSensitive = false;
};

// The global model.
extern TTextExpressions* const TE;

// The order of two definitions: negative, 0 or positive (sort_keys.cpp).
int ExprCompare(const TTxtExprRec& a, const TTxtExprRec& b);
bool LessThan(const TTxtExprRec& a, const TTxtExprRec& b);
// -1, 0 or 1.
int IntComp(int a, int b);
// Two 8-bit texts byte by byte as unsigned values: -1, 0 or 1.
int AnsiStringBinaryCompare(const std::string& a, const std::string& b);

// The caret commands that give a text the font (low byte of `fontAndSize`),
// size (high byte, 0 = none) and style bits (0 = none):
// "^font(Times)^size(12)^nfx(1)"; a part whose value is unknown or 0 is left out.
std::string MakeFontSizeEFXString(uint16_t fontAndSize, uint16_t style);
