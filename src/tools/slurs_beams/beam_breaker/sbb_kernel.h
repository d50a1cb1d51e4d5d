// TSBBKernel: the Beam Breaker's engine. It rewrites the beaming of the
// region by the rules of engraving practice, measure by measure, staff by
// staff, shown layer by shown layer: it breaks primary beams on beats (always,
// or where short notes or odd rests occur in the beat), separates beamed
// rests, and breaks the secondary beams of each beam group into parts by
// beat, by tuplet, by the group's total length or by a partition of tuplets.
// Primary breaks are entry flags (kEntryBeamStart); secondary breaks are the
// entries' 'edsB' details (kEntryHasSecBeamBreaks).
//
// The dialog "QD &Beam Breaker..." owns one kernel (sbb_form.h); utility 8
// fills one of its own from its options (beam_breaker.h).
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <string>

// One beam group under examination.
struct TSBBdata {
  EXTGF2005a* frame = nullptr;
  int start = 0;         // index of the group's first entry
  int count = 0;         // entries in the group
  int longest = 0;       // largest notated duration (EDU)
  int shortest = 0;      // smallest non-zero notated duration (EDU)
  int mode = 0;          // 0 normal; 2 a retry that forces two parts
  int total = 0;         // the group's length: last entry's end - first entry's position (EDU)
  int defaultParts = 0;  // parts from the group's total length
  int parts = 0;         // parts chosen by a tuplet or the time signature; -1, -2: partition rule 1, 2
  int last = 0;          // index of the group's last entry
  int accumulated = 0;   // notes before the next break of a partition rule
  int partLength = 0;    // total / number of parts
  int unit = 0;          // one part (beat or tuplet rules) or one note (partition rules), EDU
};

class TSBBKernel {
 public:
  static constexpr int kTupletSizes = 33;  // tuplets of 0 to 32 notes
  static constexpr int kRuleParts = 5;     // part sizes of a partition rule

  // The default tuplet table; every other setting off or 0.
  TSBBKernel();

  // One run over the region (SelRegion): nothing without one. Problems end up
  // in `message`, shown once at the end in Finale's alert box.
  void Go();

  // ---- settings ----
  std::array<int32_t, kRuleParts> rule1Parts{};  // part sizes in notes of partition rule 1
  std::array<int32_t, kRuleParts> rule2Parts{};
  // Parts a tuplet group of n notes is broken into; -1 and -2 select the
  // partition rules; 0 no tuplet rule.
  std::array<int32_t, kTupletSizes> tupletTable{};
  bool break4 = false;                   // break groups of four equal notes in two
  bool ForBeamedRests = false;           // rests belong to beam groups in the document
  bool BreakAll = false;                 // break all secondary beams at every break
  bool SimpleBreakAllRests = false;      // unbeam every rest
  bool OverWrite = false;                // remove existing secondary beam breaks first
  int32_t in_4 = 0;                      // parts for groups as long as a quarter note
  int32_t in_8 = 0;                      // ... an eighth note
  int32_t in_16 = 0;                     // ... a 16th note
  int32_t in_32 = 0;                     // ... a 32nd note
  bool Secondary = false;                // break secondary beams
  bool Simplify = false;                 // simplify beamed rests
  bool BreakMore = false;                // break when the first half of a beat ends with a rest
  bool BreakAllRests = false;            // break beamed rests out of their beat
  bool BeamRestsToEighths = false;       // then beam the beat to eighths
  bool PrimaryIfWrongDirection = false;  // break the primary beam where a secondary break would
                                         // leave a beam pointing the wrong way
  bool BreakPrimary = false;             // break primary beams on beats
  bool BPonlywhen = false;               // only when note values are shorter than BPonlywhenEDUs
  bool BreakWhole = false;               // if so, break all beats of the measure
  int32_t PrimaryBeat = 0;               // beat length for primary breaks (EDU); 0 or less: 1024
  int32_t BPonlywhenEDUs = 0;            // the note-value limit (EDU)
  bool OrStrangeRests = false;           // or when a rest is not a multiple of the beat

  // ---- per run ----
  EDTMeasureSpec2014 measureSpec{};  // the current measure's spec
  bool simpleTime = true;            // its time signature is simple
  std::string message;               // text collected during the run

  // ---- the steps of one beam group ----
  // Breaks one group, trying smaller units when it resists; true when a break was stored.
  bool calldobreak(EXTGF2005a* frame, int start, int count, int longest, int shortest);
  // Divides one group; true when a break was stored. At most 11 calls nested.
  bool dobreak(EXTGF2005a* frame, int start, int count, int longest, int shortest, int mode);
  bool calcellduras(TSBBdata& data);
  int calcparts(TSBBdata& data);
  bool CheckTimeSig(TSBBdata& data);
  void SelectTuplet(TSBBdata& data);
  int calctargetelldurandaccum(TSBBdata& data, int i, int parts);
  // The break before entry j; true when a break was stored or made.
  bool SBBhit(TSBBdata& data, int j, int parts);
  // Stores the secondary beam break before entry j; `deeper`: the group was
  // divided further inside, so one more beam is broken.
  void StoreSBB(TSBBdata& data, bool deeper, int j);

 private:
  // The frame's beaming by the settings, inside lo..hi for the secondary
  // steps; true when an entry changed.
  bool BreakFrame(EXTGF2005a* frame, int32_t lo, int32_t hi, int32_t beat);
  void BeamedRests(int i, bool& lastScanFoundRest);
  // Sets kEntryBeamStart on entry i of the frame; true when it lacked it.
  bool SetBeamStart(EXTGF2005a* frame, int i);
  int RulePart(const TSBBdata& data, int i) const;
  void AddError(const std::string& what);

  EXTGF2005a* frame_ = nullptr;  // the frame being broken
  int measure_ = 0;
  int staff_ = 0;
  bool changed_ = false;         // an entry of frame_ changed
};
