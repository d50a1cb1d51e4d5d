// Smart Distribution of grouped parts (utility 27) and Smart Explosion of
// multi-part staves (utility 35) share one engine, TPartDistribution: it
// reads the part markings of a group's staves (part_markings.cpp), cuts the
// group's measures into regions in which the parts of the source staves map
// onto the target staves alike (region_planning.cpp), and holds what the
// steps that carry the plan out need. This file holds the engine's data,
// its construction and the small operations on a group the planning shares.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "forms/dialog_field.h"
#include "forms/option_rows.h"
#include "model/instruments.h"
#include "model/measure_expression_index.h"
#include "model/smart_shape_records.h"
#include "model/time_steps.h"
#include "tools/parts/process_parts.h"

class TMiscKernel;
class TGroups;

// Utilities 27 and 35: starts a run, or takes its next step when one runs.
// A run goes on over several invocations of the plug-in: it leaves its next
// step with the engine (engine/continuation.h) until it ends.
bool DistributeParts(TMiscKernel& run, int arg);

// The plan's tables are this many targets wide; a group is cut to this many staves.
constexpr int kMostGroupStaves = 40;
// Parts a marking names at most, and the note slots of a step.
constexpr int kMostMarkedParts = 12;

// One part marking: a part number, a players code, and the height it sorts by.
struct TPartAss {
  int32_t Part = 0;     // 1, 2, 3 ... for a numbered marking; 0 when it names no part
  int32_t Players = 0;  // 0 numbered; 1 solo/sola; 255 tutti; n for 'a n'
  int32_t Height = 0;   // vertical position; a larger value comes first
  int32_t Spare = 0;
  friend bool operator==(const TPartAss&, const TPartAss&) = default;
};
using TPartAssList = std::vector<TPartAss>;

constexpr int32_t kPlayersSolo = 1;
constexpr int32_t kPlayersTutti = 255;

// Inserts the entry before the first one that stands lower, or appends it.
void AddPA(const TPartAss& entry, TPartAssList& list);

// A text expression placed on one staff alone in a measure, as the part
// markings see it.
struct TMarking {
  int inci = 0;        // of the measure expression record
  int staff = 0;
  int position = 0;    // EDU from the measure's start
  int height = 0;
  int definition = 0;  // text expression number
};
// The measure's text expressions placed on one staff alone, in record order:
// one walk over the measure's expressions, for all of its staves.
std::vector<TMarking> MeasureMarkings(int measure);

// One region of the plan: measures and positions, and per target (counted
// from the engine's TargetOffset) the source staff and line it takes.
struct TRegionInfo {
  int32_t StartMeasure = 0;
  int32_t EndMeasure = 0;
  int32_t StartEdu = 0;           // 0 = from the measure's start
  int32_t EndEdu = kEndOfMeasure;  // exclusive; kEndOfMeasure = to the measure's end
  int32_t LastTarget = 0;         // highest target index used (0-based)
  std::array<int32_t, kMostGroupStaves> Source{};  // 1-based source staff of the group; 0 = nothing
  std::array<int32_t, kMostGroupStaves> Line{};    // 0-based part of the source staff, from the top
  std::array<bool, kMostGroupStaves> UnisonIfDoubt{};
  std::array<bool, kMostGroupStaves> Unison{};
  std::array<bool, kMostGroupStaves> Done{};
};

// The rows of utilities 27 and 35 the engine reads (both utilities share them).
inline constexpr CheckRow kDistUnisonInDoubt{"unisonInDoubt", 1,
                                             u"In cases of doubt, do single notes default to unison?"};
inline constexpr CheckRow kDistInherit{"inherit", 2, u"Secondary layers inherit articulations, slurs, etc.?"};
inline constexpr TextRow kDistIgnoreLayers{"ignoreLayers", 3, u"Ignore layers (i.e. for cue notes):"};
inline constexpr CheckRow kDistAlignDynamics{"alignDynamics", 4, u"Align and optimize dynamics?"};
inline constexpr CheckRow kDistAlignPhrases{"alignPhrases", 5, u"Align each musical phrase independently?"};
inline constexpr NumberRow kDistRestartAlignment{"restartAlignment", 6,
                                                 u"Restart alignment after how many measures w/o dynamics:"};
inline constexpr CheckRow kDistRemoveNumbers{"removeNumbers", 7, u"Remove 1.-9. ?"};
inline constexpr CheckRow kDistPlayers{"players", 8, u"a2 etc. ?"};
inline constexpr CheckRow kDistSoloTutti{"soloTutti", 9, u"solo/tutti?"};
inline constexpr CheckRow kDistNewStaves{"newStaves", 10, u"Can create new staves?"};
inline constexpr CheckRow kDistLeaveOriginals{"leaveOriginals", 11, u"Leave original staves alone?"};
inline constexpr NumberRow kDistMostParts{"mostParts", 12, u"Maximum number of parts per original staff"};
inline constexpr CheckRow kDistCopyClefs{"copyClefs", 14, u"Copy clefs?"};
inline constexpr CheckRow kDistDoubleBottom{"doubleBottom", 15, u"Prefer to double bottom notes?"};
// The "More ..." page's synonyms of part numbers.
inline constexpr TextRow kPageSynonyms{"synonyms", 11, u"Synonyms for 12(34)..."};

// The rows it reads, for the test against the description table: those of
// utilities 27 and 35 (alike), and the synonyms of the "More ..." page.
ToolOptionRows SmartDistributionOptionRows();
ToolOptionRows SmartExplosionOptionRows();
ToolOptionRows PartDistributionPageOptionRows();

// The options the engine reads, by row.
struct PartDistributionOptions {
  bool unisonInDoubt = true;
  bool inherit = false;
  std::string ignoreLayers = "3,4";
  bool alignDynamics = true;
  bool alignPhrases = true;
  int restartAlignment = 4;
  bool removeNumbers = true;
  bool players = true;
  bool soloTutti = false;
  bool newStaves = true;
  bool leaveOriginals = false;
  int mostParts = 2;
  bool copyClefs = true;
  bool doubleBottom = true;
  // The "More ..." page.
  bool voiceOrder = false;
  bool layerOrder = true;
  bool midMeasureChanges = true;
  bool ignoreHidden = true;
  std::string synonyms = "SATB";

  static PartDistributionOptions Read(const TOptionValues& values, const TExtraValues& page);
};

class TPartDistribution {
 public:
  explicit TPartDistribution(TMiscKernel& kernel);
  ~TPartDistribution();
  TPartDistribution(const TPartDistribution&) = delete;
  TPartDistribution& operator=(const TPartDistribution&) = delete;

  // ---- the engine (part_distribution.cpp) ----
  // Takes a group region: its staves (at most 40, with an alert above),
  // their staff specs, and the step tables they need.
  void InitGroup(const EREGION& region);
  // The alert that a group holds, or would need, more staves than the 40
  // the plan holds.
  static void TooManyStavesAlert();
  // Whether any source staff holds entries in the measure.
  bool HasEntries(int measure) const;
  // The alert about a mid-measure part change, once per measure.
  void MidMeasureWarning(int measure);

  // ---- part markings (part_markings.cpp) ----
  // Reads one marking text into up to 12 part numbers.
  bool InterpretInstNum(const std::string& text, std::array<int, kMostMarkedParts>& parts, int& count, bool enclosed,
                        int& style);
  // Parses one marking (the text may change) into entries of `list`; true
  // when the run removes such a marking.
  bool MakePA(std::string& text, TPartAssList& list, int height, int spare, bool enclosed);
  // Reading mode: fills the marked fields of the staff's step table and
  // returns the largest part named (0 none), lowering `minPart`; `Marked`
  // tells whether it marked a slot. Delete mode: deletes the marking
  // expressions the run removes; 0. The first form reads the measure's
  // expressions itself; the second takes them as MeasureMarkings read them,
  // the whole measure's or the staff's own (reading mode only: a deletion
  // moves the later records).
  int InterpretAssignments(int measure, int staffIndex, const LayerFrames& frames, bool deleteMode, int32_t startEdu,
                           int32_t endEdu, int& minPart, const TGroups* groups);
  int InterpretAssignments(int measure, int staffIndex, const LayerFrames& frames, const std::vector<TMarking>& markings,
                           int32_t startEdu, int32_t endEdu, int& minPart, const TGroups* groups);

  // ---- region planning (region_planning.cpp) ----
  // Plans the group (PlanRegions), then adds the staves the plan counts on;
  // a plan that cannot be made adds none, and the group keeps the staves
  // the document has.
  bool CalcRegions();
  // Grows the group by the staves below it or by staves to be added after
  // it (PlannedStaves), and plans again.
  bool MoreStaves(int needed, int measure, bool quiet);
  // The staves the plan counts on beyond the document's, added after the
  // staff at slot PlannedAfter once the plan is made.
  int PlannedStaves = 0;
  int PlannedAfter = 0;

  // ---- the steps of a run (step_driver.cpp) ----
  // The next selected group or staff; false when none is left.
  bool NextGroup();
  // Plans one group and starts its first region.
  bool DistributePartsGo(const EREGION& region);
  // The next region's last target; false when nothing is left to do.
  bool RegionGo();
  // One step; true when a re-invocation has been arranged, false when the run is over.
  bool NextStep();
  void InitialKeys();
  void InitialKeys2();
  void MakeScoreExpressionSnapShot(const EMUSICPOINT& point, int lastMeasure);
  void CheckPastedScoreExpressions();

  // ---- target processing (target_processing.cpp) ----
  // Processes the current target in the current region; false when a
  // paste could not be repaired (the run ends).
  bool ProcessTarget();
  void CallProcessParts(int regionIndex, int measure, int target, int targetStaff, bool otherSource);
  bool RepairV2s(const EMUSICPOINT& sourcePoint, int lastMeasure, const EMUSICPOINT& targetPoint, int targetStaff);
  void FinalAlign();
  // The settings ProcessParts gets for one target in one region.
  void ExtractionSettings(int regionIndex, int target, bool otherSource, TOptionValues& settings) const;
  // Processes one measure of a target with the settings of a region, read
  // once for all the region's measures.
  void CallProcessParts(int regionIndex, int measure, int target, int targetStaff,
                        const ProcessPartsSettings& settings);
  // The last measure of the phrase of target staff `staff` that starts at `start`.
  int PhraseEnd(int staff, int start) const;
  // Brings the smart-shape cache up to date for measures first..last.
  void RefreshShapes(int first, int last);
  // Aligns the dynamics of one staff over the region's measures with
  // `AlignOptions`, taking the measure expressions from `index` when given.
  void AlignStaffDynamics(const EREGION& region, const TMeasureExpressionIndex* index = nullptr);
  // The measure expressions of measures first..last: `none` where this
  // invocation found none there before, else read into `read`.
  const TMeasureExpressionIndex& ExpressionsOf(int first, int last, const TMeasureExpressionIndex& none,
                                               std::optional<TMeasureExpressionIndex>& read);
  // What the work of one invocation has read and may take again: Finale
  // acts between invocations, so each one forgets it, and so does whatever
  // may create measure expressions or smart shapes (a paste's copies, the
  // planning of a group).
  void ForgetStepReads();

  // ---- data ----
  bool IsDistribution = false;
  int StaffCount = 0;
  int SourceCount = 0;
  int TargetOffset = 0;
  int FirstSlot = 0;
  EMUSICPOINT GroupStart{};
  EMUSICPOINT GroupEnd{};
  std::array<std::unique_ptr<TNInfo>, kMostGroupStaves> StepTables;
  // Whether the step table of a source staff holds marks read since its last fill.
  std::array<bool, kMostGroupStaves> Marked{};
  std::array<TPartMeasInfo, kMostGroupStaves> MeasInfo;
  int CurrentPart = 0;
  int GroupIndex = 0;
  std::array<EDTStaffSpec2014, kMostGroupStaves> StaffSpecs{};
  TOptionValues AlignOptions;
  std::vector<TRegionInfo> Regions;
  int CurrentRegion = 0;
  std::vector<int> Selection;
  bool LoneIAccepted = false;
  bool LoneIAsked = false;
  TInstruments Instruments;
  TMiscKernel* Kernel = nullptr;
  EREGION Region{};
  EREGION Selected{};
  bool Failed = false;
  bool Starting = true;
  // The step state.
  int Phase = 0;  // 0 process or choose a target, 1 copy due, 2 paste due
  EMUSICPOINT SourcePoint{};
  EMUSICPOINT TargetPoint{};
  bool ProcessPending = false;
  bool Pasted = false;
  int RunEnd = 0;
  EMUSICPOINT LastCopySource{};
  int LastCopyEnd = 0;
  bool PasteCheck = false;
  std::vector<int> SnapshotCounts;
  EMUSICPOINT SnapshotPoint{};
  int SnapshotLast = 0;
  bool KeysPending = false;
  // The staves that took each staff's music in this run, by Finale's clear,
  // copy and paste, with the measures they took.
  std::unordered_map<int, std::vector<StaffMeasures>> MusicWentTo;
  std::string Document;  // the title of Finale's window when the run began
  PartDistributionOptions Options;
  int LastMidMeasureWarning = 0;  // the measure of the last mid-measure warning; 0 none
  // Read in this invocation (ForgetStepReads): measures QuietFirst..QuietLast
  // hold no measure expression; the smart-shape cache was last refreshed over
  // EmptyShapesFirst..EmptyShapesLast and found no shape there.
  int QuietFirst = 0;
  int QuietLast = -1;
  int EmptyShapesFirst = 0;
  int EmptyShapesLast = -1;

 private:
  // Builds the step table of source staff s over [startEdu, endEdu) from
  // its loaded layer frames; false when the measure cannot be read.
  // `marksRead`: the staff's part markings (or its group's name) are read
  // into the table, which then needs every step's note count; otherwise
  // planning reads only its steps and slots.
  bool FillTable(int s, const LayerFrames& frames, int32_t startEdu, int32_t endEdu, bool marksRead = true);
  // The staff at the group's slot `FirstSlot` + index.
  int StaffAt(int index) const;
  // The plan of the group, over the staves the document has and those
  // MoreStaves plans to add.
  bool PlanRegions();
  // Adds the staves the plan counts on (a copy of the group's last staff
  // each), with the group's attributes read again; false when one cannot be
  // made (the run is cancelled).
  bool AddPlannedStaves();
};
