// Finale's own keys chained over a small score rich in smart shapes: the
// selection of staves and measures, Ctrl+C, Ctrl+V (onto the music itself,
// overlapping it, elsewhere, twice), Backspace, Ctrl+Z and Ctrl+Y, in any
// order. Shapes run across staves and layers, into the next measure, placed
// by position, two of one kind on the same notes, and one backwards. After
// the chain: no shape names an entry gone; none that ran forward runs
// backwards or ends where it starts; no two shapes alike stand on the same
// notes; every step undone gives back the score as built, every step redone
// the score the chain left; and the score saved opens as itself. Input: one
// byte a key, the selections' bytes after their key.
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/keyboard.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <win_standin.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fuzz_support.h"

namespace {

namespace fs = finale_standin;

constexpr size_t kMostKeys = 32;
constexpr int kStaves = 4;
constexpr int kMeasures = 6;    // selected from: the score's 4 and the 2 a paste may add
constexpr int kBackwardType = 29;  // the one shape written backwards is the one custom line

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
      .SmartShape(S{.number = 7, .type = kBackwardType, .entryAttached = true, .start = {3, 1, 18}, .end = {1, 1, 1}})
      .SmartShape(S{.number = 8, .type = 2, .start = {3, 2, 0}, .end = {3, 3, 2048}, .width = 36})
      .SmartShape(S{.number = 9, .type = 3, .start = {1, 1, 0}, .end = {1, 1, 3072}, .width = 36})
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

// Where an end stands in time, and on which staff.
struct Place {
  int measure = 0;
  int position = 0;
  int staff = 0;
};
Place PlaceOf(const EDTSmartShapeNative& shape, const SSENDPT& end) {
  if ((shape.flags2 & kShapeEntryAttached) == 0) return {end.measure, end.position, end.staff};
  const int32_t entry = end.GetEntryNum();
  const auto cell = fs::FindEntry(entry);
  if (!cell) return {end.measure, 0, end.staff};  // ShapeFaults names it
  for (const EXENTRY& e : fs::GetCell(cell->staff, cell->measure, cell->layer))
    if (e.entryNumber == entry) return {end.measure, e.position, end.staff};
  return {end.measure, 0, end.staff};
}

// The shapes as they stand: each found going backwards or at one place
// where it was written forward, or alike another on the same notes, is a
// fault.
void CheckShapes() {
  const std::vector<std::string> faults = testkit::ShapeFaults();
  fuzz::Check(faults.empty(), faults.empty() ? "" : faults.front());
  std::vector<std::tuple<int, int, int, int, int, int, int, int>> seen;  // type, height, both ends' places
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kTagSmartShape)) {
    const auto shape = testkit::ShapeRecord(r.cmper);
    if (!shape || r.inci != 0) continue;
    const Place start = PlaceOf(*shape, shape->start.endPoint);
    const Place end = PlaceOf(*shape, shape->end.endPoint);
    if (shape->type != kBackwardType) {
      const bool backwards = std::pair(end.measure, end.position) < std::pair(start.measure, start.position);
      const bool atOnePlace = end.measure == start.measure && end.position == start.position && end.staff == start.staff;
      fuzz::Check(!backwards && !atOnePlace, "shape " + std::to_string(r.cmper) + " runs backwards or ends where it starts");
    }
    // Fields of a packed record, copied out before use.
    const SSENDPT a = shape->start.endPoint;
    const SSENDPT b = shape->end.endPoint;
    seen.emplace_back(int{shape->type}, int{shape->start.endPointAdj.vOffset}, int{a.staff}, int{a.measure},
                      int{a.position}, int{b.staff}, int{b.measure}, int{b.position});
  }
  std::sort(seen.begin(), seen.end());
  fuzz::Check(std::adjacent_find(seen.begin(), seen.end()) == seen.end(), "two shapes alike stand on the same notes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  BuildScore();
  const std::string built = Saved();
  Bytes in(data, size);
  for (size_t keys = 0; keys < kMostKeys && !in.Done(); ++keys) {
    switch (in.Next() % 6) {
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
      default:
        testkit::TypeKey('Y', VK_CONTROL);
        break;
    }
  }
  CheckShapes();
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
  CheckShapes();
  return 0;
}
