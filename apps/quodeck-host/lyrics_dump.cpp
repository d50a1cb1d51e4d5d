// "dump lyrics": the lyric records of the current document, read as Finale
// keeps them, syllable texts through Finale's syllable function.
#include "lyrics_dump.h"

#include <finale_plugin.h>
#include <finale_standin.h>
#include <score_document.h>
#include <win_standin.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace quodeck_host {
namespace {

namespace fs = finale_standin;

// One sort of lyric: the word printed for it and the tags its records are fetched by, for
// syllables assigned to entries, for raw texts and for baselines.
struct Kind {
  const char* name;
  EXTAG assignment;
  EXTAG text;
  EXTAG baseline;
};
constexpr Kind kKinds[] = {{"verse", kTagVerseAssign, kTagRawTextVerse, kTagVerseBaseline},
                           {"chorus", kTagChorusAssign, kTagRawTextChorus, kTagChorusBaseline},
                           {"section", kTagSectionAssign, kTagRawTextSection, kTagSectionBaseline}};
constexpr int kSyllableBytes = 256;

// Copies the front of a record into a T. A missing record and one shorter than T both give
// nullopt, so the loops over inci below stop at either; bytes beyond the size of T are ignored.
template <typename T>
std::optional<T> As(const std::optional<std::vector<uint8_t>>& bytes) {
  if (!bytes || bytes->size() < sizeof(T)) return std::nullopt;
  T record{};
  std::memcpy(&record, bytes->data(), sizeof record);
  return record;
}

// `digits` is a minimum, filled with zeros: Hex(0x202, 4) gives "0x0202", and a longer value is
// not cut.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// Printable ASCII as it is, any other character as \xHH or \u{HHHH}.
std::string Quoted(const std::u16string& text) {
  std::string out = "\"";
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char code[16];
      std::snprintf(code, sizeof code, c <= 0xFF ? "\\x%02X" : "\\u{%04X}", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out + "\"";
}

std::u16string RawText(EXTAG tag, int number) {
  const auto bytes = fs::GetRecord(tag, fs::OtherKey(static_cast<uint16_t>(number)));
  if (!bytes) return {};
  // The record's bytes are taken as 16-bit units; an odd last byte is dropped.
  std::u16string text(bytes->size() / 2, u'\0');
  std::memcpy(text.data(), bytes->data(), text.size() * 2);
  // The text ends at its first null. Without one, find gives npos and substr keeps the whole text.
  return text.substr(0, text.find(u'\0'));
}

// The syllable as Finale's syllable function reads it; "(none)" when it fails.
std::string SyllableText(const Kind& kind, const EDTLyricAssign& record) {
  // Looked up once in the module of the running program and kept for later calls, a null result
  // included; null makes every syllable read "(none)".
  static const auto info =
      reinterpret_cast<PFX_SyllableInfo>(GetProcAddress(GetModuleHandleW(nullptr), "FX_SyllableInfo"));
  char text[kSyllableBytes] = {};
  int32_t length = 0;
  int16_t hyphen = 0;
  if (info == nullptr || info(kind.assignment, record.lyric, record.syllable, text, kSyllableBytes, &length, nullptr,
                              &hyphen, nullptr, kVersionCurrent) == 0)
    return "(none)";
  // The text is taken by the returned length, not up to a null. The hyphen mark follows the
  // closing quote, as in "Ah"-.
  return Quoted(win_standin::Widen(std::string(text, static_cast<size_t>(length)))) + (hyphen != 0 ? "-" : "");
}

// Adds the lines of one entry: its detail record if it has one, its syllables kind by kind, then
// its ties. `layer` counts from 0 and is printed from 1.
void DescribeEntry(std::vector<std::string>& lines, int16_t staff, int16_t measure, int16_t layer,
                   const EXENTRY& entry) {
  const std::string place = "  staff " + std::to_string(staff) + ", m" + std::to_string(measure) + ", layer " +
                            std::to_string(layer + 1) + ", entry " + std::to_string(entry.entryNumber) + ": ";
  if (const auto detail = As<EDTLyricDetail>(fs::GetRecord(
          kTagLyricDetail, fs::DetailKey(0, static_cast<uint16_t>(entry.entryNumber), 0))))
    lines.push_back(place + "justification " + std::to_string(detail->justification) + ", alignment " +
                    std::to_string(detail->alignment));
  for (const Kind& kind : kKinds)
    for (int16_t inci = 0;; ++inci) {
      const auto record =
          As<EDTLyricAssign>(fs::GetRecord(kind.assignment, fs::EntryDetailKey(entry.entryNumber, inci)));
      // An entry's syllables of one kind are read from inci 0 upwards, and the first gap ends
      // them.
      if (!record) break;
      std::string line = place + kind.name + " " + std::to_string(record->lyric) + "." +
                         std::to_string(record->syllable) + " " + SyllableText(kind, *record) + " offset " +
                         std::to_string(record->hOffset) + " " + std::to_string(record->vOffset) + ", extension " +
                         std::to_string(record->extension);
      // This key holds the entry and the inci but not the kind, so a verse and a chorus syllable
      // with the same inci show the same layout word.
      if (const auto layout = As<EDTLyricEntryDetail>(
              fs::GetRecord(kTagLyricEntryDetail, fs::EntryDetailKey(entry.entryNumber, inci))))
        line += ", layout " + Hex(layout->layout, 4);
      lines.push_back(line);
    }
  for (int16_t inci = 0;; ++inci) {
    const auto tie = As<EDTTieMods>(fs::GetRecord(kTagTieStart, fs::EntryDetailKey(entry.entryNumber, inci)));
    if (!tie) break;
    // The tie record is printed as plain 16-bit words, so EDTTieMods must hold at least 30 bytes.
    // The loop starts at words[1], which puts fourteen numbers after the note ID.
    int16_t words[15];
    std::memcpy(words, &*tie, sizeof words);
    std::string line = place + "tie of note " + std::to_string(tie->noteID) + ":";
    for (int i = 1; i < 15; ++i) line += " " + std::to_string(words[i]);
    lines.push_back(line);
  }
}

}  // namespace

// The range limits only the entries; texts and baselines are listed for the whole document. With
// first > last, no entry is listed.
std::vector<std::string> DescribeLyrics(int first, int last) {
  std::vector<std::string> lines{"Lyrics of measures " + std::to_string(first) + "-" + std::to_string(last) + ":"};
  for (const Kind& kind : kKinds)
    for (int number = 1; number <= 0xFFFE; ++number) {
      if (!fs::GetRecord(kind.text, fs::OtherKey(static_cast<uint16_t>(number)))) {
        // Gaps among the first 100 numbers are skipped, but beyond them the first missing number
        // ends the kind: with texts 1, 5, 101 and 103, the first three are listed and the search
        // stops at 102.
        if (number > 100) break;
        continue;
      }
      lines.push_back("  " + std::string(kind.name) + " " + std::to_string(number) + ": " +
                      Quoted(RawText(kind.text, number)));
    }
  // Entries come by staff, then measure, then layer. Those without the lyrics flag are passed
  // over, so their ties are not listed either.
  for (int16_t staff : fs::Staves())
    for (int m = first; m <= last; ++m)
      for (int16_t layer = 0; layer < 4; ++layer)
        for (const EXENTRY& entry : fs::GetCell(staff, static_cast<int16_t>(m), layer))
          if ((entry.flags & kEntryHasLyrics) != 0) DescribeEntry(lines, staff, static_cast<int16_t>(m), layer, entry);
  for (const Kind& kind : kKinds)
    for (const scoredoc::RawRecord& raw : scoredoc::CurrentRawRecords(kind.baseline)) {
      EDTLyricBaseline record{};
      // A record too short for the struct is left out, since the copy below reads its full size.
      if (raw.bytes.size() < sizeof record) continue;
      std::memcpy(&record, raw.bytes.data(), sizeof record);
      lines.push_back("  baseline " + std::string(kind.name) + " " + std::to_string(record.lyric) + " (system " +
                      std::to_string(raw.cmper) + ", staff " + std::to_string(raw.cmper2) +
                      "): " + std::to_string(record.baseline));
    }
  return lines;
}

}  // namespace quodeck_host
