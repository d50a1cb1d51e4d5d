// Reading one syllable of a lyric line: its text without caret commands, its
// style, an estimate of its width, whether it is an option space or begins
// with a soft hyphen, its effective alignment and justification, and whether
// an entry carries a given syllable. The lyric tools, Find and the
// Harmonica page read syllables through these functions.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/pages.h"
#include "model/staff_systems.h"

// A kind of lyrics: its assignment records (per entry) and raw texts (per
// text number).
struct LyricKind {
  EXTAG assignment;
  EXTAG text;
};
constexpr LyricKind kVerses{kTagVerseAssign, kTagRawTextVerse};
constexpr LyricKind kSections{kTagSectionAssign, kTagRawTextSection};
constexpr LyricKind kChoruses{kTagChorusAssign, kTagRawTextChorus};
// The kinds in the order the lyric tools visit them.
constexpr std::array<LyricKind, 3> kLyricKinds{kVerses, kSections, kChoruses};

// The raw texts one run reads, each loaded once, with where each syllable
// starts: a tool that reads many syllables of the same texts keeps one of
// these for its run, so that a text is read once, not once per syllable.
class TLyricTexts {
 public:
  struct Loaded {
    std::u16string units;
    std::vector<size_t> starts;  // where syllable n + 1 starts, worked out on first use
    bool startsKnown = false;
  };
  // The raw text `number` of the kind; null when it does not load.
  Loaded* Find(EXTAG textTag, int number);
  const std::u16string* Text(EXTAG textTag, int number);

 private:
  std::map<std::pair<EXTAG, int>, std::pair<bool, Loaded>> texts_;
};

// Which lyric records the document holds at all, noted once a run by a tool
// that adds none: its entries are not asked for a kind, or for 'dtLE', that
// the document lacks.
struct TLyricsPresent {
  bool verses = true;
  bool sections = true;
  bool choruses = true;
  bool details = true;  // 'dtLE'
  static TLyricsPresent OfDocument();
  bool Has(const LyricKind& kind) const;
};

// The 1-based position just behind the first blank or hyphen-minus of the
// text (its 0-based index plus 1); 0 when there is none.
int getnextsyl1based(const std::u16string& text);

// The syllable the assignment names in `rawText` (a zero-terminated raw text
// of its kind), caret commands stripped and cut at its first blank or
// hyphen; `style` receives its style (the first syllable's size from a size
// command the text opens with). When `start` is not null it receives the
// syllable's start in the stripped text.
std::u16string GetSyllable(const EDTLyricAssign& record, EXTAG textTag, const char16_t* rawText, ETextStyle& style,
                           const char16_t** start);
// The same after loading the raw text of the assignment's text number
// (through `texts` when given); "" when the text does not load.
std::u16string GetSyllable(const EDTLyricAssign& record, EXTAG textTag, ETextStyle& style,
                           TLyricTexts* texts = nullptr);
// The syllable's text alone, as GetSyllable with `texts` gives it, for a tool
// that does not look at its style: taken from where the run's texts say it
// starts, without asking Finale again.
std::u16string GetSyllableText(const EDTLyricAssign& record, EXTAG textTag, TLyricTexts& texts);
// Where the syllable stands in the raw text as stored (caret commands kept):
// from unit `place`, `length` units up to its first blank or hyphen. False
// when the text has no such syllable.
bool SyllablePlace(const EDTLyricAssign& record, EXTAG textTag, const std::u16string& rawText, size_t& place,
                   size_t& length);
// The width estimate of the syllable: (size x characters x 16 / 12) / 2.
int GetSyllableWidth(const EDTLyricAssign& record, EXTAG textTag, TLyricTexts* texts = nullptr);
int SyllableWidth(int size, size_t characters);
// The offset that moves a syllable right by its width beyond `minimum`:
// (width - minimum) x percent x 12 / 16 / 100, kept within 16 bits.
int16_t OffsetForWidth(int width, int minimum, int percent);

// The document's lyric options (alignment and justification by default and
// for three groups); zeros when the record does not load.
EDTLyricOptions DetectWXAlignment();

// An option space (no-break space) and a soft hyphen: in the Windows-1252
// text FX_SyllableInfo delivers, and as UTF-16 characters.
bool IsOptSpace(char c);
bool IsSoftHyphen(char c);
bool IsOptSpace(char16_t c);
bool IsSoftHyphen(char16_t c);

// Whether the syllable counts as centred: its entry has no 'dtLE', or the
// word at byte 8 of it reads 0 or 1.
bool IsCentredSyllable(int32_t entryNumber);

// The syllable's alignment (1 centred, 2 left ...) and, in `justification`,
// its justification: the entry's 'dtLE' where it sets them, else the group
// of the lyric options that applies (word extension, first syllable, start
// of system, in that order), else the default.
int GetSyllableAlignment(int measure, int32_t entryNumber, int32_t position, int& justification,
                         const EDTLyricAssign& record, const TStaffSystems& systems, const TPages& pages,
                         const EDTLyricOptions& options);

// Whether one of the entry's assignments of the kind reads, upper-cased, as
// `text` (upper-case already).
bool EntryHasSyllable(int measure, const EXENTRY& entry, EXTAG assignmentTag, EXTAG textTag, const std::string& text);

// One assignment of the entry: loads it, saves it over what is there.
bool LoadAssignment(int32_t entryNumber, EXTAG assignmentTag, int index, EDTLyricAssign& record);
bool SaveAssignment(int32_t entryNumber, EXTAG assignmentTag, int index, const EDTLyricAssign& record);

// Calls visit(index, record) for each assignment of the kind on the entry,
// index 0 upward while they load; visit returns true to save the record at
// its index.
template <typename Visit>
void ForEachAssignment(int32_t entryNumber, EXTAG assignmentTag, Visit visit) {
  for (int index = 0;; ++index) {
    EDTLyricAssign record{};
    if (!LoadAssignment(entryNumber, assignmentTag, index, record)) return;
    if (visit(index, record)) SaveAssignment(entryNumber, assignmentTag, index, record);
  }
}
