// Finale's plug-in interface: entry frames, entries and notes.
#pragma once

#include "finale/fx_types.h"

#pragma pack(push, 1)

// One note of an entry (10 bytes).
struct EXNOTE {
  int16_t displacement;  // diatonic steps from the key's tonic in the middle-C octave
  int16_t alteration;    // semitones relative to the key signature
  int16_t noteID;        // matches the note's entry-detail records; 0 = not numbered yet
  uint32_t flags;        // kNote... bits
};
static_assert(sizeof(EXNOTE) == 10);
static_assert(offsetof(EXNOTE, noteID) == 4 && offsetof(EXNOTE, flags) == 6);

// The alterations a note holds: a signed 4-bit value, as Finale keeps its
// chromatic alterations (a stored 8..15 reads as -8..-1). The 16-bit member
// is wider; the stand-in stores what it is given, and score documents refuse
// a note outside this range.
constexpr int kMinNoteAlteration = -8;
constexpr int kMaxNoteAlteration = 7;

constexpr uint32_t kNoteProgramBuilt = 0x80000000;      // set on notes the program builds
constexpr uint32_t kNoteTiedForward = 0x40000000;       // tied to the next note
constexpr uint32_t kNoteTiedBackward = 0x20000000;      // tied from the previous note
constexpr uint32_t kNoteCrossStaff = 0x10000000;        // shown on another staff
constexpr uint32_t kNoteStemSideA = 0x08000000;         // shifted beside the stem
constexpr uint32_t kNoteStemSideB = 0x04000000;         // shifted beside the stem (down-stem side)
constexpr uint32_t kNoteShowAccidental = 0x01000000;    // the accidental shows
constexpr uint32_t kNoteAccidentalChecked = 0x00800000; // cleared with kNoteShowAccidental on a recheck
constexpr uint32_t kNoteFreezeAccidental = 0x00000002;  // the host does not decide the accidental

constexpr int kMaxNotesPerEntry = 12;

// One entry: a note, chord or rest (146 bytes).
struct EXENTRY {
  int32_t entryNumber;     // 0 = an entry the host has not stored yet
  int16_t duration;        // notated duration, EDU
  int16_t hOffset;         // horizontal offset from the default position, EVPU
  uint32_t flags;          // kEntry... bits
  uint16_t flags2;         // kEntry2... bits
  int16_t noteCount;       // 0..12; 0 = rest without a placed note
  EXNOTE notes[kMaxNotesPerEntry];  // lowest first; slots beyond noteCount hold no note
  int32_t position;        // elapsed EDU in the measure
  int32_t actualDuration;  // EDU; differs from duration inside tuplets; < 1 = grace note
  uint8_t reserved144[2];
};
static_assert(sizeof(EXENTRY) == 146);
static_assert(offsetof(EXENTRY, notes) == 16 && offsetof(EXENTRY, position) == 136 &&
              offsetof(EXENTRY, actualDuration) == 140);

// Entry flag word (byte 8).
constexpr uint32_t kEntryLegal = 0x80000000;            // present on every entry the program creates
constexpr uint32_t kEntryHasNotes = 0x40000000;         // clear = rest
constexpr uint32_t kEntryVoice2Launch = 0x20000000;     // launches a run of voice-2 entries
constexpr uint32_t kEntryVoice2 = 0x10000000;           // belongs to voice 2
constexpr uint32_t kEntryFloatingRest = 0x01000000;     // rest without a fixed vertical position
constexpr uint32_t kEntryGraceNote = 0x00800000;
constexpr uint32_t kEntryHasNoteDetails = 0x00400000;   // notehead, accidental or size records
constexpr uint32_t kEntryHasArticulations = 0x00200000;
constexpr uint32_t kEntryHasLyrics = 0x00100000;
constexpr uint32_t kEntryHasTuplets = 0x00080000;       // starts a tuplet
constexpr uint32_t kEntryHasPerformanceData = 0x00020000;
constexpr uint32_t kEntryHidden = 0x00008000;           // placeholder: holds time, music lives in another layer
constexpr uint32_t kEntryPlaceholder = kEntryHidden;
constexpr uint32_t kEntryHasBeamExtension = 0x00004000;
constexpr uint32_t kEntryOldGraceFlags = 0x00003000;    // cleared before deleting a grace note on old hosts
constexpr uint32_t kEntryHasTieAlterations = 0x00001000; // its notes' ties carry alterations ('E\x03Ts', 'E\x03Te')
constexpr uint32_t kEntryBeamStart = 0x00000800;        // a new beam group starts here
constexpr uint32_t kEntryHasSecBeamBreaks = 0x00000400; // carries 'edsB'
constexpr uint32_t kEntryFreezeStem = 0x00000100;       // stem direction frozen (then kEntryStemUp)
constexpr uint32_t kEntryHasStemDetails = 0x00000080;
constexpr uint32_t kEntryCrossStaffA = 0x00000040;      // cross-staff stem/beam settings
constexpr uint32_t kEntryCrossStaffB = 0x00000010;
constexpr uint32_t kEntryCrossStaffC = 0x00000008;
constexpr uint32_t kEntryStemUp = 0x00000001;
// What the program stores for a rest it creates.
constexpr uint32_t kEntryNewRest = kEntryLegal | kEntryFloatingRest;

// Second flag word (byte 12).
constexpr uint16_t kEntry2HasNoteExpressions = 0x0001;
constexpr uint16_t kEntry2CheckAccidentals = 0x0004;   // asks the host to recheck accidentals
constexpr uint16_t kEntry2HasSmartShapes = 0x0020;
constexpr uint16_t kEntry2NoShift = 0x0040;
constexpr uint16_t kEntry2SlashedGrace = 0x0100;
constexpr uint16_t kEntry2TrillNote = 0x0400;
constexpr uint16_t kEntry2Ignore = 0x0800;

// A frame: the entries of one staff slot, measure and layer, owned by the host
// between FX_LoadTGF and FX_FreeTGF. Changes are made in place; FX_SaveTGF
// stores them. The entry array may move on insert/delete: read `entries` again.
struct EXTGF2005a {
  uint16_t staffList;  // the staff list the frame was loaded through
  int16_t slot;        // 1-based slot in that list
  int16_t staff;       // staff number
  int16_t measure;
  int16_t layer;       // 0..3
  int16_t loadOption;
  int16_t reserved12;
  EXENTRY* entries;    // byte 14: the entries in frame order
  int16_t entryCount;  // byte 22: set to 0 = empty the layer on save
  uint8_t hostPrivate[8];  // the host's own bookkeeping; leave untouched
};
static_assert(offsetof(EXTGF2005a, entries) == 14);
static_assert(offsetof(EXTGF2005a, entryCount) == 22);
static_assert(sizeof(EXTGF2005a) == 32);

// The stored entry record 'eteE' (52 bytes), key = entry number.
struct EDTEntry {
  uint8_t reserved0[4];
  int32_t previous;  // previous entry's number in the cell, 0 = first
  int32_t next;      // next entry's number in the cell, 0 = last
  uint8_t reserved12[40];
};
static_assert(sizeof(EDTEntry) == 52);
static_assert(offsetof(EDTEntry, previous) == 4 && offsetof(EDTEntry, next) == 8);

// Entry metrics (filled by FX_GetEntryMetrics2014 / FX_GetEntryMetrics): where
// the entry stands on the page. Heights grow upwards and count from the top of
// the staff's system, so that two staves compare by them.
struct EEntryMetricsNote {
  int32_t height;  // EVPU: the note's vertical position in its system
  int32_t left;    // byte 4: the notehead's left x on the page (page units)
  int32_t width;   // byte 8: the notehead's width (page units)
};
struct EEntryMetrics2014 {
  uint8_t reserved0[2];
  int32_t position;   // EDU of the entry
  uint8_t reserved6[2];
  int16_t noteCount;  // 1..12
  uint32_t flags;     // byte 10: entry metrics flags (the stand-in sets only what a test asks for)
  int32_t box1[4];    // byte 14: left, top, right, bottom (page units: EVPU x scale / 10000)
  int32_t box2[4];    // byte 30
  uint8_t reserved46[10];
  EEntryMetricsNote notes[kMaxNotesPerEntry];  // byte 56, 12 bytes per note
  uint8_t reserved200[156];
  uint8_t noteFlags[kMaxNotesPerEntry];  // byte 356, one per note: kMetricsNoteShowsAccidental
  uint8_t reserved368[32];
};
static_assert(offsetof(EEntryMetrics2014, flags) == 10 && offsetof(EEntryMetricsNote, left) == 4);
static_assert(offsetof(EEntryMetrics2014, box1) == 14 && offsetof(EEntryMetrics2014, box2) == 30 &&
              offsetof(EEntryMetrics2014, notes) == 56);
static_assert(offsetof(EEntryMetrics2014, noteFlags) == 356);
static_assert(sizeof(EEntryMetrics2014) == 400);
using EEntryMetrics = EEntryMetrics2014;
constexpr uint8_t kMetricsNoteShowsAccidental = 0x01;
// The four values of a box.
constexpr int kBoxLeft = 0;
constexpr int kBoxTop = 1;
constexpr int kBoxRight = 2;
constexpr int kBoxBottom = 3;

// Measure metrics (filled by FX_GetEntryMetrics with the entry metrics). The
// staff's reference height, the vertical position of its top line in its
// system (EVPU, unscaled, counted as the note heights are), is given twice:
// the expression placement reads it at byte 26, the slur tools at byte 34.
struct EMeasureMetrics {
  uint8_t reserved0[6];
  int32_t scaleAt6;           // the scale again
  int32_t width;              // byte 10: the measure's width ('SOMS'), EVPU
  int32_t scaleAt14;          // the scale again
  int32_t scale;              // byte 18: 1/10000; 0 reads as 10000
  uint8_t reserved22[4];
  int32_t referenceHeight;    // byte 26: the staff's reference height; the caller presets 96
  int32_t reserved30;         // the caller presets 0
  int32_t verticalReference;  // byte 34: the staff's reference height
  int32_t left;               // byte 38: the measure's left x on its page, EVPU
  uint8_t reserved42[22];
};
static_assert(offsetof(EMeasureMetrics, scaleAt6) == 6 && offsetof(EMeasureMetrics, width) == 10 &&
              offsetof(EMeasureMetrics, scaleAt14) == 14 && offsetof(EMeasureMetrics, left) == 38);
static_assert(offsetof(EMeasureMetrics, scale) == 18 && offsetof(EMeasureMetrics, referenceHeight) == 26 &&
              offsetof(EMeasureMetrics, reserved30) == 30 && offsetof(EMeasureMetrics, verticalReference) == 34);
static_assert(sizeof(EMeasureMetrics) == 64);
#pragma pack(pop)
