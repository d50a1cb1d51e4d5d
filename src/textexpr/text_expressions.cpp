/*
 * Reads the text expression definitions of the document into one shared model and decides when
 * that model is out of date. Load walks the definition numbers and fills gaps with placeholders,
 * so that after loading the definition numbered n sits at index n - 1; the shortcuts and the
 * renumbering depend on this. LazyLoad reloads only when a few cheap checks fail. The setters of a
 * definition change the model alone and mark what has changed, which the saving methods use later.
 */
#include "textexpr/text_expressions.h"

#include <cstring>

#include "host/fonts.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/model_texts.h"
#include "model/text_expression_layouts.h"

namespace {

constexpr int kMaxMissingRun = 100;  // a run longer than this after its first number ends the load
constexpr int kMetatools = 255;
constexpr int kDefaultSize = 11;
constexpr int k2004Year = 2004;
constexpr int16_t kShortcutTextExpression = 1;

uint16_t DefaultFontWord() {
  // The size goes into the high byte: a font number of 7 gives 11 * 256 + 7 = 2823.
  return static_cast<uint16_t>(static_cast<uint16_t>(FX_FontNameToNum("Times New Roman")) + kDefaultSize * 256);
}

// Reads definition n in a layout into a buffer of the model's size; the
// reported size comes back.
bool ReadDefinition(int n, EVERSION layout, std::vector<uint8_t>& buffer, uint32_t& size) {
  // Zeroed first, so that the fixed-length copies in Load find zeros behind a short record.
  buffer.assign(sodt::kBufferSize, 0);
  size = sodt::kBufferSize;
  if (!fx_loadtextexpression(static_cast<short>(n), reinterpret_cast<char*>(buffer.data()), size, layout)) return false;
  // The reported size may exceed the buffer, and the readers of the text take it as their limit.
  if (size > buffer.size()) size = static_cast<uint32_t>(buffer.size());
  return true;
}

// Asks in the old layout because Load uses that one to decide whether a number exists.
bool HostHasOldDefinition(int n) {
  std::vector<uint8_t> buffer;
  uint32_t size = 0;
  return ReadDefinition(n, sodt::kLayoutOld, buffer, size);
}

}  // namespace

static TTextExpressions TextExpressions;
TTextExpressions* const TE = &TextExpressions;

// ---- TTxtExprRec -------------------------------------------------------------------

uint16_t TTxtExprRec::OldWord(size_t word) const {
  uint16_t v = 0;
  std::memcpy(&v, oldAttributes.data() + word * 2, sizeof v);
  return v;
}

void TTxtExprRec::SetOldWord(size_t word, uint16_t value) {
  std::memcpy(oldAttributes.data() + word * 2, &value, sizeof value);
}

// textChanged makes the next save rebuild the text block, not just the attribute record; an equal
// text marks nothing.
void TTxtExprRec::SetText(const std::string& value) {
  if (text == value) return;
  text = value;
  changed = 1;
  textChanged = 1;
}

// The flags are held in both attribute layouts and must agree, so the early return needs both to
// match. The text block does not contain them, hence no textChanged.
void TTxtExprRec::SetFlag(unsigned short flags) {
  uint16_t flags2004 = 0;
  std::memcpy(&flags2004, attributes2004.data() + sodt::kFlags, sizeof flags2004);
  if (OldWord(kFlagWord) == flags && flags2004 == flags) return;
  SetOldWord(kFlagWord, flags);
  std::memcpy(attributes2004.data() + sodt::kFlags, &flags, sizeof flags);
  changed = 1;
}

void TTxtExprRec::SetSizeFont(short word) {
  if (OldWord(kFontSizeWord) == static_cast<uint16_t>(word)) return;
  SetOldWord(kFontSizeWord, static_cast<uint16_t>(word));
  changed = 1;
  // Font and size are written as commands in front of the text, so changing them means a new text
  // block. The same holds for the style in SetEFX.
  textChanged = 1;
}

void TTxtExprRec::SetEFX(short style) {
  if (OldWord(kStyleWord) == static_cast<uint16_t>(style)) return;
  SetOldWord(kStyleWord, static_cast<uint16_t>(style));
  changed = 1;
  textChanged = 1;
}

// ---- TTextExpressions ---------------------------------------------------------------

void TTextExpressions::CleanUp() {
  // Destroys the records, so pointers from Get or New must not be kept across a load.
  definitions.clear();
  deleted.clear();
  metatools.clear();
}

// An index out of range gives a shared blank record instead of null. Callers should not write to
// it, since the next such caller would see the values.
TTxtExprRec* TTextExpressions::Get(int index) {
  if (index >= 0 && index < Count()) return definitions[static_cast<size_t>(index)].get();
  static TTxtExprRec empty;
  return &empty;
}

// Appends with the next number and maps it to itself. Records are held by pointer, so the address
// returned stays valid when the list grows.
TTxtExprRec* TTextExpressions::New() {
  auto rec = std::make_unique<TTxtExprRec>();
  rec->number = static_cast<int16_t>(Count() + 1);
  rec->newNumber = rec->number;
  rec->SetOldWord(TTxtExprRec::kFontSizeWord, DefaultFontWord());
  definitions.push_back(std::move(rec));
  count = Count();
  return definitions.back().get();
}

void TTextExpressions::Load() {
  changedTheDocument = 0;
  CleanUp();
  usageValid = 0;
  sorted = 0;
  sortKeysPrepared = 0;
  // Has to be compared before the stored title is overwritten on the next line.
  anotherDocument = windowTitle != Host.FinaleWindowTitle ? 1 : 0;
  windowTitle = Host.FinaleWindowTitle;
  reloadNeeded = 0;
  highestNumber = 0;
  hasUnreadable = 0;
  int runStart = 0;  // first missing number of the open run, 0 = none

  std::vector<uint8_t> buffer;
  std::vector<uint8_t> buffer2004;
  for (int n = 1; n <= sodt::kMaxDefinitions; ++n) {
    uint32_t size = 0;
    // A missing number only opens or extends a run; placeholders are made once a later definition
    // turns up, so the numbers after the last one leave none. A run starting at 5 ends the load at
    // 106, the first number more than 100 away.
    if (!ReadDefinition(n, sodt::kLayoutOld, buffer, size)) {
      if (runStart == 0)
        runStart = n;
      else if (n - runStart > kMaxMissingRun)
        break;
      continue;
    }
    if (runStart != 0) {
      for (int j = runStart; j < n; ++j) {
        auto placeholder = std::make_unique<TTxtExprRec>();
        placeholder->number = static_cast<int16_t>(j);
        // The attributes come from the definition that ends the gap; font and size are then
        // replaced by the default.
        std::memcpy(placeholder->oldAttributes.data(), buffer.data(), TTxtExprRec::kOldAttributes);
        placeholder->SetOldWord(TTxtExprRec::kFontSizeWord, DefaultFontWord());
        placeholder->text = "empty: " + std::to_string(j) + " (not read)";
        // 13 is the 12 attribute bytes plus the terminator: "empty: 7 (not read)" has 19
        // characters and gives 32.
        placeholder->oldSize = static_cast<int16_t>(placeholder->text.size() + 13);
        placeholder->unreadable = 1;
        definitions.push_back(std::move(placeholder));
      }
      hasUnreadable = 1;
      runStart = 0;
    }
    auto rec = std::make_unique<TTxtExprRec>();
    rec->number = static_cast<int16_t>(n);
    std::memcpy(rec->oldAttributes.data(), buffer.data(), TTxtExprRec::kOldAttributes);
    rec->text = sodt::AnsiAt(buffer.data(), size, sodt::kOldText);
    rec->oldSize = static_cast<int16_t>(size);

    uint32_t size2004 = 0;
    rec->has2004Attributes = ReadDefinition(n, sodt::kLayout2004, buffer2004, size2004) ? 1 : 0;
    if (rec->has2004Attributes != 0) {
      std::memcpy(rec->attributes2004.data(), buffer2004.data(), TTxtExprRec::k2004Attributes);
      rec->size2004 = static_cast<int16_t>(size2004);
      rec->description = model_texts::ToAnsi(sodt::Utf16At(buffer2004.data(), size2004, sodt::kDescription));
      const int block = sodt::Word(buffer2004.data(), sodt::kTextBlock);
      rec->unicodeText = model_texts::ReadTextBlock(block, false, &rec->textBlock);
      rec->rawText = model_texts::ToAnsi(rec->unicodeText);
    }
    rec->writeOldLayout = 0;
    // From version 2004 on, a definition without a 2004 record counts as unreadable, and SaveOne
    // then refuses it.
    rec->unreadable = (Host.FinaleVersion >= k2004Year && rec->has2004Attributes == 0) ? 1 : 0;
    if (rec->unreadable != 0) hasUnreadable = 1;

    if ((rec->Flags() & sodt::kHasEnclosure) != 0) {
      if (!fx_loadenclosure(rec->number, rec->enclosure)) {
        // Without its record the definition has no enclosure.
        rec->enclosure = EDTEnclosure{};
        const auto cleared = static_cast<uint16_t>(rec->Flags() & ~sodt::kHasEnclosure);
        // Cleared in both layouts directly and not through SetFlag, which would mark the
        // definition as changed merely by loading it.
        rec->SetOldWord(TTxtExprRec::kFlagWord, cleared);
        std::memcpy(rec->attributes2004.data() + sodt::kFlags, &cleared, sizeof cleared);
      }
    }
    // Save deletes the numbers from its new count up to this one.
    highestNumber = n;
    definitions.push_back(std::move(rec));
  }
  count = Count();
  // Needs the complete list, as it finds each definition by its number.
  LoadShortcuts();
}

void TTextExpressions::LazyLoad() {
  // An empty list asks for a reload at once, which also keeps back() below from being called on
  // it.
  if (Count() == 0) reloadNeeded = 1;
  if (reloadNeeded == 0) {
    const TTxtExprRec* last = definitions.back().get();
    // After a sort the last record need not have the highest number; its newNumber gives the
    // position of the definition that does.
    if (last->newNumber > 0 && last->number != Count()) last = Get(last->newNumber - 1);
    // With 20 definitions in the model, number 20 must exist in the document and 21 must not.
    // Edits that leave the end of the list alone are not noticed here.
    if (last->number != Count() || !HostHasOldDefinition(Count()) || HostHasOldDefinition(Count() + 1))
      reloadNeeded = 1;
  }
  if (reloadNeeded != 0 || windowTitle != Host.FinaleWindowTitle) {
    Load();
    usageValid = 0;
  }
}

void TTextExpressions::LoadShortcuts() {
  metatools.clear();
  for (int k = 1; k <= kMetatools; ++k) {
    EDTShortcut shortcut{};
    // A key without a shortcut still gets an empty entry, so that key k stays at index k - 1.
    if (!fx_loadshortcut(static_cast<short>(k), shortcut, kTagExpressionShortcut)) shortcut = EDTShortcut{};
    metatools.push_back(shortcut);
    // When several keys point to the same definition, the highest key is the one it keeps.
    if (shortcut.kind == kShortcutTextExpression && shortcut.item >= 1 && shortcut.item <= Count())
      definitions[static_cast<size_t>(shortcut.item - 1)]->metatoolKey = static_cast<uint8_t>(k);
  }
}
