// The tools that move music, over a small score rich in smart shapes: Smart
// Explosion, Smart Distribution, Explode to Layers, Smart Split Point, Add
// Cue Notes and Process extracted parts, one or two of them, each chosen
// from the Plug-ins menu over the staves and measures the input selects,
// with the options of its dialog that bear on shapes set from the input (the
// others as the dialog opens), Go pressed once or twice, every question
// answered with a button the input picks.
//
// The score: one to four staves of two to five measures of 4/4, music in the
// first layer and, on some staves, in the second over some measures; notes,
// chords and rests. Its shapes: attached to entries across the layers of a
// staff at one beat, across staves (later, at one time or backwards), later
// on one staff, backwards, and two of a kind on the same notes; placed by
// position over one to four measures, wherever the selection's edges fall.
//
// After each run:
// (a) no shape names an entry gone and the entries' marks agree;
// (b) no two shapes that are one shape (finale_standin::ShapeIdentity)
//     stand on the same entries, or, placed by position, at the same place;
// (c) a shape attached to entries stands while its notes do: for each shape
//     as it stood before the run, the entries that carry each end's note
//     after the run: its own entry where it stands, and the copies of its
//     music that stand for the shape (finale_standin::EntriesCarrying, the
//     document's own memory of its copies); where a start and an end among
//     them run the way the shape ran in time (later, at one time or
//     backwards, by measure, then position), a shape of its identity stands;
// (c') a shape placed by position stands while its music does: where some
//     entry of the document carries the music (finale_standin::MusicOf) of
//     an entry that stood on its staff in the measures it spans before the
//     run, a shape of its identity stands.
// At the end: every step undone gives back the score as built, every step
// redone the score the runs left (save texts and the shapes' places
// compared); the save opens as itself, with the same shapes.
//
// Rules of the tools themselves that take a shape, each allowed only as
// narrowly as written here:
// - Process extracted parts, and the extraction Smart Explosion and Smart
//   Distribution run on each staff they fill: where a measure keeps a
//   single layer, its hidden entries (placeholders) lose the slurs of fixed
//   direction (below, above) drawn to them. Checked: the shape missing was
//   such a slur, and an entry carrying one of its ends is hidden now.
// - Smart Explosion and Smart Distribution: a shape placed by position that
//   starts on a staff whose music they moved and reaches past the region
//   moved goes where a copy of it (of the same type, with the same ends; the
//   run's own copy, this run's or an earlier one's, is a new shape) stands on
//   a staff that took the music. Checked: the entries of the missing shape's
//   staff in its first measure changed in the run, and a shape placed by
//   position with its type, measures and positions stands on another staff
//   whose entries in the measures it spans changed in the run too (the
//   explosion writes some of the music it moves as new entries, which no
//   copy names: which music went where is not checked).
// - Process extracted parts, and the extraction of Smart Explosion and
//   Smart Distribution: a measure left empty loses the hairpins that start
//   there on its staff, put out of sight (on staff 32000, which no score
//   has; the record stays). Checked: the shape missing was a hairpin, and
//   one of its identity stands out of sight (placed by position: with its
//   measures and positions). Shapes out of sight are not counted in (b).
//
// The longest shape placed by position spans four measures.
//
// Input: the score's bytes (staves, measures, music, shapes), then each
// run's (tool, selection, answers, options, Go); 0 once the input ends.
#include <finale_standin.h>
#include <music_notation.h>
#include <score_document.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "forms/dact_opt.h"
#include "forms/names_unicode.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "fuzz_support.h"
#include "modal_answers.h"
#include "menu_driver.h"
#include "tools/notes/smart_split_point.h"
#include "tools/parts/cue_notes.h"
#include "tools/parts/explode_layers.h"
#include "tools/parts/part_distribution.h"
#include "tools/parts/process_parts.h"

namespace {

namespace fs = finale_standin;

constexpr std::array kTools{kUtilitySmartExplosion, kUtilitySmartDistribution, kUtilityExplodeToLayers,
                            kUtilitySmartSplitPoint, kUtilityAddCueNotes,      kUtilityProcessParts};
constexpr int kMostRuns = 2;
constexpr int kAnswersPerRun = 12;
constexpr uint32_t kRunTime = 20000;  // every step of a distribution runs in it
constexpr int kMostShapes = 10;
constexpr int kMostPlacedMeasures = 4;
constexpr int kTwoOfAKindHeight = -40;
constexpr int kHairpinWidth = 36;
constexpr int16_t kLayers = 4;
constexpr int16_t kOutOfSight = 32000;  // the staff no score has (the header's third rule)

// The input's bytes one by one; 0 once they are used up.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// ---- The score --------------------------------------------------------------------

// The rhythms a measure of 4/4 is written in: note values and their EDU.
struct Value {
  const char* name;
  int edu;
};
constexpr Value kWhole{"w", scoredoc::kEduPerWhole}, kHalf{"h", scoredoc::kEduPerWhole / 2},
    kQuarter{"q", scoredoc::kEduPerQuarter}, kEighth{"e", scoredoc::kEduPerQuarter / 2};
const std::vector<std::vector<Value>> kRhythms{
    {kWhole},
    {kHalf, kHalf},
    {kQuarter, kQuarter, kHalf},
    {kHalf, kQuarter, kQuarter},
    {kQuarter, kQuarter, kQuarter, kQuarter},
    {kEighth, kEighth, kQuarter, kHalf},
};
constexpr const char* kUpperPitches[] = {"c5", "d5", "e5", "f5", "g5", "a5", "b5", "c6"};
constexpr const char* kLowerPitches[] = {"c4", "d4", "e4", "f4", "g4", "a4", "b4", "c5"};
constexpr const char* kStaffNames[] = {"Violins", "Violas", "Horns", "Trumpets"};

// An entry as the score is built: where it stands and the number opening
// gives it.
struct Built {
  int staff = 0;
  int measure = 0;
  int layer = 0;
  int position = 0;
  int32_t number = 0;
};

// One measure of one layer: its music and the positions of its entries.
struct MeasureMusic {
  std::string text;
  std::vector<int> positions;
};

MeasureMusic WriteMeasure(Bytes& in, bool upper) {
  const auto& pitches = upper ? kUpperPitches : kLowerPitches;
  constexpr size_t kPitches = std::size(kUpperPitches);
  MeasureMusic m;
  int position = 0;
  for (const Value& value : kRhythms[in.Next() % kRhythms.size()]) {
    const uint8_t b = in.Next();
    if (!m.text.empty()) m.text += ' ';
    if (b % 8 == 7) {
      m.text += "r";
    } else if (b % 4 == 0) {
      m.text += std::string("<") + pitches[b / 8 % (kPitches - 2)] + " " + pitches[b / 8 % (kPitches - 2) + 2] + ">";
    } else {
      m.text += pitches[b / 8 % kPitches];
    }
    m.text += std::string("/") + value.name;
    m.positions.push_back(position);
    position += value.edu;
  }
  return m;
}

struct Score {
  int staves = 0;
  int measures = 0;
  std::vector<Built> entries;  // in the order opening numbers them
};

// Staves with their music, the entries numbered as opening numbers them:
// staff by staff, measure by measure, layer by layer.
Score WriteMusic(Bytes& in, testkit::ScoreBuilder& b) {
  Score score;
  score.staves = 1 + in.Next() % 4;
  score.measures = 2 + in.Next() % 4;
  b.Measures(score.measures, "4/4");
  for (int staff = 1; staff <= score.staves; ++staff) {
    b.Staff(kStaffNames[staff - 1]);
    // Layer 1 in every measure; layer 2 over measures from..to where given.
    std::vector<MeasureMusic> first;
    for (int m = 1; m <= score.measures; ++m) first.push_back(WriteMeasure(in, true));
    const uint8_t second = in.Next();
    const int from = 1 + second / 2 % score.measures;
    const int to = from + second / 16 % (score.measures - from + 1);
    std::vector<MeasureMusic> lower;
    if (second % 2 == 1)
      for (int m = from; m <= to; ++m) lower.push_back(WriteMeasure(in, false));
    const auto join = [](const std::vector<MeasureMusic>& measures) {
      std::string text;
      for (const MeasureMusic& m : measures) text += (text.empty() ? "" : " | ") + m.text;
      return text;
    };
    b.Layer(1, join(first));
    if (!lower.empty()) b.Layer(2, join(lower), from);
    for (int m = 1; m <= score.measures; ++m) {
      for (const int position : first[static_cast<size_t>(m - 1)].positions)
        score.entries.push_back({staff, m, 1, position, static_cast<int32_t>(score.entries.size() + 1)});
      if (lower.empty() || m < from || m > to) continue;
      for (const int position : lower[static_cast<size_t>(m - from)].positions)
        score.entries.push_back({staff, m, 2, position, static_cast<int32_t>(score.entries.size() + 1)});
    }
  }
  return score;
}

std::pair<int, int> TimeOf(const Built& e) { return {e.measure, e.position}; }
// An end before the start, in its measure: a score document writes no shape
// that ends in an earlier measure.
bool Backwards(const Built& end, const Built& start) {
  return end.measure == start.measure && end.position < start.position;
}

// The shapes the input asks for; none where the score gives it no place.
void WriteShapes(Bytes& in, const Score& score, testkit::ScoreBuilder& b) {
  using S = scoredoc::SmartShape;
  constexpr int kAttachedTypes[] = {kShapeSlur, kShapeSlurBelow, kShapeSlurAbove, kShapeDecrescendo,
                                    kShapeCrescendo, kShapeGlissando, kShapeCustomLine};
  constexpr int kPlacedTypes[] = {kShapeDecrescendo, kShapeCrescendo, kShapeCustomLine};
  const auto& entries = score.entries;
  const auto pick = [&](auto&& fits) -> std::optional<Built> {
    std::vector<Built> found;
    for (const Built& e : entries)
      if (fits(e)) found.push_back(e);
    if (found.empty()) return std::nullopt;
    return found[in.Next() % found.size()];
  };
  const auto attached = [](int number, int type, const Built& from, const Built& to) {
    return S{.number = number,
             .type = type,
             .entryAttached = true,
             .start = {from.staff, from.measure, from.number},
             .end = {to.staff, to.measure, to.number},
             .width = type == kShapeDecrescendo || type == kShapeCrescendo ? kHairpinWidth : 0};
  };
  std::vector<S> made;
  const int count = in.Next() % (kMostShapes + 1);
  for (int k = 0; k < count; ++k) {
    const int number = static_cast<int>(made.size()) + 1;
    const uint8_t kind = in.Next();
    const int type = kAttachedTypes[in.Next() % std::size(kAttachedTypes)];
    const std::optional<Built> from = pick([](const Built&) { return true; });
    if (!from) return;
    std::optional<Built> to;
    switch (kind % 6) {
      case 0:  // across the layers of a staff, at one beat
        to = pick([&](const Built& e) {
          return e.staff == from->staff && e.layer != from->layer && TimeOf(e) == TimeOf(*from);
        });
        break;
      case 1:  // across staves: later, at one time or backwards
        to = pick([&](const Built& e) {
          if (e.staff == from->staff) return false;
          const int way = kind / 8 % 3;
          return way == 0 ? TimeOf(e) > TimeOf(*from) : way == 1 ? TimeOf(e) == TimeOf(*from) : Backwards(e, *from);
        });
        break;
      case 2:  // later on the staff
        to = pick([&](const Built& e) { return e.staff == from->staff && TimeOf(e) > TimeOf(*from); });
        break;
      case 3:  // backwards
        to = pick([&](const Built& e) { return Backwards(e, *from); });
        break;
      case 4: {  // placed by position
        const int staff = 1 + kind / 8 % score.staves;
        const uint8_t where = in.Next();
        const int first = 1 + where % score.measures;
        const int last = std::min(score.measures, first + where / 8 % kMostPlacedMeasures);
        const int32_t start = kind / 64 * kQuarter.edu;
        const int32_t end = last == first ? start + kQuarter.edu * (1 + where / 64 % (4 - kind / 64))
                                          : where / 64 * kQuarter.edu;
        made.push_back(S{.number = number,
                         .type = kPlacedTypes[in.Next() % std::size(kPlacedTypes)],
                         .start = {staff, first, start},
                         .end = {staff, last, end},
                         .width = kHairpinWidth});
        continue;
      }
      default: {  // two of a kind on the same notes
        if (made.empty()) continue;
        S twin = made[in.Next() % made.size()];
        twin.number = number;
        twin.startHeight = kTwoOfAKindHeight;
        twin.endHeight = kTwoOfAKindHeight;
        made.push_back(twin);
        continue;
      }
    }
    if (!to || to->number == from->number) continue;
    made.push_back(attached(number, type, *from, *to));
  }
  for (const S& shape : made) b.SmartShape(shape);
}

// ---- The runs -------------------------------------------------------------------------

// Staves and measures from three bytes: the first staff and how many, the
// first measure and how many.
void Select(Bytes& in) {
  const int staves = static_cast<int>(fs::Staves().size());
  const int measures = fs::MeasureCount();
  const uint8_t slots = in.Next();
  const uint8_t bars = in.Next();
  const int firstSlot = 1 + slots % staves;
  const int lastSlot = std::min(staves, firstSlot + slots / 8 % 4);
  const int first = 1 + bars % measures;
  const int last = std::min(measures, first + bars / 8 % measures);
  EREGION region{};
  region.start = {0, static_cast<int16_t>(firstSlot), static_cast<int16_t>(first), 0};
  region.end = {0, static_cast<int16_t>(lastSlot), static_cast<int16_t>(last), kEndOfMeasure};
  fs::SetSelection(region);
}

// A check box set as a user sets it: clicked where it is not as wanted.
void SetBox(TDActOpt& dialog, int field, bool on) {
  auto* box = dynamic_cast<TCheckBox*>(dialog.FieldControls[field]);
  if (box == nullptr || box->Checked() == on || !fuzz::Clickable(box)) return;
  vcl_standin::UserClick(box);
  win_standin::Pump();
}

// A number typed into an edit field as a user types it.
void TypeNumber(TDActOpt& dialog, int field, int number) {
  auto* edit = dynamic_cast<TCustomEdit*>(dialog.FieldControls[field]);
  if (edit == nullptr || !fuzz::Clickable(edit)) return;
  vcl_standin::UserType(edit, UnicodeString(fuzz::Latin1(std::to_string(number))));
  win_standin::Pump();
}

// Rows of the dialog's list picked by the bits of a byte, the first alone,
// the others with Ctrl held (Add Cue Notes' destination staves).
void PickRows(TDActOpt& dialog, uint8_t bits) {
  TCustomListBox* list = dialog.ListControl;
  if (list == nullptr || !fuzz::Clickable(list)) return;
  bool first = true;
  for (int row = 0; row < list->Count() && row < 8; ++row) {
    if ((bits >> row & 1) == 0) continue;
    win_standin::SetKeyDown(VK_CONTROL, !first);
    vcl_standin::UserSelect(list, row);
    first = false;
  }
  win_standin::SetKeyDown(VK_CONTROL, false);
  win_standin::Pump();
}

// The field of the row a tool names so (the rows it keeps to itself).
int FieldOf(const ToolOptionRows& rows, std::string_view name) {
  for (const OptionRow& row : rows.rows)
    if (name == row.name) return row.field;
  throw std::logic_error("no row " + std::string(name));
}

// The options that bear on the shapes, as the input sets them.
void SetOptions(int utility, TDActOpt& dialog, Bytes& in) {
  const uint8_t b = in.Next();
  switch (utility) {
    case kUtilitySmartExplosion:
    case kUtilitySmartDistribution:
      SetBox(dialog, kDistInherit.field, b & 1);
      SetBox(dialog, kDistAlignDynamics.field, b & 2);
      SetBox(dialog, kDistNewStaves.field, (b & 4) == 0);
      SetBox(dialog, kDistLeaveOriginals.field, b & 8);
      if (b & 16) TypeNumber(dialog, kDistMostParts.field, 2 + b / 32 % 3);
      break;
    case kUtilityExplodeToLayers: {
      const ToolOptionRows rows = ExplodeToLayersOptionRows();
      TypeNumber(dialog, FieldOf(rows, "voices"), 2 + b % 3);
      SetBox(dialog, FieldOf(rows, "overwriteSource"), b & 4);
      SetBox(dialog, FieldOf(rows, "joinRests"), b & 8);
      break;
    }
    case kUtilitySmartSplitPoint:
      SetBox(dialog, kSplitMergeV2.field, b & 1);
      SetBox(dialog, kSplitExpandV1.field, b & 2);
      SetBox(dialog, kSplitShorten.field, b & 4);
      SetBox(dialog, kSplitReduce.field, b & 8);
      break;
    case kUtilityAddCueNotes:
      PickRows(dialog, in.Next());
      TypeNumber(dialog, kCueFromLayer.field, 1 + b % 2);
      TypeNumber(dialog, kCueIntoLayer.field, 3 + b / 2 % 2);
      SetBox(dialog, kCueNoteShapes.field, (b & 4) == 0);
      SetBox(dialog, kCueMeasureShapes.field, (b & 8) == 0);
      break;
    default:  // Process extracted parts
      TypeNumber(dialog, kPartVoiceLine.field, 1 + b % 3);
      SetBox(dialog, kPartKeepSingleNotes.field, b & 4);
      SetBox(dialog, kPartInherit.field, b & 8);
      break;
  }
}

// One tool from the menu: its dialog, options, Go once or twice; false
// where it could not be chosen or opened no dialog.
bool RunTool(Bytes& in) {
  const int utility = kTools[in.Next() % kTools.size()];
  Select(in);
  for (int i = 0; i < kAnswersPerRun; ++i) fuzz::AnswerTheNextModal(in.Next());
  fs::QueueAlertAnswer(in.Next() % 2 == 0 ? IDYES : IDNO);
  if (!ChooseMenuItem(NamesUnicode[0][0][utility])) return false;
  TDActOpt* dialog = ModelessOptionsDialog();
  if (dialog == nullptr) return false;
  SetOptions(utility, *dialog, in);
  const int presses = 1 + in.Next() % 2;
  for (int press = 0; press < presses; ++press) {
    if (!fuzz::Clickable(dialog->OKBtn)) break;
    vcl_standin::UserClick(dialog->OKBtn);
    win_standin::Pump();
    win_standin::Advance(kRunTime);
  }
  return true;
}

void CloseDialogs() {
  for (QDForm* form : std::vector<QDForm*>(Plugin.ModelessForms)) delete form;
  win_standin::Pump();
}

// ---- The checks -------------------------------------------------------------------------

std::string Saved() { return scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument()); }

using Time = std::pair<int, int>;  // measure, position

// Where an entry stands in time, if a cell holds it; and whether it is hidden.
struct EntryTime {
  Time time;
  bool hidden = false;
};
std::optional<EntryTime> TimeOfEntry(int32_t entry) {
  const auto cell = fs::FindEntry(entry);
  if (!cell) return std::nullopt;
  for (const EXENTRY& e : fs::GetCell(cell->staff, cell->measure, cell->layer)) {
    // Fields of a packed entry, copied out before use.
    const int32_t number = e.entryNumber;
    const int32_t position = e.position;
    const uint32_t flags = e.flags;
    if (number == entry) return EntryTime{{cell->measure, position}, (flags & kEntryHidden) != 0};
  }
  return std::nullopt;
}

// -1 backwards, 0 at one time, 1 later.
int Way(const Time& start, const Time& end) { return start < end ? 1 : start == end ? 0 : -1; }

// A shape as it stands.
struct Shape {
  int number = 0;
  uint32_t identity = 0;
  int type = 0;
  bool attached = false;
  bool outOfSight = false;  // on the staff no score has (the header's third rule)
  // Attached: the entries, the music each carries and the way the shape
  // runs. Placed by position: the staff. Both: the measures and positions
  // of the ends (an attached shape's entries as they stand).
  int32_t startEntry = 0, endEntry = 0;
  int32_t startMusic = 0, endMusic = 0;
  int way = 0;
  int staff = 0;
  std::tuple<int, int, int, int> places{};  // start measure, position, end measure, position
  // Placed by position: the music of the entries of its staff in the
  // measures it spans (each entry's MusicOf).
  std::set<int32_t> musicUnder;
};

// The entries of a staff's measure, all layers.
std::set<int32_t> EntriesOf(int staff, int measure) {
  std::set<int32_t> entries;
  for (int16_t layer = 0; layer < kLayers; ++layer)
    for (const EXENTRY& e : fs::GetCell(static_cast<int16_t>(staff), static_cast<int16_t>(measure), layer)) {
      const int32_t number = e.entryNumber;  // copied out: the entry is packed
      entries.insert(number);
    }
  return entries;
}

// The entries of every staff's measures, by staff and measure.
using Cells = std::map<std::pair<int, int>, std::set<int32_t>>;
Cells AllCells() {
  Cells cells;
  for (const int16_t staff : fs::Staves())
    for (int measure = 1; measure <= fs::MeasureCount(); ++measure) cells[{staff, measure}] = EntriesOf(staff, measure);
  return cells;
}

// The music (finale_standin::MusicOf) the entries of a staff's measures
// first..last carry; and that every entry of the document carries.
std::set<int32_t> MusicUnder(int staff, int first, int last) {
  std::set<int32_t> music;
  if (staff < 1 || staff == kOutOfSight) return music;
  for (int measure = first; measure <= last && measure <= fs::MeasureCount(); ++measure)
    for (const int32_t entry : EntriesOf(staff, measure)) music.insert(fs::MusicOf(entry));
  return music;
}
std::set<int32_t> MusicStanding() {
  std::set<int32_t> music;
  for (const int16_t staff : fs::Staves()) music.merge(MusicUnder(staff, 1, fs::MeasureCount()));
  return music;
}

std::vector<Shape> Shapes() {
  std::vector<Shape> shapes;
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kTagSmartShape)) {
    if (r.inci != 0) continue;
    const auto record = testkit::ShapeRecord(r.cmper);
    if (!record) continue;
    // Fields of a packed record, copied out before use.
    const SSENDPT a = record->start.endPoint;
    const SSENDPT b = record->end.endPoint;
    Shape s;
    s.number = r.cmper;
    s.identity = fs::ShapeIdentity(r.cmper);
    s.type = record->type;
    s.attached = (record->flags2 & kShapeEntryAttached) != 0;
    s.outOfSight = a.staff == kOutOfSight;
    s.staff = a.staff;
    if (s.attached) {
      s.startEntry = a.GetEntryNum();
      s.endEntry = b.GetEntryNum();
      s.startMusic = fs::MusicOf(s.startEntry);
      s.endMusic = fs::MusicOf(s.endEntry);
      const auto from = TimeOfEntry(s.startEntry);
      const auto to = TimeOfEntry(s.endEntry);
      if (from && to) {
        s.way = Way(from->time, to->time);
        s.places = {from->time.first, from->time.second, to->time.first, to->time.second};
      }
    } else {
      s.places = {a.measure, a.position, b.measure, b.position};
      s.musicUnder = MusicUnder(a.staff, a.measure, b.measure);
    }
    shapes.push_back(s);
  }
  return shapes;
}

std::string Named(const Shape& s) { return "shape " + std::to_string(s.number); }

// (b): no two shapes of one identity on the same entries or places (out of
// sight, none stands anywhere).
void CheckOnce(const std::vector<Shape>& shapes) {
  std::set<std::tuple<uint32_t, int, int32_t, int32_t, std::tuple<int, int, int, int>>> seen;
  for (const Shape& s : shapes) {
    if (s.identity == 0 || s.outOfSight) continue;
    const auto key = s.attached ? std::tuple(s.identity, 0, s.startEntry, s.endEntry, std::tuple(0, 0, 0, 0))
                                : std::tuple(s.identity, s.staff, 0, 0, s.places);
    fuzz::Check(seen.insert(key).second, Named(s) + " stands twice: another of its identity stands where it does");
  }
}

bool IsFixedSlur(int type) { return type == kShapeSlurBelow || type == kShapeSlurAbove; }
bool IsHairpin(int type) { return type == kShapeDecrescendo || type == kShapeCrescendo; }

// (c) and (c'): the shapes that stood before the run, against the document
// now; each rule of a tool that may take one, as narrowly as the header says.
void CheckKept(const std::vector<Shape>& before, const Cells& cells, const std::vector<Shape>& after) {
  std::set<uint32_t> standing;
  for (const Shape& s : after)
    if (!s.outOfSight) standing.insert(s.identity);
  const std::set<int32_t> music = MusicStanding();
  for (const Shape& s : before) {
    if (s.identity == 0 || s.outOfSight || standing.count(s.identity) != 0) continue;
    // The third rule: a hairpin of an emptied measure, out of sight with its
    // measures and positions.
    const bool putAway = IsHairpin(s.type) && std::any_of(after.begin(), after.end(), [&](const Shape& a) {
                           return a.outOfSight && a.identity == s.identity && (a.attached || a.places == s.places);
                         });
    if (putAway) continue;
    if (!s.attached) {
      // Its music gone whole (overwritten, cleared), it may go with it.
      const bool musicStands = std::any_of(s.musicUnder.begin(), s.musicUnder.end(),
                                           [&](int32_t m) { return music.count(m) != 0; });
      if (!musicStands) continue;
      // The second rule: a copy of it, alike but for the staff, stands on a
      // staff that took music in the measures it spans, its own staff's
      // music changed in its first measure. The staff taking it may hold
      // none in that measure (a measure of rests explodes to an empty one).
      const int first = std::get<0>(s.places);
      const int last = std::get<2>(s.places);
      const auto changed = [&](int staff, int measure) {
        const auto was = cells.find({staff, measure});
        return EntriesOf(staff, measure) != (was == cells.end() ? std::set<int32_t>{} : was->second);
      };
      const auto tookMusic = [&](int staff) {
        for (int measure = first; measure <= last; ++measure)
          if (changed(staff, measure)) return true;
        return false;
      };
      const bool copied = changed(s.staff, first) && std::any_of(after.begin(), after.end(), [&](const Shape& a) {
        return !a.attached && !a.outOfSight && a.type == s.type && a.staff != s.staff && a.places == s.places &&
               tookMusic(a.staff);
      });
      fuzz::Check(copied, Named(s) + ", placed by position, is gone");
      continue;
    }
    std::vector<int32_t> starts = fs::EntriesCarrying(s.startMusic, s.identity);
    std::vector<int32_t> ends = fs::EntriesCarrying(s.endMusic, s.identity);
    starts.push_back(s.startEntry);
    ends.push_back(s.endEntry);
    bool keeps = false;   // a start and an end that run the shape's way
    bool hidden = false;  // one of them hidden (the first rule)
    for (const int32_t start : starts)
      for (const int32_t end : ends) {
        const auto from = TimeOfEntry(start);
        const auto to = TimeOfEntry(end);
        if (start == end || !from || !to || Way(from->time, to->time) != s.way) continue;
        keeps = true;
        hidden = hidden || from->hidden || to->hidden;
      }
    if (!keeps || (IsFixedSlur(s.type) && hidden)) continue;
    fuzz::Check(false, Named(s) + " is gone, though entries carrying its notes stand the way it ran: start " +
                           std::to_string(s.startEntry) + " carried by " + std::to_string(starts.size()) +
                           ", end " + std::to_string(s.endEntry) + " by " + std::to_string(ends.size()));
  }
}

void CheckShapes(const std::vector<Shape>& before, const Cells& cells) {
  fuzz::Check(fs::OpenEditDepth() == 0, "a run left its undo block open");
  const std::vector<std::string> faults = testkit::ShapeFaults();
  fuzz::Check(faults.empty(), faults.empty() ? "" : faults.front());
  const std::vector<Shape> after = Shapes();
  CheckOnce(after);
  CheckKept(before, cells, after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  Bytes in(data, size);
  try {
    testkit::ScoreBuilder b;
    const Score score = WriteMusic(in, b);
    WriteShapes(in, score, b);
    b.Build();
  } catch (const std::invalid_argument&) {
    return 0;
  } catch (const scoredoc::DocumentError&) {
    return 0;
  }
  fs::MainWindow();
  const std::string built = Saved();
  const std::vector<std::string> shapesBuilt = testkit::ShapePlacesAndHeights();
  StartPluginIn(fs::Language::English);
  const int runs = 1 + in.Next() % kMostRuns;
  for (int run = 0; run < runs; ++run) {
    const std::vector<Shape> before = Shapes();
    const Cells cells = AllCells();
    const bool ran = RunTool(in);
    CloseDialogs();
    if (ran) CheckShapes(before, cells);
  }
  StopPluginAndDialogs();
  vcl_standin::ClearModalFailures();

  const std::string after = Saved();
  const std::vector<std::string> shapes = testkit::ShapePlacesAndHeights();
  const size_t done = fs::DoneUndoSteps();
  while (fs::Undo()) {
  }
  fuzz::Check(Saved() == built && testkit::ShapePlacesAndHeights() == shapesBuilt,
              "every step undone does not give back the score as built");
  for (size_t step = 0; step < done; ++step) fuzz::Check(fs::Redo(), "a step undone cannot be redone");
  fuzz::Check(Saved() == after && testkit::ShapePlacesAndHeights() == shapes,
              "every step redone does not give back the score the runs left");
  try {
    scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(after, "saved.json"), "saved.json");
  } catch (const scoredoc::DocumentError& e) {
    fuzz::Check(false, std::string("the score saved does not open again: ") + e.what());
  }
  fuzz::Check(Saved() == after, "the score saved opens as another");
  fuzz::Check(testkit::ShapePlacesAndHeights() == shapes, "the score saved opens with other shapes");
  return 0;
}
