// Export to spreadsheet: the five rows of each staff of the region, built in
// one pass over the staff's layer-1 frames.
#include "tools/io/export_spreadsheet.h"

#include <finale_plugin.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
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

// A cell's text kept to be written again: the block is copied whole, of
// which the first `length` characters count (0: nothing kept yet).
template <size_t N>
struct CellText {
  std::array<char, N> text{};
  uint8_t length = 0;
};
template <size_t N>
constexpr CellText<N> TextCell(std::string_view text) {
  CellText<N> cell;
  for (size_t i = 0; i < text.size() && i < N; ++i) cell.text[i] = text[i];
  cell.length = static_cast<uint8_t>(std::min(text.size(), N));
  return cell;
}
constexpr size_t kNumberBlock = kLongestNumber;  // a position or duration
constexpr size_t kMidiBlock = 8;                 // a MIDI number of 16 bits, or "rest"
constexpr int kPitchNameCapacity = 50;
constexpr size_t kNameBlock = 56;                // a note name of up to kPitchNameCapacity - 1 characters
using NumberText = CellText<kNumberBlock>;
using MidiText = CellText<kMidiBlock>;
using NameText = CellText<kNameBlock>;

// Writes the cell's block at `at`, where there is room for all of it; the
// end of its text.
template <size_t N>
char* WriteCell(char* at, const CellText<N>& cell) {
  std::memcpy(at, cell.text.data(), N);
  return at + cell.length;
}

// The texts of positions and durations, each formatted once and kept in a
// small table by value: music repeats its positions and durations, so most
// cells are copies of a text already made.
class ValueTexts {
 public:
  ValueTexts(int64_t step, char point) : step_(step), point_(point) {}
  char* Write(char* at, int64_t thousandths) {
    Slot& slot = slots_[(static_cast<uint64_t>(thousandths) * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)];
    if (slot.text.length == 0 || slot.value != thousandths) {
      slot.value = thousandths;
      char* const begin = slot.text.text.data();
      slot.text.length = static_cast<uint8_t>(WriteExportValue(begin, thousandths, step_, point_) - begin);
    }
    return WriteCell(at, slot.text);
  }

 private:
  static constexpr int kSlotBits = 8;
  struct Slot {
    int64_t value = 0;
    NumberText text;
  };
  int64_t step_;
  char point_;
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
constexpr std::string_view kLineEnd = "\r\n";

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
// number, or "rest" in both.
struct PitchTexts {
  NameText name;
  MidiText midi;
};
constexpr PitchTexts kRestTexts{.name = TextCell<kNameBlock>("rest"), .midi = TextCell<kMidiBlock>("rest")};
using PitchCell = const PitchTexts*;

// One row's text, written cell by cell straight into its buffer: Reserve
// makes room, then cells are written from End() on and their end handed to
// Advance.
class RowText {
 public:
  void Reserve(size_t n) {
    if (static_cast<size_t>(limit_ - end_) < n) Grow(n);
  }
  // Empties the row; its room stays.
  void Clear() { end_ = text_.get(); }
  char* End() const { return end_; }
  void Advance(char* end) { end_ = end; }
  void Append(std::string_view part) {
    Reserve(part.size());
    std::memcpy(end_, part.data(), part.size());
    end_ += part.size();
  }
  std::string_view View() const { return {text_.get(), Used()}; }

 private:
  size_t Used() const { return static_cast<size_t>(end_ - text_.get()); }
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

// The five rows of one staff, filled column by column; one set of rows
// serves the staves in turn, keeping the room it made.
class StaffRows {
 public:
  static constexpr size_t kRows = 5;

  explicit StaffRows(const ExportOptions& options) : separator_(options.separator) {}

  // Starts the rows of a staff with their heads, with room for
  // `expectedColumns` columns.
  void Begin(const ExportOptions& options, int slot, int staff, const std::string& name, size_t expectedColumns) {
    for (RowText& row : rows_) row.Clear();
    Reserve(expectedColumns);
    char head[32];
    std::snprintf(head, sizeof head, "%2d. [%d]", slot, staff);
    const char s = options.separator;
    rows_[0].Append(std::string(head) + s + name + s + "measure" + s);
    const char* names[] = {"position", "pitch", "MIDI pitch", "duration"};
    for (int i = 0; i < 4; ++i) rows_[i + 1].Append(std::string{s} + s + names[i] + s);
  }

  // Room for `columns` more columns.
  void Reserve(size_t columns) {
    for (size_t row = 0; row < kRows; ++row) rows_[row].Reserve(columns * kLongestCell[row]);
  }

  // One column, where Reserve made room for it: the measure's number unless
  // `measure` is 0 (an empty cell), the position, the pitch cells and the
  // duration.
  void Add(int measure, int64_t position, PitchCell pitch, int64_t duration, ValueTexts& values) {
    const char s = separator_;
    char* at = rows_[0].End();
    if (measure > 0) at = std::to_chars(at, at + kLongestNumber, measure).ptr;
    *at++ = s;
    rows_[0].Advance(at);
    at = values.Write(rows_[1].End(), position);
    *at++ = s;
    rows_[1].Advance(at);
    at = WriteCell(rows_[2].End(), pitch->name);
    *at++ = s;
    rows_[2].Advance(at);
    at = WriteCell(rows_[3].End(), pitch->midi);
    *at++ = s;
    rows_[3].Advance(at);
    at = values.Write(rows_[4].End(), duration);
    *at++ = s;
    rows_[4].Advance(at);
  }

  void AppendTo(std::string& out) const {
    for (const RowText& row : rows_) (out += row.View()) += kLineEnd;
    out += kLineEnd;
  }

 private:
  // The most a column writes into each row, its separator included (the
  // blocks are copied whole).
  static constexpr std::array<size_t, kRows> kLongestCell = {kLongestNumber + 1, kNumberBlock + 1, kNameBlock + 1,
                                                             kMidiBlock + 1, kNumberBlock + 1};
  char separator_;
  RowText rows_[kRows];
};

// What the walk of one staff carries from entry to entry.
struct StaffWalk {
  std::vector<OpenTuplet> tuplets;
  int64_t position = 0;  // running position in the measure, thousandths
  bool chainOpen = false;
  int64_t chainStart = 0;
  int64_t chainDuration = 0;
  PitchCell chainPitch = &kRestTexts;  // the pitch cells of the chain's last entry
};

// The duration of `entry` in thousandths, the staff's open tuplets applied.
int64_t EntryDuration(const EXENTRY& entry, StaffWalk& walk) {
  int64_t duration = int64_t{entry.duration} * kThousandths;
  // Only an entry that says it starts tuplets has their records.
  const bool startsTuplets = (entry.flags & kEntryHasTuplets) != 0;
  if (!startsTuplets && walk.tuplets.empty()) return duration;
  for (short inci = 0; startsTuplets; ++inci) {
    EDTTuplet2005 tuplet{};
    if (!fx_loadtuplet(entry.entryNumber, inci, tuplet)) break;
    if (!UsableTuplet(tuplet)) continue;
    int64_t span = int64_t{tuplet.inTheTimeOf} * tuplet.referenceUnit * kThousandths;
    for (const OpenTuplet& open : walk.tuplets)
      if (open.record.unit >= tuplet.unit) span = ScaleByTuplet(span, open.record);
    walk.tuplets.push_back({tuplet, span});
  }
  for (OpenTuplet& open : walk.tuplets) {
    duration = ScaleByTuplet(duration, open.record);
    open.remaining -= duration;
  }
  std::erase_if(walk.tuplets, [](const OpenTuplet& open) { return open.remaining < kTupletDone; });
  return duration;
}

// The pitch cells of first notes, asked of Finale once per note and key in
// a run: the MIDI number depends on the note and the key alone, its name on
// the number. A note seen again under its key is found in a small table.
class PitchCells {
 public:
  PitchCell Of(const EXENTRY& entry, uint16_t key) {
    if ((entry.flags & kEntryHasNotes) == 0 || entry.noteCount < 1) return &kRestTexts;
    const EXNOTE& note = entry.notes[0];
    uint64_t bits = 0;
    std::memcpy(&bits, &note, sizeof(uint64_t));  // displacement, alteration, note id and part of the flags
    Slot& slot = slots_[((bits ^ (uint64_t{key} << 40)) * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)];
    if (slot.texts == nullptr || slot.key != key || std::memcmp(&slot.note, &note, sizeof note) != 0) {
      slot.key = key;
      std::memcpy(&slot.note, &note, sizeof note);
      slot.texts = &TextsOf(FX_NoteToMidi(&note, key, kVersionCurrent));
    }
    return slot.texts;
  }

 private:
  // The cells of a MIDI number: its name asked of Finale once per number (a
  // map keeps each where it was put).
  const PitchTexts& TextsOf(int16_t midi) {
    const auto found = texts_.find(midi);
    if (found != texts_.end()) return found->second;
    char name[kPitchNameCapacity] = {};
    FX_MidiNoteToString(midi, name, kPitchNameCapacity, 1, kVersionCurrent);
    PitchTexts texts{.name = TextCell<kNameBlock>(std::string_view(name, strnlen(name, kPitchNameCapacity - 1))),
                     .midi = {}};
    char* const begin = texts.midi.text.data();
    texts.midi.length = static_cast<uint8_t>(std::to_chars(begin, begin + kMidiBlock, midi).ptr - begin);
    return texts_.emplace(midi, texts).first->second;
  }

  static constexpr int kSlotBits = 8;
  struct Slot {
    uint16_t key = 0;
    EXNOTE note{};
    const PitchTexts* texts = nullptr;  // null: the slot is empty
  };
  std::array<Slot, size_t{1} << kSlotBits> slots_{};
  std::map<int16_t, PitchTexts> texts_;
};

// What the run carries from staff to staff.
struct RunFlags {
  RunFlags(const ExportOptions& options) : values(TruncationStep(options.digits), options.point) {}
  bool rounded = false;  // the tuplet message was shown: host values from now on
  PitchCells pitches;
  ValueTexts values;
};

// One entry of the staff's walk: a column written, or the entry joins the tie chain.
void ExportEntry(const EXENTRY& entry, int measure, uint16_t key, bool& measureWritten, StaffWalk& walk,
                 RunFlags& flags, StaffRows& rows) {
  const bool grace = (entry.flags & kEntryGraceNote) != 0;
  const bool voice2 = (entry.flags & kEntryVoice2) != 0;
  const int64_t hostPosition = int64_t{entry.position} * kThousandths;
  const int64_t hostDuration = int64_t{entry.actualDuration} * kThousandths;
  int64_t position = voice2 ? hostPosition : walk.position;
  int64_t duration = 0;
  if (!grace) {
    duration = EntryDuration(entry, walk);
    if (!flags.rounded && std::llabs(duration - hostDuration) >= kThousandths) {
      _AlertMessage(0, AnsiString("Error processing tuplets. Output will be rounded to integer values."),
                    AnsiString("Fehler bei der Verarbeitung von x-Tolen. Die Ausgabe wird auf ganze Zahlen gerundet."),
                    0, 0);
      flags.rounded = true;
    }
    if (flags.rounded) {
      duration = hostDuration;
      position = hostPosition;
    }
    const int64_t end = hostPosition + hostDuration;
    if (end % kSnapGrid == 0 && std::llabs(end - (position + duration)) < kSnapDistance) duration = end - position;
  }

  const PitchCell pitch = flags.pitches.Of(entry, key);
  const bool tiedForward = (entry.flags & kEntryHasNotes) != 0 && entry.noteCount > 0 &&
                           (entry.notes[0].flags & kNoteTiedForward) != 0;
  if (tiedForward) {
    if (!walk.chainOpen) walk.chainStart = position;
    walk.chainOpen = true;
    walk.chainDuration += duration;
    walk.chainPitch = pitch;
  } else {
    int numbered = 0;
    if (!measureWritten && !walk.chainOpen) {
      numbered = measure;
      measureWritten = true;
    }
    rows.Add(numbered, walk.chainOpen ? walk.chainStart : position, pitch, walk.chainDuration + duration,
             flags.values);
    walk.chainOpen = false;
    walk.chainStart = 0;
    walk.chainDuration = 0;
  }
  if (!voice2) walk.position = position + duration;
}

// A tie chain still open at the end of the staff's rows: its column.
void CloseChain(StaffWalk& walk, StaffRows& rows, ValueTexts& values) {
  if (!walk.chainOpen) return;
  rows.Reserve(1);
  rows.Add(0, walk.chainStart, walk.chainPitch, walk.chainDuration, values);
  walk.chainOpen = false;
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
  const int list = region.start.staffList;
  const TInstruments staves(list);
  FileHandle file(CreateFileA(options.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
  std::ostringstream status;  // carries the file's state to CheckFile
  if (!file.Valid()) {
    status.setstate(std::ios::badbit);
    return CheckFile(status);
  }
  const char s = options.separator;
  // The whole file, written at once at the end.
  std::string text;
  constexpr size_t kMostReserved = size_t{1} << 26;
  text.reserve(std::min(kMostReserved, static_cast<size_t>(std::max(region.end.slot - region.start.slot + 1, 1)) *
                                           static_cast<size_t>(std::max(region.end.measure - region.start.measure + 1, 1)) *
                                           5 * 4 * 12));
  ((text += std::string("Staff no. [ID]") + s + "Staff Name" + s + "Data Type" + s + "Data") += kLineEnd) += kLineEnd;

  RunFlags flags(options);
  StaffRows rows(options);
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
    if (run.MassEdit != nullptr &&
        FX_MassEditProgress(run.MassEdit, 1, static_cast<int16_t>(slot), region.start.measure, -1,
                            kVersionCurrent) == 0)
      break;
    const int staff = staves.SlotToInst(slot);
    const std::string name = slot >= 1 && slot <= staves.Count() ? NarrowName(staves.Items[slot - 1].Name) : "";
    // Room for four columns a measure from the start.
    rows.Begin(options, slot, staff, name,
               static_cast<size_t>(std::max(region.end.measure - region.start.measure + 1, 1)) * 4);
    StaffWalk walk;
    for (int measure = region.start.measure; measure <= region.end.measure; ++measure) {
      run.CurrentMeasure = measure;
      const uint16_t key =
          FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), Runs.transposed ? 1 : 0, 0,
                       kVersionCurrent);
      const LoadedFrame frame(list, slot, measure, 0, kLoadOption);
      walk.position = 0;
      bool measureWritten = false;
      if (frame.get() == nullptr) continue;
      rows.Reserve(static_cast<size_t>(std::max<int>(frame->entryCount, 0)));
      for (int i = 0; i < frame->entryCount; ++i)
        ExportEntry(frame->entries[i], measure, key, measureWritten, walk, flags, rows);
    }
    CloseChain(walk, rows, flags.values);
    rows.AppendTo(text);
  }
  bool written = file.Write(text);
  if (!file.Close()) written = false;
  if (!written) status.setstate(std::ios::badbit);
  return CheckFile(status);
}

ToolSeat ExportSeat() {
  return {.utility = kUtilityExportToSpreadsheet, .kind = RunKind::OwnRun, .readsNoTextExpressions = true, .run = Export};
}

ToolOptionRows ExportOptionRows() { return {kUtilityExportToSpreadsheet, kOptionRows}; }
