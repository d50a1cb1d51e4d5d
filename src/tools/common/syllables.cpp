// Syllable access for the lyric tools.
#include "tools/common/syllables.h"

#include <vcl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/caret_strip.h"
#include "host/eu16string.h"
#include "host/fx_records.h"
#include "host/host_texts.h"
#include "host/text_helpers.h"
#include "tools/common/measure_location.h"

namespace {

constexpr int16_t kDefaultSyllableSize = 12;
constexpr char16_t kBlank = u' ';
constexpr char16_t kHyphen = u'-';
// Option space and soft hyphen: the same code in Windows-1252 and UTF-16.
// Deliberately only these two codes, not also 0xCA and 0xD0 (the Mac
// character set's no-break space and dash): in the Windows text the
// syllables come in those are the letters E-circumflex and Eth. Nor
// is a UTF-16 character judged by its low byte, which would take the Hebrew
// alef (U+05D0), the pinyin i-caron (U+01D0) and many more for a soft hyphen
// or an option space, and the lyric tools would pass over or shift the
// syllables that begin with them.
constexpr unsigned char kOptionSpaceByte = 0xA0;
constexpr unsigned char kSoftHyphenByte = 0xAD;
constexpr char16_t kOptionSpace = u'\u00A0';
constexpr char16_t kSoftHyphen = u'\u00AD';
// The width estimate: (size x characters x 16 / 12) / 2.
constexpr long long kWidthFactor = 16;
constexpr long long kWidthDivisor = 12;
constexpr long long kWidthHalf = 2;
constexpr int kLyricOptionsNumber = -2;
// 'dtLE' words at byte 8 that leave a syllable centred.
constexpr uint16_t kCentredLayoutHighest = 1;

// The syllable's text from `from`: the raw units up to its first blank,
// hyphen or line break outside a caret command, caret commands stripped
// (the leading size command of the text captured into ucaretsize).
std::u16string SyllableText(const char16_t* from, EXTAG textTag) {
  // A syllable without a caret has no command to read or strip: its units
  // are its text.
  const char16_t* end = from;
  while (*end != 0 && *end != kBlank && *end != kHyphen && *end != u'\n' && *end != u'\r' && *end != u'^') ++end;
  if (*end != u'^') return std::u16string(from, end);
  const auto* p = reinterpret_cast<const WCHAR*>(from);
  ETextStyle ignored{};
  while (*p != 0 && *p != kBlank && *p != kHyphen && *p != u'\n' && *p != u'\r') {
    uint16_t parsed = 0;
    const WCHAR* after = FX_ParseCaretCommand_UTF16(p, &parsed, textTag, &ignored, kVersionCurrent);
    p = after != p ? after : p + 1;
  }
  eu16string piece(eu16string::unit_string(reinterpret_cast<const unsigned short*>(from),
                                           reinterpret_cast<const unsigned short*>(p)));
  txt_strip_carets(piece);
  const eu16string::unit_string& units = piece.units();
  return std::u16string(units.begin(), units.end());
}

// Where each syllable of the text starts, in one pass through it.
void FindStarts(TLyricTexts::Loaded& text, EXTAG textTag) {
  if (text.startsKnown) return;
  text.startsKnown = true;
  const auto* raw = reinterpret_cast<const WCHAR*>(text.units.c_str());
  for (const WCHAR* p = FX_GetSyllable_UTF16(raw, 0, textTag, nullptr, kVersionCurrent); p != nullptr;
       p = FX_GetSyllable_UTF16(p, 1, textTag, nullptr, kVersionCurrent))
    text.starts.push_back(static_cast<size_t>(p - raw));
}

}  // namespace

TLyricTexts::Loaded* TLyricTexts::Find(EXTAG textTag, int number) {
  auto [it, fresh] = texts_.try_emplace({textTag, number});
  if (fresh) it->second.first = ReadWholeRawText(textTag, number, it->second.second.units);
  return it->second.first ? &it->second.second : nullptr;
}

const std::u16string* TLyricTexts::Text(EXTAG textTag, int number) {
  Loaded* text = Find(textTag, number);
  return text != nullptr ? &text->units : nullptr;
}

int getnextsyl1based(const std::u16string& text) {
  const size_t found = text.find_first_of(u" -");
  return found == std::u16string::npos ? 0 : static_cast<int>(found) + 1;
}

namespace {

// The syllable from where the host found it (`found`, null when it has none).
std::u16string SyllableFrom(const EDTLyricAssign& record, EXTAG textTag, const char16_t* rawText,
                            const WCHAR* found, ETextStyle& style, const char16_t** start) {
  if (start != nullptr) *start = rawText;
  if (record.syllable != 1) {
    if (found == nullptr) return {};
    return SyllableText(reinterpret_cast<const char16_t*>(found), textTag);
  }
  // The size of a size command the text opens with, else the host's.
  const std::string size = std::to_string(style.size);
  std::fill(std::begin(Host.ucaretsize), std::end(Host.ucaretsize), 0);
  for (size_t i = 0; i < size.size() && i + 1 < std::size(Host.ucaretsize); ++i)
    Host.ucaretsize[i] = static_cast<unsigned short>(size[i]);
  std::u16string text = SyllableText(rawText, textTag);
  std::string captured;
  for (const unsigned short* u = Host.ucaretsize; u < std::end(Host.ucaretsize) && *u != 0; ++u)
    captured.push_back(static_cast<char>(*u));
  if (!captured.empty()) style.size = static_cast<int16_t>(std::atoi(captured.c_str()));
  return text;
}

}  // namespace

std::u16string GetSyllable(const EDTLyricAssign& record, EXTAG textTag, const char16_t* rawText, ETextStyle& style,
                           const char16_t** start) {
  style.size = kDefaultSyllableSize;
  const auto* raw = reinterpret_cast<const WCHAR*>(rawText);
  const WCHAR* found = FX_GetSyllable_UTF16(raw, record.syllable - 1, textTag, &style, kVersionCurrent);
  return SyllableFrom(record, textTag, rawText, found, style, start);
}

std::u16string GetSyllable(const EDTLyricAssign& record, EXTAG textTag, ETextStyle& style, TLyricTexts* texts) {
  if (texts == nullptr) {
    std::u16string own;
    if (!ReadWholeRawText(textTag, record.lyric, own)) return {};
    return GetSyllable(record, textTag, own.c_str(), style, nullptr);
  }
  TLyricTexts::Loaded* text = texts->Find(textTag, record.lyric);
  if (text == nullptr) return {};
  const auto* raw = reinterpret_cast<const WCHAR*>(text->units.c_str());
  FindStarts(*text, textTag);
  style.size = kDefaultSyllableSize;
  // Asked one syllable on from the one before, so that the host sees the
  // commands between the two.
  const WCHAR* found = nullptr;
  const auto n = static_cast<size_t>(std::max<int>(record.syllable, 0));
  if (n == 1)
    found = FX_GetSyllable_UTF16(raw, 0, textTag, &style, kVersionCurrent);
  else if (n >= 2 && n <= text->starts.size())
    found = FX_GetSyllable_UTF16(raw + text->starts[n - 2], 1, textTag, &style, kVersionCurrent);
  return SyllableFrom(record, textTag, text->units.c_str(), found, style, nullptr);
}

std::u16string GetSyllableText(const EDTLyricAssign& record, EXTAG textTag, TLyricTexts& texts) {
  TLyricTexts::Loaded* text = texts.Find(textTag, record.lyric);
  if (text == nullptr) return {};
  // The first syllable runs from the text's start, its opening commands
  // stripped; a later one from where Finale said it starts.
  if (record.syllable == 1) return SyllableText(text->units.c_str(), textTag);
  FindStarts(*text, textTag);
  const auto n = static_cast<size_t>(std::max<int>(record.syllable, 0));
  if (n < 2 || n > text->starts.size()) return {};
  return SyllableText(text->units.c_str() + text->starts[n - 1], textTag);
}

TLyricsPresent TLyricsPresent::OfDocument() {
  return {.verses = fx_anyrecord(kVerses.assignment),
          .sections = fx_anyrecord(kSections.assignment),
          .choruses = fx_anyrecord(kChoruses.assignment),
          .details = fx_anyrecord(kTagLyricDetail)};
}

bool TLyricsPresent::Has(const LyricKind& kind) const {
  if (kind.assignment == kVerses.assignment) return verses;
  if (kind.assignment == kSections.assignment) return sections;
  if (kind.assignment == kChoruses.assignment) return choruses;
  return true;
}

bool SyllablePlace(const EDTLyricAssign& record, EXTAG textTag, const std::u16string& rawText, size_t& place,
                   size_t& length) {
  ETextStyle style{};
  const auto* raw = reinterpret_cast<const WCHAR*>(rawText.c_str());
  const WCHAR* found = FX_GetSyllable_UTF16(raw, record.syllable - 1, textTag, &style, kVersionCurrent);
  if (found == nullptr || found < raw || found > raw + rawText.size()) return false;
  place = static_cast<size_t>(found - raw);
  // Up to the end of its last character: caret commands behind it stay.
  size_t end = place;
  for (const WCHAR* p = found; *p != 0 && *p != kBlank && *p != kHyphen;) {
    uint16_t parsed = 0;
    const WCHAR* after = FX_ParseCaretCommand_UTF16(p, &parsed, textTag, &style, kVersionCurrent);
    if (after != p) {
      p = after;
      continue;
    }
    ++p;
    end = static_cast<size_t>(p - raw);
  }
  length = end - place;
  return length > 0;
}

int SyllableWidth(int size, size_t characters) {
  const long long width =
      static_cast<long long>(size) * static_cast<long long>(characters) * kWidthFactor / kWidthDivisor / kWidthHalf;
  return static_cast<int>(std::clamp<long long>(width, INT32_MIN, INT32_MAX));
}

int16_t OffsetForWidth(int width, int minimum, int percent) {
  constexpr long long kNumerator = 12;
  constexpr long long kDenominator = 16;
  constexpr long long kPercent = 100;
  const long long offset =
      (static_cast<long long>(width) - minimum) * percent * kNumerator / kDenominator / kPercent;
  return static_cast<int16_t>(std::clamp<long long>(offset, INT16_MIN, INT16_MAX));
}

int GetSyllableWidth(const EDTLyricAssign& record, EXTAG textTag, TLyricTexts* texts) {
  ETextStyle style{};
  const std::u16string syllable = GetSyllable(record, textTag, style, texts);
  return SyllableWidth(style.size, syllable.size());
}

EDTLyricOptions DetectWXAlignment() {
  EDTLyricOptions options{};
  if (!fx_loadother(kTagLyricOptions, kLyricOptionsNumber, 0, &options, sizeof options)) options = EDTLyricOptions{};
  return options;
}

bool IsOptSpace(char c) { return static_cast<unsigned char>(c) == kOptionSpaceByte; }
bool IsSoftHyphen(char c) { return static_cast<unsigned char>(c) == kSoftHyphenByte; }
bool IsOptSpace(char16_t c) { return c == kOptionSpace; }
bool IsSoftHyphen(char16_t c) { return c == kSoftHyphen; }

bool IsCentredSyllable(int32_t entryNumber) {
  EDTLyricDetail detail{};
  if (!fx_loaddetail(kTagLyricDetail, 0, entryNumber, &detail, sizeof detail, 0)) return true;
  const uint16_t word = static_cast<uint16_t>(detail.justification | (detail.alignment << 8));
  return word <= kCentredLayoutHighest;
}

int GetSyllableAlignment(int measure, int32_t entryNumber, int32_t position, int& justification,
                         const EDTLyricAssign& record, const TStaffSystems& systems, const TPages& pages,
                         const EDTLyricOptions& options) {
  EDTLyricDetail detail{};
  const bool loaded = fx_loaddetail(kTagLyricDetail, 0, entryNumber, &detail, sizeof detail, 0);
  const bool firstSyllable = record.syllable == 1;
  bool systemStart = false;
  if (position == 0) {
    CMeasLocation location(systems, pages);
    location.Locate(measure);
    systemStart = location.IsFirstSysMeas(measure);
  }
  // The group that applies, in order; null for the defaults.
  const EDTLyricOptionGroup* group = nullptr;
  if (record.extension > 0 && (options.wordExtension.flags & kLyricGroupOn) != 0)
    group = &options.wordExtension;
  else if (firstSyllable && (options.firstSyllable.flags & kLyricGroupOn) != 0)
    group = &options.firstSyllable;
  else if (systemStart && (options.systemStart.flags & kLyricGroupOn) != 0)
    group = &options.systemStart;
  justification = loaded && detail.justification != 0 ? detail.justification
                  : group != nullptr                   ? group->justification
                                                       : options.justification;
  return loaded && detail.alignment != 0 ? detail.alignment
         : group != nullptr              ? group->alignment
                                         : options.alignment;
}

bool LoadAssignment(int32_t entryNumber, EXTAG assignmentTag, int index, EDTLyricAssign& record) {
  return fx_loadentrydetail(assignmentTag, entryNumber, index, &record, sizeof record);
}

bool SaveAssignment(int32_t entryNumber, EXTAG assignmentTag, int index, const EDTLyricAssign& record) {
  return fx_saveentrydetail(assignmentTag, entryNumber, index, &record, sizeof record);
}

bool EntryHasSyllable(int, const EXENTRY& entry, EXTAG assignmentTag, EXTAG textTag, const std::string& text) {
  for (int inci = 0;; ++inci) {
    EDTLyricAssign record{};
    if (!LoadAssignment(entry.entryNumber, assignmentTag, inci, record)) return false;
    ETextStyle style{};
    const std::u16string syllable = GetSyllable(record, textTag, style);
    const eu16string units(reinterpret_cast<const WCHAR*>(syllable.c_str()));
    if (eu16stringToAnsiString(units).UpperCase().str() == text) return true;
  }
}
