/*
 * Holds the document's text expression definitions in memory as raw records with their text and
 * description decoded beside them. Load fills the list, and LoadShortcuts then adds the metatool
 * keys, which it needs the loaded list for. GetDy searches this list rather than the document and,
 * when nothing matches, has New append a record, fills it and calls Save. Changes to a record's
 * text or description reach Finale only through Save, which rebuilds the definition's bytes from
 * them.
 */
#include "model/text_expressions_2012.h"

#include <algorithm>

#include "host/fx_records.h"
#include "model/model_texts.h"
#include "model/text_expression_layouts.h"

namespace {

// Room for a description of 101 characters and its terminator, (238 - 34) / 2 = 102 units, before
// Save has to enlarge the buffer.
constexpr size_t kNewBufferSize = 238;
constexpr int kLastMetatoolKey = 255;
constexpr int16_t kShortcutTextExpression = 1;  // 'ot&d' kind of a text expression metatool

const eu16string kDynamicsJapanese(u"\u5F37\u5F31\u8A18\u53F7");

// With no buffer given, only the answer whether the record exists is used.
bool HostHasDefinition(int number) {
  uint32_t size = 0;
  return fx_loadtextexpression(static_cast<short>(number), nullptr, size, sodt::kLayout2012);
}

}  // namespace

static TTextExpressions2012 TextExpressions2012;
TTextExpressions2012* const TE2012 = &TextExpressions2012;

// Destroys the held records, so pointers got earlier from Get or New for them must not be used
// afterwards.
void TTextExpressions2012::CleanUp() {
  definitions_.clear();
  count_ = 0;
}

void TTextExpressions2012::Load() {
  CleanUp();
  lastNumber_ = 0;
  for (int n = 1; n <= sodt::kMaxDefinitions; ++n) {
    uint32_t size = 0;
    // The first missing or empty number ends the load. The list therefore has no gaps: the
    // definition at index i has number i + 1, and numbers above a gap are not held.
    if (!fx_loadtextexpression(static_cast<short>(n), nullptr, size, sodt::kLayout2012) || size == 0) break;
    auto raw = std::make_shared<std::vector<uint8_t>>(std::max<size_t>(size, sodt::kMinimumSize), 0);
    // A copy is passed because the call may change it; `size` is still needed below as the limit
    // for reading the description.
    uint32_t loaded = size;
    if (!fx_loadtextexpression(static_cast<short>(n), reinterpret_cast<char*>(raw->data()), loaded,
                               sodt::kLayout2012))
      break;
    auto rec = std::make_unique<TTxtExprRec2012>();
    rec->number = static_cast<int16_t>(n);
    rec->size = static_cast<int16_t>(size);
    rec->description = sodt::Utf16At(raw->data(), size, sodt::kDescription);
    rec->text = model_texts::ReadTextBlock(sodt::Word(raw->data(), sodt::kTextBlock), false, nullptr);
    rec->raw = std::move(raw);
    lastNumber_ = static_cast<uint32_t>(n);
    definitions_.push_back(std::move(rec));
  }
  count_ = static_cast<uint32_t>(definitions_.size());
}

void TTextExpressions2012::LoadShortcuts() {
  // Old keys are cleared first, or a definition whose shortcut was removed would keep its key.
  for (const auto& definition : definitions_) definition->metatoolKey = 0;
  for (int key = 1; key <= kLastMetatoolKey; ++key) {
    EDTShortcut shortcut{};
    if (!fx_loadshortcut(static_cast<short>(key), shortcut, kTagExpressionShortcut)) continue;
    if (shortcut.kind != kShortcutTextExpression || shortcut.item < 1 || shortcut.item > Count()) continue;
    // Item 3 goes to index 2, which relies on the unbroken numbering Load leaves. Keys run upward,
    // so when several name one definition the highest stays.
    definitions_[static_cast<size_t>(shortcut.item - 1)]->metatoolKey = static_cast<uint8_t>(key);
  }
}

TTxtExprRec2012* TTextExpressions2012::Get(int index) {
  if (index >= 0 && index < Count()) return definitions_[static_cast<size_t>(index)].get();
  // Gives callers a record with readable zero bytes instead of null. It is one object for the
  // whole program, so anything written to it is seen by the next caller with an index outside the
  // list.
  static TTxtExprRec2012 empty = [] {
    TTxtExprRec2012 e;
    e.raw = std::make_shared<std::vector<uint8_t>>(sodt::kMinimumSize, 0);
    e.size = static_cast<int16_t>(sodt::kMinimumSize);
    return e;
  }();
  return &empty;
}

TTxtExprRec2012* TTextExpressions2012::New() {
  // Count() + 1 may already be taken above a gap in the numbering: take the
  // first number above every held one that the document does not have.
  int number = Count() + 1;
  // Also steps over definitions appended but not yet saved, which the document cannot report. With
  // 1 to 4 held and 5 present in the document, the new number is 6.
  for (const auto& d : definitions_) number = std::max(number, d->number + 1);
  while (number <= sodt::kMaxDefinitions && HostHasDefinition(number)) ++number;
  auto rec = std::make_unique<TTxtExprRec2012>();
  rec->number = static_cast<int16_t>(number);
  rec->raw = std::make_shared<std::vector<uint8_t>>(kNewBufferSize, 0);
  rec->size = static_cast<int16_t>(kNewBufferSize);
  // The list owns the record through a pointer, so addresses handed out earlier stay valid when
  // the vector grows.
  definitions_.push_back(std::move(rec));
  count_ = static_cast<uint32_t>(definitions_.size());
  return definitions_.back().get();
}

int TTextExpressions2012::GetDy(const eu16string& text, int flags, int attr4, int attr6) {
  for (const auto& d : definitions_) {
    const uint8_t* raw = d->raw->data();
    if (!(d->text == text)) continue;
    // Both sides become unsigned 16-bit values, so flags with the top bit set, such as 0x8800,
    // compare equal to the stored signed word.
    if (flags != 0 && static_cast<uint16_t>(sodt::Word(raw, sodt::kFlags)) != static_cast<uint16_t>(flags)) continue;
    if (attr6 != 0 && sodt::Word(raw, sodt::kAttr6) != static_cast<int16_t>(attr6)) continue;
    if (attr4 != 0 && sodt::Word(raw, sodt::kAttr4) != static_cast<int16_t>(attr4)) continue;
    return d->number;
  }
  TTxtExprRec2012* rec = New();
  if (rec->number > sodt::kMaxDefinitions) {  // every number is taken
    // New has already appended a record numbered 10001 by then; it is taken off again and the
    // count restored before 0 reports the failure.
    definitions_.pop_back();
    count_ = static_cast<uint32_t>(definitions_.size());
    return 0;
  }
  rec->text = text;
  rec->textBlockPending = 1;
  uint8_t* raw = rec->raw->data();
  sodt::SetWord(raw, sodt::kWord12, sodt::kCreatedWord12);
  // The new definition carries what was asked for, so the next identical call finds it.
  sodt::SetWord(raw, sodt::kFlags, static_cast<int16_t>(flags));
  sodt::SetWord(raw, sodt::kAttr4, static_cast<int16_t>(attr4));
  sodt::SetWord(raw, sodt::kAttr6, static_cast<int16_t>(attr6));
  if ((flags & sodt::kHasEnclosure) != 0) {
    EDTEnclosure enclosure{};
    EDTEnclosure existing{};
    // An enclosure already stored under this number is kept; an empty one is written only where
    // none exists.
    if (!fx_loadenclosure(rec->number, existing)) fx_saveenclosure(rec->number, enclosure);
  }
  rec->Save();
  return rec->number;
}

bool TTxtExprRec2012::Save() {
  uint8_t* bytes = raw->data();
  const int16_t held = sodt::Word(bytes, sodt::kTextBlock);
  // A definition without a text block needs one even if nothing marked its text as pending.
  if (textBlockPending != 0 || held == 0) {
    int16_t b = held == 0 ? -1 : held;
    EDTTextBlock2004 block{};
    block.rawTextKind = sodt::kExpressionKind;
    bool read = false;
    if (b != -1) {
      EDataID key{};
      key.other.cmper = static_cast<uint16_t>(b);
      uint32_t blockSize = sizeof block;
      read = FX_LoadEData(kTagTextBlock, &key, &block, &blockSize, kVersionCurrent) != 0;
    }
    // No existing block was read, either because there is none yet or because the load failed, so
    // there is no raw text number to carry over.
    if (!read) block.rawText = -1;
    if (model_texts::WriteTextBlock(b, block, text, kTagRawTextExpression)) {
      sodt::SetWord(bytes, sodt::kTextBlock, b);
      // Cleared only on success, so after a failed write the next Save tries the text again. The
      // definition itself is written in either case.
      textBlockPending = 0;
    }
  }
  // A description of 10 characters needs 34 + 11 * 2 = 56 bytes; an empty one would need 36 and is
  // raised to 38.
  const size_t needed =
      std::max(sodt::kMinimumSize, sodt::kDescription + (description.Length() + 1) * sizeof(unsigned short));
  if (raw->size() < needed) {
    raw->resize(needed, 0);
    // Resizing may move the buffer, so the pointer taken at the top has to be fetched again.
    bytes = raw->data();
  }
  // The buffer never shrinks, so it may be longer than this; only `size` bytes are handed to
  // Finale.
  size = static_cast<int16_t>(needed);
  // Runs one past the last character to write the terminating zero, which cuts off what remains of
  // a longer earlier description.
  for (size_t i = 0; i <= description.Length(); ++i) {
    const unsigned short u = i < description.Length() ? description.units()[i] : 0;
    std::memcpy(bytes + sodt::kDescription + i * sizeof u, &u, sizeof u);
  }
  return fx_savetextexpression(number, reinterpret_cast<const char*>(bytes), static_cast<uint32_t>(needed),
                               sodt::kLayout2012);
}

bool TTxtExprRec2012::isDynamics() const {
  const int category = static_cast<uint16_t>(sodt::Word(raw->data(), sodt::kCategory)) & sodt::kCategoryMask;
  std::vector<uint8_t> record(sodt::kCategoryRecordSize, 0);
  if (!fx_loadother(kTagMarkingCategory, category, 0, record.data(), static_cast<int>(record.size()))) return false;
  const eu16string name = sodt::Utf16At(record.data(), record.size(), sodt::kCategoryName);
  // Leaving out the first letter lets "Dynamics" and "dynamics" both match, wherever the word
  // stands in the name; the Japanese name must match as a whole.
  return name.AnsiPos(eu16string("ynami")) > 0 || name == kDynamicsJapanese;
}

bool TTxtExprRec2012::isMusical() const {
  // The text is tested first, so the category record is loaded only when the text does not settle
  // the question.
  if (text.AnsiPos(eu16string("^fontMus")) > 0 || text.AnsiPos(eu16string("Font0")) > 0) return true;
  return isDynamics();
}

eu16string TTxtExprRec2012::TextNoCarets() const {
  // Works on a copy, leaving the held text as it is. The length limit applies before the carets
  // are stripped, so it counts their units too.
  eu16string::unit_string units = text.units();
  if (units.size() > static_cast<size_t>(model_texts::kTextUnits - 1)) units.resize(model_texts::kTextUnits - 1);
  return model_texts::StripCarets(eu16string(units));
}
