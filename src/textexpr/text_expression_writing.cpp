// Writing text expression definitions back to the document: one, the changed
// ones, or all of them renumbered in model order with every measure
// expression following; and finding or making the definition a tool puts
// into the score.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/fonts.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/host_texts.h"
#include "model/text_expression_layouts.h"
#include "textexpr/measure_expression_walk.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr int16_t kShortcutTextExpression = 1;
constexpr short kMetatools = 255;
constexpr int kBitsPerByte = 8;
constexpr uint16_t kLowByte = 0xFF;

// An 8-bit text in the ANSI code page as UTF-16.
eu16string FromAnsi(const std::string& text) {
  eu16string::unit_string units;
  // MultiByteToWideChar fails for a length of 0, so an empty text skips it and gives an empty
  // string.
  if (!text.empty()) {
    // The first call has no output buffer and only returns the number of units needed; the second
    // fills the string. As the length is passed explicitly, no terminator is counted or written.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), n);
    units.assign(wide.begin(), wide.end());
  }
  return eu16string(units);
}

// The oldest layout: the first 12 attribute bytes, then the text with its
// terminator.
std::vector<uint8_t> OldLayoutRecord(const TTxtExprRec& rec) {
  // The text "mf" gives 12 + 2 + 1 = 15 bytes.
  std::vector<uint8_t> record(rec.oldAttributes.begin(), rec.oldAttributes.begin() + sodt::kOldText);
  record.insert(record.end(), rec.text.begin(), rec.text.end());
  record.push_back(0);
  return record;
}

// The 2004 layout: the first 34 attribute bytes, then the description with
// its terminator, as the document keeps it (UTF-16); at least the 36 bytes
// the model holds.
std::vector<uint8_t> Layout2004Record(const TTxtExprRec& rec) {
  std::vector<uint8_t> record(rec.attributes2004.begin(), rec.attributes2004.begin() + sodt::kDescription);
  const eu16string description = FromAnsi(rec.description);
  // The low byte goes first: unit 0x00E4 is stored as E4 00.
  for (const unsigned short unit : description.units()) {
    record.push_back(static_cast<uint8_t>(unit & kLowByte));
    record.push_back(static_cast<uint8_t>(unit >> kBitsPerByte));
  }
  record.push_back(0);
  record.push_back(0);
  if (record.size() < TTxtExprRec::k2004Attributes) record.resize(TTxtExprRec::k2004Attributes, 0);
  return record;
}

// Writes the definition's text block before its 2004 record: the font
// commands and the text, or, for a new definition whose text did not change,
// the raw text; the block's number goes to word 0 of the model and the record.
void WriteTextBlockOf(TTxtExprRec& rec, std::vector<uint8_t>& record) {
  int16_t block = sodt::Word(rec.attributes2004.data(), sodt::kTextBlock);
  // A block word of 0 means the definition has no block yet; -1 skips the load below and starts
  // from a fresh block record.
  if (block == 0) block = -1;
  EDTTextBlock2004 blockRecord{};
  blockRecord.rawTextKind = sodt::kExpressionKind;
  if (block == -1 || !fx_loadother(kTagTextBlock, block, 0, &blockRecord, sizeof blockRecord)) {
    // A failed load may have left something in the record, so it is reset before use.
    blockRecord = EDTTextBlock2004{};
    blockRecord.rawTextKind = sodt::kExpressionKind;
    blockRecord.rawText = -1;
  }
  // Font, size and style live in the model's attribute words, so they are put before the text as
  // commands again. The raw text of a new, unchanged definition is taken as it is, without
  // commands added here.
  const std::string text = (rec.textChanged != 0 || rec.isNew == 0)
                               ? MakeFontSizeEFXString(rec.OldWord(TTxtExprRec::kFontSizeWord),
                                                       rec.OldWord(TTxtExprRec::kStyleWord)) +
                                     rec.text
                               : rec.rawText;
  fx_puttextblock2004(block, blockRecord, text.c_str(), kTagRawTextExpression);
  rec.textBlock = blockRecord;
  // The number is stored in the model so that the next save finds the same block, and in the
  // record because SaveOne built it before the block number was settled.
  sodt::SetWord(rec.attributes2004.data(), sodt::kTextBlock, block);
  sodt::SetWord(record.data(), sodt::kTextBlock, block);
}

}  // namespace

// The low byte of the first word is the font number, the high byte the size. For 0x0C05 and style
// 2 the result is "^font(name of font 5)^size(12)^nfx(2)". A font without a name, a size of 0 and
// a style of 0 each leave out their command.
std::string MakeFontSizeEFXString(uint16_t fontAndSize, uint16_t style) {
  std::string commands;
  char name[kFontNameBufferSize] = {};
  if (FX_FontNumToName(static_cast<int16_t>(fontAndSize & kLowByte), name) && name[0] != 0)
    commands += "^font(" + std::string(name) + ")";
  const int size = fontAndSize >> kBitsPerByte;
  if (size > 0) commands += "^size(" + std::to_string(size) + ")";
  if (style != 0) commands += "^nfx(" + std::to_string(style) + ")";
  return commands;
}

// `position` counts from 1 in model order. With `renumber` the definition is written under its
// position, otherwise under the number it was loaded with; the record's own number is not changed.
// Returns false for a position out of range, an unreadable definition or one without a layout to
// write, before anything reaches the document.
bool TTextExpressions::SaveOne(int position, bool renumber) {
  if (position < 1 || position > Count()) return false;
  TTxtExprRec& rec = *definitions[static_cast<size_t>(position - 1)];
  if (rec.unreadable != 0) return false;
  // An empty text would make a definition that cannot be loaded, the case Engine warns about; one
  // blank avoids it.
  if (rec.text.empty()) rec.text = " ";

  std::vector<uint8_t> record;
  EVERSION layout = sodt::kLayoutOld;
  // The old layout takes precedence, even for a definition that also has 2004 attributes.
  if (rec.writeOldLayout != 0) {
    record = OldLayoutRecord(rec);
    rec.oldSize = static_cast<int16_t>(record.size());
  } else if (rec.has2004Attributes != 0) {
    record = Layout2004Record(rec);
    layout = sodt::kLayout2004;
    // The text block has to be written before the record is saved, because the record carries the
    // block's number.
    if (rec.isNew != 0 || rec.textChanged != 0) WriteTextBlockOf(rec, record);
    rec.size2004 = static_cast<int16_t>(record.size());
  } else {
    return false;
  }

  const auto number = static_cast<int16_t>(renumber ? position : rec.number);
  const bool written = fx_savetextexpression(number, reinterpret_cast<const char*>(record.data()),
                                             static_cast<uint32_t>(record.size()), layout);
  // The shortcut names its definition by number, so it is written again under the number used here
  // and the key follows a renumbered definition.
  if (rec.metatoolKey > 0) {
    EDTShortcut shortcut{};
    shortcut.item = number;
    shortcut.kind = kShortcutTextExpression;
    fx_saveshortcut(rec.metatoolKey, shortcut, kTagExpressionShortcut);
  }
  // After renumbering, the number may still hold the enclosure of the definition that had it
  // before, so a definition without one deletes it explicitly.
  if ((rec.Flags() & sodt::kHasEnclosure) != 0)
    fx_saveenclosure(number, rec.enclosure);
  else
    fx_deleteenclosure(number);
  return written;
}

// Writes under the existing numbers, so the expressions in the score need no change. Unreadable
// definitions are passed over and keep their changed mark.
void TTextExpressions::SaveAFewChangedOnes() {
  for (int p = 1; p <= Count(); ++p) {
    TTxtExprRec& rec = *definitions[static_cast<size_t>(p - 1)];
    if (rec.changed == 0 || rec.unreadable != 0) continue;
    SaveOne(p, false);
    rec.changed = 0;
    changedTheDocument = 1;
  }
}

// Moves the expressions in the score to the new numbers first, because only that walk can be
// cancelled; shortcuts, definitions and enclosures stay untouched until it is through. Everything
// runs inside one mass edit, which each way out must end. Returns false only after a cancel.
bool TTextExpressions::Save() {
  const EREGION region = *Host.DocRegion;
  const int measures = region.end.measure - region.start.measure + 1;
  FXMASSEDIT massEdit = FX_StartMassEdit(&region, std::max(measures, 0), kVersionCurrent);

  // Every expression renumbered, with its old number, so that a cancel can
  // give each its own definition back.
  struct Renumbered {
    int measure;
    int inci;
    int oldNumber;
  };
  std::vector<Renumbered> renumbered;
  const bool cancelled = VisitMeasureExpressions(
      massEdit, region, [this, &renumbered](EDTScoreExpressionWrap& expression, int measure, int inci) {
        const int d = expression.getdynumber();
        if (d < 1 || d > Count()) return false;
        // newNumber is read as a map by old number: the record at index d - 1 holds the new number
        // of definition d, whichever definition sits there now. If definition 3 was sorted to the
        // front, the record at index 2 holds 1.
        const int newNumber = definitions[static_cast<size_t>(d - 1)]->newNumber;
        if (newNumber <= 0) return false;
        expression.setdynumber(newNumber);
        // The visitor returns true only for an expression it has changed, and each of these is
        // noted here for the way back.
        renumbered.push_back({measure, inci, d});
        return true;
      });
  if (cancelled) {
    for (const Renumbered& r : renumbered) {
      EDTScoreExpressionWrap expression{};
      // An expression that can no longer be loaded is left out, and the others still get their old
      // numbers.
      if (!expression.fxload(r.measure, r.inci)) continue;
      expression.setdynumber(r.oldNumber);
      expression.fxsave(r.measure, r.inci);
    }
    FX_EndMassEdit(massEdit, 1, kVersionCurrent);
    return false;
  }

  // The old text expression shortcuts must go before SaveOne writes the new ones; afterwards this
  // loop would delete those as well. Shortcuts of other kinds stay.
  for (short key = 0; key <= kMetatools; ++key) {
    EDTShortcut shortcut{};
    if (fx_loadshortcut(key, shortcut, kTagExpressionShortcut) && shortcut.kind == kShortcutTextExpression)
      fx_deleteshortcut(key, kTagExpressionShortcut);
  }
  for (int p = 1; p <= count; ++p) SaveOne(p, true);
  int number = count;
  // Clears one enclosure number beyond the new end for each deleted definition: with 8 kept and 2
  // deleted these are 9 and 10.
  for (size_t i = 0; i < deleted.size(); ++i) fx_deleteenclosure(static_cast<short>(++number));
  deleted.clear();
  // Numbers above the new count still hold definitions from before. With 8 left and 10 as the
  // highest number loaded, 9 and 10 are deleted.
  for (int n = count + 1; n <= highestNumber; ++n) fx_deletetextexpression(static_cast<short>(n));
  FX_EndMassEdit(massEdit, 0, kVersionCurrent);
  return true;
}

// Returns the number of the first readable definition that matches, or makes and saves a new one.
// A fontName overrides fontNumber. A result of 0 means the new definition could not be saved.
int TTextExpressions::GetDy(const std::string& text, const char* fontName, int size, int style, int flags, int word2,
                            int word3, int fontNumber) {
  if (fontName != nullptr) fontNumber = FX_FontNameToNum(fontName);
  for (const std::unique_ptr<TTxtExprRec>& held : definitions) {
    const TTxtExprRec& rec = *held;
    if (rec.unreadable != 0 || rec.text != text) continue;
    const uint16_t fontAndSize = rec.OldWord(TTxtExprRec::kFontSizeWord);
    if ((fontAndSize & kLowByte) != (fontNumber & kLowByte) || (fontAndSize >> kBitsPerByte) != size) continue;
    if (rec.OldWord(TTxtExprRec::kStyleWord) != static_cast<uint16_t>(style)) continue;
    const uint16_t heldFlags = rec.Flags();
    // Flags of 0 accept any definition without an enclosure, whatever its other flags; other
    // values must match exactly.
    if (flags != 0 ? heldFlags != static_cast<uint16_t>(flags) : (heldFlags & sodt::kHasEnclosure) != 0) continue;
    // A word of 0 means "do not compare". The stored word is read as signed, so a negative
    // argument can match: 0xFFF4 equals -12.
    if (word3 != 0 && static_cast<int16_t>(rec.OldWord(sodt::kOldAttr6 / 2)) != word3) continue;
    if (word2 != 0 && static_cast<int16_t>(rec.OldWord(sodt::kOldAttr4 / 2)) != word2) continue;
    return rec.number;
  }

  TTxtExprRec& rec = *New();
  rec.text = text;
  rec.unicodeText = FromAnsi(text);
  // Font 5 at size 12 gives 12 * 256 + 5 = 3077, or 0x0C05.
  rec.SetOldWord(TTxtExprRec::kFontSizeWord, static_cast<uint16_t>((fontNumber & kLowByte) + size * 256));
  rec.SetOldWord(TTxtExprRec::kStyleWord, static_cast<uint16_t>(style));
  rec.SetOldWord(TTxtExprRec::kFlagWord, static_cast<uint16_t>(flags));
  rec.SetOldWord(sodt::kOldAttr4 / 2, static_cast<uint16_t>(word2));
  rec.SetOldWord(sodt::kOldAttr6 / 2, static_cast<uint16_t>(word3));
  // Makes SaveOne write the short record, which needs neither 2004 attributes nor a text block.
  rec.writeOldLayout = 1;
  rec.has2004Attributes = 0;
  const int position = Count();
  PrepareSortRec(&rec, position - 1);
  // New appended the record at the end, so pop_back removes exactly this one, and `rec` must not
  // be used after it.
  if (!SaveOne(position, false)) {
    // A definition Finale did not take must not be handed out.
    definitions.pop_back();
    count = Count();
    return 0;
  }
  return rec.number;
}
