// The classification and sort keys of the text expression definitions, their
// order and the sort of the model with its renumber map.
#include <vcl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>

#include "host/fonts.h"
#include "host/host_globals.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr size_t kNumberKeyDigits = 5;
constexpr int kFirstYearWithDescriptions = 2004;
constexpr int kSlots = 5;            // places 0..4 of the groupings in a second key
constexpr char kMusicSectionFirst = '0';
constexpr char kMusicSectionLast = '1';
constexpr uint8_t kSizeZero = 1;     // the size byte of a size 0
constexpr uint16_t kSpecialStyle = 255;
constexpr size_t kSortField = 26;    // 2004 attributes: the field the order looks at first
constexpr uint16_t kLowByte = 0xFF;
constexpr int kBitsPerByte = 8;
constexpr int kMaxDigits = 10;       // int32 has at most ten decimal digits

// The definition number in decimal, "0" in front up to five characters.
std::string NumberKey(int number) {
  std::string key = std::to_string(number);
  if (key.size() < kNumberKeyDigits) key.insert(0, kNumberKeyDigits - key.size(), '0');
  return key;
}

// Whether a first key starts with a blank, a quotation mark, an apostrophe or
// an opening parenthesis or bracket, which the key leaves out up to its first
// digit or letter.
bool OpensWithPunctuation(const std::string& key) {
  if (key.empty()) return false;
  const char c = key.front();
  return c == ' ' || c == '"' || c == '\'' || c == '(' || c == '[';
}

bool DigitOrLetter(char c) {
  const auto upper = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
  return (upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'Z');
}

// The value of a key that is a decimal integer: blanks trimmed, it is the
// decimal form of its own value, so without a sign or leading zeros.
bool DecimalValue(const std::string& key, long long& value) {
  const size_t first = key.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const size_t last = key.find_last_not_of(' ');
  const std::string digits = key.substr(first, last - first + 1);
  if (digits.size() > kMaxDigits || (digits.size() > 1 && digits.front() == '0')) return false;
  value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= INT_MAX;
}

uint16_t Field2004(const TTxtExprRec& rec, size_t offset) {
  return static_cast<uint16_t>(rec.attributes2004[offset] | (rec.attributes2004[offset + 1] << 8));
}

// Merge sort by ExprCompare: stable, and well defined whatever the order
// (the comparison is not transitive across its criteria).
using Definitions = std::vector<std::unique_ptr<TTxtExprRec>>;
void MergeSort(Definitions& list) {
  Definitions buffer(list.size());
  for (size_t width = 1; width < list.size(); width *= 2) {
    for (size_t left = 0; left < list.size(); left += 2 * width) {
      const size_t middle = std::min(left + width, list.size());
      const size_t right = std::min(left + 2 * width, list.size());
      size_t i = left;
      size_t j = middle;
      size_t out = left;
      while (i < middle && j < right)
        buffer[out++] = LessThan(*list[j], *list[i]) ? std::move(list[j++]) : std::move(list[i++]);
      while (i < middle) buffer[out++] = std::move(list[i++]);
      while (j < right) buffer[out++] = std::move(list[j++]);
    }
    list.swap(buffer);
  }
}

}  // namespace

int IntComp(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

int AnsiStringBinaryCompare(const std::string& a, const std::string& b) {
  const int order = a.compare(b);  // char_traits<char>::compare works on unsigned char
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void TTextExpressions::PrepareSortRec(TTxtExprRec* definition, int position) {
  TTxtExprRec& rec = *definition;
  if (sortOptions.keepOrder) {
    rec.firstSortKey.clear();
    rec.secondSortKey = NumberKey(rec.number);
    return;
  }

  rec.firstSortKey = rec.text;
  if (OpensWithPunctuation(rec.firstSortKey)) {
    const auto start = std::find_if(rec.firstSortKey.begin() + 1, rec.firstSortKey.end(), DigitOrLetter);
    if (start != rec.firstSortKey.end()) rec.firstSortKey.erase(rec.firstSortKey.begin(), start);
  }

  char fontName[kFontNameBufferSize] = {};
  const uint16_t fontAndSize = rec.OldWord(TTxtExprRec::kFontSizeWord);
  if (!FX_FontNumToName(static_cast<int16_t>(fontAndSize & kLowByte), fontName)) fontName[0] = '\0';
  const TSortTables* table = sortTables.Find(fontName);
  if (table != nullptr)
    for (char& c : rec.firstSortKey) c = static_cast<char>(table->ranks[static_cast<uint8_t>(c)]);

  rec.musicFont = table != nullptr ? 1 : 0;
  const bool crescDim = rec.text.find("cresc") != std::string::npos || rec.text.find("dim") != std::string::npos;
  rec.dynamic = ((table != nullptr && hasDynamicsChar(rec.unicodeText, fontName)) || crescDim) ? 1 : 0;

  const int size = fontAndSize >> kBitsPerByte;  // the size byte is unsigned: up to 255 points
  const bool empty = rec.firstSortKey.empty() || size <= 1;

  if (sortOptions.emptySticksToPredecessor && empty) {
    const TTxtExprRec& before = *Get(position - 1);
    rec.firstSortKey = before.firstSortKey + " ";
    rec.secondSortKey = before.secondSortKey;
  } else {
    const bool musicSectionFirst = sortOptions.musicFontsFirst;
    const char section = (table != nullptr) == musicSectionFirst ? kMusicSectionFirst : kMusicSectionLast;
    rec.secondSortKey = std::string(1, section);
    if (table != nullptr) {
      rec.secondSortKey.push_back(static_cast<char>(table->fontClass));
      if (!sortOptions.sortMusicFontExpressions) rec.firstSortKey = NumberKey(rec.number);
    } else {
      if (Host.FinaleVersion >= kFirstYearWithDescriptions && sortOptions.categorizeByDescription)
        rec.secondSortKey += rec.description;
      const uint16_t style = rec.OldWord(TTxtExprRec::kStyleWord);
      for (int slot = 0; slot < kSlots; ++slot) {
        if (sortOptions.separateFamilies && sortOptions.familyPriority == slot) rec.secondSortKey += fontName;
        if (sortOptions.separateSizes && sortOptions.sizePriority == slot)
          rec.secondSortKey.push_back(static_cast<char>(size == 0 ? kSizeZero : static_cast<uint8_t>(size)));
        if (sortOptions.separateStyles && sortOptions.stylePriority == slot)
          rec.secondSortKey.push_back(
              static_cast<char>(style == kSpecialStyle ? kSpecialStyle : static_cast<uint8_t>(style + 1)));
      }
    }
  }
  sortKeysPrepared = 1;
}

void TTextExpressions::PrepareSortRecs() {
  for (int position = 0; position < Count(); ++position) PrepareSortRec(Get(position), position);
}

int ExprCompare(const TTxtExprRec& a, const TTxtExprRec& b) {
  if (&a == &b) return 0;
  if (a.has2004Attributes != 0 && b.has2004Attributes != 0) {
    const uint16_t fa = Field2004(a, kSortField);
    const uint16_t fb = Field2004(b, kSortField);
    if ((fa & 1) != 0 && (fb & 1) != 0 && (fa & kLowByte) != (fb & kLowByte))
      return IntComp(fa & kLowByte, fb & kLowByte);
  }
  if (const int order = AnsiStringBinaryCompare(a.secondSortKey, b.secondSortKey); order != 0) return order;
  const std::string& ka = a.firstSortKey;
  const std::string& kb = b.firstSortKey;
  if (ka.empty() || kb.empty()) return IntComp(ka.empty() ? 0 : 1, kb.empty() ? 0 : 1);
  long long na = 0;
  long long nb = 0;
  if (DecimalValue(ka, na) && DecimalValue(kb, nb)) return na < nb ? -1 : (na > nb ? 1 : 0);
  if (a.musicFont != 0) return AnsiStringBinaryCompare(ka, kb);
  // The option's on state selects the comparison that ignores case.
  if (TE->CaseSensitive || ka.front() == '0') return AnsiCompareText(ka, kb);
  return AnsiCompareStr(ka, kb);
}

bool LessThan(const TTxtExprRec& a, const TTxtExprRec& b) { return ExprCompare(a, b) < 0; }

void TTextExpressions::Sort(bool keepOrder) {
  TE->CaseSensitive = sortOptions.caseSensitive;
  // The blank slots an earlier map appended are no definitions.
  while (!definitions.empty() && definitions.back()->number == 0) definitions.pop_back();
  PrepareSortRecs();
  if (!keepOrder) MergeSort(definitions);
  for (const std::unique_ptr<TTxtExprRec>& rec : definitions) rec->newNumber = 0;
  count = Count();
  for (int i = 1; i <= count; ++i) {
    const int old = definitions[static_cast<size_t>(i - 1)]->number;
    if (old < 1) continue;  // a blank definition of an earlier map holds no number
    while (Count() < old) {
      auto blank = std::make_unique<TTxtExprRec>();
      blank->number = 0;
      definitions.push_back(std::move(blank));
    }
    definitions[static_cast<size_t>(old - 1)]->newNumber = static_cast<int16_t>(i);
  }
  sorted = 1;
}
