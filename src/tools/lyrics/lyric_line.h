// One lyric line (one text of one kind) followed through a staff and layer
// while Word Extensions, Hyphens walks the region: the syllable running on
// it, the entry where it stands and the last entry it reaches. When the
// syllable ends, the line writes what it has become: a word extension's
// length and offset ('W'), or a new syllable with a hyphen or another
// character at the start of a system ('H') or of a measure ('J'), or an
// option-space syllable that carries a word extension across a system break.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/pages.h"
#include "model/staff_systems.h"
#include "tools/lyrics/region_walker.h"
#include "tools/common/syllables.h"

// The lyric kinds in the order the word-extension tool numbers them: verse,
// chorus, section.
constexpr std::array<LyricKind, 3> kWordExtKinds{kVerses, kChoruses, kSections};

// The modes, one character passed through every call: word extensions,
// characters after a system break, characters at a measure start, and the
// alternative characters of the last two.
constexpr char kModeExtensions = 'W';
constexpr char kModeSystemBreak = 'H';
constexpr char kModeMeasureStart = 'J';
constexpr char kModeSystemBreakAlternative = 'h';
constexpr char kModeMeasureStartAlternative = 'j';

// Why a syllable ends: a rest, the region's end, a barline or an existing
// option space ('N'); a new syllable on the line ('Y'); a new syllable after
// the line was carried to the same entry, or a system break ('?').
constexpr char kReasonStop = 'N';
constexpr char kReasonNewSyllable = 'Y';
constexpr char kReasonContinued = '?';

// The options of Word Extensions, Hyphens, read by their rows
// (word_extensions.cpp). Texts are Windows-1252, as the dialog keeps them.
struct TWordExtOptions {
  // Create Extensions
  int extendBeyond = 11;
  int continuedOffset = -30;
  int systemEndOffset = 1;
  bool punctuationOnLast = false;
  std::string punctuation = ",;:.!?";
  int punctuationOffset = 55;
  bool onlyOffset = false;
  int minimumLength = 30;
  std::string noExtensionAfter;
  bool doNotBudge = false;
  // Remove
  bool removeAll = false;
  int removeShorterThan = 30;
  // Hyphens 1: after a system break
  std::string breakCharacter = "\xA0";
  int breakOffset = -77;
  bool breakHyphen = true;
  bool breakAlternative = true;
  int breakCloserThan = 50;
  std::string breakAlternativeCharacter = "\xAD";
  int breakAlternativeOffset = -12;
  bool breakAlternativeHyphen = false;
  // Hyphens 2: at a measure start
  bool avoidCollisions = true;
  std::string measureCharacter = "\xA0";
  int measureOffset = 0;
  bool measureHyphen = true;
  bool measureAlternative = true;
  int measureCloserThan = 50;
  std::string measureAlternativeCharacter = "\xAD";
  int measureAlternativeOffset = -12;
  bool measureAlternativeHyphen = false;
};

// What every line of one walk reads besides the options: the document's lyric
// options, the walk's systems and pages, and the metrics of the entries read
// last (the lines of several verses on the same notes read the same ones;
// the walk moves no entry).
struct TLyricLineContext {
  EDTLyricOptions lyricOptions{};
  const TStaffSystems* systems = nullptr;
  const TPages* pages = nullptr;

  // FX_GetEntryMetrics through the cache; null when the host gives none. The
  // metrics are read where they are kept, not copied: what the pointer shows
  // stays valid until the next call.
  struct Metrics {
    EEntryMetrics entry{};
    EMeasureMetrics measure{};
  };
  const Metrics* EntryMetrics(int staff, int measure, int32_t entryNumber);

  // The syllables a lyric line counts in its text, and the style of the
  // last, as a line of the walk counted them: every staff's line of a text
  // counts them again when it starts, and while the walk runs only its own
  // lines write a text (TextWritten). Null when the text was not counted yet
  // or was written since.
  struct CountedText {
    EXTAG tag = 0;
    int number = 0;
    int32_t syllables = 0;
    ETextStyle style{};
  };
  const CountedText* Counted(EXTAG tag, int number) const;
  void KeepCounted(EXTAG tag, int number, int32_t syllables, const ETextStyle& style);
  // A line wrote the text (or tried to): the next line to start counts it again.
  void TextWritten(EXTAG tag, int number);

  // Whether the measure's barline style ends every line
  // (MeasureBarlineEndsLines), read once a walk: the walk writes no measure.
  bool BarlineEndsLines(int measure);

  // The lyric assignments the walk read or wrote last, and the lyric details
  // of the entries it placed last: the lines of several verses on the same
  // notes read the same records, the assignment a syllable starts with is
  // read again when its extension is written, and the assignments of the
  // entry before are read while a line places the entry after. Every write
  // the walk makes to either goes through here, so that what is kept is what
  // the document holds.
  bool LoadAssignment(int32_t entry, EXTAG tag, int index, EDTLyricAssign& record);
  // Always from the document: an entry the walk reaches for the first time.
  bool ReadAssignment(int32_t entry, EXTAG tag, int index, EDTLyricAssign& record);
  bool SaveAssignment(int32_t entry, EXTAG tag, int index, const EDTLyricAssign& record);
  // Appends to the entry's assignments of the tag.
  bool AppendAssignment(int32_t entry, EXTAG tag, const EDTLyricAssign& record);
  // The entry's later assignments of the tag move down by one.
  bool DeleteAssignment(int32_t entry, EXTAG tag, int index);
  // The 'dtLE' of the entry; a detail that is not there leaves `detail` as it was.
  bool LoadLyricDetail(int32_t entry, EDTLyricDetail& detail);
  bool SaveLyricDetail(int32_t entry, const EDTLyricDetail& detail);

 private:
  struct Kept {
    int32_t entry = 0;
    EXTAG tag = 0;  // 0: the slot holds nothing
    int16_t index = 0;
    EDTLyricAssign record{};
  };
  static constexpr size_t kKeptAssignments = 8;
  std::array<Kept, kKeptAssignments> assignments_{};
  size_t nextAssignment_ = 0;
  const EDTLyricAssign* KeptAssignment(int32_t entry, EXTAG tag, int index) const;
  void KeepAssignment(int32_t entry, EXTAG tag, int index, const EDTLyricAssign& record);
  void ForgetAssignments(int32_t entry, EXTAG tag);

  // A detail's key holds the entry number cut to 16 bits: two entries may
  // share one record, so a save forgets every detail kept.
  struct KeptDetail {
    bool used = false;
    int32_t entry = 0;
    bool found = false;
    EDTLyricDetail detail{};
  };
  static constexpr size_t kKeptDetails = 4;
  std::array<KeptDetail, kKeptDetails> details_{};
  size_t nextDetail_ = 0;

  std::vector<CountedText> counted_;
  std::vector<int8_t> barlineEnds_;  // per measure: -1 not read yet, else 0 or 1

  struct Cached {
    int32_t entryNumber = 0;  // 0: the slot holds nothing
    int16_t staff = 0;
    int16_t measure = 0;
    Metrics metrics;
  };
  static constexpr size_t kCached = 8;
  std::array<Cached, kCached> cached_{};
  size_t next_ = 0;
};

// Whether the barline style of the measure's spec is the one that ends every
// lyric line; false when the spec cannot be read.
bool MeasureBarlineEndsLines(int measure);

// An entry as the placer sees it. The position keeps all 32 bits: an entry at
// 65536 EDU or beyond is no measure start.
struct TEntryInfo {
  int32_t entryNumber = 0;
  int16_t staff = 0;
  int16_t measure = 0;
  int16_t layer = 0;
  int32_t position = 0;
  TEntryFlags flags;
  uint32_t flagWord = 0;

  TEntryInfo() = default;
  TEntryInfo(int32_t number, int staffId, int measureNumber, int layerIndex, TEntryFlags where, uint32_t word,
             int32_t time)
      : entryNumber(number),
        staff(static_cast<int16_t>(staffId)),
        measure(static_cast<int16_t>(measureNumber)),
        layer(static_cast<int16_t>(layerIndex)),
        position(time),
        flags(where),
        flagWord(word) {}
};

// The running syllable: its number, its assignment index on its entry (-1
// for a continuation that has no assignment record yet) and its entry.
struct TContinuedLyric {
  int16_t syllable = 0;
  int16_t index = 0;
  TEntryInfo entry;
};

class CLyricInfo {
 public:
  // No syllable running.
  static constexpr int32_t kIdle = 0;
  // A syllable starts on the current entry.
  static constexpr int32_t kStarted = 1;
  // An existing option-space syllable at a system start took the extension over.
  static constexpr int32_t kTakenOver = 2;
  // Running; no further non-grace entry yet.
  static constexpr int32_t kRunning = 3;
  // Running over at least one more entry: only here is anything written.
  static constexpr int32_t kExtending = 4;

  CLyricInfo() = default;

  // Counts the syllables of the kind's text `number` (0 without the text);
  // the style in effect at the text's end becomes the line's style.
  void Start(int kind, int number, TLyricLineContext* context);
  void StartLyric(const TEntryInfo& info, int syllable, int index);
  void ContinueLyric(const TEntryInfo& info, const TWordExtOptions& options, char mode, const EXENTRY* next);
  // Ends the running syllable (toSystemEnd false) or writes the part before a
  // system break and keeps it running (true). 1 when it wrote.
  int16_t ExtendLyric(bool toSystemEnd, const TWordExtOptions& options, char mode, char reason);
  // An option-space syllable without a hyphen before it: at a system start
  // it takes over the running extension; else in 'W' its assignment is
  // deleted. True when the assignment was deleted (the entry's later
  // assignments moved down by one).
  bool HandleExistingOptionSpace(const TEntryInfo& info, int syllable, int index, const TWordExtOptions& options,
                                 char mode);
  // Appends a syllable to the line's text: the option space and a blank in
  // 'W', the character of the mode's option in the others.
  void AddOptionSpace(const ETextStyle& style, const TWordExtOptions& options, char mode);
  // The punctuation-only syllable that follows on the last note of the
  // running extension; cleared when that syllable ends.
  void SetPunctuationMark() { punctuation_ = 1; }
  int16_t Finish() const { return changed_; }

  int32_t State() const { return state_; }
  int32_t SyllableCount() const { return syllableCount_; }
  const TContinuedLyric& Running() const { return running_; }
  const TEntryInfo& Current() const { return current_; }
  bool PunctuationMark() const { return punctuation_ != 0; }

 private:
  // Steps 2 to 14 of ExtendLyric, in state 4: 1 when it reached the writing,
  // -1 when it returned at once (the state unchanged).
  int Write(bool toSystemEnd, const TWordExtOptions& options, char mode, char reason);
  const LyricKind& Kind() const { return kWordExtKinds[static_cast<size_t>(kind_)]; }
  // Loads, appends to or restores the line's raw text.
  bool LoadText(std::u16string& text) const;
  bool SaveText(const std::u16string& text) const;

  int32_t syllableCount_ = 0;
  int16_t kind_ = 0;
  int16_t text_ = 0;
  int16_t changed_ = 0;
  int32_t state_ = kIdle;
  TContinuedLyric running_;
  TEntryInfo current_;
  ETextStyle style_{};
  int16_t punctuation_ = 0;
  TLyricLineContext* context_ = nullptr;
};

// The caret commands that switch from `current` to `wanted`: the font, the
// size, then the effects wanted that are not in effect, or "^efx(plain)"
// when wanted has none and current has some. Copied into out (at most size
// bytes, terminator included); returns out.
char* TextStyleToCaretText(const ETextStyle& current, const ETextStyle& wanted, char* out, long size);
