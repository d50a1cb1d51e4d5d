// Analyze: the time-step tables of every selected staff, measure by measure
// (the previous measure's kept for looking back across the bar line), and
// every ordered pair of their voices compared step by step.
#include "tools/notes/analyze.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/noteheads_accidentals.h"
#include "model/layer_frames.h"
#include "model/smart_shape_records.h"
#include "model/time_steps.h"

namespace {

constexpr int kMaxStaves = 40;
constexpr int kStepsPerOctave = 7;
constexpr uint16_t kGlissandoFlags = 0x8201;
constexpr uint16_t kAttachedEnd = 0x4000;
constexpr int16_t kGlissandoWord80 = 3;
constexpr uint32_t kFindingNotehead = 226;
constexpr int kFirstYearOfSmartShapes = 2000;
constexpr int16_t kDefaultBeat = 1024;
// A look-back never needs more iterations than two tables hold steps.
constexpr int kMaxLookBack = 2 * kTimeSteps;

// The rows of its options dialog that it reads, by name.
constexpr TextRow kIntervals{"intervals", 0, u"Detect which parallelisms:"};
constexpr CheckRow kHidden{"hidden", 1, u"Detect hidden parallelisms (some kinds are allowed!)"};
constexpr CheckRow kVoicesApart{"voicesApart", 2, u"Maintain V1/V2 order"};
constexpr CheckRow kLayersApart{"layersApart", 3, u"Maintain layer order"};
constexpr CheckRow kDropDuplicates{"dropDuplicates", 4, u"Allow mid-measure voice changes"};
constexpr CheckRow kSkipHidden{"skipHidden", 5, u"Ignore hidden entries"};
constexpr CheckRow kNoteheads{"noteheads", 6, u"Change noteheads:"};
constexpr OptionRow kOptionRows[] = {kIntervals, kHidden, kVoicesApart, kLayersApart, kDropDuplicates, kSkipHidden,
                                     kNoteheads};

// Options of utility 64, read by field once a run.
struct AnalyzeOptions {
  std::string intervals = "1,2,5,8";
  bool hidden = false;
  bool voicesApart = false;
  bool layersApart = true;
  bool dropDuplicates = true;
  bool skipHidden = true;
  bool noteheads = true;

  static AnalyzeOptions Read(const TOptionValues& values) {
    AnalyzeOptions o;
    o.intervals = kIntervals.Text(values);
    o.hidden = kHidden.Checked(values);
    o.voicesApart = kVoicesApart.Checked(values);
    o.layersApart = kLayersApart.Checked(values);
    o.dropDuplicates = kDropDuplicates.Checked(values);
    o.skipHidden = kSkipHidden.Checked(values);
    o.noteheads = kNoteheads.Checked(values);
    return o;
  }
  bool Wanted(int interval) const { return intervals.find(std::to_string(interval)) != std::string::npos; }
};

// The intervals a run looks for, read from the options once: the interval
// numbers 1 to 8 it wants, and the staff positions within the octave (0 to
// 6) that their upper notes lie above their lower ones.
struct WantedIntervals {
  std::array<bool, 9> number{};
  std::vector<int> residues;
  explicit WantedIntervals(const AnalyzeOptions& o) {
    for (int interval = 1; interval <= 8; ++interval) {
      number[static_cast<size_t>(interval)] = o.Wanted(interval);
      const int r = (interval - 1) % kStepsPerOctave;
      if (number[static_cast<size_t>(interval)] && std::find(residues.begin(), residues.end(), r) == residues.end())
        residues.push_back(r);
    }
  }
};

// A note of a voice at a step: where it lives in its frame (none: no frame).
struct VoiceNote {
  EXTGF2005a* frame = nullptr;
  int entryIndex = 0;
  int noteIndex = 0;
  int layer = 0;
  int displacement = 0;
  int32_t position = 0;
  EXENTRY& Entry() const { return frame->entries[entryIndex]; }
  const EXNOTE& Note() const { return Entry().notes[noteIndex]; }
  bool SameNote(const VoiceNote& other) const {
    return frame == other.frame && entryIndex == other.entryIndex && noteIndex == other.noteIndex;
  }
};

// One staff in one measure: its four layer frames and their time-step table.
struct StaffMeasure {
  LayerFrames frames{};
  TNInfo table;
  bool loaded = false;
  // The note of every step and column, found once when the table is built
  // (none where the frame is null).
  std::vector<VoiceNote> notes;
  // The layers whose frame a finding changed: saved once, when freed.
  std::array<bool, std::tuple_size_v<LayerFrames>> changed{};
  StaffMeasure() = default;
  StaffMeasure(const StaffMeasure&) = delete;
  StaffMeasure& operator=(const StaffMeasure&) = delete;
  ~StaffMeasure() { Free(); }
  // Notes that `frame`, when it is one of this measure's, is to be saved.
  void MarkChanged(const EXTGF2005a* frame) {
    for (size_t layer = 0; layer < frames.size(); ++layer)
      if (frames[layer] != nullptr && frames[layer] == frame) changed[layer] = true;
  }
  void Free() {
    for (size_t layer = 0; layer < frames.size(); ++layer)
      if (changed[layer] && frames[layer] != nullptr) FX_SaveTGF(frames[layer], kVersionCurrent);
    changed = {};
    FreeLayers(frames);
    notes.clear();
    loaded = false;
  }
  // The note in column `column` of step `step`; null for none and outside the table.
  const VoiceNote* Note(int step, int column) const {
    if (!loaded || step < 0 || step >= table.stepCount || column < 0 || column >= table.columnCount) return nullptr;
    const auto at = static_cast<size_t>(step * table.columnCount + column);
    return at < notes.size() && notes[at].frame != nullptr ? &notes[at] : nullptr;
  }
  // The step at `position`, or -1.
  int StepAt(int32_t position) const {
    const auto begin = table.steps.begin();
    const auto end = begin + table.stepCount;
    const auto at = std::lower_bound(begin, end, position,
                                     [](const TStepDesc& step, int32_t p) { return step.position < p; });
    return at != end && at->position == position ? static_cast<int>(at - begin) : -1;
  }
};

// A staff of the region: this measure's tables and the previous measure's.
struct StaffTables {
  int slot = 0;
  int staff = 0;
  std::unique_ptr<StaffMeasure> current = std::make_unique<StaffMeasure>();
  std::unique_ptr<StaffMeasure> previous = std::make_unique<StaffMeasure>();
};

// Finds the note of every step and column of the table just built. None
// for a step of rests, a column beyond the step's slots (cleared, not a
// note), a rest, or an entry its frame does not hold.
void FindNotes(StaffMeasure& sm) {
  const int columns = std::max(sm.table.columnCount, 0);
  sm.notes.assign(static_cast<size_t>(sm.table.stepCount * columns), VoiceNote{});
  for (int k = 0; k < sm.table.stepCount; ++k) {
    const TStepDesc& desc = sm.table.steps[static_cast<size_t>(k)];
    if (desc.allRest != 0) continue;
    VoiceNote* row = sm.notes.data() + static_cast<ptrdiff_t>(k) * columns;
    const int filled = std::min<int>(desc.slotCount, columns);
    for (int c = 0; c < filled; ++c) {
      const TStepSlot& slot = desc.slots[static_cast<size_t>(c)];
      EXTGF2005a* frame = sm.frames[slot.layer];
      if (frame == nullptr || slot.entryIndex < 0 || slot.entryIndex >= frame->entryCount) continue;
      const EXENTRY& entry = frame->entries[slot.entryIndex];
      if ((entry.flags & kEntryHasNotes) == 0 || slot.noteIndex >= std::min<int>(entry.noteCount, kMaxNotesPerEntry))
        continue;
      VoiceNote& note = row[c];
      note.frame = frame;
      note.entryIndex = slot.entryIndex;
      note.noteIndex = slot.noteIndex;
      note.layer = slot.layer;
      note.displacement = entry.notes[slot.noteIndex].displacement;
      note.position = desc.position;
    }
  }
}

// Sets the measure's has-smart-shapes flag; a measure that has it already
// is not written again (a run marks the same measures for many glissandi).
void MarkMeasureWithShapes(int measure) {
  EDTMeasureSpec2014 spec{};
  if (!fx_loadmeasurespec(static_cast<short>(measure), spec)) return;
  if ((spec.flags12 & kMeasureHasSmartShapes) != 0) return;
  spec.flags12 |= kMeasureHasSmartShapes;
  fx_savemeasurespec(static_cast<short>(measure), spec);
}

// The has-smart-shapes flag of the measure's record (0 without a record).
uint16_t ShapesFlag(int measure) {
  EDTMeasureSpec2014 spec{};
  if (!fx_loadmeasurespec(static_cast<short>(measure), spec)) return 0;
  return spec.flags12 & kMeasureHasSmartShapes;
}

// Gives the measure's has-smart-shapes flag back the state `flag` kept.
void RestoreShapesFlag(int measure, uint16_t flag) {
  EDTMeasureSpec2014 spec{};
  if (!fx_loadmeasurespec(static_cast<short>(measure), spec)) return;
  if ((spec.flags12 & kMeasureHasSmartShapes) == flag) return;
  spec.flags12 = static_cast<uint16_t>((spec.flags12 & ~kMeasureHasSmartShapes) | flag);
  fx_savemeasurespec(static_cast<short>(measure), spec);
}

class AnalyzeRun {
 public:
  explicit AnalyzeRun(const AnalyzeOptions& options) : o_(options), wanted_(options) {}

  bool Go() {
    if (Host.PSelRegion == nullptr) return false;
    region_ = *Host.PSelRegion;
    const int count = region_.end.slot - region_.start.slot + 1;
    made_ = 0;
    if (count > kMaxStaves) {
      _AlertMessage(0, AnsiString("Selection contains more than the maximum supported number of staves (%1)."),
                    AnsiString("Die Auswahl hat mehr als die maximal %1 unterst\xFCtzen Systeme."), 0, kMaxStaves);
      return false;
    }
    staves_.resize(static_cast<size_t>(std::max(count, 0)));
    for (int j = 0; j < count; ++j) {
      staves_[static_cast<size_t>(j)].slot = region_.start.slot + j;
      staves_[static_cast<size_t>(j)].staff =
          FX_SlotToInst(static_cast<int16_t>(region_.start.slot + j), region_.start.staffList, kVersionCurrent);
    }
    for (int m = region_.start.measure; m <= region_.end.measure; ++m) {
      EDTMeasureSpec2014 spec{};
      beat_ = fx_loadmeasurespec(static_cast<short>(m), spec) && spec.beatDuration > 0 ? spec.beatDuration
                                                                                       : kDefaultBeat;
      for (StaffTables& staff : staves_) {
        std::swap(staff.current, staff.previous);
        staff.current->Free();
        LoadLayers(region_.start.staffList, m, staff.slot, staff.current->frames, "");
        staff.current->loaded = true;
        // The comparison reads the steps and their slots, not the strands
        // nor the steps' note counts.
        if (!FillNInfo(staff.current->table, 0, kEndOfMeasure, staff.current->frames, "", o_.voicesApart,
                       o_.layersApart, o_.dropDuplicates, o_.skipHidden, TableUse::StepsAndSlots))
          return false;
        FindNotes(*staff.current);
      }
      Compare();
      if (stoppedAt_ != 0) {
        ReportShapeLimit();
        return false;
      }
    }
    return true;
  }

 private:
  // A note of the measure where voices meet: its staff, column and step.
  struct Sounding {
    size_t staff = 0;
    int column = 0;
    int step = 0;
    int32_t position = 0;
    int displacement = 0;
    bool firstStepAtPosition = false;  // the step another staff's note at this position is compared with
  };
  // An ordered pair of voices that meets at a step in a wanted interval.
  struct Meeting {
    size_t s1 = 0;
    int c1 = 0;
    size_t s2 = 0;
    int c2 = 0;
    int k = 0;
    int k2 = 0;
    auto Order() const { return std::tie(s1, c1, s2, c2, k); }
  };

  // The staff position within the octave, 0 to 6.
  static int Residue(int displacement) {
    return ((displacement % kStepsPerOctave) + kStepsPerOctave) % kStepsPerOctave;
  }

  // Every ordered pair of voices of the measure, pair by pair and step by
  // step. Only notes that moved from the step before and sound together in
  // a wanted interval can make a finding, so the moving notes of each
  // position are grouped by their staff position within the octave and each
  // note meets only the groups its wanted intervals reach; the meetings are
  // then taken in the order of the pairs.
  void Compare() {
    std::vector<Sounding> notes;
    for (size_t s = 0; s < staves_.size(); ++s) {
      const StaffMeasure& sm = *staves_[s].current;
      const int columns = sm.table.columnCount;
      if (!sm.loaded || columns <= 0 || sm.notes.size() != static_cast<size_t>(sm.table.stepCount * columns)) continue;
      for (int k = 0; k < sm.table.stepCount; ++k) {
        const VoiceNote* row = sm.notes.data() + static_cast<ptrdiff_t>(k) * columns;
        int first = -1;  // whether k is the first step at its position, once asked
        for (int c = 0; c < columns; ++c) {
          const VoiceNote& n = row[c];
          if (n.frame == nullptr) continue;
          // A voice that does not move from its step before (a rest, a
          // repeated note, nothing) ends every look-back at once. Within the
          // measure the step before is the row above.
          const VoiceNote* before = k > 0 ? &row[c - columns] : Earlier(staves_[s], k, c, 0, 0, n);
          if (before == nullptr || before->frame == nullptr || before->displacement == n.displacement) continue;
          if (first < 0) first = sm.StepAt(n.position) == k ? 1 : 0;
          notes.push_back({s, c, k, n.position, n.displacement, first == 1});
        }
      }
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Sounding& x, const Sounding& y) { return x.position < y.position; });
    const std::array<bool, 9>& wanted = wanted_.number;
    const std::vector<int>& residues = wanted_.residues;
    std::vector<Meeting> meetings;
    std::array<std::vector<const Sounding*>, kStepsPerOctave> groups;
    for (size_t from = 0; from < notes.size();) {
      size_t to = from;
      while (to < notes.size() && notes[to].position == notes[from].position) ++to;
      for (auto& group : groups) group.clear();
      for (size_t i = from; i < to; ++i)
        if (notes[i].firstStepAtPosition)
          groups[static_cast<size_t>(Residue(notes[i].displacement))].push_back(&notes[i]);
      for (size_t i = from; i < to; ++i) {
        const Sounding& a = notes[i];
        for (int r : residues)
          for (const Sounding* b : groups[static_cast<size_t>(Residue(a.displacement - r))]) {
            if (b->staff == a.staff && b->column == a.column) continue;
            if (a.displacement < b->displacement) continue;
            if (!wanted[static_cast<size_t>(IntervalNumber(a.displacement - b->displacement))]) continue;
            meetings.push_back({a.staff, a.column, b->staff, b->column, a.step, b->step});
          }
      }
      from = to;
    }
    std::sort(meetings.begin(), meetings.end(),
              [](const Meeting& x, const Meeting& y) { return x.Order() < y.Order(); });
    for (const Meeting& m : meetings) {
      if (stoppedAt_ != 0) break;
      CompareAt(m.s1, m.c1, m.k, m.s2, m.c2, m.k2);
    }
  }

  // The document ran out of shape numbers: every finding before is marked in
  // full, the one that could not be is not marked at all.
  void ReportShapeLimit() const {
    const std::string made = std::to_string(made_);
    const std::string staff = std::to_string(stoppedOnStaff_);
    _AlertMessage(0,
                  AnsiString(("The document has no smart shape number left for another glissando. " + made +
                              " parallelisms were marked; the run stopped in measure %1 of staff " + staff + ".")
                                 .c_str()),
                  AnsiString(("Das Dokument hat keine freie Smart-Shape-Nummer f\xFCr ein weiteres Glissando. " +
                              made + " Parallelen wurden markiert; der Lauf endete in Takt %1 des Systems " + staff +
                              ".")
                                 .c_str()),
                  0, stoppedAt_);
  }

  // The note before step `step` of a voice: `counter` steps back once the
  // voice has found its earlier note on a beat, else 1 + `iteration` steps
  // back, into the previous measure when that goes below the first step.
  const VoiceNote* Earlier(const StaffTables& staff, int step, int column, int counter, int iteration,
                          const VoiceNote& now) const {
    int at = counter != 0 ? step - counter : step - 1 - iteration;
    const StaffMeasure* sm = staff.current.get();
    if (at < 0) {
      sm = staff.previous.get();
      if (!sm->loaded || sm->table.columnCount == 0) return nullptr;
      at = std::max(0, sm->table.stepCount + at);
      column = std::min(column, sm->table.columnCount - 1);
    }
    const VoiceNote* note = sm->Note(at, column);
    if (note != nullptr && note->displacement == now.displacement) return nullptr;  // a repeated note does not move
    return note;
  }

  // The pair's notes at step k of s1 and step k2 of s2 (the same position)
  // and the notes before them.
  void CompareAt(size_t s1, int c1, int k, size_t s2, int c2, int k2) {
    const StaffMeasure& upper = *staves_[s1].current;
    const StaffMeasure& lower = *staves_[s2].current;
    const TStepDesc& step = upper.table.steps[static_cast<size_t>(k)];
    const VoiceNote* a = upper.Note(k, c1);
    const VoiceNote* b = lower.Note(k2, c2);
    if (a == nullptr || b == nullptr || a->displacement < b->displacement || a->SameNote(*b)) return;
    const bool onBeat = step.position % beat_ == 0;
    int counterA = 0;
    int counterB = 0;
    for (int i = 0; i < kMaxLookBack; ++i) {
      const VoiceNote* earlierB = Earlier(staves_[s2], k2, c2, counterB, i, *b);
      const VoiceNote* earlierA = Earlier(staves_[s1], k, c1, counterA, i, *a);
      if (earlierA == nullptr || earlierB == nullptr) break;
      if (counterA == 0 && earlierA->position % beat_ == 0) counterA = i + 1;
      if (counterB == 0 && earlierB->position % beat_ == 0) counterB = i + 1;
      const int moveA = a->displacement - earlierA->displacement;
      const int moveB = b->displacement - earlierB->displacement;
      const bool sameDirection = (moveA > 0) == (moveB > 0);
      const bool exact = moveA == moveB;
      const int interval = IntervalNumber(a->displacement - b->displacement);
      const bool allowedHidden = !exact && interval > 1 && std::abs(moveA) == 1;
      if (sameDirection && (exact || o_.hidden) && !allowedHidden && wanted_.number[static_cast<size_t>(interval)]) {
        Mark(s1, *a, *earlierA, s2, *b, *earlierB);
        break;
      }
      if (!onBeat || (counterA != 0 && counterB != 0)) break;
    }
  }

  void Mark(size_t s1, const VoiceNote& a, const VoiceNote& earlierA, size_t s2, const VoiceNote& b,
            const VoiceNote& earlierB) {
    const std::array<const VoiceNote*, 4> notes = {&a, &b, &earlierA, &earlierB};
    if (Host.FinaleVersion >= kFirstYearOfSmartShapes) {
      // A finding is marked in both voices or not at all: when the second
      // line finds no shape number left, the first is taken back.
      const std::array<std::pair<int, uint16_t>, 2> measureFlags = {
          std::pair{earlierA.frame->measure, ShapesFlag(earlierA.frame->measure)},
          std::pair{a.frame->measure, ShapesFlag(a.frame->measure)}};
      int first = 0;
      if (!CreateGlissando(staves_[s1].staff, earlierA.frame->measure, earlierA.Entry().entryNumber,
                           a.frame->measure, a.Entry().entryNumber, earlierA.Note().noteID, a.Note().noteID,
                           &first)) {
        StopAt(a, s1);
        return;
      }
      if (!CreateGlissando(staves_[s2].staff, earlierB.frame->measure, earlierB.Entry().entryNumber,
                           b.frame->measure, b.Entry().entryNumber, earlierB.Note().noteID, b.Note().noteID)) {
        EDTSmartShape shape;
        if (shape.Load(first)) shape.FullErase(first);
        for (const auto& [measure, flags] : measureFlags) RestoreShapesFlag(measure, flags);
        StopAt(a, s1);
        return;
      }
      // Both glissandi have marked every measure from the earlier notes'
      // to these notes' measure.
      for (const VoiceNote* note : notes) note->Entry().flags2 |= kEntry2HasSmartShapes;
    }
    ++made_;
    if (Host.FinaleVersion < kFirstYearOfSmartShapes || o_.noteheads)
      for (const VoiceNote* note : notes) {
        // A note in several findings has its notehead from the first.
        const EXENTRY& entry = note->Entry();
        const int64_t key = int64_t{entry.entryNumber} << 16 | static_cast<uint16_t>(note->Note().noteID);
        if (headed_.insert(key).second) ChangeNotehead(note->Entry(), note->noteIndex, kFindingNotehead);
      }
    // A frame may take part in many findings, here and in the next measure:
    // it is saved once, when the run lets go of it.
    for (const auto& [staff, note] : {std::pair{s1, &a}, std::pair{s1, &earlierA}, std::pair{s2, &b},
                                      std::pair{s2, &earlierB}}) {
      staves_[staff].current->MarkChanged(note->frame);
      staves_[staff].previous->MarkChanged(note->frame);
    }
  }

  void StopAt(const VoiceNote& a, size_t s1) {
    stoppedAt_ = a.frame->measure;
    stoppedOnStaff_ = staves_[s1].staff;
  }

  const AnalyzeOptions& o_;
  const WantedIntervals wanted_;
  int made_ = 0;            // findings marked
  int stoppedAt_ = 0;       // the measure where no shape number was left, 0 while there were
  int stoppedOnStaff_ = 0;
  std::unordered_set<int64_t> headed_;  // (entry number, note id) of the notes given the finding notehead
  EREGION region_{};
  std::vector<StaffTables> staves_;
  int beat_ = kDefaultBeat;
};

bool RunAnalyze(TMiscKernel& run, int) {
  const AnalyzeOptions options = AnalyzeOptions::Read(run.OptionValues);
  return AnalyzeRun(options).Go();
}

}  // namespace

int IntervalNumber(int steps) {
  const int interval = std::abs(steps) % kStepsPerOctave + 1;
  return interval == 1 && std::abs(steps) >= kStepsPerOctave ? 8 : interval;
}

bool CreateGlissando(int staff, int startMeasure, int32_t startEntry, int endMeasure, int32_t endEntry,
                     int startNoteId, int endNoteId, int* created) {
  EDTSmartShapeNative shape{};
  shape.type = kShapeGlissandoLine;
  shape.flags = kGlissandoFlags;
  shape.flags2 = kShapeEntryAttached;
  shape.start.endPoint = {static_cast<int16_t>(staff), static_cast<int16_t>(startMeasure), startEntry};
  shape.start.controlPoint.flags = kAttachedEnd;
  shape.end.endPoint = {static_cast<int16_t>(staff), static_cast<int16_t>(endMeasure), endEntry};
  shape.end.controlPoint.flags = kAttachedEnd;
  shape.shapeControl.flags = kAttachedEnd;
  shape.startNoteID = static_cast<int16_t>(startNoteId);
  shape.endNoteID = static_cast<int16_t>(endNoteId);
  shape.word80 = kGlissandoWord80;
  int number = kNewCmper;
  if (!fx_createsmartshape(number, shape)) return false;
  if (created != nullptr) *created = number;
  CreateMeasureAssignmentRecordsAndCenterShapes(shape, number);
  for (int m = std::min(startMeasure, endMeasure); m <= std::max(startMeasure, endMeasure); ++m)
    MarkMeasureWithShapes(m);
  EDTSmartShapeEntMarkNative mark{};
  mark.shape = static_cast<int16_t>(number);
  int inci = kNewInci;
  int32_t entry = startEntry;
  fx_createentrydetail(kTagSmartShapeEntMark, entry, inci, &mark, static_cast<int>(sizeof mark), kVersionCurrent);
  inci = kNewInci;
  entry = endEntry;
  return fx_createentrydetail(kTagSmartShapeEntMark, entry, inci, &mark, static_cast<int>(sizeof mark),
                              kVersionCurrent);
}

ToolSeat AnalyzeSeat() { return {.utility = kUtilityAnalyze, .kind = RunKind::OwnRun, .run = RunAnalyze}; }

ToolOptionRows AnalyzeOptionRows() { return {kUtilityAnalyze, kOptionRows}; }
