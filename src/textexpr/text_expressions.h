// The model of all text expression definitions of the open document: texts,
// fonts, styles, flags, enclosures, descriptions, text blocks and metatool
// keys, loaded from the host's oldest and 2004 record layouts.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/eu16string.h"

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
  int16_t newNumber = 0;
  EDTTextBlock2004 textBlock{};
  int32_t usage = 0;
  uint8_t metatoolKey = 0;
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
  // Computes the sort keys and classification of the definition at 1-based
  // `position` through PrepareSortRecSeat; nothing while the sort tables are
  // not built.
  void PrepareSortRec(int position);

  std::vector<std::unique_ptr<TTxtExprRec>> definitions;
  std::vector<std::unique_ptr<TTxtExprRec>> deleted;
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
};

// The global model.
extern TTextExpressions* TE;

// The sort keys of one definition, filled in by the sort tables when they
// come; null until then.
extern void (*PrepareSortRecSeat)(TTextExpressions& model, int position);

// The caret commands that give a text the font (low byte of `fontAndSize`),
// size (high byte, 0 = none) and style bits (0 = none):
// "^font(Times)^size(12)^nfx(1)"; a part whose value is unknown or 0 is left out.
std::string MakeFontSizeEFXString(uint16_t fontAndSize, uint16_t style);
