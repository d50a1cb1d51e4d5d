// Export to spreadsheet: the five rows of each staff of the region, built in
// one pass over the staff's layer-1 frames.
#include "tools/io/export_spreadsheet.h"

#include <finale_plugin.h>
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <cstdlib>
#include <cstdio>
#include <sstream>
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

// Appends the value as FormatExportValue writes it, in whole numbers: the
// truncated thousandths with their three digits after the point, formatted
// in a local buffer and appended at once.
void AppendExportValue(std::string& out, int64_t thousandths, int digits, char point) {
  int64_t step = 1;
  for (int i = digits; i < 3; ++i) step *= 10;
  const int64_t truncated = thousandths / step * step;
  const uint64_t magnitude = truncated < 0 ? 0 - static_cast<uint64_t>(truncated) : static_cast<uint64_t>(truncated);
  char text[32];
  char* p = text;
  if (truncated < 0) *p++ = '-';
  p = std::to_chars(p, text + sizeof text - 4, magnitude / 1000).ptr;
  const auto fraction = static_cast<unsigned>(magnitude % 1000);
  p[0] = point;
  p[1] = static_cast<char>('0' + fraction / 100);
  p[2] = static_cast<char>('0' + fraction / 10 % 10);
  p[3] = static_cast<char>('0' + fraction % 10);
  out.append(text, static_cast<size_t>(p + 4 - text));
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

void AppendNumber(std::string& out, long long value) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value);
  out.append(text, end.ptr);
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

// The five rows of one staff, filled column by column.
class StaffRows {
 public:
  StaffRows(const ExportOptions& options, int slot, int staff, const std::string& name) : options_(options) {
    char head[32];
    std::snprintf(head, sizeof head, "%2d. [%d]", slot, staff);
    const char s = options.separator;
    rows_[0] = std::string(head) + s + name + s + "measure" + s;
    const char* names[] = {"position", "pitch", "MIDI pitch", "duration"};
    for (int i = 0; i < 4; ++i) rows_[i + 1] = std::string{s} + s + names[i] + s;
  }

  void Add(const Column& column) {
    const char s = options_.separator;
    if (column.measure > 0) AppendNumber(rows_[0], column.measure);
    rows_[0] += s;
    AppendExportValue(rows_[1], column.position, options_.digits, options_.point);
    rows_[1] += s;
    if (column.pitch.rest) {
      rows_[2] += "rest";
      rows_[3] += "rest";
    } else {
      rows_[2] += *column.pitch.name;
      AppendNumber(rows_[3], column.pitch.midi);
    }
    rows_[2] += s;
    rows_[3] += s;
    AppendExportValue(rows_[4], column.duration, options_.digits, options_.point);
    rows_[4] += s;
  }

  void AppendTo(std::string& out) const {
    for (const std::string& row : rows_) (out += row) += kLineEnd;
    out += kLineEnd;
  }

 private:
  const ExportOptions& options_;
  std::string rows_[5];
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

// The names of MIDI notes, asked of Finale once each in a run (a map keeps
// each name where it was put).
class PitchNames {
 public:
  const std::string& Name(int16_t midi) {
    const auto found = names_.find(midi);
    if (found != names_.end()) return found->second;
    char name[kPitchNameCapacity] = {};
    FX_MidiNoteToString(midi, name, kPitchNameCapacity, 1, kVersionCurrent);
    return names_.emplace(midi, name).first->second;
  }

 private:
  std::map<int16_t, std::string> names_;
};

PitchCell PitchCells(const EXENTRY& entry, uint16_t key, PitchNames& names) {
  if ((entry.flags & kEntryHasNotes) == 0 || entry.noteCount < 1) return {};
  const int16_t midi = FX_NoteToMidi(&entry.notes[0], key, kVersionCurrent);
  return {.rest = false, .midi = midi, .name = &names.Name(midi)};
}

// What the run carries from staff to staff.
struct RunFlags {
  bool rounded = false;  // the tuplet message was shown: host values from now on
  PitchNames names;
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

  const PitchCell pitch = PitchCells(entry, key, flags.names);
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
  std::string out;
  AppendExportValue(out, thousandths, digits, point);
  return out;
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
  std::string text = std::string("Staff no. [ID]") + s + "Staff Name" + s + "Data Type" + s + "Data" + kLineEnd + kLineEnd;

  RunFlags flags;
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
    if (run.MassEdit != nullptr &&
        FX_MassEditProgress(run.MassEdit, 1, static_cast<int16_t>(slot), region.start.measure, -1,
                            kVersionCurrent) == 0)
      break;
    const int staff = staves.SlotToInst(slot);
    const std::string name = slot >= 1 && slot <= staves.Count() ? NarrowName(staves.Items[slot - 1].Name) : "";
    StaffRows rows(options, slot, staff, name);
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
