// The vertical reference point of a measure expression: the expression
// baseline, the notes or the entry at its position, or a fixed line, as its
// definition's placement mode chooses. Heights are EVPU, larger is higher.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

class TStaffSystems;

// The placement fields of a definition that the reference point reads.
struct TRefPointDefinition {
  int placement = 0;       // placement mode
  int baselineOffset = 0;  // the expression's offset from its baseline
  int entryOffset = 0;     // its offset from the notes or the entry
};

// Adds the expression baselines above ('dtXA') and below ('dtXB') of a staff
// at a measure to the outputs given (either may be null): each starts at -48
// with `withDefault`, else at 0; from 2004 on the baseline records of the
// piece (0, 0), the staff (0, staff) and the system holding the measure
// (system, staff; only with staff systems) are added where they exist.
void ReadExprBaselines(int staff, int measure, int* above, int* below, const TStaffSystems* systems,
                       bool withDefault);

// The reference height of a measure expression of definition `definition`
// at (staff, measure, position in EDU): 0 before 2004 and for a definition
// that does not load; otherwise by the definition's placement mode: 0 the
// above baseline, 1 the below baseline, plus the baseline offset; 4 to 9
// (from 2009 on) the notes or the entry; any other the baseline offset alone.
int GetScoreExpressionVerticalRefPoint(int staff, int measure, int position, int definition,
                                       const TStaffSystems* systems);

// The note-based modes 4 to 9, measured from the staff's reference height.
// Without metrics given, the entry at the position is asked for its metrics;
// they count when Finale answers, the entry has 1 to 12 notes and stands at
// that position. Without them: mode 9 the below baseline, mode 8 the above
// baseline, plus the baseline offset; other modes the baseline offset.
int GetNoteBasedScoreExpressionRefPoint(const TRefPointDefinition& definition, int staff, int measure, int position,
                                        const EEntryMetrics* entryMetrics, const EMeasureMetrics* measureMetrics,
                                        const TStaffSystems* systems);

// The number of the first entry of the staff's shown layers (0 first) that
// covers the position (start <= position < start + duration); 0 for none.
int32_t EntryAtPosition(int measure, int staff, int position);

// The reference heights of the measure expressions one walk collects, as
// GetScoreExpressionVerticalRefPoint gives them with the reader's staff
// systems, reading each definition's placement and the baselines of each
// staff in a system once: for a walk during which neither changes.
class TRefPointReader {
 public:
  explicit TRefPointReader(const TStaffSystems* systems) : systems_(systems) {}
  int Of(int staff, int measure, int position, int definition);

  // The placement fields of a definition as the host's year lays them out.
  struct Placement {
    int mode = 0;
    int offset2004 = 0;  // the offset of the layout before 2009
    TRefPointDefinition current;
  };

 private:
  const TStaffSystems* systems_;
  std::unordered_map<int, std::optional<Placement>> placements_;
  std::map<std::pair<int, int>, std::pair<int, int>> baselines_;  // (staff, system) -> (above, below)
};
