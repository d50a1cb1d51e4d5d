// Shift Lyrics.
#include "tools/lyrics/shift_lyrics.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/durations.h"

namespace {

// Each row carries the option's name, its number and its label. ShiftLyricsOptions::Read takes
// every value through these rows, so a row and the field it fills must keep the same meaning.
constexpr NumberRow kShortestShift{"shortestShift", 0, u"Shift lyrics on shortest affected notes horizontally by"};
constexpr NumberRow kLongestShift{"longestShift", 1, u"Shift lyrics on longest affected notes horizontally by"};
constexpr NumberRow kVerticalShift{"verticalShift", 2, u"Shift lyrics vertically by"};
constexpr NumberRow kShortest{"shortest", 3, u"Minimum EDU length of notes to modify (4096=whole note)"};
constexpr NumberRow kLongest{"longest", 4, u"Maximum EDU length of notes to modify (8192=double whole)"};
constexpr CheckRow kOnlyUnshifted{"onlyUnshifted", 5,
                                  u"Apply these adjustments only to syllables not shifted by the first tab sheet"};
constexpr NumberRow kPlainShift{"plainShift", 6, u"Shift centered lyrics without punctuation by"};
constexpr NumberRow kPunctuationShift{"punctuationShift", 7, u"Shift centered lyrics with punctuation by"};
constexpr NumberRow kSoftHyphenShift{"softHyphenShift", 8, u"Shift centered lyrics starting with soft hyphens by"};
constexpr TextRow kCentredText1{"centredText1", 9, u"Move centered syllables containing"};
constexpr NumberRow kCentredShift1{"centredShift1", 10, u"horizontally by"};
constexpr TextRow kCentredText2{"centredText2", 11, u"Move centered syllables containing"};
constexpr NumberRow kCentredShift2{"centredShift2", 12, u"horizontally by"};
constexpr TextRow kLeftText1{"leftText1", 13, u"Move left-aligned syllables containing"};
constexpr NumberRow kLeftShift1{"leftShift1", 14, u"horizontally by"};
constexpr TextRow kLeftText2{"leftText2", 15, u"Move left-aligned syllables containing"};
constexpr NumberRow kLeftShift2{"leftShift2", 16, u"horizontally by"};
constexpr TextRow kPunctuationOnly{"punctuationOnly", 17, u"Except pure punctuation mark syllables with"};
constexpr CheckRow kAdjustExtensions{"adjustExtensions", 18, u"Adjust word extension lengths accordingly"};
constexpr CheckRow kDottedAsUndotted{"dottedAsUndotted", 19, u"Auto-handle dotted notes?"};
constexpr NumberRow kDottedShift{"dottedShift", 20, u"Additional horizontal shift for lyrics on dotted notes"};
constexpr CheckRow kModifyAdjusted{"modifyAdjusted", 21, u"Modify syllables which already have adjustments?"};
constexpr CheckRow kIgnoreAdjustments{"ignoreAdjustments", 22, u"Ignore these previous adjustments?"};
constexpr CheckRow kVersesRow{"verses", 23, u"Affect:   Verses"};
constexpr CheckRow kChorusRow{"chorus", 24, u"Chorus"};
constexpr CheckRow kSectionRow{"section", 25, u"Section"};
constexpr CheckRow kOnlyCentred{"onlyCentred", 26, u"All options affect only centered syllables"};
// The rows stand in the order of their numbers, 0 to 26, and a new row has to be entered here as
// well as declared above.
constexpr OptionRow kOptionRows[] = {
    kShortestShift, kLongestShift, kVerticalShift, kShortest,      kLongest,         kOnlyUnshifted,
    kPlainShift,    kPunctuationShift, kSoftHyphenShift, kCentredText1, kCentredShift1, kCentredText2,
    kCentredShift2, kLeftText1,    kLeftShift1,    kLeftText2,     kLeftShift2,      kPunctuationOnly,
    kAdjustExtensions, kDottedAsUndotted, kDottedShift, kModifyAdjusted, kIgnoreAdjustments, kVersesRow,
    kChorusRow,     kSectionRow,   kOnlyCentred};

// The value of run.Mode that sends an entry to ShiftLyricsOther; every other mode goes to
// ShiftLyrics.
constexpr int kPageOtherShifting = 3;
// The closing 0 is needed because find_first_of takes the array as a terminated string.
constexpr char16_t kBlanks[] = {u' ', u'\u00A0', 0};  // a blank and a no-break space

// The syllable's text, through the run's texts when there are any.
std::u16string SyllableOf(const EDTLyricAssign& record, const LyricKind& kind, TLyricTexts* texts) {
  // With the run's texts a raw text read for one syllable serves the later ones. Without them a
  // local store is made for this single call, which gives the text at the price of a fresh read.
  if (texts != nullptr) return GetSyllableText(record, kind.text, *texts);
  TLyricTexts own;
  return GetSyllableText(record, kind.text, own);
}

// What one run keeps between its hooks. BeginShiftLyrics fills the options and empties the texts,
// PrepareShiftLyrics fills the rest, and ShiftEntry only uses it for each entry.
struct ShiftLyricsState : TToolState {
  ShiftLyricsOptions options;
  EDTLyricOptions lyricOptions{};
  // Null until PrepareShiftLyrics has run, which is why ShiftEntry tests it before handing it on.
  std::unique_ptr<TPages> pages;
  TLyricTexts texts;  // the run's raw texts, each read once
  TLyricsPresent present;  // the lyric records the document holds; the tool adds none
};

// Takes blanks off both ends and leaves inner ones, so "  ab " becomes "ab". Only the plain blank
// counts, not a tab. A text of nothing but blanks becomes empty, and Contains then never finds it.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Brings a sum back into the 16 bits of a record field. A value outside stops at the limit instead
// of wrapping round: 40000 becomes 32767, not a negative offset.
int16_t Clamped16(long long value) { return static_cast<int16_t>(std::clamp<long long>(value, INT16_MIN, INT16_MAX)); }

// Whether the 8-bit text occurs in the syllable (an empty text never does).
bool Contains(const std::u16string& syllable, const std::string& text) {
  // A search for an empty string succeeds at place 0 of any syllable, so without this line an
  // option left blank would match everywhere.
  if (text.empty()) return false;
  std::u16string wide;
  // Each byte becomes the UTF-16 unit of the same value, 0xE4 for instance U+00E4. Reading it as
  // unsigned keeps bytes above 0x7F from turning into large units by sign extension.
  for (unsigned char c : text) wide.push_back(c);
  return syllable.find(wide) != std::u16string::npos;
}

// Compares by value as Contains does, so a character above U+00FF is in no set, and an empty set
// holds nothing.
bool OneOf(char16_t c, const std::string& set) {
  return std::any_of(set.begin(), set.end(), [c](unsigned char s) { return s == c; });
}

// Emptying the texts makes the run read the document's lyrics anew instead of using those of an
// earlier run held in the same state.
void BeginShiftLyrics(TMiscKernel& run) {
  ShiftLyricsState& state = run.State<ShiftLyricsState>();
  state.options = ShiftLyricsOptions::Read(run.OptionValues);
  state.texts = TLyricTexts{};
}

// Gathers what is the same for every entry of the walk, so that ShiftEntry does not have to find
// it again each time. It must come before the first entry.
bool PrepareShiftLyrics(TMiscKernel& run, WalkStep&) {
  ShiftLyricsState& state = run.State<ShiftLyricsState>();
  state.lyricOptions = DetectWXAlignment();
  state.pages = std::make_unique<TPages>();
  state.present = TLyricsPresent::OfDocument();
  return true;
}

// Handles one entry, kind by kind. The syllables are changed through ForEachAssignment inside the
// two shift functions, and the answer is false whether or not one of them moved.
bool ShiftEntry(TMiscKernel& run, WalkStep& step) {
  const EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasLyrics) == 0) return false;
  ShiftLyricsState& state = run.State<ShiftLyricsState>();
  const ShiftLyricsOptions& o = state.options;
  // The two arrays belong together by index: a kind and its check box must stand at the same place
  // in both.
  const LyricKind kinds[] = {kVerses, kSections, kChoruses};
  const bool chosen[] = {o.verses, o.sections, o.choruses};
  for (size_t k = 0; k < std::size(kinds); ++k) {
    // A kind that was not chosen, or of which the document holds no records, is left out before
    // any assignment is looked up.
    if (!chosen[k] || !state.present.Has(kinds[k])) continue;
    if (run.Mode == kPageOtherShifting) {
      // The alignment of a syllable is found from the staff systems and pages, so page 3 does
      // nothing for an entry when either is not there.
      if (step.systems != nullptr && state.pages)
        ShiftLyricsOther(o, step.measure, entry, kinds[k], *step.systems, *state.pages, state.lyricOptions,
                         &state.texts);
    } else {
      ShiftLyrics(o, entry, kinds[k], &state.texts, state.present.details);
    }
  }
  return false;
}

}  // namespace

ShiftLyricsOptions ShiftLyricsOptions::Read(const TOptionValues& values) {
  ShiftLyricsOptions o;
  o.shortestShift = kShortestShift.Value(values);
  o.longestShift = kLongestShift.Value(values);
  o.verticalShift = kVerticalShift.Value(values);
  o.shortest = kShortest.Value(values);
  // A longest duration below the shortest counts as the shortest.
  o.longest = std::max(kLongest.Value(values), o.shortest);
  o.onlyUnshifted = kOnlyUnshifted.Checked(values);
  o.plainShift = kPlainShift.Value(values);
  o.punctuationShift = kPunctuationShift.Value(values);
  o.softHyphenShift = kSoftHyphenShift.Value(values);
  o.centredText1 = Trimmed(kCentredText1.Text(values));
  o.centredShift1 = kCentredShift1.Value(values);
  o.centredText2 = Trimmed(kCentredText2.Text(values));
  o.centredShift2 = kCentredShift2.Value(values);
  o.leftText1 = Trimmed(kLeftText1.Text(values));
  o.leftShift1 = kLeftShift1.Value(values);
  o.leftText2 = Trimmed(kLeftText2.Text(values));
  o.leftShift2 = kLeftShift2.Value(values);
  // Unlike the four search texts this one is not trimmed: it is a set of characters, and a blank
  // in it counts as one of them.
  o.punctuationOnly = kPunctuationOnly.Text(values);
  o.adjustExtensions = kAdjustExtensions.Checked(values);
  o.dottedAsUndotted = kDottedAsUndotted.Checked(values);
  o.dottedShift = kDottedShift.Value(values);
  o.modifyAdjusted = kModifyAdjusted.Checked(values);
  o.ignoreAdjustments = kIgnoreAdjustments.Checked(values);
  o.verses = kVersesRow.Checked(values);
  o.choruses = kChorusRow.Checked(values);
  o.sections = kSectionRow.Checked(values);
  o.onlyCentred = kOnlyCentred.Checked(values);
  return o;
}

// Two horizontal rules work on one running offset: first the shift by duration, then the shift of
// centred syllables by their punctuation. The dotted addition follows, and the vertical shift is
// worked out apart from them. The records are changed in place and written back only when they
// differ.
void ShiftLyrics(const ShiftLyricsOptions& o, const EXENTRY& entry, const LyricKind& kind, TLyricTexts* texts,
                 bool lyricDetails) {
  const long long range = o.longest - o.shortest;
  int d = entry.duration;
  const bool dotted = CountDots(d) > 0;
  // From here on d is the length the limits and the interpolation use, while dotted still
  // remembers the note as written for the dotted shift below.
  if (o.dottedAsUndotted && dotted) d = DotsBase(d);
  // Only notes that are too long leave here. A note that is too short goes on, because the
  // punctuation rule and the vertical shift below can still apply to it.
  if (d > o.longest || (entry.duration > o.longest && !o.dottedAsUndotted)) return;
  // The entry's 'dtLE' is read when a syllable of the kind asks for it, once.
  std::optional<bool> centredRead;
  // Asks at most once for the entry, however many syllables of the kind it has, and not at all
  // when no rule needs the answer or the document has no such records.
  const auto isCentred = [&] {
    if (!centredRead) centredRead = !lyricDetails || IsCentredSyllable(entry.entryNumber);
    return *centredRead;
  };
  ForEachAssignment(entry.entryNumber, kind.assignment, [&](int, EDTLyricAssign& record) {
    // The copy is what the comparison at the end is made against, so it has to be taken before any
    // field is touched.
    const EDTLyricAssign before = record;
    long long offset = record.hOffset;
    // A syllable that already has a horizontal offset keeps it unless modifyAdjusted is on.
    if (record.hOffset == 0 || o.modifyAdjusted) {
      bool ok = true;
      // Remembers that the duration rule has already dropped the old offset, so that the
      // punctuation rule does not drop it again and lose the shift just added.
      bool reset = false;
      if (d >= o.shortest) {
        if (o.onlyCentred && !isCentred()) ok = false;
        if (ok) {
          if (o.ignoreAdjustments) {
            offset = 0;
            reset = true;
          }
          // Equal shortest and longest durations: the one duration gets the
          // shortest notes' shift.
          const long long past = d - o.shortest;
          // Goes in a straight line from one shift to the other. With durations 1024 to 4096 and
          // shifts 4 and 16, a note of 2048 has range 3072 and past 1024, which gives (4 * 2048 +
          // 1024 * 16) / 3072 = 8. The products are formed in 64 bits, and the division cuts
          // towards zero.
          offset += range == 0 ? o.shortestShift : (o.shortestShift * (range - past) + past * o.longestShift) / range;
        }
      }
      // With onlyUnshifted the second rule is left to the notes below the shortest duration, the
      // ones the first rule did not handle; without it both rules may add to the same syllable.
      if (!o.onlyUnshifted || d < o.shortest) {
        // The extension is tested first because it is at hand, while isCentred may have to read a
        // record.
        if (record.extension > 0 || !isCentred()) ok = false;
        if (ok) {
          const std::u16string syllable = SyllableOf(record, kind, texts);
          // A leading soft hyphen counts only when its shift is not 0; otherwise the syllable is
          // judged like any other.
          const bool softHyphen = !syllable.empty() && IsSoftHyphen(syllable[0]) && o.softHyphenShift != 0;
          bool punctuation = false;
          // A blank inside the syllable rules it out, unless it starts with a soft hyphen that
          // counts; its punctuation is then not looked at and it takes the plain shift.
          if (syllable.find_first_of(kBlanks) != std::u16string::npos) {
            if (!softHyphen) ok = false;
          } else {
            punctuation = syllable.find_first_of(u",;.-") != std::u16string::npos;
          }
          // A shift of 0 means there is nothing to do for this sort of syllable. It is refused
          // here, before the next step could drop its old offset.
          if (ok && !softHyphen &&
              ((!punctuation && o.plainShift == 0) || (punctuation && o.punctuationShift == 0)))
            ok = false;
          if (ok) {
            if (o.ignoreAdjustments && !reset) offset = 0;
            // The soft hyphen's shift comes on top of the plain or punctuation shift: 6 and a
            // plain 2 move the syllable by 8.
            if (softHyphen) offset += o.softHyphenShift;
            offset += punctuation ? o.punctuationShift : o.plainShift;
          }
        }
      }
      if (ok && dotted) offset += o.dottedShift;
      record.hOffset = Clamped16(offset);
    }
    // The vertical offset has its own test, so a syllable that was moved sideways earlier but
    // never up or down still gets the vertical shift.
    if (record.vOffset == 0 || o.modifyAdjusted) {
      long long vertical = o.ignoreAdjustments ? 0 : record.vOffset;
      record.vOffset = Clamped16(vertical + o.verticalShift);
    }
    // Only a record the shift changed is written back.
    return std::memcmp(&before, &record, sizeof record) != 0;
  });
}

// Chooses a shift by the syllable's alignment and the text it contains, and then, if asked, lets
// the word extension make up for the move.
void ShiftLyricsOther(const ShiftLyricsOptions& o, int measure, const EXENTRY& entry, const LyricKind& kind,
                      const TStaffSystems& systems, const TPages& pages, const EDTLyricOptions& lyricOptions,
                      TLyricTexts* texts) {
  ForEachAssignment(entry.entryNumber, kind.assignment, [&](int, EDTLyricAssign& record) {
    if (record.hOffset != 0 && !o.modifyAdjusted) return false;
    const std::u16string syllable = SyllableOf(record, kind, texts);
    int justification = 0;
    // Only the returned alignment is used afterwards; justification is there because the call
    // needs it.
    const int alignment = GetSyllableAlignment(measure, entry.entryNumber, entry.position, justification, record,
                                               systems, pages, lyricOptions);
    // Three or more characters always pass and none or one never does; for two characters
    // punctuationOnly decides.
    bool eligible = syllable.size() > 2;
    if (syllable.size() == 2) eligible = !OneOf(syllable[0], o.punctuationOnly) && !OneOf(syllable[1], o.punctuationOnly);
    if (!eligible) return false;
    int shift = 0;
    if (alignment == kLyricAlignCentred) {
      // The shifts are not added up: where both texts occur the second one wins. The same holds
      // for left-aligned syllables, and any other alignment keeps a shift of 0.
      if (Contains(syllable, o.centredText1)) shift = o.centredShift1;
      if (Contains(syllable, o.centredText2)) shift = o.centredShift2;
    } else if (alignment == kLyricAlignLeft) {
      if (Contains(syllable, o.leftText1)) shift = o.leftShift1;
      if (Contains(syllable, o.leftText2)) shift = o.leftShift2;
    }
    // Leaves before ignoreAdjustments is looked at, so a syllable without a match keeps its
    // earlier offset.
    if (shift == 0) return false;
    // The extension changes against the move so that its right end stays in place. From offset 10,
    // length 50 and shift 4, dropping the old offset gives 4 and 56, keeping it gives 14 and 46;
    // the end is at 60 each time.
    const bool adjust = o.adjustExtensions && record.extension > 0;
    long long extension = record.extension;
    if (o.ignoreAdjustments) {
      if (adjust) extension += record.hOffset - shift;
      record.hOffset = Clamped16(shift);
    } else {
      if (adjust) extension -= shift;
      record.hOffset = Clamped16(static_cast<long long>(record.hOffset) + shift);
    }
    // An extension that the move would use up entirely ends at 0 instead of below it.
    record.extension = Clamped16(std::max<long long>(extension, 0));
    return true;
  });
}

// needsStaffSystems is set because page 3 reads step.systems. The run's options must be read by
// beginRun and the walk prepared before entryHook sees an entry.
ToolSeat ShiftLyricsSeat() {
  return {.utility = kUtilityShiftLyrics,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginShiftLyrics,
          .needsStaffSystems = true,
          .prepareWalk = PrepareShiftLyrics,
          .entryHook = ShiftEntry};
}

ToolOptionRows ShiftLyricsOptionRows() { return {kUtilityShiftLyrics, kOptionRows}; }
