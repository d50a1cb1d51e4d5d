// Finale's own keys chained over a small score rich in smart shapes: the
// selection of staves and measures, Ctrl+C, Ctrl+V (onto the music itself,
// overlapping it, elsewhere, twice), Backspace, Ctrl+Z and Ctrl+Y, in any
// order, and Ctrl+C with Ctrl+V at once (a paste onto the music itself).
// Shapes run across staves and layers (later, and at one time), into the
// next measure, placed by position, two alike that the user wrote on the same
// notes, and one backwards. After each key:
// - no shape names an entry gone, and the marks agree with the shapes;
// - no two shapes that are one shape (finale_standin::ShapeIdentity) stand
//   on the same entries or, placed by position, at the same places;
// - no shape that ran later or at one time runs backwards;
// - no shape is lost while its notes are carried on: where the document's
//   own memory of copies (finale_standin::EntriesCarrying) gives an entry
//   for each end of a shape that stood before the key, running the way the
//   shape ran in time, a shape of its identity stands after it;
// - a paste onto the music itself leaves the save as it was, byte for byte.
// After the chain: every step undone gives back the score as built, every
// step redone the score the chain left; and the score saved opens as itself.
// Input: one byte a key, the selections' bytes after their key.
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/keyboard.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <win_standin.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fuzz_support.h"

namespace {

namespace fs = finale_standin;

constexpr size_t kMostKeys = 32;
constexpr int kStaves = 4;
constexpr int kMeasures = 6;  // selected from: the score's 4 and the 2 a paste may add

// Violin, Viola in two layers, Cello, an empty Bass; four measures. Entries
// as built: Violin 1-4 in measure 1, 5-6 in 2, 7, 8; Viola 9-10 (first
// layer) and 11-12 (second) in measure 1, 13-14 in 2, 15, 16; Cello 17-18
// in measure 1, 19, 20, 21.
void BuildScore() {
  using S = scoredoc::SmartShape;
  testkit::ScoreBuilder()
      .Measures(4, "4/4")
      .Staff("Violin")
      .Layer(1, "c5/q d5/q e5/q f5/q | g5/h a5/h | b5/w | c6/w")
      .Staff("Viola", "alto")
      .Layer(1, "c4/h d4/h | e4/w | f4/w | g4/w")
      .Layer(2, "a3/h b3/h | c4/w", 1)
      .Staff("Cello", "bass")
      .Layer(1, "c3/h g2/h | c3/w | d3/w | e3/w")
      .Staff("Bass", "bass")
      .SmartShape(S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}})
      .SmartShape(S{.number = 2, .type = 15, .entryAttached = true, .start = {1, 1, 4}, .end = {1, 2, 5}})
      .SmartShape(S{.number = 3, .type = 3, .entryAttached = true, .start = {1, 1, 1}, .end = {3, 1, 18}})
      .SmartShape(S{.number = 4, .type = 15, .entryAttached = true, .start = {2, 1, 9}, .end = {2, 1, 12}})
      .SmartShape(S{.number = 5, .type = 15, .entryAttached = true, .start = {3, 1, 18}, .end = {3, 2, 19}})
      .SmartShape(S{.number = 6, .type = 15, .entryAttached = true, .start = {3, 1, 18}, .end = {3, 2, 19},
                    .startHeight = -40, .endHeight = -40})
      .SmartShape(S{.number = 7, .type = 29, .entryAttached = true, .start = {3, 1, 18}, .end = {1, 1, 1}})
      .SmartShape(S{.number = 8, .type = 2, .start = {3, 2, 0}, .end = {3, 3, 2048}, .width = 36})
      .SmartShape(S{.number = 9, .type = 3, .start = {1, 1, 0}, .end = {1, 1, 3072}, .width = 36})
      // The same as shape 1: the user wrote it twice.
      .SmartShape(S{.number = 10, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}})
      // From the Viola's first layer to its second, at one time.
      .SmartShape(S{.number = 11, .type = 15, .entryAttached = true, .start = {2, 1, 10}, .end = {2, 1, 12}})
      // From the Cello to the Violin's second beat, at one time on two staves.
      .SmartShape(S{.number = 12, .type = 3, .entryAttached = true, .start = {3, 2, 19}, .end = {1, 2, 5}})
      .Build();
  fs::MainWindow();
}

// The input's bytes one by one; 0 once they are used up.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Staves and measures from two bytes: a first and a count of each.
void Select(Bytes& in) {
  const uint8_t staves = in.Next();
  const uint8_t measures = in.Next();
  const int firstSlot = 1 + staves % kStaves;
  const int lastSlot = std::min(kStaves, firstSlot + (staves / kStaves) % 3);
  const int first = 1 + measures % kMeasures;
  const int last = std::min(kMeasures, first + (measures / kMeasures) % 3);
  EREGION region{};
  region.start = {0, static_cast<int16_t>(firstSlot), static_cast<int16_t>(first), 0};
  region.end = {0, static_cast<int16_t>(lastSlot), static_cast<int16_t>(last), kEndOfMeasure};
  fs::SetSelection(region);
}

std::string Saved() { return scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument()); }

// When an end stands: its measure, then its position there (an entry's, or
// the one a shape placed by position names).
using Time = std::pair<int, int>;
std::optional<Time> TimeOfEntry(int32_t entry) {
  const auto cell = fs::FindEntry(entry);
  if (!cell) return std::nullopt;
  for (const EXENTRY& e : fs::GetCell(cell->staff, cell->measure, cell->layer))
    if (e.entryNumber == entry) return Time{cell->measure, int{e.position}};  // a copy: the record is packed
  return std::nullopt;
}

enum class Way { kLater, kAtOneTime, kBackward };
Way WayOf(const Time& start, const Time& end) {
  if (end < start) return Way::kBackward;
  return start < end ? Way::kLater : Way::kAtOneTime;
}

// A shape as it stands before a key: which shape it is, its entries and the
// music of each (finale_standin::MusicOf), and the way it runs.
struct Standing {
  int number = 0;
  uint32_t identity = 0;
  int32_t start = 0;
  int32_t end = 0;
  int32_t startMusic = 0;
  int32_t endMusic = 0;
  Way way = Way::kLater;
};

// Every shape's record, by number.
std::vector<std::pair<int, EDTSmartShapeNative>> Shapes() {
  std::vector<std::pair<int, EDTSmartShapeNative>> shapes;
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kTagSmartShape))
    if (r.inci == 0)
      if (const auto shape = testkit::ShapeRecord(r.cmper)) shapes.emplace_back(r.cmper, *shape);
  return shapes;
}

bool Attached(const EDTSmartShapeNative& shape) { return (shape.flags2 & kShapeEntryAttached) != 0; }

// The shapes attached to entries that stand, as they stand.
std::vector<Standing> StandingShapes() {
  std::vector<Standing> standing;
  for (const auto& [number, shape] : Shapes()) {
    if (!Attached(shape)) continue;
    const int32_t start = shape.start.endPoint.GetEntryNum();
    const int32_t end = shape.end.endPoint.GetEntryNum();
    const auto startTime = TimeOfEntry(start);
    const auto endTime = TimeOfEntry(end);
    if (!startTime || !endTime) continue;  // ShapeFaults names it
    standing.push_back({number, fs::ShapeIdentity(number), start, end, fs::MusicOf(start), fs::MusicOf(end),
                        WayOf(*startTime, *endTime)});
  }
  return standing;
}

// The way each shape of the score as built ran, by identity: a shape pasted
// from it runs that way too.
std::map<uint32_t, Way> WaysAsBuilt() {
  std::map<uint32_t, Way> ways;
  for (const Standing& s : StandingShapes()) ways[s.identity] = s.way;
  return ways;
}

// When the entries carrying an end's note stand: the entry itself where it
// stands, and the copies of its music that stand for the shape.
std::vector<Time> Carried(int32_t entry, int32_t music, uint32_t identity) {
  std::vector<int32_t> carrying = fs::EntriesCarrying(music, identity);
  carrying.push_back(entry);
  std::vector<Time> times;
  for (const int32_t e : carrying)
    if (const auto time = TimeOfEntry(e)) times.push_back(*time);
  return times;
}

// Whether entries carrying each end's note run the way the shape ran.
bool CarriedTheSameWay(const Standing& shape) {
  const std::vector<Time> starts = Carried(shape.start, shape.startMusic, shape.identity);
  for (const Time& end : Carried(shape.end, shape.endMusic, shape.identity))
    for (const Time& start : starts)
      if (WayOf(start, end) == shape.way) return true;
  return false;
}

// The checks made after every key, against the shapes that stood before it.
void CheckShapes(const std::vector<Standing>& before, const std::map<uint32_t, Way>& builtWays) {
  const std::vector<std::string> faults = testkit::ShapeFaults();
  fuzz::Check(faults.empty(), faults.empty() ? "" : faults.front());
  const std::vector<std::pair<int, EDTSmartShapeNative>> shapes = Shapes();
  std::vector<std::tuple<uint32_t, int, int, int, int, int, int>> places;  // identity, both ends
  std::vector<uint32_t> identities;
  for (const auto& [number, shape] : shapes) {
    const uint32_t identity = fs::ShapeIdentity(number);
    identities.push_back(identity);
    // Fields of a packed record, copied out before use.
    const SSENDPT a = shape.start.endPoint;
    const SSENDPT b = shape.end.endPoint;
    places.emplace_back(identity, int{a.staff}, int{a.measure}, int{a.position}, int{b.staff}, int{b.measure},
                        int{b.position});
    if (!Attached(shape)) continue;
    const auto start = TimeOfEntry(a.GetEntryNum());
    const auto end = TimeOfEntry(b.GetEntryNum());
    const auto built = builtWays.find(identity);
    if (start && end && built != builtWays.end() && built->second != Way::kBackward)
      fuzz::Check(WayOf(*start, *end) != Way::kBackward,
                  "shape " + std::to_string(number) + " runs backwards; it was written to run forward");
  }
  std::sort(places.begin(), places.end());
  fuzz::Check(std::adjacent_find(places.begin(), places.end()) == places.end(),
              "two shapes that are one shape stand on the same notes");
  std::sort(identities.begin(), identities.end());
  for (const Standing& shape : before) {
    if (std::binary_search(identities.begin(), identities.end(), shape.identity)) continue;
    fuzz::Check(!CarriedTheSameWay(shape), "shape " + std::to_string(shape.number) +
                                               " was lost while entries carrying its notes run the way it ran");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  BuildScore();
  const std::string built = Saved();
  const std::map<uint32_t, Way> builtWays = WaysAsBuilt();
  Bytes in(data, size);
  for (size_t keys = 0; keys < kMostKeys && !in.Done(); ++keys) {
    const std::vector<Standing> before = StandingShapes();
    switch (in.Next() % 7) {
      case 0:
        Select(in);
        break;
      case 1:
        testkit::TypeKey('C', VK_CONTROL);
        break;
      case 2:
        testkit::TypeKey('V', VK_CONTROL);
        break;
      case 3:
        testkit::TypeKey(VK_BACK);
        break;
      case 4:
        testkit::TypeKey('Z', VK_CONTROL);
        break;
      case 5:
        testkit::TypeKey('Y', VK_CONTROL);
        break;
      default: {
        testkit::TypeKey('C', VK_CONTROL);
        const std::string copied = Saved();
        testkit::TypeKey('V', VK_CONTROL);
        fuzz::Check(Saved() == copied, "a paste onto the music itself changed the document");
        break;
      }
    }
    CheckShapes(before, builtWays);
  }
  const std::string after = Saved();
  const size_t done = fs::DoneUndoSteps();
  while (fs::Undo()) {
  }
  fuzz::Check(Saved() == built, "every step undone does not give back the score as built");
  for (size_t step = 0; step < done; ++step) fuzz::Check(fs::Redo(), "a step undone cannot be redone");
  fuzz::Check(Saved() == after, "every step redone does not give back the score the keys left");
  try {
    scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(after, "saved.json"), "saved.json");
  } catch (const scoredoc::DocumentError& e) {
    fuzz::Check(false, std::string("the score saved does not open again: ") + e.what());
  }
  fuzz::Check(Saved() == after, "the score saved opens as another");
  CheckShapes({}, {});  // opened, each shape is a shape of its own
  return 0;
}
