// Cached hairpins and lines as alignment items of one staff.
#include "model/smart_shapes.h"

#include "host/entry_geometry.h"
#include "host/regions.h"

namespace {

constexpr int kEvpuPerStaffCode = 24;
constexpr int kReferenceBelowStaffCode = 12;

bool IsHairpin(int type) { return type == kShapeDecrescendo || type == kShapeCrescendo; }
bool IsLine(int type) { return type == kShapeGlissandoLine || type == kShapeCustomLine; }

}  // namespace

void TSmartShapes::CalcOther(int first, int last, EREGION region, int staffCode, int staff, bool hairpins, bool lines,
                             bool aboveTest, bool transposed, int offset) {
  Stats.Clear();
  // The height used for shapes not attached to entries, and the one the above test compares with:
  // staffCode 2 and offset 0 give 2 * 24 - 0 - 12 = 36.
  const int reference = staffCode * kEvpuPerStaffCode - offset - kReferenceBelowStaffCode;
  for (int i = 0; i < Count(); ++i) {
    TSmartShape& shape = Get(i);
    const SSENDPT& start = shape.Start();
    const SSENDPT& end = shape.End();
    const bool entries = shape.EntryAttached();
    // An entry number cannot be compared with the region, so an entry-attached shape passes here
    // and is tested below by its entry's position.
    const bool placed = entries || InRegion(start.measure, start.position, region, 0) ||
                        InRegion(end.measure, end.position, region, 0);
    const bool kind = (hairpins && IsHairpin(shape.Type())) || (lines && IsLine(shape.Type()));
    // The measures need only overlap: a shape from 3 to 6 takes part in 5..8.
    bool takesPart = kind && start.staff == staff && placed && end.measure >= first && start.measure <= last;
    if (takesPart) {
      shape.ReferenceHeight = reference;
      if (entries) {
        int32_t position = 0;
        shape.ReferenceHeight =
            GetEntryY(staff, start.measure, start.GetEntryNum(), transposed, nullptr, &position, true);
        takesPart = InRegion(start.measure, position, region, 0);
      }
    }
    if (!takesPart) {
      shape.Follower = true;
      continue;
    }
    // With reference 36, an entry height of 50 and an offset of -10 give 40, so the shape is
    // above; equal heights count as below.
    shape.Above = aboveTest && reference < shape.Record.start.endPointAdj.vOffset + shape.ReferenceHeight;
    Stats.Add(shape.Above, shape.GetY(first, last), shape.ReferenceHeight);
    shape.Follower = false;
  }
}
