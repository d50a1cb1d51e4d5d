// The geometry both slur tools share: where a position in time stands in its
// measure, the horizontal distance between two positions, the contour of a
// slur from the document's slur contour settings, the side a slur takes, the
// contour of an entry-attached slur recomputed from its notes, and the
// host's engraver-slur form.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

class TMiscKernel;

// The control-point adjustments the slur tools write: inset, height,
// -inset, height and this flag word, in all three.
constexpr uint16_t kSlurControlPointFlags = 0x4200;

// The document's slur contour settings as a run read them last
// (ReadSlurContour); zero until then.
const EDTSlurContourPrefs& SlurContour(TMiscKernel& run);
// Reads the contour settings ('O\x0252', number 65534) into the run; a
// document without them leaves zeros.
void ReadSlurContour(TMiscKernel& run);

// The horizontal position (EVPU from the measure's start) of a position in
// time of `measure`, whose spec the run holds in MeasureSpec and whose beat
// chart it holds in Chart, placed by logBC: proportional to time over the
// measure's width without a chart; with one, on its points' logical positions (a position before the first
// point is 100, one after the last the measure's width), between two points
// proportional to time. A measure whose duration Finale does not know counts
// 4096 EDU.
int CalcPosition(TMiscKernel& run, int32_t edu, int measure);

// The horizontal distance (EVPU) from (firstMeasure, firstEdu) to
// (lastMeasure, lastEdu): the rest of the first measure, the full width of
// every measure between, and the way into the last. Loads the measures'
// specs into run.MeasureSpec and their beat charts into run.Chart.
int CalculateDistance(TMiscKernel& run, int firstMeasure, int32_t firstEdu, int lastMeasure, int32_t lastEdu);

// The height of a slur over `span` EVPU from the three points of the contour
// settings (the short point's values below it, the long point's above it,
// linear between the two points around it), with its inset in `inset`.
int CalculateSlurContour(const EDTSlurContourPrefs& contour, int span, int& inset);

// Whether a slur goes above the notes: fixed slurs by their type, else by the
// layer's stem preference where it fixes the stems, else above unless both
// stems point up.
bool IsSlurAbove(const EDTSmartShapeNative& record, bool startStemUp, bool endStemUp, int layer,
                 bool severalLayers);

// Recomputes the contour of an entry-attached slur from the distance and the
// heights of its two notes (in the staff list `staffList` at the given
// slots), scaled by the two percentages. With leaveManual, a contour that
// the tools did not write is kept. True when it wrote the contour.
bool ResetSlurContour(TMiscKernel& run, EDTSmartShapeNative& record, int startSlot, int endSlot, int staffList,
                      bool leaveManual, int distancePercent, int heightPercent);

// One end of a slur as FindEntry finds it: the entry, its layer, whether
// another layer of its measure holds music, its stem side, whether it is beamed.
struct SlurEnd {
  EXENTRY entry{};
  int layer = 0;
  bool severalLayers = false;
  bool stemUp = false;
  bool beamedShort = false;
};

// The same with both ends already found (as ResetSlurContour finds them in
// the slots' frames), for a tool that holds the frame of the slur's notes.
bool ResetSlurContourOfEnds(TMiscKernel& run, EDTSmartShapeNative& record, const SlurEnd& first, const SlurEnd& last,
                            bool leaveManual, int distancePercent, int heightPercent);

// Writes (inset, height, -inset, height, kSlurControlPointFlags) into all
// three control-point adjustments.
void SetSlurContour(EDTSmartShapeNative& record, int inset, int height);

// Lets the host draw the slur as an engraver slur: the engraver code in the
// second flag word and all three control-point adjustments zero.
void MakeEngraverSlur(EDTSmartShapeNative& record);

// Sets the measure's flag "has smart shapes" and saves its spec when the flag
// was clear.
void MarkMeasureHasSmartShapes(int measure);
