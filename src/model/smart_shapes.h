// The smart-shape cache: the shapes assigned to a range of measures, kept
// across commands in the one global SmS and revalidated, not rebuilt, at
// each use. Edits through the cache change the cached copy and the document
// together: a write reads the shape's record again and changes there only
// what the edit changed (TSmartShape::Save), so that what Finale changed
// since the cache read it, an end it moved, stays.
//
// The class lives in several files:
//   smart_shapes.cpp           the cache: Update, LoadAll and their steps, SmS
//   smart_shape_queries.cpp    the questions the walks and tools ask
//   smart_shape_edits.cpp      hairpins and slurs changed in place
//   smart_shape_alignment.cpp  CalcOther, hairpins and lines as alignment items
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/expressions.h"
#include "model/smart_shape.h"

class TSmartShapes : public TExpressions {
 public:
  TSmartShapes() = default;
  TSmartShapes(TSmartShapes&&) = default;
  TSmartShapes& operator=(TSmartShapes&&) = default;

  // ---- the cache (smart_shapes.cpp) ----
  // Makes the cache valid for measures first..last (last 0: to the end). A
  // changed document title, an empty cache or a range not inside the cached
  // one reloads; otherwise every shape touching first..last and about one in
  // twenty of the others is checked against the document (the first failure
  // reloads the cached range), and the shapes made since (Created) are
  // appended.
  void Update(int first, int last);
  // Discards the cache and loads the shapes assigned to first..last (last 0:
  // to the end).
  void LoadAll(int first, int last);
  // Appends the shape unless it is cached already; a shape that does not
  // load is skipped.
  void LoadSmS(int number);
  // Appends every shape numbered above the highest known number, wherever it
  // lies, unless it is cached already; the number appended.
  int LoadRest();
  // Whether the shape's record still loads with the cached ends' staves and
  // measures; when it does, the record copy is refreshed.
  bool VerifyOne(int index, TSmartShape& item);
  // The highest existing shape number at or above `number`.
  void DetermineMaxID(int number);
  // The plug-in made shape `number`. Finale numbers a new shape above every
  // number it has given, where LoadRest finds it, until none is left above;
  // then it gives the lowest free one. Such a shape, at or below the highest
  // known number, is loaded at the next Update, wherever it lies, as
  // LoadRest loads those above; where the cache holds a shape by that number
  // (one that left the document), that Update reloads the cached range.
  void Created(int number);
  // The item at a 0-based index inside the list.
  TSmartShape& Get(int index);
  const TSmartShape& Get(int index) const;

  // ---- questions (smart_shape_queries.cpp) ----
  // The start or end measure lies in the region's measures and the slot of
  // the start or end staff in its slots. The index is not used.
  bool SmSInRegion(const TSmartShape& shape, const EREGION& region, int index) const;
  // A measure-attached shape of the type starting on the staff covers the
  // point (measure, position).
  bool HasMAShape(int measure, int staff, int position, int type) const;
  // A shape starting on the staff spans the measure.
  bool ExistInMeasure(int measure, int staff) const;
  // For each staff `byStaff` holds, the cached shapes placed by position
  // that start on it in measures first..last, as their records are cached:
  // one pass over the cache for them all.
  void PlacedStarting(int first, int last, std::map<int, std::vector<EDTSmartShapeNative>>& byStaff) const;
  // An entry-attached glissando starts at the entry.
  bool StartGliss(int32_t entry) const;
  // 1-based index of the first entry-attached glissando ending at the entry
  // on the note with this identifier; 0 when none.
  int EndGliss(int32_t entry, int noteId) const;
  // Entry-attached slurs starting at the entry minus those ending there (a
  // slur that starts and ends there counts as starting). A measure-attached
  // shape's positions are no entry numbers and never count.
  int GetNetSlurs(int32_t entry) const;

  // ---- edits (smart_shape_edits.cpp) ----
  // Hairpins starting on the staff in the measure move to staff 32000.
  void DeleteHairpins(int staff, int measure);
  // Hairpins in the region: bit 0 of the first flag word cleared (when
  // clearHorizontal), the opening width set (when width is not 0), saved.
  void SetHairpins(EREGION region, bool clearHorizontal, int width);
  // Fixed-direction slurs attached to the entry, starting on the staff in
  // the measure, become slurs that follow the notes.
  void UnfreezeNoteAttachedSlurs(int staff, int measure, int32_t entry);
  // Erases from the document, with their assignments, the fixed-direction
  // slurs attached to entries that start or end at the entry. Their cached
  // items stay until the next reload.
  void DeleteNoteAttachedSlurs(int32_t entry);
  void AdjustEntryNums(int, int, int, int) {}

  // ---- alignment (smart_shape_alignment.cpp) ----
  // Makes the cached hairpins (and lines) of the staff that touch first..last
  // and the region alignment items entered into the statistics, with the
  // reference height staffCode x 24 - offset - 12 (an entry-attached shape:
  // its start entry's height); every other item becomes a follower.
  void CalcOther(int first, int last, EREGION region, int staffCode, int staff, bool hairpins, bool lines,
                 bool aboveTest, bool transposed, int offset);

  int32_t HighestNumber = 0;   // highest shape number found at the last reload; LoadRest starts after it
  std::string DocumentTitle;   // Finale's main window title at the last check
  int32_t FirstMeasure = 0;    // the cached range
  int32_t LastMeasure = 0;     // 2147483647: to the end of the document

 private:
  void Append(int number, const EDTSmartShapeNative& record);
  static int64_t StartPlace(int staff, int measure) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(staff)) << 32 |
                                static_cast<uint32_t>(measure));
  }

  // Update's step after the checks: loads the shapes Created noted; false
  // where the cache holds one of their numbers.
  bool LoadCreated();

  std::unordered_set<int32_t> cachedNumbers_;  // LoadSmS's "already cached", without a scan
  std::set<int32_t> created_;                  // Created below the highest number, for the next Update
  // The items attached to entries, as indexes into Items, by the staff and
  // measure their start stood in when cached, so that a question asked entry
  // by entry reads the shapes of its measure alone. A check never moves a
  // start (one moved elsewhere fails it); a write can carry one that moved (a
  // hairpin put out of sight, a start Finale moved), but the question asked
  // so is about fixed slurs, whose start no write through the cache moves,
  // and it checks the start.
  std::unordered_map<int64_t, std::vector<int>> entryShapesByStart_;
};

// The one smart-shape cache; every use goes through it.
extern TSmartShapes SmS;
