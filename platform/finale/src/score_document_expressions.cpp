// Text expression definitions and measure expressions in score documents.
#include "score_document_expressions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include <win_standin.h>

#include "font_table.h"
#include "standin_state.h"

namespace scoredoc::detail {

namespace fs = finale_standin;

namespace {

// This word is the low half of the raw text's tag: RecordsOf and DefinitionTexts OR it into 'tx'
// with two zero bytes, which gives 'txxp'. A text block therefore names its raw text by kind and
// number together.
constexpr uint16_t kExpressionKind = 0x7870;  // 'xp': raw texts 'txxp'
constexpr uint16_t kEnclosed = 0x0800;
constexpr uint16_t kPlaybackTypeMask = 0x00FF;
// Describe applies this mask on reading, while DefinitionBytes writes the category without it. A
// stored word of 0xC005 reads as category 5 and is rebuilt as 0x0005, so a definition with either
// upper bit set fails the byte comparison in Readable.
constexpr uint16_t kCategoryMask = 0x3FFF;
constexpr uint16_t kMeasureExpressions = 0x4000;
constexpr std::size_t kTextBlockStoredSize = sizeof(EDTTextBlock);
// InstallTextExpressions refuses numbers above this and ReadTextExpressions passes over them. The
// text of the refusal spells the number out, so the two must change together.
constexpr int kMaxDefinition = 10000;

// Offsets of the stored definition.
constexpr std::size_t kBlock = 0;
constexpr std::size_t kStyle = 2;
constexpr std::size_t kFlags = 10;
constexpr std::size_t kFontAndSize = 14;  // font number low byte, size high byte
constexpr std::size_t kPlacement = 24;
constexpr std::size_t kCategory = 26;
constexpr std::size_t kDescription = 34;
// The description's offset, 34, plus one UTF-16 unit and its terminator. An empty description
// would need only 36 bytes and is padded to 38; one of two units takes 34 + 3 * 2 = 40.
constexpr std::size_t kMinimumDefinition = 38;

std::u16string Utf16(const std::string& s) { return win_standin::Widen(s, CP_UTF8); }
std::string Utf8(const std::u16string& s) { return win_standin::Narrow(s, CP_UTF8); }

// A word that does not lie wholly within the bytes reads as 0, so callers can read fields of a
// short record without checking its length first.
uint16_t Word(const std::vector<uint8_t>& bytes, std::size_t offset) {
  uint16_t v = 0;
  if (offset + 2 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 2);
  return v;
}
// There is no bounds check here: the caller must have sized the buffer to at least offset + 2
// bytes.
void SetWord(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t v) { std::memcpy(bytes.data() + offset, &v, 2); }

// Reads UTF-16 units up to the first zero unit or the end of the bytes. A single byte left over at
// the end is ignored, and an offset at or past the end gives an empty text.
std::u16string Units(const std::vector<uint8_t>& bytes, std::size_t offset) {
  std::u16string text;
  for (std::size_t i = offset; i + 1 < bytes.size(); i += 2) {
    char16_t unit = 0;
    std::memcpy(&unit, bytes.data() + i, 2);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// The terminating zero unit is part of the stored bytes, so an empty text becomes two zero bytes.
// Readable compares raw texts with this result byte for byte, terminator included.
std::vector<uint8_t> UnitBytes(const std::u16string& text) {
  std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

// A measure expression's position, EDU from the measure's start, is one
// signed 32-bit value in two words: its low 16 bits at byte 2, the bits above
// them, the sign with them, at byte 16.
void SetExpressionPosition(EDTScoreExpression2009& rec, int32_t position) {
  // 70000 is 0x11170, so the low word holds 0x1170 and the high word 1. For -1 both words hold -1.
  rec.position = static_cast<int16_t>(static_cast<uint16_t>(position & 0xFFFF));
  rec.positionHigh = static_cast<int16_t>(position >> 16);
}
int32_t ExpressionPosition(const EDTScoreExpression2009& rec) {
  // The low word must be widened as unsigned: 40000 is stored as the signed word -25536 with 0
  // above it, and extending that sign would give a negative position. For -1 the sum is -65536 +
  // 65535.
  return static_cast<int32_t>(rec.positionHigh) * 0x10000 + static_cast<uint16_t>(rec.position);
}

// Whether the bytes past the flag word are zero, the position's upper word aside.
bool ZeroPastTheFlags(const std::vector<uint8_t>& bytes) {
  // The ranges are taken at fixed offsets of the structure, so the bytes must already be known to
  // have its full size; CaptureMeasureExpressions checks the size just before it calls this.
  const auto zero = [](uint8_t b) { return b == 0; };
  return std::all_of(bytes.begin() + offsetof(EDTScoreExpression2009, reserved12),
                     bytes.begin() + offsetof(EDTScoreExpression2009, positionHigh), zero) &&
         std::all_of(bytes.begin() + offsetof(EDTScoreExpression2009, reserved18), bytes.end(), zero);
}

std::string DefinitionPlace(int number) { return "textExpressions: definition " + std::to_string(number); }

// A font's number is its index in the default font table, and the name must match exactly. A name
// that is not in the table gives no number.
std::optional<int> FontNumber(const std::string& name) {
  const std::u16string wide = Utf16(name);
  const auto& table = finale_standin::detail::DefaultFontTable();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (wide == table[i].name) return static_cast<int>(i);
  return std::nullopt;
}

// The font must be empty or in the table, since its number is taken without a check.
// InstallTextExpressions refuses other fonts beforehand, and ReadTextExpressions asks
// FontAtItsNumber before Readable gets here.
std::u16string RawText(const TextExpression& d) {
  std::u16string raw;
  if (!d.font.empty()) {
    // The three commands are written together, even for style 0. With a font F at index 3, size 12
    // and text "dolce" the result is "^font(F,3)^size(12)^nfx(0)dolce". A stored text that leaves
    // one out still parses, but it does not compare equal.
    raw = u"^font(" + Utf16(d.font) + u"," + Utf16(std::to_string(*FontNumber(d.font))) + u")^size(" +
          Utf16(std::to_string(d.size)) + u")^nfx(" + Utf16(std::to_string(d.style)) + u")";
  }
  return raw + Utf16(d.text);
}

// Both installing and the check in Readable use this one layout, so what counts as readable is
// exactly what would be written again. A field added here must also be read in Describe, or
// definitions that use it stop being readable.
std::vector<uint8_t> DefinitionBytes(const TextExpression& d, int16_t block) {
  const std::u16string description = Utf16(d.description);
  std::vector<uint8_t> bytes(std::max(kMinimumDefinition, kDescription + (description.size() + 1) * 2), 0);
  SetWord(bytes, kBlock, static_cast<uint16_t>(block));
  SetWord(bytes, kStyle, static_cast<uint16_t>(d.style));
  SetWord(bytes, kFlags, static_cast<uint16_t>(d.playbackType | (d.enclosure ? kEnclosed : 0)));
  // Font 3 at size 12 gives 0x0C03. Each has one byte, so both must stay within 0 to 255. Without
  // a font the word stays 0.
  if (!d.font.empty()) SetWord(bytes, kFontAndSize, static_cast<uint16_t>(*FontNumber(d.font) | (d.size << 8)));
  SetWord(bytes, kPlacement, static_cast<uint16_t>(d.placement));
  SetWord(bytes, kCategory, static_cast<uint16_t>(d.category));
  // Only the units are copied; the terminator is already there, because the buffer starts as zeros
  // and has room for one unit more.
  std::memcpy(bytes.data() + kDescription, description.data(), description.size() * 2);
  return bytes;
}

// The highest number of a tag's records (cmper of 'other' keys), 0 for none.
// Only that tag's records are walked: a score holds hundreds of thousands of
// others (its entries' link records).
int HighestNumber(EXTAG tag) {
  int highest = 0;
  fs::detail::Current().data.records.ForEachOf(tag, [&highest](const fs::detail::StoreKey& key, auto) {
    // The number is taken as unsigned, so one above 0x7FFF counts as high rather than as negative.
    highest = std::max<int>(highest, static_cast<uint16_t>(key.group));
  });
  return highest;
}

// A whole number written as digits (with a minus sign), within a range.
std::optional<int> Digits(const std::u16string& text, int lo, int hi) {
  // At most six characters, the minus sign among them, keep the value below a million, so the
  // multiplication below cannot overflow before the range is checked.
  if (text.empty() || text.size() > 6) return std::nullopt;
  std::size_t i = text[0] == u'-' ? 1 : 0;
  // A minus sign alone has no digits and is no number.
  if (i == text.size()) return std::nullopt;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = value * 10 + (text[i] - u'0');
  }
  if (text[0] == u'-') value = -value;
  if (value < lo || value > hi) return std::nullopt;
  return value;
}

// "^name(" argument ")" at `at`: the argument, and `at` moved past it.
std::optional<std::u16string> Command(const std::u16string& raw, std::size_t& at, const std::u16string& name) {
  // `at` moves only on success, so after a failure the caller can try another command at the same
  // place. For "^size(12)x" at 0 the opening takes 6 units, the closing parenthesis stands at 8,
  // the argument is "12" and `at` becomes 9.
  const std::u16string opening = u"^" + name + u"(";
  if (raw.compare(at, opening.size(), opening) != 0) return std::nullopt;
  // The first closing parenthesis ends the argument, so an argument cannot hold one itself.
  const std::size_t close = raw.find(u')', at + opening.size());
  if (close == std::u16string::npos) return std::nullopt;
  std::u16string argument = raw.substr(at + opening.size(), close - at - opening.size());
  at = close + 1;
  return argument;
}

// What ParseLeadingCommands found. The rest of the raw text, from `length` on, is the definition's
// text.
struct LeadingCommands {
  std::u16string font;
  int fontNumber = -1;     // the number after the font name's comma; -1 without one
  int size = 0;            // 0 without a size command
  int style = 0;           // 0 without a style command
  std::size_t length = 0;  // units the commands take
};

// "^font(name,n)^size(s)^nfx(e)" at the start of a raw text, as score
// documents write it; also "^font(name)" with the size and style commands
// each left out or not, as the plug-in writes a text it changed.
std::optional<LeadingCommands> ParseLeadingCommands(const std::u16string& raw) {
  std::size_t at = 0;
  // The font command is what makes the rest count: without it the size and style commands are not
  // looked for, and Describe keeps the whole raw text as the text.
  const auto font = Command(raw, at, u"font");
  if (!font) return std::nullopt;
  LeadingCommands leading;
  // The last comma is the one before the number, so a font name may hold commas itself: "A,B,3" is
  // the font "A,B" with number 3.
  const std::size_t comma = font->rfind(u',');
  if (comma != std::u16string::npos) {
    const auto number = Digits(font->substr(comma + 1), 0, 255);
    if (!number) return std::nullopt;
    leading.fontNumber = *number;
  }
  leading.font = font->substr(0, comma);
  // A size that is left out stays 0, but one that is present and out of range fails the whole
  // parse, and then no font is taken either. The style below works alike. The order is fixed: a
  // size command after the style command stays in the text.
  if (const auto size = Command(raw, at, u"size")) {
    const auto sizeValue = Digits(*size, 1, 255);
    if (!sizeValue) return std::nullopt;
    leading.size = *sizeValue;
  }
  if (const auto style = Command(raw, at, u"nfx")) {
    const auto styleValue = Digits(*style, 0, 0xFFFF);
    if (!styleValue) return std::nullopt;
    leading.style = *styleValue;
  }
  leading.length = at;
  return leading;
}

// A definition with the records it leads to. `block` and `raw` are empty when the number that
// names them is not positive or no such record exists, so both need a check before use.
struct DefinitionRecords {
  std::vector<uint8_t> definition;
  int16_t blockNumber = 0;
  std::optional<std::vector<uint8_t>> block;  // the stored text block
  int16_t rawNumber = 0;
  std::optional<std::vector<uint8_t>> raw;    // the stored raw text
  bool enclosureRecord = false;
};

// Follows the numbers from the definition to its text block and on to the raw text. The raw text
// is looked up under whatever kind the block names, so a definition can be described even when
// Readable will refuse its kind.
DefinitionRecords RecordsOf(uint16_t number, std::vector<uint8_t> definition) {
  DefinitionRecords r;
  r.definition = std::move(definition);
  r.blockNumber = static_cast<int16_t>(Word(r.definition, kBlock));
  if (r.blockNumber > 0) r.block = fs::GetRecord(kTagTextBlock, fs::OtherKey(static_cast<uint16_t>(r.blockNumber)));
  if (r.block) {
    r.rawNumber = static_cast<int16_t>(Word(*r.block, offsetof(EDTTextBlock2004, rawText)));
    const uint16_t kind = Word(*r.block, offsetof(EDTTextBlock2004, rawTextKind));
    if (r.rawNumber > 0)
      r.raw = fs::GetRecord(MakeExtag('t', 'x', 0, 0) | kind, fs::OtherKey(static_cast<uint16_t>(r.rawNumber)));
  }
  // The enclosure has no reference in the definition; it is found because it carries the
  // definition's own number.
  r.enclosureRecord = fs::GetRecord(kTagEnclosure, fs::OtherKey(number)).has_value();
  return r;
}

// Whether installing the definition makes these records (text block and raw
// text numbers aside, which the capture compares record by record).
bool Readable(const TextExpression& d, const DefinitionRecords& r) {
  // The definition is written again in memory and compared with what is stored. This line must
  // come first, as the comparisons below use both records without asking again.
  if (!r.block || !r.raw || r.block->size() != kTextBlockStoredSize) return false;
  std::vector<uint8_t> expectedBlock(kTextBlockStoredSize, 0);
  SetWord(expectedBlock, offsetof(EDTTextBlock2004, rawText), static_cast<uint16_t>(r.rawNumber));
  SetWord(expectedBlock, offsetof(EDTTextBlock2004, rawTextKind), kExpressionKind);
  // The expected block is zero apart from its raw text's number and kind, so a block with anything
  // else in it makes the definition unreadable.
  if (*r.block != expectedBlock) return false;
  if (*r.raw != UnitBytes(RawText(d))) return false;
  // The stored block number is passed in, so it cannot cause a difference; a difference means a
  // font word, flag bit or trailing byte that the readable fields do not carry.
  if (r.definition != DefinitionBytes(d, r.blockNumber)) return false;
  return r.enclosureRecord == d.enclosure &&
         (!d.enclosure || fs::GetRecord(kTagEnclosure, fs::OtherKey(static_cast<uint16_t>(d.number))) ==
                              std::vector<uint8_t>(sizeof(EDTEnclosure), 0));
}

// Reads whatever is there and does not fail. Without a raw text the text is empty, and leading
// commands that do not parse stay visible in it. Whether the result would install to the same
// records is for Readable to decide.
TextExpression Describe(uint16_t number, const DefinitionRecords& r) {
  TextExpression d;
  d.number = number;
  const std::u16string raw = r.raw ? Units(*r.raw, 0) : std::u16string();
  if (const auto leading = ParseLeadingCommands(raw)) {
    d.font = Utf8(leading->font);
    d.size = leading->size;
    d.style = leading->style;
    d.text = Utf8(raw.substr(leading->length));
  } else {
    d.text = Utf8(raw);
  }
  const uint16_t flags = Word(r.definition, kFlags);
  d.playbackType = flags & kPlaybackTypeMask;
  d.enclosure = (flags & kEnclosed) != 0;
  d.category = Word(r.definition, kCategory) & kCategoryMask;
  d.placement = Word(r.definition, kPlacement);
  d.description = Utf8(Units(r.definition, kDescription));
  return d;
}

// A font of the table whose number the leading commands name.
bool FontAtItsNumber(const TextExpression& d, const DefinitionRecords& r) {
  // A definition without a font passes. Otherwise the name must be in the table and stand at the
  // number the raw text gives. A text without a number has -1 here, which matches no index.
  if (d.font.empty()) return true;
  const auto number = FontNumber(d.font);
  const auto leading = ParseLeadingCommands(r.raw ? Units(*r.raw, 0) : std::u16string());
  return number && leading && leading->fontNumber == *number;
}

}  // namespace

// Each definition is checked just before its own records are written, so a refusal leaves the
// records of the definitions before it in place.
void InstallTextExpressions(const std::vector<TextExpression>& definitions) {
  // The highest numbers are looked up once and then counted on locally, so the store is not walked
  // for each definition.
  int block = HighestNumber(kTagTextBlock);
  int raw = HighestNumber(kTagRawTextExpression);
  for (const TextExpression& d : definitions) {
    if (d.number < 1 || d.number > kMaxDefinition)
      throw DocumentError(DefinitionPlace(d.number) + ": numbers run from 1 to 10000");
    if (!d.font.empty() && !FontNumber(d.font))
      throw DocumentError(DefinitionPlace(d.number) + ": no font '" + d.font + "' in the font table");
    // Both numbers are kept in signed 16-bit words and RecordsOf follows only positive ones, so
    // 0x7FFF is the last that can be used.
    if (block >= 0x7FFF || raw >= 0x7FFF) throw DocumentError(DefinitionPlace(d.number) + ": no text block left");
    // The records are written from the far end of the chain: the block needs the raw text's number
    // and the definition needs the block's.
    ++raw;
    fs::PutRecord(kTagRawTextExpression, fs::OtherKey(static_cast<uint16_t>(raw)), UnitBytes(RawText(d)));
    ++block;
    std::vector<uint8_t> blockBytes(kTextBlockStoredSize, 0);
    SetWord(blockBytes, offsetof(EDTTextBlock2004, rawText), static_cast<uint16_t>(raw));
    SetWord(blockBytes, offsetof(EDTTextBlock2004, rawTextKind), kExpressionKind);
    fs::PutRecord(kTagTextBlock, fs::OtherKey(static_cast<uint16_t>(block)), blockBytes);
    const auto number = static_cast<uint16_t>(d.number);
    fs::PutRecord(kTagTextExpressionDef, fs::OtherKey(number), DefinitionBytes(d, static_cast<int16_t>(block)));
    if (d.enclosure) fs::PutRecord(kTagEnclosure, fs::OtherKey(number), std::vector<uint8_t>(sizeof(EDTEnclosure), 0));
  }
}

std::vector<TextExpression> ReadTextExpressions(bool readableOnly) {
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> stored;
  for (const fs::Record& r : fs::AllRecords())
    if (r.tag == kTagTextExpressionDef && r.key.other.inci == 0 && r.key.other.cmper >= 1 &&
        r.key.other.cmper <= kMaxDefinition)
      stored.emplace_back(r.key.other.cmper, r.bytes);
  std::vector<TextExpression> out;
  for (auto& [number, bytes] : stored) {
    const DefinitionRecords records = RecordsOf(number, std::move(bytes));
    TextExpression d = Describe(number, records);
    // The order of the two tests matters: Readable builds the raw text with the font's number and
    // may only be asked once FontAtItsNumber has found the font in the table.
    if (readableOnly && !(FontAtItsNumber(d, records) && Readable(d, records))) continue;
    out.push_back(std::move(d));
  }
  return out;
}

// Works backwards along the chain, from a raw text to its block and from a block to its
// definition. The result holds at most one number, and none when the chain breaks or ends at a
// definition that is not among `definitions`.
std::set<int> DefinitionsMaking(const RawRecord& made, const std::vector<RawRecord>& allMade,
                                const std::vector<TextExpression>& definitions) {
  auto isReadable = [&](int number) {
    return std::any_of(definitions.begin(), definitions.end(), [&](const TextExpression& d) { return d.number == number; });
  };
  // The made definition whose text block is `block`.
  auto definitionOfBlock = [&](int block) -> std::set<int> {
    for (const RawRecord& r : allMade)
      if (r.tag == kTagTextExpressionDef && Word(r.bytes, kBlock) == block && isReadable(r.cmper)) return {r.cmper};
    return {};
  };
  if (made.tag == kTagTextExpressionDef || made.tag == kTagEnclosure)
    return isReadable(made.cmper) ? std::set<int>{made.cmper} : std::set<int>{};
  if (made.tag == kTagTextBlock) return definitionOfBlock(made.cmper);
  if (made.tag == kTagRawTextExpression) {
    // The first text block of the expression kind that names this raw text decides; later ones are
    // not tried.
    for (const RawRecord& r : allMade)
      if (r.tag == kTagTextBlock && Word(r.bytes, offsetof(EDTTextBlock2004, rawText)) == made.cmper &&
          Word(r.bytes, offsetof(EDTTextBlock2004, rawTextKind)) == kExpressionKind)
        return definitionOfBlock(r.cmper);
  }
  return {};
}

void InstallMeasureExpressions(const std::vector<MeasureExpression>& expressions) {
  std::map<int, int16_t> nextInci;
  for (const MeasureExpression& e : expressions) {
    const auto measure = static_cast<uint16_t>(e.measure);
    auto next = nextInci.find(e.measure);
    if (next == nextInci.end()) {
      // Only the first expression of a measure comes here. It finds the first free inci and marks
      // the measure; the later ones count on from there. With incis 0 and 1 in use, the new
      // expressions get 2, 3 and so on.
      int16_t inci = 0;
      while (fs::GetRecord(kTagScoreExpression, fs::OtherKey(measure, inci))) ++inci;
      next = nextInci.emplace(e.measure, inci).first;
      const auto spec = fs::GetRecord(kTagMeasureSpec, fs::OtherKey(measure));
      if (!spec) throw DocumentError("expressions: no measure " + std::to_string(e.measure));
      std::vector<uint8_t> flagged = *spec;
      // The copy may grow but is never cut, so the flag word lies within it and bytes past the
      // known structure survive.
      flagged.resize(std::max(flagged.size(), sizeof(EDTMeasureSpec2014)), 0);
      SetWord(flagged, offsetof(EDTMeasureSpec2014, flags),
              Word(flagged, offsetof(EDTMeasureSpec2014, flags)) | kMeasureExpressions);
      fs::PutRecord(kTagMeasureSpec, fs::OtherKey(measure), flagged);
    }
    EDTScoreExpression2009 rec{};
    rec.definition = static_cast<int16_t>(e.definition);
    SetExpressionPosition(rec, e.position);
    rec.hOffset = static_cast<int16_t>(e.hOffset);
    rec.vOffset = static_cast<int16_t>(e.vOffset);
    rec.staff = static_cast<int16_t>(e.staff);
    rec.flags = e.flags;
    std::vector<uint8_t> bytes(sizeof rec);
    std::memcpy(bytes.data(), &rec, sizeof rec);
    fs::PutRecord(kTagScoreExpression, fs::OtherKey(measure, next->second++), bytes);
  }
}

std::vector<MeasureExpression> CaptureMeasureExpressions() {
  std::map<int, std::vector<std::pair<int, std::vector<uint8_t>>>> byMeasure;  // measure -> (inci, bytes)
  for (const fs::Record& r : fs::AllRecords())
    if (r.tag == kTagScoreExpression) byMeasure[r.key.other.cmper].emplace_back(r.key.other.inci, r.bytes);
  const int measures = fs::MeasureCount();
  const std::vector<int16_t> listed = fs::Staves();
  const std::set<int> staves(listed.begin(), listed.end());
  std::vector<MeasureExpression> out;
  for (const auto& [measure, records] : byMeasure) {
    if (measure < 1 || measure > measures) continue;
    std::vector<MeasureExpression> inMeasure;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto& [inci, bytes] = records[i];
      // The records must have come in the order 0, 1, 2 with no gap. Leaving the loop early makes
      // the list shorter than the measure's records, which the test after the loop turns into a
      // refusal of the whole measure.
      if (inci != static_cast<int>(i) || bytes.size() != sizeof(EDTScoreExpression2009)) break;
      if (!ZeroPastTheFlags(bytes)) break;
      EDTScoreExpression2009 rec{};
      std::memcpy(&rec, bytes.data(), sizeof rec);
      MeasureExpression e;
      e.measure = measure;
      e.position = ExpressionPosition(rec);
      e.staff = rec.staff;
      e.flags = rec.flags;
      e.hOffset = rec.hOffset;
      e.vOffset = rec.vOffset;
      e.definition = rec.definition;
      // One on a single staff names a staff of the score, or the document would not read back.
      if (e.definition < 0 || (e.OnOneStaff() ? e.staff < 1 || staves.count(e.staff) == 0 : e.staff < 0)) break;
      inMeasure.push_back(e);
    }
    // All or nothing for a measure: if the second of three records does not read, the list holds
    // one expression, 1 differs from 3, and none of the measure's expressions is taken.
    if (inMeasure.size() == records.size()) out.insert(out.end(), inMeasure.begin(), inMeasure.end());
  }
  return out;
}

std::string VisibleText(const std::string& text) {
  std::u16string units = Utf16(text);
  std::u16string out;
  for (std::size_t i = 0; i < units.size();) {
    if (units[i] == u'^') {
      std::size_t name = i + 1;
      while (name < units.size() && ((units[name] >= u'a' && units[name] <= u'z') || (units[name] >= u'A' && units[name] <= u'Z')))
        ++name;
      // A command is a caret, at least one ASCII letter, an opening parenthesis and everything to
      // the next closing one. "^font(F,3)B^flat() major" gives "Bb major".
      const std::size_t close = name < units.size() && units[name] == u'(' ? units.find(u')', name) : std::u16string::npos;
      if (name > i + 1 && close != std::u16string::npos) {
        const std::u16string command = units.substr(i + 1, name - i - 1);
        if (command == u"flat") out.push_back(u'b');
        if (command == u"sharp") out.push_back(u'#');
        i = close + 1;
        continue;
      }
    }
    // Everything else is kept as it stands, including a caret that does not begin a complete
    // command.
    out.push_back(units[i++]);
  }
  return Utf8(out);
}

std::map<int, std::string> DefinitionTexts(const ScoreDocument& document) {
  std::map<int, std::string> texts;
  for (const TextExpression& d : document.textExpressions) texts[d.number] = VisibleText(d.text);
  // Raw records: 'SODT' -> its 'SOTX' -> the raw text.
  std::map<int, const RawRecord*> blocks;
  // Raw texts are keyed by tag and number together, since raw texts of different kinds can have
  // the same number.
  std::map<std::pair<uint32_t, int>, const RawRecord*> rawTexts;
  for (const RawRecord& r : document.records) {
    if (r.tag == kTagTextBlock && r.inci == 0) blocks[r.cmper] = &r;
    if (IsRawTextTag(r.tag) && r.inci == 0) rawTexts[{r.tag, r.cmper}] = &r;
  }
  for (const RawRecord& r : document.records) {
    // A number that already has a text is passed over, so the readable definitions win over raw
    // records with the same number.
    if (r.tag != kTagTextExpressionDef || r.inci != 0 || texts.count(r.cmper) != 0) continue;
    const auto block = blocks.find(Word(r.bytes, kBlock));
    // A definition whose chain breaks gets no text at all, and the dump then shows its number
    // instead.
    if (block == blocks.end()) continue;
    const uint16_t kind = Word(block->second->bytes, offsetof(EDTTextBlock2004, rawTextKind));
    const auto raw = rawTexts.find({MakeExtag('t', 'x', 0, 0) | kind,
                                    Word(block->second->bytes, offsetof(EDTTextBlock2004, rawText))});
    if (raw != rawTexts.end()) texts[r.cmper] = VisibleText(Utf8(Units(raw->second->bytes, 0)));
  }
  return texts;
}

}  // namespace scoredoc::detail

namespace scoredoc {

// Lists the unreadable definitions as well, described as far as their records allow.
std::vector<TextExpression> CurrentTextExpressions() {
  if (!finale_standin::CurrentDocument()) throw DocumentError("no document is open");
  return detail::ReadTextExpressions(false);
}

// Values at their default are left out, apart from the placement, so a plain definition gives
// something like: 3 "dolce" (F 12), placement 2.
std::string FormatTextExpression(const TextExpression& d) {
  std::string out = std::to_string(d.number) + " \"" + d.text + "\"";
  if (!d.font.empty()) {
    char style[8];
    std::snprintf(style, sizeof style, "0x%02X", static_cast<unsigned>(d.style));
    out += " (" + d.font + " " + std::to_string(d.size) + (d.style != 0 ? std::string(", style ") + style : "") + ")";
  }
  if (d.playbackType != 0) out += ", playback type " + std::to_string(d.playbackType);
  if (d.category != 0) out += ", category " + std::to_string(d.category);
  out += ", placement " + std::to_string(d.placement);
  if (d.enclosure) out += ", enclosed";
  if (!d.description.empty()) out += ", \"" + d.description + "\"";
  return out;
}

}  // namespace scoredoc
