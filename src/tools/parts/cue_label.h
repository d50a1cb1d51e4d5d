// What completes a cue that Add Cue Notes made: the cue label (a text
// expression in the cue marking category at the first cue note), the
// source's note-attached smart shapes recreated on the cue notes, the chord
// symbols of the staff and its measure expressions.
#pragma once

#include <cstdint>
#include <string>

struct CueNotesData;

// The font word and style of a label made without the default expression
// font: Times New Roman at 16 points, italic.
constexpr int kCueLabelSize = 16;
constexpr int kCueLabelStyle = 64;
// Where the label stands from its entry, in EVPU.
constexpr int kCueLabelHOffset = -15;
constexpr int kCueLabelVOffset = 40;

// The label's text: line feeds removed, carriage returns turned into blanks.
std::string CueLabelText(std::string name);

// The number of the definition that shows `name` in the font word (size in
// the high byte, font number in the low byte) and style: an existing one of
// numbers 1 to 999 whose 8-bit record holds exactly that text, font word,
// style and the attribute 30, else a new one in marking category `category`.
// 0 when Finale refuses to make one.
int CueCreateTextExpression(const std::string& name, int category, int fontWord, int style);

// Places the cue label on `staff` in `measure` at `position`, on the cue
// layer (0-based): the definition in the default expression font at a
// quarter larger size ('pfdf' item 15), else in Times New Roman 16 italic.
// The definition number, 0 when none could be made (then nothing is placed).
int AddCueName(const std::string& name, int category, int staff, int measure, int32_t position, int cueLayer);

// Finds a source entry number among those copied and turns it into its cue
// copy's number; false when the entry was not copied.
bool ReplaceEntry(const CueNotesData& data, int32_t& entry);

// Recreates on `destinationStaff` the note-attached shapes the copy met
// (data.shapes) that start on `sourceStaff` and whose both ends were
// copied, with their measure and entry assignments.
void CopySmartShapes(const CueNotesData& data, int sourceStaff, int destinationStaff);

// Copies the chord symbols of measures first..last of one staff to another;
// nothing from a staff to itself.
void Copy2010Chords(int sourceStaff, int destinationStaff, int first, int last);

// Copies the measure expressions of `sourceStaff` in `measure` to
// `destinationStaff`, on layer `layer` (1-based).
void CopyExpressions(int measure, int sourceStaff, int destinationStaff, int layer);
