/*
 * Turns the text of a sort list into one rank table per music font and answers from these tables
 * whether a font is a music font and how its characters sort. Load reads the listed fonts first,
 * then adds the document's default music font, and last copies finished tables under further
 * names. That order matters, since a copy needs its model complete and at a known index. The
 * dynamics tests at the end do not use the tables; they rely on fixed character codes and the
 * host's layout setting.
 */
#include "textexpr/sort_tables.h"

#include <vcl.h>

#include <algorithm>

#include "host/caret_strip.h"
#include "host/fonts.h"
#include "host/host_globals.h"

namespace {

constexpr std::string_view kFontHeader = "#FONT ";
// In a header such as "#FONT 1 Petrucci" the prefix fills positions 0 to 5, the class is at 6 and
// the name starts at 8.
constexpr size_t kClassAt = 6;     // the 7th character of a header
constexpr size_t kNameAt = 8;      // the name from the 9th character on
constexpr size_t kMaxNameLength = 100;
constexpr uint8_t kHighestRank = 255;
// This is the number 1, while a listed font holds the character code of its digit, 49 for '1'.
constexpr uint8_t kDefaultMusicFontClass = 1;
constexpr int16_t kDefaultMusicFont = 0;
constexpr char kBlank = ' ';
constexpr unsigned char kFirstPrintable = 32;

constexpr const char* kEngraverAliases = "Engraver Font QD!,EngraverFontSet,Maestro,Maestro Wide";
constexpr const char* kPetrucciAliases = "Susato,Sonata,Anastasia,Jazz";
constexpr const char* kToccata = "Toccata";
constexpr const char* kPetrucci = "Petrucci";

// The dynamics signs of the Engraver and Maestro layouts, by their low 8 bits.
constexpr uint8_t kDynamicsCodes[] = {0x46, 0x50, 0x53, 0x5A, 0x66, 0x70, 0x73, 0x7A, 0x82, 0x8D,
                                      0xA7, 0xAF, 0xB6, 0xB8, 0xB9, 0xC4, 0xEA, 0xEB, 0xEC};
// The dynamics of the standard music-font layout.
constexpr unsigned long kFirstStandardDynamic = 0xE520;
constexpr unsigned long kLastStandardDynamic = 0xE53D;
constexpr unsigned long kToccataDynamic = 0x6E;  // 'n' of niente
constexpr unsigned long kLowByte = 0xFF;

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(kBlank);
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

// The lines of a sort list: each ends at a line break (CR or LF) or at the
// end of the text; a first character below 32 is dropped.
std::vector<std::string_view> LinesOf(std::string_view list) {
  std::vector<std::string_view> lines;
  while (!list.empty()) {
    // A CR LF pair ends the line at the CR and then yields an empty line at the LF. That does no
    // harm, because an empty line has no characters to rank.
    const size_t end = list.find_first_of("\r\n");
    std::string_view line = list.substr(0, end);
    if (!line.empty() && static_cast<unsigned char>(line.front()) < kFirstPrintable) line.remove_prefix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

void TCSortTables::Load(const std::string& additionalFonts) { Load(qdsort, additionalFonts); }

void TCSortTables::Load(std::string_view sortList, const std::string& additionalFonts) {
  tables.clear();
  loaded = true;
  // Stays -1 when the list has no table named exactly "Petrucci"; More then adds nothing for the
  // names that depend on it.
  int petrucciIndex = -1;
  bool reading = false;
  TSortTables table;
  uint8_t lastRank = 0;
  for (const std::string_view line : LinesOf(sortList)) {
    if (line.substr(0, kFontHeader.size()) == kFontHeader) {
      // A table can be completed only when the next header or the end of the list is reached,
      // because unlisted characters must rank after all listed ones.
      if (reading) Complete(table, lastRank);
      reading = true;
      table = TSortTables{};
      lastRank = 0;
      table.fontClass = line.size() > kClassAt ? static_cast<uint8_t>(line[kClassAt]) : 0;
      if (line.size() > kNameAt) table.name = std::string(line.substr(kNameAt, kMaxNameLength));
      // The table is not appended yet, but the one before it is, so the current size is the index
      // this table will get.
      if (table.name == kPetrucci) petrucciIndex = static_cast<int>(tables.size());
      continue;
    }
    // Text before the first header belongs to no font.
    if (!reading) continue;
    // Ranks run on across the lines of one table. The line "ba b" gives b rank 1 and a rank 2; the
    // second b changes nothing.
    for (const char c : line) {
      const auto code = static_cast<uint8_t>(c);
      // Code 0 never gets a rank; the ranks stop at 255.
      if (c == kBlank || code == 0 || table.ranks[code] != 0 || lastRank == kHighestRank) continue;
      table.ranks[code] = ++lastRank;
    }
  }
  if (reading) Complete(table, lastRank);

  // The document's default music font sorts like Engraver Font Set unless the
  // list knows it (the aliases below are not known yet).
  char musicFont[kFontNameBufferSize] = {};
  if (FX_FontNumToName(kDefaultMusicFont, musicFont) && musicFont[0] != 0 && !isMusicFont(musicFont)) {
    TSortTables defaultFont;
    defaultFont.name = musicFont;
    defaultFont.fontClass = kDefaultMusicFontClass;
    if (tables.empty()) {
      // With nothing ranked and a last rank of 0, each code from 1 to 255 gets itself as its rank.
      Complete(defaultFont, 0);  // a list without tables: code order
    } else {
      // Only the ranks are taken from the first table; the class stays the one set above.
      defaultFont.ranks = tables.front().ranks;
      tables.push_back(std::move(defaultFont));
    }
  }
  More(kEngraverAliases, 0);
  More(kPetrucciAliases, petrucciIndex);
  More(additionalFonts, petrucciIndex);
  More(kToccata, petrucciIndex);
}

void TCSortTables::More(const std::string& names, int index) {
  if (index < 0 || index >= static_cast<int>(tables.size())) return;
  // A copy, not a reference: appending to the vector may move its elements while the loop still
  // needs the model.
  const TSortTables model = tables[static_cast<size_t>(index)];
  std::string rest = Trimmed(names);
  // "A, B" adds a table for "A" and one for "B", blanks around the names removed. A comma at the
  // very end adds nothing, because the rest is then empty.
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    TSortTables table = model;
    table.name = Trimmed(rest.substr(0, comma));
    tables.push_back(std::move(table));
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
  }
}

void TCSortTables::Complete(TSortTables& table, unsigned char lastRank) {
  for (size_t code = 1; code < table.ranks.size(); ++code) {
    if (table.ranks[code] != 0) continue;
    // When lastRank equals the number of codes already ranked, as in Load, the remaining codes
    // fill the ranks up to exactly 255. With b at 1, a at 2 and lastRank 2, code 1 gets 3 and code
    // 2 gets 4.
    if (lastRank < kHighestRank) ++lastRank;
    table.ranks[code] = lastRank;
  }
  tables.push_back(table);
}

bool TCSortTables::isMusicFont(const std::string& name) const {
  return std::any_of(tables.begin(), tables.end(),
                     [&name](const TSortTables& table) { return AnsiCompareText(table.name, name) == 0; });
}

// The comparison is exact, unlike isMusicFont, so a name in different case can count as a music
// font and still find no table here. The pointer holds only until the tables are changed or loaded
// again.
const TSortTables* TCSortTables::Find(const std::string& name) const {
  for (const TSortTables& table : tables)
    if (table.name == name) return &table;
  return nullptr;
}

bool isDynamicsChar(unsigned long unit, const char* fontName) {
  if (fontName != nullptr && std::string_view(fontName) == kToccata && unit == kToccataDynamic) return true;
  // Under the standard layout the range alone decides, so a plain 0x66 is no dynamics sign there.
  if (Host.GUsingStandardMusicFontLayout) return unit >= kFirstStandardDynamic && unit <= kLastStandardDynamic;
  // The high byte is ignored: 0xF066 becomes 0x66, which is in the list.
  const auto code = static_cast<uint8_t>(unit & kLowByte);
  return std::find(std::begin(kDynamicsCodes), std::end(kDynamicsCodes), code) != std::end(kDynamicsCodes);
}

bool hasDynamicsChar(const eu16string& text, const char* fontName) {
  // The stripping works in place, so it gets a copy. Without it the letters of a command such as
  // ^font would be tested too, and 'f' (0x66) is in the list.
  eu16string plain = text;
  txt_strip_carets(plain);
  const auto& units = plain.units();
  return std::any_of(units.begin(), units.end(),
                     [fontName](unsigned short unit) { return isDynamicsChar(unit, fontName); });
}
