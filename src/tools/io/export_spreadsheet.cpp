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
constexpr int kPitchNameCapacity = 50;
constexpr const char* kLineEnd = "\r\n";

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

// What the pitch cells of an entry say: a rest, or its MIDI note and that
// note's name.
struct PitchCell {
  bool rest = true;
  int16_t midi = 0;
  const std::string* name = nullptr;
};

// The five cells of one column.
struct Column {
  int measure = 0;  // 0: the cell stays empty
  int64_t position = 0;
  PitchCell pitch;
  int64_t duration = 0;
};

// One row's text, written cell by cell straight into its buffer.
class RowText {
 public:
  // Room for `n` more characters: write them from the pointer on, then hand
  // their end to Advance.
  char* Room(size_t n) {
    if (capacity_ < used_ + n) Grow(used_ + n);
    return text_.get() + used_;
  }
  void Advance(const char* end) { used_ = static_cast<size_t>(end - text_.get()); }
  void Append(std::string_view part) {
    char* at = Room(part.size());
    std::memcpy(at, part.data(), part.size());
    Advance(at + part.size());
  }
  std::string_view View() const { return {text_.get(), used_}; }

 private:
  void Grow(size_t needed) {
    const size_t capacity = std::max(2 * capacity_, needed);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (used_ > 0) std::memcpy(grown.get(), text_.get(), used_);
    text_ = std::move(grown);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> text_;
  size_t capacity_ = 0;
  size_t used_ = 0;
};

// The five rows of one staff, filled column by column.
class StaffRows {
 public:
  StaffRows(const ExportOptions& options, int slot, int staff, const std::string& name, size_t expectedLength)
      : separator_(options.separator), point_(options.point), step_(TruncationStep(options.digits)) {
    for (RowText& row : rows_) row.Room(expectedLength);
    char head[32];
    std::snprintf(head, sizeof head, "%2d. [%d]", slot, staff);
    const char s = options.separator;
    rows_[0].Append(std::string(head) + s + name + s + "measure" + s);
    const char* names[] = {"position", "pitch", "MIDI pitch", "duration"};
    for (int i = 0; i < 4; ++i) rows_[i + 1].Append(std::string{s} + s + names[i] + s);
  }

  void Add(const Column& column) {
    const char s = separator_;
    char* at = rows_[0].Room(kLongestNumber + 1);
    if (column.measure > 0) at = std::to_chars(at, at + kLongestNumber, column.measure).ptr;
    *at++ = s;
    rows_[0].Advance(at);
    at = rows_[1].Room(kLongestNumber + 1);
    at = WriteExportValue(at, column.position, step_, point_);
    *at++ = s;
    rows_[1].Advance(at);
    const std::string_view name = column.pitch.rest ? std::string_view("rest") : std::string_view(*column.pitch.name);
    at = rows_[2].Room(name.size() + 1);
    for (const char c : name) *at++ = c;  // names are a few characters: no call for them
    *at++ = s;
    rows_[2].Advance(at);
    at = rows_[3].Room(kLongestNumber + 1);
    at = column.pitch.rest ? std::copy_n("rest", 4, at) : std::to_chars(at, at + kLongestNumber, column.pitch.midi).ptr;
    *at++ = s;
    rows_[3].Advance(at);
    at = rows_[4].Room(kLongestNumber + 1);
    at = WriteExportValue(at, column.duration, step_, point_);
    *at++ = s;
    rows_[4].Advance(at);
  }

  void AppendTo(std::string& out) const {
    for (const RowText& row : rows_) (out += row.View()) += kLineEnd;
    out += kLineEnd;
  }

 private:
  char separator_;
  char point_;
  int64_t step_;
  RowText rows_[5];
};

// What the walk of one staff carries from entry to entry.
struct StaffWalk {
  std::vector<OpenTuplet> tuplets;
  int64_t position = 0;  // running position in the measure, thousandths
  bool chainOpen = false;
  int64_t chainStart = 0;
  int64_t chainDuration = 0;
  PitchCell chainPitch;  // the pitch cells of the chain's last entry
};

// The duration of `entry` in thousandths, the staff's open tuplets applied.
int64_t EntryDuration(const EXENTRY& entry, StaffWalk& walk) {
  int64_t duration = int64_t{entry.duration} * kThousandths;
  // Only an entry that says it starts tuplets has their records.
  const bool startsTuplets = (entry.flags & kEntryHasTuplets) != 0;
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
    if ((entry.flags & kEntryHasNotes) == 0 || entry.noteCount < 1) return {};
    const EXNOTE& note = entry.notes[0];
    uint64_t bits = 0;
    std::memcpy(&bits, &note, sizeof(uint64_t));  // displacement, alteration, note id and part of the flags
    Slot& slot = slots_[((bits ^ (uint64_t{key} << 40)) * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)];
    if (slot.name == nullptr || slot.key != key || std::memcmp(&slot.note, &note, sizeof note) != 0) {
      slot.key = key;
      std::memcpy(&slot.note, &note, sizeof note);
      slot.midi = FX_NoteToMidi(&note, key, kVersionCurrent);
      slot.name = &Name(slot.midi);
    }
    return {.rest = false, .midi = slot.midi, .name = slot.name};
  }

 private:
  // The note's name, asked of Finale once per MIDI number (a map keeps each
  // name where it was put).
  const std::string& Name(int16_t midi) {
    const auto found = names_.find(midi);
    if (found != names_.end()) return found->second;
    char name[kPitchNameCapacity] = {};
    FX_MidiNoteToString(midi, name, kPitchNameCapacity, 1, kVersionCurrent);
    return names_.emplace(midi, name).first->second;
  }

  static constexpr int kSlotBits = 8;
  struct Slot {
    uint16_t key = 0;
    EXNOTE note{};
    int16_t midi = 0;
    const std::string* name = nullptr;  // null: the slot is empty
  };
  std::array<Slot, size_t{1} << kSlotBits> slots_{};
  std::map<int16_t, std::string> names_;
};

// What the run carries from staff to staff.
struct RunFlags {
  bool rounded = false;  // the tuplet message was shown: host values from now on
  PitchCells pitches;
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
    Column column;
    if (!measureWritten && !walk.chainOpen) {
      column.measure = measure;
      measureWritten = true;
    }
    column.position = walk.chainOpen ? walk.chainStart : position;
    column.pitch = pitch;
    column.duration = walk.chainDuration + duration;
    rows.Add(column);
    walk.chainOpen = false;
    walk.chainStart = 0;
    walk.chainDuration = 0;
  }
  if (!voice2) walk.position = position + duration;
}

// A tie chain still open at the end of the staff's rows: its column.
void CloseChain(StaffWalk& walk, StaffRows& rows) {
  if (!walk.chainOpen) return;
  Column column;
  column.position = walk.chainStart;
  column.pitch = walk.chainPitch;
  column.duration = walk.chainDuration;
  rows.Add(column);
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
  bool Write(const std::string& text) {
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
  text += std::string("Staff no. [ID]") + s + "Staff Name" + s + "Data Type" + s + "Data" + kLineEnd + kLineEnd;

  RunFlags flags;
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
    if (run.MassEdit != nullptr &&
        FX_MassEditProgress(run.MassEdit, 1, static_cast<int16_t>(slot), region.start.measure, -1,
                            kVersionCurrent) == 0)
      break;
    const int staff = staves.SlotToInst(slot);
    const std::string name = slot >= 1 && slot <= staves.Count() ? NarrowName(staves.Items[slot - 1].Name) : "";
    // Room for four columns a measure, a dozen characters each, from the start.
    StaffRows rows(options, slot, staff, name,
                   static_cast<size_t>(std::max(region.end.measure - region.start.measure + 1, 1)) * 4 * 12);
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
      for (int i = 0; i < frame->entryCount; ++i)
        ExportEntry(frame->entries[i], measure, key, measureWritten, walk, flags, rows);
    }
    CloseChain(walk, rows);
    rows.AppendTo(text);
  }
  bool written = file.Write(text);
  if (!file.Close()) written = false;
  if (!written) status.setstate(std::ios::badbit);
  return CheckFile(status);
}

ToolSeat ExportSeat() {
  return {.utility = kUtilityExportToSpreadsheet, .kind = RunKind::OwnRun, .run = Export};
}

ToolOptionRows ExportOptionRows() { return {kUtilityExportToSpreadsheet, kOptionRows}; }
