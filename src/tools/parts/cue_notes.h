// Add Cue Notes (utility 24, Parts menu): the music of one layer of the
// selected staff, over the selected measures, copied as small cue notes into
// an empty layer of each chosen destination staff, with a cue label at the
// first cue note and, as the options ask, clefs, articulations, expressions,
// smart shapes, lyrics and chords. Engine runs it itself: the selection of
// one staff, the cue name, the request, then CreateCueNotes.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

// The rows of its options dialog.
constexpr NumberRow kCueFromLayer{"fromLayer", 1, u"From layer:"};
constexpr NumberRow kCueIntoLayer{"intoLayer", 2, u"into:"};
constexpr ChoiceRow kCueStems{"stems", 3, u"Stems:[default,up,down]"};
constexpr ChoiceRow kCueTies{"ties", 4, u"Ties:[default,up,down]"};
constexpr NumberRow kCueSize{"size", 5, u"Size percentage:"};
constexpr CheckRow kCueAbbreviated{"abbreviated", 6, u"Use abbrev. staff names"};
constexpr CheckRow kCueRemoveKey{"removeKey", 7, u"Remove instrument key:"};
constexpr TextRow kCueName{"cueName", 8, u"Cue name:"};
constexpr CheckRow kCueCopyClefs{"copyClefs", 9, u"Copy clefs:"};
constexpr CheckRow kCueCopyArticulations{"copyArticulations", 10, u"Copy articulations:"};
constexpr CheckRow kCueCopyExpressions{"copyExpressions", 11, u"Copy expressions:"};
constexpr CheckRow kCueNoteShapes{"noteShapes", 12, u"Note-attached smart shapes:"};
constexpr CheckRow kCueMeasureShapes{"measureShapes", 13, u"Measure-attached smart shapes:"};
constexpr CheckRow kCueCopyLyrics{"copyLyrics", 14, u"Copy lyrics:"};
constexpr CheckRow kCueCopyChords{"copyChords", 15, u"Copy chords:"};
constexpr CheckRow kCueResetAccidentals{"resetAccidentals", 16, u"Reset accidental positions:"};

// The directions of the stems and ties radio groups.
constexpr int kCueDirectionDefault = 0;
constexpr int kCueDirectionUp = 1;
constexpr int kCueDirectionDown = 2;

constexpr int kMaxCueTargets = 200;

// What one run of Add Cue Notes makes.
struct CueNotesData {
  std::vector<int> targets;  // destination slots, 0-based in the document's staff list
  int16_t size = 75;         // percent
  int16_t intoLayer = 3;     // the cue layer, 0..3
  int16_t fromLayer = 0;     // the source layer, 0..3
  bool copyClefs = true;
  bool copyArticulations = true;
  bool copyExpressions = true;
  bool noteShapes = true;
  bool measureShapes = true;
  bool copyLyrics = true;
  bool resetAccidentals = true;
  bool copyChords = true;
  int stems = kCueDirectionDefault;
  int ties = kCueDirectionDefault;
  std::string cueName;  // 8-bit, at most 55 characters
  // Filled per destination: for each copied entry its measure, the source
  // entry's number and the copy's, in the same order; and the numbers of the
  // note-attached smart shapes met on the source entries, each once.
  std::vector<int32_t> measures;
  std::vector<int32_t> sourceEntries;
  std::vector<int32_t> cueEntries;
  std::vector<int32_t> shapes;
};

constexpr size_t kMaxCueNameLength = 55;

// The cue name with the instrument's key taken out: " in Bb" and the like in
// the name itself, else the key of the staff's full name where the name ends
// with it, begins with it or holds it as a word. "Clarinet in Bb 1" becomes
// "Clarinet 1", "Cl. Bb" with full name "Clarinet in Bb" becomes "Cl. ".
std::string RemoveInstrumentKey(std::string name, const std::string& fullName);

// The request of a run from its options, the source slot (1-based) and the
// rows of the destination list the user selected (one 0 or 1 per staff of
// the document's list, in its order); the source staff's own row is left out.
CueNotesData CueNotesRequest(const TOptionValues& values, int sourceSlot, const std::vector<int>& selectedRows,
                             std::string cueName);

// Makes the cue notes of the region's first staff (the source) in every
// destination: 1 when they were made, 0 when a destination layer was not
// empty (the alert said so and nothing changed). Opens its own mass edit;
// a cancel stops between measures and destinations and ends it as cancelled.
int CreateCueNotes(CueNotesData& data, const EREGION& region);

ToolSeat AddCueNotesSeat();
ToolOptionRows AddCueNotesOptionRows();
