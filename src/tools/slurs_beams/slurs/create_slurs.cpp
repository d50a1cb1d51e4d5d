// Create Slurs: at a note entry of the staff walk, the run of notes that
// starts there (up to the frame's end or the first rest) gets one slur when
// its length fits the option; the walk resumes behind it, so runs never
// overlap.
#include "tools/slurs_beams/slurs/create_slurs.h"

#include <cstdint>
#include <optional>
#include <string>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/entry_lookup.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/smart_shape_records.h"
#include "tools/common/slur_geometry.h"

namespace {

constexpr int kLongestRun = 100;             // notes of one slur when any run is taken
constexpr double kInsetPerPercent = 20.482;  // the contour settings' inset unit per percent
constexpr uint16_t kNewSlurFlags = 0x8201;   // first flag word of a new slur
constexpr uint16_t kFixedEndContext = 0x4201;  // context word of an end placed at a fixed distance
constexpr int16_t kFixedEndFirstWord = 1;
constexpr int kFirstEngraverYear = 2002;
constexpr int kPercentAsIs = 100;
constexpr int kNewShapeNumber = 65535;         // asks Finale for a new shape number

// The rows of its options dialog that it reads, by name.
constexpr NumberRow kNotesPerSlur{"notesPerSlur", 0, u"Slurs over how many notes each (0=any)"};
constexpr CheckRow kDefaultContour{"defaultContour", 1, u"Use default slur contour"};
constexpr CheckRow kEngraver{"engraver", 2, u"Use Engraver Slurs"};
constexpr NumberRow kInsetPercent{"insetPercent", 3, u"Slur inset (%):"};
constexpr NumberRow kHeight{"height", 4, u"Slur height:"};
constexpr CheckRow kDefaultPlacement{"defaultPlacement", 5, u"Use default placement:"};
constexpr NumberRow kLeftDistance{"leftDistance", 6, u"Vertical distance from noteheads (left end)"};
constexpr NumberRow kRightDistance{"rightDistance", 7, u"(right end)"};
constexpr OptionRow kOptionRows[] = {kNotesPerSlur, kDefaultContour, kEngraver, kInsetPercent, kHeight,
                                     kDefaultPlacement, kLeftDistance, kRightDistance};

// Create Slurs' options, read by field once a run.
struct CreateSlurOptions {
  int notesPerSlur = 2;
  bool defaultContour = true;
  bool engraver = true;
  int insetPercent = 16;
  int height = 25;               // (EVPU)
  bool defaultPlacement = true;
  int leftDistance = 10;         // (EVPU)
  int rightDistance = 10;        // (EVPU)

  static CreateSlurOptions Read(const TOptionValues& values) {
    CreateSlurOptions o;
    o.notesPerSlur = kNotesPerSlur.Value(values);
    o.defaultContour = kDefaultContour.Checked(values);
    o.engraver = kEngraver.Checked(values);
    o.insetPercent = kInsetPercent.Value(values);
    o.height = kHeight.Value(values);
    o.defaultPlacement = kDefaultPlacement.Checked(values);
    o.leftDistance = kLeftDistance.Value(values);
    o.rightDistance = kRightDistance.Value(values);
    return o;
  }
};

// What the slurs of one frame share: its entries' stem sides and whether
// another layer of its measure holds music, learnt once per frame.
struct FrameInHand {
  std::optional<FrameStemSides> stems;
  bool severalLayers = false;
};

struct CreateSlursState : TToolState {
  CreateSlurOptions options;
  FrameInHand frame;
  int made = 0;  // slurs this run created
};

void BeginCreateSlurs(TMiscKernel& run) {
  CreateSlursState& state = run.State<CreateSlursState>();
  state.options = CreateSlurOptions::Read(run.OptionValues);
  state.made = 0;
  state.frame = FrameInHand{};
}

// A frame just loaded: what was learnt of the frame before goes, since
// Finale may hand the new frame the place of the old one, and the frame in
// hand is known by its place.
bool ForgetFrameInHand(TMiscKernel& run, WalkStep&) {
  run.State<CreateSlursState>().frame = FrameInHand{};
  return false;
}

// Before the first staff: the contour settings and the layers' stem rules.
bool PrepareSlurs(TMiscKernel& run, WalkStep&) {
  ReadSlurContour(run);
  LoadLayerPrefs();
  return true;
}

bool IsNote(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }

// The index of the last note of the run that starts at `first`: at most
// `longest` notes, ending before a rest or at the frame's end.
int RunEnd(const EXTGF2005a& frame, int first, int longest) {
  int last = first + 1;
  while (last < frame.entryCount && last - first + 1 < longest && IsNote(frame.entries[last])) ++last;
  if (last >= frame.entryCount || !IsNote(frame.entries[last])) --last;
  return last;
}

void SetEndAdjustment(SSENDPTADJ& adjustment, int distance) {
  adjustment = {kFixedEndFirstWord, static_cast<int16_t>(distance), kFixedEndContext};
}

// The new slur's record from the first to the last entry.
EDTSmartShapeNative NewSlur(const CreateSlurOptions& o, const WalkStep& step, const EXENTRY& first,
                            const EXENTRY& last, int inset, int height) {
  EDTSmartShapeNative r{};
  r.type = kShapeSlur;
  r.flags = kNewSlurFlags;
  r.flags2 = kShapeEntryAttached | kShapeSlurToolMark;
  const auto staff = static_cast<int16_t>(step.staff);
  const auto measure = static_cast<int16_t>(step.measure);
  r.start.endPoint = {staff, measure, first.entryNumber};
  r.end.endPoint = {staff, measure, last.entryNumber};
  SetSlurContour(r, inset, height);
  if (!o.defaultPlacement) {
    SetEndAdjustment(r.start.endPointAdj, o.leftDistance);
    SetEndAdjustment(r.end.endPointAdj, o.rightDistance);
  }
  return r;
}

// The frame's stem sides and other layers, learnt at its first slur.
FrameInHand& LearnFrame(CreateSlursState& state, const WalkStep& step) {
  FrameInHand& known = state.frame;
  const EXTGF2005a& frame = *step.frame;
  if (known.stems && known.stems->Holds(frame, step.staff, step.measure)) return known;
  const auto measure = static_cast<int16_t>(step.measure);
  const auto staff = static_cast<int16_t>(step.staff);
  const int key = FX_GetKeySig(measure, staff, 0, 0, kVersionCurrent);
  const int key2 = Runs.transposed ? FX_GetKeySig(measure, staff, 1, 0, kVersionCurrent) : key;
  known.stems.emplace(frame, step.staff, step.measure, key, Runs.transposed, key2);
  known.severalLayers = OtherLayersHaveMusic(step.region.start.staffList, step.slot, step.measure, step.layer);
  return known;
}

// One end of the new slur as FindEntry would find it in the stored frame:
// the frame in hand holds the same entries.
SlurEnd EndAt(FrameInHand& known, const WalkStep& step, int index) {
  SlurEnd end;
  end.entry = step.frame->entries[index];
  end.layer = step.layer;
  end.severalLayers = known.severalLayers;
  end.stemUp = known.stems->Up(index, &known.severalLayers);
  end.beamedShort = known.stems->Beamed(index);
  return end;
}

// The entry assignment of a new shape at one of its entries.
void AssignToEntry(int32_t entry, int number) {
  EDTSmartShapeEntMarkNative mark{};
  mark.shape = static_cast<int16_t>(number);
  int inci = -1;
  fx_createentrydetail(kTagSmartShapeEntMark, entry, inci, &mark, static_cast<int>(sizeof mark), kVersionCurrent);
}

// The document has no shape number left for the next slur: the slurs made so
// far stay (with the frame's earlier changes saved, as the walk frees the
// frame unsaved when it stops), the user learns how many were made and where
// the run stopped, and the walk ends.
void StopAtShapeLimit(const CreateSlursState& state, WalkStep& step) {
  if (step.frameChanged) FX_SaveTGF(step.frame, kVersionCurrent);
  const std::string made = std::to_string(state.made);
  const std::string staff = std::to_string(step.staff);
  _AlertMessage(0,
                AnsiString(("The document has no smart shape number left for another slur. " + made +
                            " slurs were created; the run stopped in measure %1 of staff " + staff + ".")
                               .c_str()),
                AnsiString(("Das Dokument hat keine freie Smart-Shape-Nummer f\xFCr einen weiteren Bogen. " + made +
                            " B\xF6gen wurden erzeugt; der Lauf endete in Takt %1 des Systems " + staff + ".")
                               .c_str()),
                0, step.measure);
  step.stopRun = true;
}

}  // namespace

bool CreateSlurs(TMiscKernel& run, WalkStep& step) {
  EXTGF2005a& frame = *step.frame;
  const int first = step.index;
  if (!IsNote(frame.entries[first]) || step.Next() == nullptr) return false;
  CreateSlursState& state = run.State<CreateSlursState>();
  const CreateSlurOptions& o = state.options;
  const int last = RunEnd(frame, first, o.notesPerSlur == 0 ? kLongestRun : o.notesPerSlur);
  const int notes = last - first + 1;
  if (notes < 2 || (o.notesPerSlur != 0 && notes != o.notesPerSlur)) return false;

  int inset = 0;
  int height = 0;
  if (o.defaultContour) {
    const int distance = CalculateDistance(run, step.measure, frame.entries[first].position, step.measure,
                                           frame.entries[last].position);
    height = CalculateSlurContour(SlurContour(run), distance, inset);
  } else {
    inset = static_cast<int>(o.insetPercent * kInsetPerPercent);
    height = o.height;
  }
  EDTSmartShapeNative record = NewSlur(o, step, frame.entries[first], frame.entries[last], inset, height);
  const uint16_t firstFlags = frame.entries[first].flags2;
  const uint16_t lastFlags = frame.entries[last].flags2;
  frame.entries[first].flags2 |= kEntry2HasSmartShapes;
  frame.entries[last].flags2 |= kEntry2HasSmartShapes;
  if (o.defaultContour) {
    FrameInHand& known = LearnFrame(state, step);
    ResetSlurContourOfEnds(run, record, EndAt(known, step, first), EndAt(known, step, last), false, kPercentAsIs,
                           kPercentAsIs);
  }
  if (Host.FinaleVersion >= kFirstEngraverYear && o.engraver) MakeEngraverSlur(record);

  int number = kNewShapeNumber;
  if (!fx_createsmartshape(number, record)) {
    // No entry is marked for a slur that does not exist.
    frame.entries[first].flags2 = firstFlags;
    frame.entries[last].flags2 = lastFlags;
    StopAtShapeLimit(state, step);
    return false;
  }
  ++state.made;
  CreateMeasureAssignmentRecordsAndCenterShapes(record, number);
  MarkMeasureHasSmartShapes(step.measure);
  AssignToEntry(frame.entries[first].entryNumber, number);
  AssignToEntry(frame.entries[last].entryNumber, number);
  // The walk goes on behind the slur's last note.
  step.index = last;
  return true;
}

ToolSeat CreateSlursSeat() {
  return {.utility = kUtilityCreateSlurs,
          .kind = RunKind::StaffWalk,
          .beginRun = BeginCreateSlurs,
          .prepareWalk = PrepareSlurs,
          .frameStart = ForgetFrameInHand,
          .entryHook = CreateSlurs};
}

ToolOptionRows CreateSlursOptionRows() { return {kUtilityCreateSlurs, kOptionRows}; }
