// Fill with rhythmic patterns: the permutations make a rhythm text, which is
// written note by note from the model entry; a note that crosses a barline is
// cut there and its remainder, tied, opens the next measure.
#include "tools/notes/fill_patterns.h"

#include <finale_plugin.h>

#include <algorithm>
#include <cctype>
#include <climits>

#include "engine/misc_kernel.h"
#include "engine/score_comments.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/durations.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "model/smart_shape_records.h"
#include "tools/common/slur_geometry.h"

namespace {

constexpr int16_t kLoadOption = 1;
constexpr int kLastMeasure = 32766;        // a document holds measures up to this one
constexpr int kNewShapeNumber = 65535;     // asks Finale for a new shape number
constexpr uint16_t kStartsRepeat = 0x0008;  // 'SOMS' word 14
constexpr uint16_t kEndsRepeat = 0x0004;
constexpr uint16_t kHoldsMadeSlur = 0x2000;  // 'SOMS' word 12
constexpr int16_t kSlurContext = 0x4103;
// An order has at most nine digits because a permutation uses each of the digits 1 to 9 at most
// once; PermutationsFrom returns nothing for a longer one.
constexpr int kDigitsOfLargestOrder = 9;

// The numbers are row positions in the Fill dialog, whose rows 0 to 5 are read in fill.cpp for the
// page with rests.
constexpr CheckRow kListed{"listed", 7, u"Specify all permutations?"};
constexpr NumberRow kInitialOrder{"initialOrder", 8, u"Initial order of patterns"};
constexpr NumberRow kMaxPermutations{"maxPermutations", 9, u"Max. number of permutations?"};
constexpr TextRow kList{"list", 10, u"List of permutations (comma-separated)"};
constexpr CheckRow kRotate{"rotate", 11, u"Rotate each permutation to create variations?"};
constexpr NumberRow kRotations{"rotations", 12, u"Number of rotations:"};
constexpr NumberRow kRotationUnits{"rotationUnits", 13, u"Rotate music by how many base units?"};
constexpr TextRow kLabelFont{"labelFont", 14, u"Font for labels (empty=no labels)"};
constexpr NumberRow kLabelSize{"labelSize", 15, u"Font size"};
constexpr NumberRow kLabelPosition{"labelPosition", 16, u"Position"};
constexpr NumberRow kUnit{"unit", 17, u"EVPU value of basic rhythmic unit"};
// Digit d of a permutation stands for element d - 1 here, so the order of this table must follow
// the pattern numbers.
constexpr TextRow kPatternRows[kFillPatterns] = {
    {"pattern1", 18, u"Pattern 1:"}, {"pattern2", 19, u"Pattern 2:"}, {"pattern3", 20, u"Pattern 3:"},
    {"pattern4", 21, u"Pattern 4:"}, {"pattern5", 22, u"Pattern 5:"}, {"pattern6", 23, u"Pattern 6:"},
    {"pattern7", 24, u"Pattern 7:"}, {"pattern8", 25, u"Pattern 8:"}, {"pattern9", 26, u"Pattern 9:"}};
constexpr OptionRow kOptionRows[] = {kListed,         kInitialOrder,   kMaxPermutations, kList,
                                     kRotate,         kRotations,      kRotationUnits,   kLabelFont,
                                     kLabelSize,      kLabelPosition,  kUnit,            kPatternRows[0],
                                     kPatternRows[1], kPatternRows[2], kPatternRows[3],  kPatternRows[4],
                                     kPatternRows[5], kPatternRows[6], kPatternRows[7],  kPatternRows[8]};

// These rows count from 0 again because they belong to another dialog, whose values reach
// FillPatternOptions::Read as its second argument.
constexpr CheckRow kSlursAtRepeats{"slursAtRepeats", 0, u"Use slurs instead of ties at repeat signs"};
constexpr NumberRow kLeftLength{"leftLength", 1, u"Length of slur pointing to the left"};
constexpr NumberRow kLeftVertical{"leftVertical", 2, u"Vertical position of slur pointing to the left"};
constexpr NumberRow kRightLength{"rightLength", 3, u"Length of slur pointing to the right"};
constexpr NumberRow kRightVertical{"rightVertical", 4, u"Vertical position of slur pointing to the right"};
constexpr OptionRow kSlurRows[] = {kSlursAtRepeats, kLeftLength, kLeftVertical, kRightLength, kRightVertical};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A zero is a digit but not a note: it would last no time, so the writer, the rotation and the
// measure count all pass over it.
bool IsNote(char c) { return c >= '1' && c <= '9'; }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool HoldsNotes(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }

// The smallest permutation of "12..n" not below `start` (n digits); empty
// when there is none.
bool SmallestFrom(const std::string& start, std::string& built, std::array<bool, 10>& used, bool tight) {
  // The length of `built` is also the depth of the recursion: each call settles one digit and
  // tries the larger ones when the rest cannot be completed.
  const size_t i = built.size();
  const size_t n = start.size();
  if (i == n) return true;
  // While `tight`, the digits so far equal those of `start`, so this one may not be lower; after a
  // larger digit the rest is free and starts from 1. From "133" the tries 1, 3 fail because the
  // second 3 is used up, and the search backs up to 2, giving "213".
  const char lowest = tight ? start[i] : '1';
  for (char d = std::max(lowest, '1'); d <= static_cast<char>('0' + n); ++d) {
    if (used[static_cast<size_t>(d - '0')]) continue;
    used[static_cast<size_t>(d - '0')] = true;
    built.push_back(d);
    if (SmallestFrom(start, built, used, tight && d == start[i])) return true;
    // The digit is taken back and released before the next is tried, so a failed call leaves
    // `built` and `used` as it found them.
    built.pop_back();
    used[static_cast<size_t>(d - '0')] = false;
  }
  return false;
}

// One slur on entry `index` of `frame`, from the entry to itself, its ends
// `left` and `right` EVPU from it at height `vertical`.
void MakeSlur(EXTGF2005a& frame, int index, int left, int right, int vertical) {
  // The slur is anchored by entry number, so the frame must have been saved and loaded again
  // before this is called on entries just written.
  EXENTRY& entry = frame.entries[index];
  EDTSmartShapeNative record{};
  record.type = kShapeSlur;
  record.flags = 0x8201;
  record.flags2 = 0x6020;
  // Both ends name the same entry; only their horizontal offsets, set below, give the slur its
  // length and direction.
  for (SSTERMSEG* end : {&record.start, &record.end}) {
    end->endPoint.staff = frame.staff;
    end->endPoint.measure = frame.measure;
    end->endPoint.position = entry.entryNumber;
    end->endPointAdj.vOffset = static_cast<int16_t>(vertical);
    end->endPointAdj.context = kSlurContext;
  }
  record.start.endPointAdj.hOffset = static_cast<int16_t>(left);
  record.end.endPointAdj.hOffset = static_cast<int16_t>(right);
  entry.flags2 |= kEntry2HasSmartShapes;
  MakeEngraverSlur(record);
  int number = kNewShapeNumber;
  if (!fx_createsmartshape(number, record)) return;
  CreateMeasureAssignmentRecordsAndCenterShapes(record, number);
  EDTMeasureSpec2014 spec{};
  if (fx_loadmeasurespec(frame.measure, spec)) {
    spec.flags12 |= kHoldsMadeSlur;
    fx_savemeasurespec(frame.measure, spec);
  }
  EDTSmartShapeEntMarkNative mark{};
  // The number is taken after the creation, which replaces the request value with the number of
  // the new shape.
  mark.shape = static_cast<int16_t>(number);
  int inci = kNewInci;
  int32_t number32 = entry.entryNumber;  // the record is packed: through a copy
  fx_createentrydetail(kTagSmartShapeEntMark, number32, inci, &mark, static_cast<int>(sizeof mark), kVersionCurrent);
}

// The tie out of the last note of a repeated section becomes a slur
// pointing right; true when one was made.
bool CheckConvertTrailingTieToSlur(EXTGF2005a& frame, int length, int vertical) {
  // Only the last entry can carry a tie out of the section; an empty frame or a final rest has
  // none.
  if (frame.entryCount == 0 || !HoldsNotes(frame.entries[frame.entryCount - 1])) return false;
  const int last = frame.entryCount - 1;
  EXENTRY& entry = frame.entries[last];
  bool made = false;
  for (int n = 0; n < entry.noteCount; ++n) {
    if ((entry.notes[n].flags & kNoteTiedForward) == 0) continue;
    // Each forward tie of a chord is removed, but the whole chord gets a single slur, made at the
    // first tied note.
    entry.notes[n].flags &= ~kNoteTiedForward;
    if (!made) MakeSlur(frame, last, 0, length, vertical);
    made = true;
  }
  return made;
}

// The tie into the first note of a section becomes a slur pointing left.
void CheckConvertLeadingTieToSlur(EXTGF2005a& frame, bool allNotes, int length, int vertical) {
  if (frame.entryCount == 0 || !HoldsNotes(frame.entries[0])) return;
  EXENTRY& entry = frame.entries[0];
  bool made = false;
  for (int n = 0; n < entry.noteCount; ++n) {
    const bool tied = (entry.notes[n].flags & kNoteTiedBackward) != 0;
    // Backward ties go from each note, whether or not a slur is made.
    entry.notes[n].flags &= ~kNoteTiedBackward;
    // With `allNotes` the slur is made even when the entry shows no tie: the first note of a
    // section may be tied into only from the section's end, when the repeat is played, and nothing
    // in its own flags tells that.
    if (!made && (allNotes || tied)) {
      MakeSlur(frame, 0, -length, 0, vertical);
      made = true;
    }
  }
}

void NoMoreMeasures() {
  _AlertMessage(0, AnsiString("The patterns need more measures than a document can hold."),
                AnsiString("Die Muster brauchen mehr Takte, als ein Dokument haben kann."), 0, 0);
}

// Writes the rhythm text into the staff, measure after measure.
class RhythmWriter {
 public:
  // `frame` holds the first measure's frame, the model's; the writer moves
  // it on from measure to measure, and whoever owns it frees the last.
  RhythmWriter(const FillPatternOptions& o, const EREGION& region, const EXENTRY& model, int32_t measureLength,
               LoadedFrame& frame)
      : o_(o), list_(region.start.staffList), slot_(region.start.slot), model_(model), length_(measureLength),
        measure_(region.start.measure), repeatStart_(region.start.measure), frame_(frame) {}

  // Handles the character at `i`, which it moves to the closing bracket when it reads a label.
  // Characters without a meaning are skipped. False means that the writing cannot go on, not that
  // the text is faulty.
  bool Character(const std::string& text, size_t& i);
  // Saves the frame in hand and lets go of it, so a second call does nothing. Note calls it before
  // moving to another measure and FillWithPatterns after the last character; without that last
  // call the final measure would be lost.
  void Finish() {
    if (frame_.get() != nullptr) FX_SaveTGF(frame_.get(), kVersionCurrent);
    frame_.Reset(nullptr);
  }

 private:
  // A measure that has just been filled stays in hand until another note needs room. A tie or a
  // repeat end that follows it therefore still finds its last entry.
  bool Full() const { return position_ >= length_; }
  // The measure the next note starts in, appended when the document ends
  // before it; false when no measure can be appended.
  bool Target(int& measure) {
    // Labels and repeat starts ask here too, so one that follows a full measure belongs to the
    // next measure and not to the one in hand.
    measure = Full() ? measure_ + 1 : measure_;
    if (measure <= Host.DocRegion->end.measure) return true;
    if (measure > kLastMeasure) return false;
    int cmper = measure, inci = 0;
    fx_createother(kTagMeasureSpec, cmper, inci, nullptr, 0);
    // The host's region is brought up to date by hand, so that the next call sees the added
    // measure and does not create it twice.
    Host.DocRegion->end.measure = static_cast<int16_t>(measure);
    return true;
  }
  bool Note(int32_t duration);
  void Label(const std::string& label, int measure);
  void EndRepeat();

  // The options and the frame holder are held by reference and must outlive the writer; the model
  // entry is a copy, because the first note overwrites the original in its frame.
  const FillPatternOptions& o_;
  int list_, slot_;
  EXENTRY model_;
  int32_t length_;
  int measure_;
  // Starts at the region's first measure, so a '}' without an earlier '{' repeats from there.
  int repeatStart_;
  // EDU already filled in the measure in hand, from 0 to length_; Note cuts each piece so that it
  // never goes beyond.
  int32_t position_ = 0;
  // Entries written in the frame in hand. It starts at 0 while the first frame already holds the
  // model's entry, so the first note reuses that entry instead of adding one.
  int written_ = 0;
  // rest_ is set by 'r' and spent by the next note; tie_ says that the next note continues the one
  // before it.
  bool rest_ = false, tie_ = false;
  LoadedFrame& frame_;
};

bool RhythmWriter::Character(const std::string& text, size_t& i) {
  const char c = Lower(text[i]);
  int target = 0;
  if (c == '[') {
    const size_t close = text.find(']', i);
    // A bracket that is never closed is skipped alone and the text behind it is read as rhythm;
    // MeasuresOfRhythm does the same.
    if (close == std::string::npos) return true;
    if (!Target(target)) return false;
    Label(text.substr(i, close - i + 1), target);
    // Stops on the closing bracket; the caller's loop steps past it, so digits in a label are
    // never read as notes.
    i = close;
  } else if (c == '{') {
    if (!Target(target)) return false;
    EDTMeasureSpec2014 spec{};
    fx_loadmeasurespec(static_cast<short>(target), spec);
    spec.flags |= kStartsRepeat;
    fx_savemeasurespec(static_cast<short>(target), spec);
    repeatStart_ = target;
  } else if (c == '}') {
    EndRepeat();
  } else if (c == 'r') {
    rest_ = true;
  } else if (c == 't') {
    // A 't' before the first note has nothing to tie and is dropped, and a second one in a row
    // adds nothing. After a full measure the tie goes on the last entry before the barline.
    if (!tie_ && written_ > 0 && frame_.get() != nullptr) {
      EXENTRY& last = frame_->entries[written_ - 1];
      for (int n = 0; n < last.noteCount; ++n) last.notes[n].flags |= kNoteTiedForward;
      tie_ = true;
    }
  } else if (IsNote(c)) {
    return Note(static_cast<int32_t>(c - '0') * o_.unit);
  }
  return true;
}

// A note (or a rest) of `duration` EDU; the part behind a barline follows in
// the next measure, tied to it (a rest's remainder is a rest). One longer
// than an entry holds is written as double whole notes tied one to the
// next, the last holding what is left.
bool RhythmWriter::Note(int32_t duration) {
  const bool rest = rest_;
  // The mark is spent at once, but its copy in `rest` holds for all pieces of this note.
  rest_ = false;
  const int32_t longest = LongestPieceOf(duration);
  while (duration > 0) {
    // A new entry is needed unless the frame still has an unused one, which is the case only for
    // the model's entry in the first measure.
    if (frame_.get() == nullptr || written_ >= frame_->entryCount) {
      if (Full()) {
        int next = 0;
        if (!Target(next)) return false;
        // The measure in hand must be saved before the frame holder takes the next one, or its
        // notes would be lost.
        Finish();
        measure_ = next;
        position_ = 0;
        written_ = 0;
        frame_.Reset(FX_LoadTGF(static_cast<uint16_t>(list_), static_cast<int16_t>(slot_),
                                static_cast<int16_t>(measure_), 0, kLoadOption, kVersionCurrent));
        if (frame_.get() == nullptr) return false;
      }
      FX_InsertEXENTRY(frame_.get(), frame_->entryCount, 1, kVersionCurrent);
      frame_->entries[frame_->entryCount - 1] = model_;
    }
    // The piece ends at whichever comes first: the note's end, the barline or the longest duration
    // one entry takes. In a measure of 4096 EDU filled to 3072, a note of 2048 gives a piece of
    // 1024 here and another of 1024 in the next measure, tied together.
    const int32_t piece = std::min({duration, length_ - position_, longest});
    EXENTRY& entry = frame_->entries[frame_->entryCount - 1];
    entry.duration = static_cast<int16_t>(piece);
    position_ += piece;
    duration -= piece;
    if (rest) {
      entry.noteCount = 0;
      // The flag goes together with the note count, because HoldsNotes looks at the flag alone
      // when it decides whether an entry can take a slur.
      entry.flags &= ~kEntryHasNotes;
    } else if (tie_) {
      for (int n = 0; n < entry.noteCount; ++n) entry.notes[n].flags |= kNoteTiedBackward;
    }
    tie_ = false;
    ++written_;
    // What is left starts with a backward tie on the next round; a rest needs no tie between its
    // pieces.
    if (duration > 0 && !rest) {
      for (int n = 0; n < entry.noteCount; ++n) entry.notes[n].flags |= kNoteTiedForward;
      tie_ = true;
    }
  }
  return true;
}

void RhythmWriter::Label(const std::string& label, int measure) {
  // Without a font no label is drawn, but the caller has already fetched its measure and may have
  // appended one for it.
  if (o_.labelFont.empty()) return;
  EDTMeasureSpec2014 spec{};
  fx_loadmeasurespec(static_cast<short>(measure), spec);
  const int staff = FX_SlotToInst(static_cast<int16_t>(slot_), static_cast<uint16_t>(list_), kVersionCurrent);
  AttachComment(measure, staff, 0, o_.labelPosition, label, o_.labelFont, o_.labelSize, spec, 0);
}

void RhythmWriter::EndRepeat() {
  // After a full measure this is still that measure, since the writer moves on only for the next
  // note. With no note written yet, it is the measure before the region.
  const int end = position_ > 0 ? measure_ : measure_ - 1;
  // There is no measure before the document's first one to carry the repeat.
  if (end < 1) return;
  EDTMeasureSpec2014 spec{};
  fx_loadmeasurespec(static_cast<short>(end), spec);
  spec.flags |= kEndsRepeat;
  fx_savemeasurespec(static_cast<short>(end), spec);
  EDTBackwardRepeat repeat{};
  repeat.reserved0[2] = 2;
  // The measure to go back to is stored low byte first: measure 300 (0x012C) becomes 0x2C and then
  // 0x01.
  repeat.reserved0[4] = static_cast<uint8_t>(repeatStart_ & 0xFF);
  repeat.reserved0[5] = static_cast<uint8_t>((repeatStart_ >> 8) & 0xFF);
  int cmper = end, inci = kNewInci;
  fx_createother(kTagBackwardRepeat, cmper, inci, &repeat, static_cast<int>(sizeof repeat));
  if (!o_.slursAtRepeats) return;
  bool made = false;
  // The measure in hand is changed through the writer's own frame. A separate copy would be
  // overwritten when Finish saves that frame later.
  if (end == measure_) {
    // The frame in hand is stored first, so that its entries have numbers.
    FX_SaveTGF(frame_.get(), kVersionCurrent);
    frame_.Reset(FX_LoadTGF(static_cast<uint16_t>(list_), static_cast<int16_t>(slot_), static_cast<int16_t>(end), 0,
                            kLoadOption, kVersionCurrent));
    if (frame_.get() == nullptr) return;
    made = CheckConvertTrailingTieToSlur(*frame_.get(), o_.rightLength, o_.rightVertical);
  } else {
    LoadedFrame frame(list_, slot_, end, 0, kLoadOption);
    if (frame.get() == nullptr) return;
    made = CheckConvertTrailingTieToSlur(*frame.get(), o_.rightLength, o_.rightVertical);
    if (made) FX_SaveTGF(frame.get(), kVersionCurrent);
  }
  // Without a tie out of the section there is nothing to carry over to its start, which then stays
  // as written.
  if (!made) return;
  // A section that lies within the measure in hand is changed in the writer's frame and stored by
  // Finish. A start in an earlier measure was saved when the writer moved on, so it is loaded,
  // changed and saved on its own below.
  if (repeatStart_ == measure_ && frame_.get() != nullptr) {
    CheckConvertLeadingTieToSlur(*frame_.get(), true, o_.leftLength, o_.leftVertical);
    return;
  }
  LoadedFrame first(list_, slot_, repeatStart_, 0, kLoadOption);
  if (first.get() == nullptr) return;
  CheckConvertLeadingTieToSlur(*first.get(), true, o_.leftLength, o_.leftVertical);
  FX_SaveTGF(first.get(), kVersionCurrent);
}

}  // namespace

FillPatternOptions FillPatternOptions::Read(const TOptionValues& values, const TOptionValues& slurs) {
  FillPatternOptions o;
  o.listed = kListed.Checked(values);
  o.initialOrder = kInitialOrder.Value(values);
  o.maxPermutations = kMaxPermutations.Value(values);
  o.list = kList.Text(values);
  o.rotate = kRotate.Checked(values);
  o.rotations = kRotations.Value(values);
  o.rotationUnits = kRotationUnits.Value(values);
  o.labelFont = kLabelFont.Text(values);
  o.labelSize = kLabelSize.Value(values);
  o.labelPosition = kLabelPosition.Value(values);
  // At least 1, so that each digit of a pattern lasts some time.
  o.unit = std::max(1, kUnit.Value(values));
  for (int p = 0; p < kFillPatterns; ++p) o.patterns[static_cast<size_t>(p)] = kPatternRows[p].Text(values);
  o.slursAtRepeats = kSlursAtRepeats.Checked(slurs);
  o.leftLength = kLeftLength.Value(slurs);
  o.leftVertical = kLeftVertical.Value(slurs);
  o.rightLength = kRightLength.Value(slurs);
  o.rightVertical = kRightVertical.Value(slurs);
  return o;
}

// Moves the first `units` base units of the rhythm to its end, whole notes of the text first and
// then part of one; the total length stays the same. Zero or negative `units` return the text
// unchanged.
std::string RotateRhythm(std::string body, int units) {
  while (units > 0) {
    const auto first = std::find_if(body.begin(), body.end(), IsNote);
    if (first == body.end()) break;  // nothing that lasts is left to move
    const size_t p = static_cast<size_t>(first - body.begin());
    const int value = body[p] - '0';
    // The note is cut in two: what remains stays in front and the moved part goes to the end, with
    // a 't' outside each so that they join when the section repeats. "31" moved by 1 gives
    // "t211t". The part is below 9 and fits one digit.
    if (units < value) {
      body[p] = static_cast<char>('0' + value - units);
      body = "t" + body + static_cast<char>('0' + units) + "t";
      units = 0;
    } else {
      // The whole note moves with the characters before it, so an 'r' or 't' keeps its note: "r21"
      // moved by 2 gives "1r2".
      body = body.substr(p + 1) + body.substr(0, p + 1);
      units -= value;
    }
  }
  return body;
}

// Appends one permutation to `rhythm` as its label followed by its patterns, or returns false and
// leaves the text alone. With patterns "31" and "22", the permutation "21" adds "[21]2231". An `n`
// of 0 means as many patterns as the permutation has digits.
bool HandlePermutation(const std::string& permutation, std::string& rhythm, int n, const FillPatternOptions& o) {
  if (n == 0) n = static_cast<int>(permutation.size());
  // Blank items of the user's list end here.
  if (n < 1) return false;
  // Each digit up to `n` must occur, so "122" is refused for its missing 3. The bound keeps the
  // loop within '1' to '9'; a larger `n` is refused after it.
  for (char d = '1'; d < static_cast<char>('1' + std::min(n, kFillPatterns)); ++d)
    if (permutation.find(d) == std::string::npos) return false;
  if (n > kFillPatterns) return false;
  std::string body;
  for (size_t i = 0; i < permutation.size() && i < static_cast<size_t>(n); ++i)
    if (IsNote(permutation[i])) body += o.patterns[static_cast<size_t>(permutation[i] - '1')];
  std::string text = body;
  if (o.rotate) {
    // The unrotated form comes first, and each variation is rotated from that form, not from the
    // one before. For "31", two rotations by one unit give "{31}{t211t}{t112t}". The braces make
    // each a repeated section.
    text = "{" + body + "}";
    for (int k = 1; k <= o.rotations; ++k) text += "{" + RotateRhythm(body, k * o.rotationUnits) + "}";
  }
  rhythm += "[" + permutation + "]" + text;
  return true;
}

// Lists permutations in rising order from the first one not below `initial`, up to `most`: 132
// with 3 gives 132, 213, 231. The number of digits decides how many patterns take part.
std::vector<std::string> PermutationsFrom(int64_t initial, int most) {
  std::vector<std::string> found;
  const std::string start = std::to_string(initial);
  if (initial < 1 || start.size() > static_cast<size_t>(kDigitsOfLargestOrder)) return found;
  std::string permutation;
  std::array<bool, 10> used{};
  // There may be none left, as with 322, which is above 321, the greatest for three digits.
  if (!SmallestFrom(start, permutation, used, true)) return found;
  do {
    found.push_back(permutation);
  } while (static_cast<int>(found.size()) < most && std::next_permutation(permutation.begin(), permutation.end()));
  return found;
}

// Walks the text as RhythmWriter does, without writing, so that FillWithPatterns can test the
// space beforehand. A change in how the writer moves between measures must be made here too. The
// position runs on across measures, and `measureLength` must be above 0.
int MeasuresOfRhythm(const std::string& rhythm, int unit, int32_t measureLength) {
  int64_t position = 0;
  int64_t last = 0;  // index of the last measure written or opened
  for (size_t i = 0; i < rhythm.size(); ++i) {
    const char c = rhythm[i];
    if (c == '[') {
      const size_t close = rhythm.find(']', i);
      if (close == std::string::npos) continue;
      // A label opens the measure it stands in even if no note follows. At position 4096 with
      // measures of 4096 it counts the second one, as the writer's Target would fetch it.
      last = std::max(last, position / measureLength);
      i = close;
    } else if (c == '{') {
      last = std::max(last, position / measureLength);
    } else if (IsNote(c)) {
      position += static_cast<int64_t>(c - '0') * unit;
      // The last EDU of the note decides, not its end: a note ending at 4096 in measures of 4096
      // still needs only the first.
      last = std::max(last, (position - 1) / measureLength);
    }
  }
  return static_cast<int>(std::min<int64_t>(last + 1, INT_MAX));
}

// Works in three stages: the permutations become one rhythm text, the measures it needs are
// checked, and only then is the text written. Leaving during the first two changes nothing in the
// score.
bool FillWithPatterns(TMiscKernel& run) {
  const EREGION* selected = Host.PSelRegion;
  if (selected == nullptr) return false;
  const EREGION region = *selected;
  const FillPatternOptions o = FillPatternOptions::Read(run.OptionValues, run.ExtraValues[0]);
  // This frame supplies the model entry and is then handed to the writer as the first measure to
  // fill.
  LoadedFrame modelFrame(region.start.staffList, region.start.slot, region.start.measure, 0, kLoadOption);
  if (modelFrame.get() == nullptr || modelFrame->entryCount != 1) {
    _AlertMessage(0,
                  AnsiString("The first measure of the selected measure region must contain exactly one entry which "
                             "is taken as a model."),
                  AnsiString("Der erste Takt im ausgew\xE4hlten Bereich muss genau einen Eintrag enthalten, der dann "
                             "vervielf\xE4ltigt wird."),
                  0, 0);
    return false;
  }
  EXENTRY model = modelFrame->entries[0];
  // The writer copies this entry for each note it adds, and no copy may carry the model's own
  // number.
  model.entryNumber = 0;

  // The permutations, in the rhythm text.
  std::string rhythm;
  int permutations = 0;
  bool cancelled = false;
  if (o.listed) {
    FXMASSEDIT edit = FX_StartMassEdit(Host.DocRegion, static_cast<int32_t>(o.list.size()), kVersionCurrent);
    size_t from = 0;
    while (from < o.list.size() && !cancelled) {
      std::string digits;
      size_t i = from;
      // Commas and semicolons both separate items, and other characters are ignored: "1 2-3; 21"
      // gives "123" and "21".
      for (; i < o.list.size() && o.list[i] != ',' && o.list[i] != ';'; ++i)
        if (IsDigit(o.list[i])) digits += o.list[i];
      // Past the separator, or past the end of the list after the last item, which ends the loop.
      from = i + 1;
      if (!HandlePermutation(digits, rhythm, 0, o)) continue;
      ++permutations;
      cancelled = FX_MassEditProgress(edit, static_cast<int32_t>(digits.size()) + 1, region.start.slot,
                                      region.start.measure, -1, kVersionCurrent) == 0;
    }
    FX_EndMassEdit(edit, cancelled ? 1 : 0, kVersionCurrent);
  } else {
    // The initial order's digit count sets the number of patterns: 1234 uses the first four.
    const int n = static_cast<int>(std::to_string(o.initialOrder).size());
    FXMASSEDIT edit = FX_StartMassEdit(Host.DocRegion, o.maxPermutations, kVersionCurrent);
    for (const std::string& permutation : PermutationsFrom(o.initialOrder, o.maxPermutations)) {
      HandlePermutation(permutation, rhythm, n, o);
      ++permutations;
      if (permutations < o.maxPermutations &&
          FX_MassEditProgress(edit, 1, region.start.slot, region.start.measure, -1, kVersionCurrent) == 0) {
        cancelled = true;
        break;
      }
    }
    FX_EndMassEdit(edit, cancelled ? 1 : 0, kVersionCurrent);
  }
  if (cancelled) return false;

  // Before anything is written: the measures behind the first must be empty,
  // and the document must be able to hold them.
  const int32_t length = SafeGetMeasureDuration(0, region.start.measure);
  const int measures = MeasuresOfRhythm(rhythm, o.unit, length);
  // The first measure counts as one of them: from measure 10, four measures end at 13. The sum is
  // made in 64 bits because the count can be as large as an int.
  if (static_cast<int64_t>(region.start.measure) + measures - 1 > kLastMeasure) {
    NoMoreMeasures();
    return false;
  }
  // Only measures the document already has can hold music; those beyond are appended by the writer
  // as it gets there.
  const int lastExisting = std::min(region.start.measure + measures - 1, static_cast<int>(Host.DocRegion->end.measure));
  for (int m = region.start.measure + 1; m <= lastExisting; ++m) {
    const LoadedFrame frame(region.start.staffList, region.start.slot, m, 0, kLoadOption);
    if (frame.get() != nullptr && frame->entryCount > 0) {
      _AlertMessage(0, AnsiString("The measures after the first one of the selected region must be empty."),
                    AnsiString("Die Takte nach dem ersten Takt des ausgew\xE4hlten Bereichs m\xFCssen leer sein."), 0,
                    0);
      return false;
    }
  }

  // The rhythm, one progress step per character; a cancel leaves the
  // measures written so far and drops the frame in hand.
  RhythmWriter writer(o, region, model, length, modelFrame);
  FXMASSEDIT edit = FX_StartMassEdit(Host.DocRegion, static_cast<int32_t>(rhythm.size()), kVersionCurrent);
  run.MassEdit = edit;
  bool written = true;
  for (size_t i = 0; i < rhythm.size() && written; ++i) {
    // Progress is asked first, so after a cancel the character is not written. The writer can end
    // the loop as well, when it gets no further measure or frame.
    written = FX_MassEditProgress(edit, 1, region.start.slot, region.start.measure, -1, kVersionCurrent) != 0 &&
              writer.Character(rhythm, i);
  }
  if (written) {
    // The last frame must be stored before the region is rebarred, which works on the music in the
    // document.
    writer.Finish();
    // The region itself is const and the call takes a pointer it may write through, so it gets a
    // copy.
    EREGION rebar = region;
    FX_RebarRegion(&rebar, 32, 1, 1, 1, kVersionCurrent);
    if (permutations > 0)
      _AlertMessage(0, AnsiString("Number of permutations created: %1"),
                    AnsiString("Anzahl der erzeugten Permutationen: %1"), 0, permutations);
  }
  FX_EndMassEdit(edit, written ? 0 : 1, kVersionCurrent);
  run.MassEdit = nullptr;
  return written;
}

ToolOptionRows FillPatternOptionRows() { return {kUtilityFill, kOptionRows}; }
ToolOptionRows FillSlurOptionRows() { return {kUtilitySlursPage, kSlurRows}; }
