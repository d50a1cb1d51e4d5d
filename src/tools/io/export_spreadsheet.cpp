// Export to spreadsheet: the five rows of each staff of the region, built in
// one pass over the staff's layer-1 frames.
#include "tools/io/export_spreadsheet.h"

#include <finale_plugin.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/check_file.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "model/instruments.h"

namespace {

// The longest cell a number writes: a sign, 19 digits, the point and three
// decimals.
constexpr size_t kLongestNumber = 24;

// Writes the value as FormatExportValue gives it at `out` (room for
// kLongestNumber characters): the thousandths truncated to a multiple of
// `step` (1, 10, 100 or 1000 for 3, 2, 1 or 0 digits), with their three
// decimals. The end of what it wrote.
char* WriteExportValue(char* out, int64_t thousandths, int64_t step, char point) {
  const int64_t truncated = thousandths / step * step;
  const uint64_t magnitude = truncated < 0 ? 0 - static_cast<uint64_t>(truncated) : static_cast<uint64_t>(truncated);
  if (truncated < 0) *out++ = '-';
  out = std::to_chars(out, out + kLongestNumber - 5, magnitude / 1000).ptr;
  const auto fraction = static_cast<unsigned>(magnitude % 1000);
  out[0] = point;
  out[1] = static_cast<char>('0' + fraction / 100);
  out[2] = static_cast<char>('0' + fraction / 10 % 10);
  out[3] = static_cast<char>('0' + fraction % 10);
  return out + 4;
}

int64_t TruncationStep(int digits) {
  int64_t step = 1;
  for (int i = digits; i < 3; ++i) step *= 10;
  return step;
}

// A cell's text followed by the separator, kept to be written again: the
// block is copied whole, of which the first `length` characters count (0:
// nothing kept yet).
template <size_t N>
struct CellText {
  std::array<char, N> text{};
  uint8_t length = 0;
};
template <size_t N>
CellText<N> TextCell(std::string_view text, char separator) {
  CellText<N> cell;
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(cell.text.data(), text.data(), n);
  cell.text[n] = separator;
  cell.length = static_cast<uint8_t>(n + 1);
  return cell;
}
constexpr size_t kNumberBlock = 32;  // a position or duration (kLongestNumber) and the separator
constexpr size_t kMidiBlock = 8;     // a MIDI number of 16 bits, or "rest", and the separator
constexpr int kPitchNameCapacity = 50;
constexpr size_t kNameBlock = 56;    // a note name of up to kPitchNameCapacity - 1 characters and the separator
using NumberText = CellText<kNumberBlock>;
using MidiText = CellText<kMidiBlock>;
using NameText = CellText<kNameBlock>;
constexpr size_t kShortCell = 16;    // the part of a block most texts fit in, separator included

// Writes the first `Copy` characters of the cell's block at `at`, where
// there is room for all of the block: the whole text when it is no longer.
// The end of its text.
template <size_t Copy, size_t N>
char* WriteCellStart(char* at, const CellText<N>& cell) {
  static_assert(Copy <= N);
  const size_t length = cell.length;  // read before the copy, which might overlap it for all the compiler knows
  std::memcpy(at, cell.text.data(), Copy);
  return at + length;
}
// Writes the cell's block at `at`, where there is room for all of it; the
// end of its text.
template <size_t N>
char* WriteCell(char* at, const CellText<N>& cell) {
  return WriteCellStart<N>(at, cell);
}

// The texts of positions and durations with their separator, each formatted
// once and kept in a small table by value: music repeats its positions and
// durations, so most cells are copies of a text already made.
class ValueTexts {
 public:
  ValueTexts(int64_t step, char point, char separator) : step_(step), point_(point), separator_(separator) {}
  // No position or duration comes near the smallest 64-bit number (an
  // entry's EDUs are 32-bit, a row holds fewer than 2^20 columns): it stands
  // for no value, as in an empty slot.
  static constexpr int64_t kNoValue = std::numeric_limits<int64_t>::min();
  // The longest text made so far, separator included.
  size_t Longest() const { return longest_; }
  // The cell of a value.
  const NumberText& Of(int64_t thousandths) {
    Slot& slot = slots_[(static_cast<uint64_t>(thousandths) * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)];
    if (slot.value == thousandths) [[likely]]
      return slot.text;
    return Make(slot, thousandths);
  }

 private:
  static constexpr int kSlotBits = 8;
  struct alignas(64) Slot {
    int64_t value = kNoValue;  // the slot is empty
    NumberText text;
  };
  // Kept apart from Of, which mostly finds the value already there.
  [[gnu::noinline]] const NumberText& Make(Slot& slot, int64_t thousandths) {
    slot.value = thousandths;
    char* const begin = slot.text.text.data();
    char* const end = WriteExportValue(begin, thousandths, step_, point_);
    *end = separator_;
    slot.text.length = static_cast<uint8_t>(end + 1 - begin);
    longest_ = std::max<size_t>(longest_, slot.text.length);
    return slot.text;
  }
  size_t longest_ = 0;
  int64_t step_;
  char point_;
  char separator_;
  std::array<Slot, size_t{1} << kSlotBits> slots_{};
};

constexpr TextRow kFileName{"file name", 0, u"Filename"};
constexpr NumberRow kDecimalDigits{"decimal digits", 1, u"Number of decimal digits (0-3):"};
constexpr TextRow kColumnSeparator{"column separator", 2, u"Column separator:"};
constexpr TextRow kDecimalPoint{"decimal point", 3, u"Decimal point character:"};
constexpr OptionRow kOptionRows[] = {kFileName, kDecimalDigits, kColumnSeparator, kDecimalPoint};

constexpr int kDefaultDigits = 2;
constexpr int kMaxDigits = 3;
constexpr int64_t kThousandths = 1000;
constexpr int64_t kSnapGrid = 128;          // an entry's end on this grid pulls the duration onto it
constexpr int64_t kSnapDistance = 10;       // ... when it lies this close
constexpr int64_t kTupletDone = 10;         // a tuplet whose remaining span falls below this leaves the list
constexpr int16_t kLoadOption = 1;
constexpr uint32_t kNotPlain = kEntryGraceNote | kEntryVoice2 | kEntryHasTuplets;  // entries the full rule times
constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kStaffRows = 5;  // measure, position, pitch, MIDI pitch, duration

// The options of one run.
struct ExportOptions {
  std::string path;
  int digits = kDefaultDigits;
  char separator = ',';
  char point = '.';
};

ExportOptions ReadOptions(TOptionValues& values) {
  ExportOptions options;
  options.path = ExportFilePath(kFileName.Text(values));
  options.digits = kDecimalDigits.Value(values);
  if (options.digits < 0 || options.digits > kMaxDigits) {
    options.digits = kDefaultDigits;
    kDecimalDigits.Slot(values).Value = kDefaultDigits;
  }
  const std::string& separator = kColumnSeparator.Text(values);
  if (separator.size() == 1) options.separator = separator[0];
  const std::string& point = kDecimalPoint.Text(values);
  if (point.size() == 1) options.point = point[0];
  return options;
}

// One open tuplet: its record and the span it still has to cover.
struct OpenTuplet {
  EDTTuplet2005 record{};
  int64_t remaining = 0;
};

// Scales a value by one tuplet: x reference notes / notes x reference value / note value.
int64_t ScaleByTuplet(int64_t value, const EDTTuplet2005& t) {
  value = value * t.inTheTimeOf / t.count;
  return value * t.referenceUnit / t.unit;
}

bool UsableTuplet(const EDTTuplet2005& t) {
  return t.count > 0 && t.unit > 0 && t.inTheTimeOf > 0 && t.referenceUnit > 0;
}

// What the pitch cells of an entry say: the note's name and its MIDI
// number, or "rest" in both, each with its separator.
struct PitchTexts {
  NameText name;
  MidiText midi;
};
using PitchCell = const PitchTexts*;

// The file's text, written cell by cell straight into its buffer: Reserve
// makes room, then cells are written from End() on and their end handed to
// Advance.
class TextBuffer {
 public:
  void Reserve(size_t n) {
    if (static_cast<size_t>(limit_ - end_) < n) Grow(n);
  }
  char* End() const { return end_; }
  void Advance(char* end) { end_ = end; }
  size_t Used() const { return static_cast<size_t>(end_ - text_.get()); }
  // Drops what was written after the first `used` characters.
  void Truncate(size_t used) { end_ = text_.get() + used; }
  void Append(std::string_view part) {
    Reserve(part.size());
    std::memcpy(end_, part.data(), part.size());
    end_ += part.size();
  }
  std::string_view View() const { return {text_.get(), Used()}; }

 private:
  void Grow(size_t more) {
    const size_t used = text_ ? Used() : 0;
    const size_t capacity = std::max(2 * static_cast<size_t>(limit_ - text_.get()), used + more);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (used > 0) std::memcpy(grown.get(), text_.get(), used);
    text_ = std::move(grown);
    end_ = text_.get() + used;
    limit_ = text_.get() + capacity;
  }
  std::unique_ptr<char[]> text_;
  char* end_ = nullptr;
  char* limit_ = nullptr;
};

// A measure's number with the separator: a 16-bit number fits.
constexpr size_t kMeasureBlock = 8;
using MeasureText = CellText<kMeasureBlock>;

// The measure cells of the region's measures, made once a run: every staff
// writes the same numbers. A measure below 1 has an empty cell.
class MeasureTexts {
 public:
  MeasureTexts(const EREGION& region, char separator) {
    for (int measure = region.start.measure; measure <= region.end.measure; ++measure) {
      char number[kMeasureBlock];
      const char* const end = measure > 0 ? std::to_chars(number, number + kMeasureBlock - 1, measure).ptr : number;
      texts_.push_back(TextCell<kMeasureBlock>(std::string_view(number, static_cast<size_t>(end - number)), separator));
    }
  }
  // The first measure's cell; the others follow it.
  const MeasureText* First() const { return texts_.data(); }

 private:
  std::vector<MeasureText> texts_;
};

// One column of a staff's rows: what its cells say.
struct Column {
  int64_t position;
  int64_t duration;
  PitchCell pitch;
  const MeasureText* number;  // null: an empty measure cell
};

// The columns of the staff being exported, written through a cursor from
// End: Room makes room after it and hands it back, moved with the columns,
// then columns are written from it on and their end handed to Advance. Its
// room serves every staff.
class Columns {
 public:
  void Reserve(size_t n) { Advance(Room(End(), n)); }
  void Clear() { size_ = 0; }
  Column* End() const { return items_.get() + size_; }
  Column* Room(Column* end, size_t n) {
    if (static_cast<size_t>(limit_ - end) >= n) [[likely]]
      return end;
    Advance(end);
    Grow(n);
    return End();
  }
  void Advance(Column* end) { size_ = static_cast<size_t>(end - items_.get()); }
  std::span<const Column> View() const { return {items_.get(), size_}; }

 private:
  void Grow(size_t more) {
    const size_t capacity = std::max(2 * Capacity(), size_ + more);
    auto grown = std::make_unique_for_overwrite<Column[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), items_.get(), size_ * sizeof(Column));
    items_ = std::move(grown);
    limit_ = items_.get() + capacity;
  }
  size_t Capacity() const { return static_cast<size_t>(limit_ - items_.get()); }
  std::unique_ptr<Column[]> items_;
  Column* limit_ = nullptr;
  size_t size_ = 0;
};

// The most one column writes into the five rows together (the blocks are
// copied whole).
constexpr size_t kLongestColumn = kMeasureBlock + kNumberBlock + kNameBlock + kMidiBlock + kNumberBlock;

// The pitch cells of first notes, asked of Finale once per pitch and key in
// a run: a note's MIDI number follows from its displacement and alteration
// under the key alone (its id and flags play no part), its name from the
// number. A pitch seen again under its key is found in a small table.
class PitchCells {
 public:
  explicit PitchCells(char separator)
      : separator_(separator),
        rest_{.name = TextCell<kNameBlock>("rest", separator), .midi = TextCell<kMidiBlock>("rest", separator)} {}
  PitchCell Rest() const { return &rest_; }
  // The longest name made so far ("rest" among them), separator included.
  size_t LongestName() const { return longestName_; }
  // The cells of the entry's first note under the key `keyTag` stands for
  // (KeyTag); the entry holds notes.
  PitchCell Of(const EXNOTE& note, uint64_t keyTag) {
    const uint64_t tag = Level(note) | keyTag;
    const Slot& slot = slots_[(tag * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)];
    if (slot.tag == tag) [[likely]]
      return slot.texts;
    return Refill(tag, note, keyTag);
  }
  // A key as Of takes it: above a note's displacement and alteration, and
  // marked so that it never matches an empty slot.
  static uint64_t KeyTag(uint16_t key) { return uint64_t{key} << kKeyShift | kFilled; }

 private:
  static constexpr int kKeyShift = 32;
  static constexpr uint64_t kFilled = uint64_t{1} << 63;
  // The note's displacement and alteration, side by side.
  static uint64_t Level(const EXNOTE& note) {
    static_assert(offsetof(EXNOTE, displacement) == 0 && offsetof(EXNOTE, alteration) == sizeof(int16_t));
    uint32_t level = 0;
    std::memcpy(&level, &note, sizeof level);
    return level;
  }
  // Puts the pitch under the key, with its cells, into its slot and hands
  // these out. Kept apart from Of, which mostly finds the pitch already there.
  [[gnu::noinline]] PitchCell Refill(uint64_t tag, const EXNOTE& note, uint64_t keyTag) {
    Slot& slot = slots_[(tag * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)];
    slot.tag = tag;
    slot.texts = &TextsOf(FX_NoteToMidi(&note, static_cast<uint16_t>(keyTag >> kKeyShift), kVersionCurrent));
    return slot.texts;
  }
  // The cells of a MIDI number: its name asked of Finale once per number (a
  // map keeps each where it was put).
  const PitchTexts& TextsOf(int16_t midi) {
    const auto found = texts_.find(midi);
    if (found != texts_.end()) return found->second;
    char name[kPitchNameCapacity] = {};
    FX_MidiNoteToString(midi, name, kPitchNameCapacity, 1, kVersionCurrent);
    char number[kMidiBlock];
    const char* const numberEnd = std::to_chars(number, number + kMidiBlock, midi).ptr;
    const PitchTexts texts{
        .name = TextCell<kNameBlock>(std::string_view(name, strnlen(name, kPitchNameCapacity - 1)), separator_),
        .midi = TextCell<kMidiBlock>(std::string_view(number, static_cast<size_t>(numberEnd - number)), separator_)};
    longestName_ = std::max<size_t>(longestName_, texts.name.length);
    return texts_.emplace(midi, texts).first->second;
  }

  static constexpr int kSlotBits = 8;
  struct Slot {
    uint64_t tag = 0;  // 0: the slot is empty
    const PitchTexts* texts = nullptr;
  };
  char separator_;
  PitchTexts rest_;
  std::array<Slot, size_t{1} << kSlotBits> slots_{};
  std::map<int16_t, PitchTexts> texts_;
  size_t longestName_ = rest_.name.length;
};

// What the run carries from staff to staff.
struct RunFlags {
  RunFlags(const ExportOptions& options, const EREGION& region)
      : separator(options.separator),
        pitches(options.separator),
        values(TruncationStep(options.digits), options.point, options.separator),
        measures(region, options.separator) {}
  char separator;
  bool rounded = false;  // the tuplet message was shown: host values from now on
  PitchCells pitches;
  ValueTexts values;
  MeasureTexts measures;
  Columns columns;  // the staff's columns
};

// The duration of `entry` in thousandths under the staff's open tuplets,
// those it starts joining them first; a tuplet whose span is covered leaves.
int64_t TupletDuration(const EXENTRY& entry, std::vector<OpenTuplet>& tuplets) {
  int64_t duration = int64_t{entry.duration} * kThousandths;
  // Only an entry that says it starts tuplets has their records.
  const bool startsTuplets = (entry.flags & kEntryHasTuplets) != 0;
  for (short inci = 0; startsTuplets; ++inci) {
    EDTTuplet2005 tuplet{};
    if (!fx_loadtuplet(entry.entryNumber, inci, tuplet)) break;
    if (!UsableTuplet(tuplet)) continue;
    int64_t span = int64_t{tuplet.inTheTimeOf} * tuplet.referenceUnit * kThousandths;
    for (const OpenTuplet& open : tuplets)
      if (open.record.unit >= tuplet.unit) span = ScaleByTuplet(span, open.record);
    tuplets.push_back({tuplet, span});
  }
  for (OpenTuplet& open : tuplets) {
    duration = ScaleByTuplet(duration, open.record);
    open.remaining -= duration;
  }
  std::erase_if(tuplets, [](const OpenTuplet& open) { return open.remaining < kTupletDone; });
  return duration;
}

void ShowTupletMessage() {
  _AlertMessage(0, AnsiString("Error processing tuplets. Output will be rounded to integer values."),
                AnsiString("Fehler bei der Verarbeitung von x-Tolen. Die Ausgabe wird auf ganze Zahlen gerundet."), 0,
                0);
}

// The key of a staff's measure, asked of Finale when a note first needs it:
// a measure of rests asks nothing.
class MeasureKey {
 public:
  MeasureKey(int measure, int staff) : measure_(measure), staff_(staff) {}
  // The key as PitchCells::Of takes it.
  uint64_t Tag() {
    if (tag_ == 0) [[unlikely]]
      tag_ = PitchCells::KeyTag(FX_GetKeySig(static_cast<int16_t>(measure_), static_cast<int16_t>(staff_),
                                             Runs.transposed ? 1 : 0, 0, kVersionCurrent));
    return tag_;
  }

 private:
  int measure_;
  int staff_;
  uint64_t tag_ = 0;  // 0: not asked yet
};

// What the timing of one staff's entries carries from entry to entry.
struct StaffWalk {
  std::vector<OpenTuplet> tuplets;  // the open tuplets
  bool rounded = false;             // host values from now on
};

// Where an entry stands and how long it lasts, in thousandths; `exact`: no
// tuplet open, host values not taken, and the running position after the
// entry on whole EDUs.
struct EntryTime {
  int64_t position;
  int64_t duration;
  bool exact;
  bool plain;  // no tuplet open and host values not taken: a measure starts exact
};

// The time of an entry by the whole rule: tuplets, the tuplet message and
// host values from then on, the snap onto the grid, grace notes taking no
// time and voice 2 standing at its own position. Kept out of the loop over
// the entries, which most entries pass by.
[[gnu::noinline]] EntryTime TimeEntry(const EXENTRY& entry, int64_t running, StaffWalk& walk) {
  const uint32_t entryFlags = entry.flags;
  const bool voice2 = (entryFlags & kEntryVoice2) != 0;
  const int64_t hostPosition = int64_t{entry.position} * kThousandths;
  const int64_t hostDuration = int64_t{entry.actualDuration} * kThousandths;
  int64_t position = voice2 ? hostPosition : running;
  int64_t duration = 0;
  if ((entryFlags & kEntryGraceNote) == 0) {
    duration = (entryFlags & kEntryHasTuplets) != 0 || !walk.tuplets.empty() ? TupletDuration(entry, walk.tuplets)
                                                                               : int64_t{entry.duration} * kThousandths;
    if (!walk.rounded && std::llabs(duration - hostDuration) >= kThousandths) {
      ShowTupletMessage();
      walk.rounded = true;
    }
    if (walk.rounded) {
      duration = hostDuration;
      position = hostPosition;
    }
    const int64_t end = hostPosition + hostDuration;
    if (end % kSnapGrid == 0 && std::llabs(end - (position + duration)) < kSnapDistance) duration = end - position;
  }
  const bool plain = !walk.rounded && walk.tuplets.empty();
  const bool exact = plain && (voice2 ? running : position + duration) % kThousandths == 0;
  return {position, duration, exact, plain};
}

// The columns of one staff over the region's measures, from its layer-1
// frames: one for each entry, or for the tie chain the entry closes; the
// first of a measure that is not in a chain carries the measure's number.
// What the walk carries from entry to entry stays in locals; kept a function
// of its own, so that they stay in registers.
[[gnu::noinline]] void GatherColumns(TMiscKernel& run, const EREGION& region, int slot, int staff, RunFlags& flags) {
  StaffWalk walk;
  walk.rounded = flags.rounded;
  PitchCells& pitches = flags.pitches;
  const PitchCell rest = pitches.Rest();
  // The tie chain: its start, its duration so far and the pitch cells of its
  // last entry (null while no chain is open).
  int64_t chainStart = 0;
  int64_t chainDuration = 0;
  PitchCell chainPitch = nullptr;
  bool plain = !walk.rounded;  // no tuplet open and host values not taken
  const MeasureText* number = flags.measures.First();  // the next measure's number cell
  Column* column = flags.columns.End();
  const int list = region.start.staffList;
  const int last = region.end.measure;
  for (int measure = region.start.measure; measure <= last; ++measure, ++number) {
    run.CurrentMeasure = measure;
    const LoadedFrame frame(list, slot, measure, 0, kLoadOption);
    if (frame.get() == nullptr) [[unlikely]]
      continue;
    const auto count = static_cast<size_t>(std::max<int>(frame->entryCount, 0));
    column = flags.columns.Room(column, count);
    MeasureKey key(measure, staff);
    // The measure's number goes on its first column that does not close a
    // tie chain: this one, unless a chain closes on it.
    Column* numberAt = column;
    int64_t running = 0;                     // the running position in the measure
    // A plain entry then takes its notated duration as it is, and the snap
    // cannot move its end (both ends lie on whole EDUs).
    bool exact = plain;
    for (const EXENTRY& entry : std::span<const EXENTRY>(frame->entries, count)) {
      const uint32_t entryFlags = entry.flags;
      int64_t position = running;
      int64_t duration = int64_t{entry.duration} * kThousandths;
      if (exact && (entryFlags & kNotPlain) == 0 && entry.duration == entry.actualDuration) [[likely]] {
        running += duration;
      } else {
        const EntryTime time = TimeEntry(entry, running, walk);
        position = time.position;
        duration = time.duration;
        exact = time.exact;
        plain = time.plain;
        if ((entryFlags & kEntryVoice2) == 0) running = position + duration;
      }

      const bool hasNotes = (entryFlags & kEntryHasNotes) != 0 && entry.noteCount > 0;
      PitchCell pitch = rest;
      if (hasNotes) [[likely]]
        pitch = pitches.Of(entry.notes[0], key.Tag());
      if (hasNotes && (entry.notes[0].flags & kNoteTiedForward) != 0) [[unlikely]] {
        if (chainPitch == nullptr) chainStart = position;
        chainDuration += duration;
        chainPitch = pitch;
      } else if (chainPitch != nullptr) [[unlikely]] {
        if (numberAt == column) ++numberAt;
        *column++ = {chainStart, chainDuration + duration, pitch, nullptr};
        chainDuration = 0;
        chainPitch = nullptr;
      } else {
        *column++ = {position, duration, pitch, nullptr};
      }
    }
    if (numberAt != column) numberAt->number = number;
  }
  // A tie chain still open at the end of the row gets its column.
  if (chainPitch != nullptr) {
    column = flags.columns.Room(column, 1);
    *column++ = {chainStart, chainDuration, chainPitch, nullptr};
  }
  flags.columns.Advance(column);
  flags.rounded = walk.rounded;
}

// Writes the staff's five rows after their heads, one row at a time over
// its columns, each cell followed by the separator; then an empty line.
void WriteRows(TextBuffer& out, const ExportOptions& options, int slot, int staff, const std::string& name,
               RunFlags& flags) {
  const std::span<const Column> columns = flags.columns.View();
  const char s = options.separator;
  char head[32];
  std::snprintf(head, sizeof head, "%2d. [%d]", slot, staff);
  const std::string heads[kStaffRows] = {std::string(head) + s + name + s + "measure" + s,
                                         std::string{s} + s + "position" + s, std::string{s} + s + "pitch" + s,
                                         std::string{s} + s + "MIDI pitch" + s, std::string{s} + s + "duration" + s};
  size_t headsLength = 0;
  for (const std::string& h : heads) headsLength += h.size() + kLineEnd.size();
  out.Reserve(headsLength + kLineEnd.size() + columns.size() * kLongestColumn);

  // One row: its head, then each column's cell as `cell(at, column)` writes
  // it, then the line end. A cell is a few instructions, so the loop takes
  // four columns a turn, and the compiler four such turns.
  const auto row = [&](int which, auto cell) {
    out.Append(heads[which]);
    char* at = out.End();
    const Column* column = columns.data();
    const Column* const end = column + columns.size();
#pragma GCC unroll 4
    for (; end - column >= 4; column += 4) {
      at = cell(at, column[0]);
      at = cell(at, column[1]);
      at = cell(at, column[2]);
      at = cell(at, column[3]);
    }
    for (; column != end; ++column) at = cell(at, *column);
    out.Advance(at);
    out.Append(kLineEnd);
  };
  row(0, [s](char* at, const Column& column) {
    if (column.number == nullptr) [[likely]] {
      *at++ = s;
      return at;
    }
    return WriteCell(at, *column.number);
  });
  // The number rows copy only the short part of each cell's block while
  // every text made so far fits in it; a row that made a longer one is
  // written again, copying whole blocks. `text(column)` is the cell's text,
  // its state as at the row's start for the second time.
  ValueTexts& values = flags.values;
  const auto numberRow = [&](int which, auto text) {
    if (values.Longest() <= kShortCell) [[likely]] {
      const size_t start = out.Used();
      auto shortText = text;
      row(which, [&shortText](char* at, const Column& column) {
        return WriteCellStart<kShortCell>(at, shortText(column));
      });
      if (values.Longest() <= kShortCell) [[likely]]
        return;
      out.Truncate(start);
    }
    row(which, [&text](char* at, const Column& column) { return WriteCell(at, text(column)); });
  };
  numberRow(1, [&values](const Column& column) -> const NumberText& { return values.Of(column.position); });
  if (flags.pitches.LongestName() <= kShortCell) [[likely]]
    row(2, [](char* at, const Column& column) { return WriteCellStart<kShortCell>(at, column.pitch->name); });
  else
    row(2, [](char* at, const Column& column) { return WriteCell(at, column.pitch->name); });
  row(3, [](char* at, const Column& column) { return WriteCell(at, column.pitch->midi); });
  // Durations run on unchanged over many columns: the cell of the one before
  // is at hand (each lookup is this row's, so it still holds that value).
  numberRow(4, [&values, last = ValueTexts::kNoValue, text = static_cast<const NumberText*>(nullptr)](
                   const Column& column) mutable -> const NumberText& {
    if (column.duration != last) {
      last = column.duration;
      text = &values.Of(last);
    }
    return *text;
  });
  out.Append(kLineEnd);
}

// The staff's name in the file's code page; characters it lacks become "?".
std::string NarrowName(const eu16string& name) {
  const std::u16string wide = name.ToU16();
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(wide.data()), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(wide.data()), static_cast<int>(wide.size()),
                      narrow.data(), n, nullptr, nullptr);
  return narrow;
}

// Closes a file handle on every way out.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Write(std::string_view text) {
    DWORD written = 0;
    return WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE &&
           written == text.size();
  }
  bool Close() {
    if (!Valid()) return false;
    const bool closed = CloseHandle(handle_) != FALSE;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::string FormatExportValue(int64_t thousandths, int digits, char point) {
  char text[kLongestNumber];
  return std::string(text, WriteExportValue(text, thousandths, TruncationStep(digits), point));
}

std::string ExportFilePath(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos || Host.hLibInst == nullptr) return name;
  char module[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(Host.hLibInst, module, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return name;
  const std::string path(module, length);
  const size_t folderEnd = path.find_last_of("\\/");
  if (folderEnd == std::string::npos) return name;
  return path.substr(0, folderEnd + 1) + name;
}

bool Export(TMiscKernel& run, int) {
  const ExportOptions options = ReadOptions(run.OptionValues);
  const EREGION region = *Host.PSelRegion;
  const TInstruments staves(region.start.staffList);
  FileHandle file(CreateFileA(options.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
  std::ostringstream status;  // carries the file's state to CheckFile
  if (!file.Valid()) {
    status.setstate(std::ios::badbit);
    return CheckFile(status);
  }
  const char s = options.separator;
  // The whole file, written at once at the end.
  TextBuffer text;
  text.Append(std::string("Staff no. [ID]") + s + "Staff Name" + s + "Data Type" + s + "Data");
  text.Append(kLineEnd);
  text.Append(kLineEnd);

  RunFlags flags(options, region);
  // Room for four columns a measure from the start, and for what they
  // write, as the staves usually need it.
  const auto measures = static_cast<size_t>(std::max(region.end.measure - region.start.measure + 1, 1));
  const auto slots = static_cast<size_t>(std::max(region.end.slot - region.start.slot + 1, 1));
  flags.columns.Reserve(measures * 4);
  constexpr size_t kMostReserved = size_t{1} << 26;
  text.Reserve(std::min(kMostReserved, slots * measures * 4 * kStaffRows * 12));
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
    if (run.MassEdit != nullptr &&
        FX_MassEditProgress(run.MassEdit, 1, static_cast<int16_t>(slot), region.start.measure, -1,
                            kVersionCurrent) == 0)
      break;
    const int staff = staves.SlotToInst(slot);
    const std::string name = slot >= 1 && slot <= staves.Count() ? NarrowName(staves.Items[slot - 1].Name) : "";
    flags.columns.Clear();
    GatherColumns(run, region, slot, staff, flags);
    WriteRows(text, options, slot, staff, name, flags);
  }
  bool written = file.Write(text.View());
  if (!file.Close()) written = false;
  if (!written) status.setstate(std::ios::badbit);
  return CheckFile(status);
}

ToolSeat ExportSeat() {
  return {.utility = kUtilityExportToSpreadsheet, .kind = RunKind::OwnRun, .readsNoTextExpressions = true, .run = Export};
}

ToolOptionRows ExportOptionRows() { return {kUtilityExportToSpreadsheet, kOptionRows}; }
