// Finale's plug-in interface: record bodies. Bytes no field names are the
// host's own and must be carried unchanged.
#pragma once

#include "finale/fx_types.h"

#pragma pack(push, 1)

// ---- 'SOMS' measure spec: one measure seen through three layouts -------------
struct EDTMeasureSpec2014 {  // kVersionCurrent, 30 bytes; key other: measure, 0
  int16_t width;          // EVPU
  uint16_t secondField;
  uint8_t reserved4[4];
  int16_t beats;          // beats per measure
  int16_t beatDuration;   // EDU of one beat
  uint16_t flags12;       // low 3 bits spacing mode; 0x0040/0x0080 compound time
  uint16_t flags;         // byte 14: kMeasureHasExpressions, kMeasureBeginsSystem, barline style (bits 4-7)
  uint8_t reserved16[4];
  uint16_t flags20;       // byte 20: kMeasureFirstMeasureFlag
  uint8_t reserved22[4];
  uint16_t word26;        // byte 26
  uint8_t reserved28[2];
};
static_assert(sizeof(EDTMeasureSpec2014) == 30 && offsetof(EDTMeasureSpec2014, word26) == 26);
static_assert(offsetof(EDTMeasureSpec2014, beatDuration) == 10 && offsetof(EDTMeasureSpec2014, flags) == 14 &&
              offsetof(EDTMeasureSpec2014, flags20) == 20);

struct EDTMeasureSpec2005 {  // kVersion2005, 26 bytes
  int16_t width;
  uint8_t reserved2[8];   // bytes 2..9 of the current layout
  uint16_t flags;         // byte 10: kMeasureHasExpressions (byte 14 of the current layout)
  uint8_t reserved12[14]; // bytes 16..29 of the current layout
};
static_assert(sizeof(EDTMeasureSpec2005) == 26 && offsetof(EDTMeasureSpec2005, flags) == 10);

struct EDTMeasureSpec {  // kVersion2000, 24 bytes, load only
  int16_t width;          // EVPU
  uint16_t secondField;
  int16_t beats;          // byte 4: beats per measure (byte 8 of the current layout)
  int16_t beatDuration;   // byte 6: EDU of one beat (byte 10)
  uint16_t flags8;        // byte 8: the current layout's flags12 (0x0040/0x0080 compound time)
  uint16_t flags;         // byte 10: the current layout's byte 14 (kMeasureHasExpressions)
  uint8_t reserved12[12]; // bytes 16..27 of the current layout
};
static_assert(sizeof(EDTMeasureSpec) == 24);
static_assert(offsetof(EDTMeasureSpec, beats) == 4 && offsetof(EDTMeasureSpec, beatDuration) == 6 &&
              offsetof(EDTMeasureSpec, flags8) == 8 && offsetof(EDTMeasureSpec, flags) == 10);

constexpr uint16_t kMeasureHasExpressions = 0x4000;
constexpr uint16_t kMeasureHasSmartShapes = 0x2000;  // in flags12
constexpr uint16_t kMeasureCompoundTime = 0x00C0;    // in flags12: either bit makes the time not simple
constexpr uint16_t kMeasureFirstMeasureFlag = 0x0800;  // in flags20
constexpr uint16_t kMeasureBeginsSystem = 0x8000;      // in flags: the measure begins a staff system
constexpr uint16_t kMeasureBarlineStyleMask = 0x00F0;  // in flags: the barline style, bits 4-7
constexpr int kMeasureBarlineStyleShift = 4;

// ---- 'SOIS' / 'SOSC' staff spec ---------------------------------------------------
struct EDTStaffSpec2014 {  // kVersionCurrent, 136 bytes
  int16_t clef;               // clef index (stand-in: 0 treble, 1 alto, 2 tenor, 3 bass, ...)
  uint8_t reserved2[10];
  uint16_t word12;
  uint16_t customLines;       // byte 14: bit 0 enables lineMask
  uint16_t lineMask;          // byte 16
  uint8_t reserved18[2];
  uint16_t transposition;     // byte 20: kTransposition... word
  uint16_t notationStyle;     // byte 22: notation-style flags (kStaffPercussionStyle)
  uint8_t reserved24[6];
  int16_t fullNameBlock;      // byte 30: 'SOTX' number of the full name, 0 = none
  int16_t abbrNameBlock;      // byte 32: 'SOTX' number of the abbreviated name
  uint8_t reserved34[10];
  uint16_t word44;            // byte 44: both kStaffNotCounted bits set = not counted
  uint8_t reserved46[90];
};
static_assert(sizeof(EDTStaffSpec2014) == 136);
static_assert(offsetof(EDTStaffSpec2014, transposition) == 20 && offsetof(EDTStaffSpec2014, notationStyle) == 22 &&
              offsetof(EDTStaffSpec2014, fullNameBlock) == 30 && offsetof(EDTStaffSpec2014, word44) == 44);

struct EDTStaffSpec {  // kVersion2000, 66 bytes
  uint8_t reserved0[30];
  int16_t fullNameBlock;
  int16_t abbrNameBlock;
  uint8_t reserved34[20];
  int16_t rangeStartMeasure;  // byte 54: measure range, zeros when constructed
  int32_t rangeStartPosition;
  int16_t rangeEndMeasure;
  int32_t rangeEndPosition;
};
static_assert(sizeof(EDTStaffSpec) == 66 && offsetof(EDTStaffSpec, rangeStartMeasure) == 54);

constexpr uint16_t kStaffNotCounted = 0xC000;
// Notation-style word (byte 22).
constexpr uint16_t kStaffPercussionStyle = 0x2000;  // the staff is notated with a percussion map
// Staff transposition word.
constexpr uint16_t kTranspositionChromatic = 0x2000;  // low byte diatonic steps, bits 8-11 alteration
constexpr uint16_t kTranspositionIntervalMask = 0x0FC0;  // key transposition: bits 6-11 signed

// ---- 'SOSS' staff system, 'SOPS' page ---------------------------------------------
struct EDTStaffSystemSpec2005 {  // 28 bytes
  int16_t top;
  int16_t left;
  int16_t right;
  int16_t bottom;
  int16_t startMeasure;
  uint16_t flags;        // bit 0 unscaled width, bit 1 force scaled height
  int16_t endMeasure;    // first measure of the next system
  int32_t scaling14;     // byte 14: the system's 32-bit scaling
  int16_t scaling;       // byte 18
  int16_t distance;      // byte 20
  int16_t staffHeight;   // byte 22
  uint8_t reserved24[4];
};
static_assert(sizeof(EDTStaffSystemSpec2005) == 28 && offsetof(EDTStaffSystemSpec2005, staffHeight) == 22);
static_assert(offsetof(EDTStaffSystemSpec2005, scaling14) == 14 && offsetof(EDTStaffSystemSpec2005, scaling) == 18);

struct EDTPageSpec {  // 22 bytes
  int32_t height;
  int32_t width;
  int16_t firstSystem;   // byte 8: 0 = not laid out yet, -1 = no systems
  uint16_t flags;
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
  int16_t scaling;
};
static_assert(sizeof(EDTPageSpec) == 22);

// ---- 'SOIu' staff-list entry, 'SDNG' group ------------------------------------------
struct EDTInstrumentUsed {  // 24 bytes; key other: list number, position in the list
  int16_t staff;
  int16_t altPosition;   // used when position is 0
  uint8_t reserved4[4];
  int32_t position;      // byte 8: vertical position in the system, negative downwards
  uint8_t reserved12[12];
};
static_assert(sizeof(EDTInstrumentUsed) == 24 && offsetof(EDTInstrumentUsed, position) == 8);

struct EDTGroupSpec {  // 36 bytes
  int16_t firstStaff;
  int16_t lastStaff;
  int16_t fullNameBlock;
  uint8_t reserved6[16];
  int16_t abbrNameBlock;  // byte 22
  uint8_t reserved24[12];
};
static_assert(sizeof(EDTGroupSpec) == 36);

// ---- 'SODY' = 'otDY' measure expression ------------------------------------------------
struct EDTScoreExpression2009 {  // 24 bytes; key other: measure, inci
  int16_t definition;   // text expression definition (shape when kExprShape)
  int16_t position;     // EDU in the measure (low 16 bits)
  int16_t hOffset;
  int16_t vOffset;
  int16_t staff;        // byte 8: staff, or staff list number
  uint16_t flags;       // byte 10
  uint8_t reserved12[4];
  int16_t positionHigh; // byte 16
  uint8_t reserved18[6];
};
static_assert(sizeof(EDTScoreExpression2009) == 24 && offsetof(EDTScoreExpression2009, positionHigh) == 16);
constexpr uint16_t kExprShape = 0x2000;
constexpr uint16_t kExprOneStaff = 0x1000;

// ---- 'otBC' beat chart: key other (measure, index); index 0 the header ------------
struct EDTBeatChartHeader {  // 12 bytes, index 0
  int32_t totalDuration;  // EDU of the whole chart
  int16_t totalWidth;     // EVPU
  int16_t minimumWidth;   // the host's tightest total width; below 2: none known
  uint8_t reserved8[4];
};
static_assert(sizeof(EDTBeatChartHeader) == 12 && offsetof(EDTBeatChartHeader, minimumWidth) == 6);

struct EDTBeatChartPoint {  // 12 bytes, index 1, 2, ... in time order
  int32_t time;             // EDU from the measure's start
  int16_t position;         // EVPU from the measure's start
  int16_t endPosition;      // the next point's position, the total width for the last
  int16_t minimumPosition;  // the host's tightest position; below 2 on the last point: none known
  uint8_t reserved10[2];
};
static_assert(sizeof(EDTBeatChartPoint) == 12 && offsetof(EDTBeatChartPoint, minimumPosition) == 8);

// ---- 'otDI' individual positioning of a measure's items: key other (measure, inci)
struct EDTIndividualPosition {  // 12 bytes
  int16_t reserved0;
  int16_t position;  // byte 2: EVPU
  uint8_t reserved4[8];
};
static_assert(sizeof(EDTIndividualPosition) == 12 && offsetof(EDTIndividualPosition, position) == 2);

// The document's accidental settings ('ot59', number -2, 12 bytes).
struct EDTAccidentalSettings {
  int16_t reserved0[3];
  int16_t noteGap;         // byte 6: EVPU between a note and its accidental
  int16_t accidentalGap;   // byte 8: EVPU between two accidentals
  int16_t reserved10;
};
static_assert(sizeof(EDTAccidentalSettings) == 12 && offsetof(EDTAccidentalSettings, noteGap) == 6);

// The document's music characters ('pfmc', 320 bytes): the accidentals.
struct EDTMusicCharacters {
  uint8_t reserved0[88];
  uint32_t natural;      // byte 88
  uint32_t flat;         // byte 92
  uint32_t sharp;        // byte 96
  uint32_t doubleFlat;   // byte 100
  uint32_t doubleSharp;  // byte 104
  uint8_t reserved108[212];
};
static_assert(sizeof(EDTMusicCharacters) == 320 && offsetof(EDTMusicCharacters, doubleSharp) == 104);

// ---- 12-byte 'ot..' records -------------------------------------------------------------
struct EDTOther12 {  // 'otDe', 'ot&a', 'ot&d', 'otCE', 'otDC'..., array records, 'ot12'
  uint8_t bytes[12];
};
static_assert(sizeof(EDTOther12) == 12);
using EDTEnclosure = EDTOther12;
struct EDTShortcut {  // 'ot&a', 'ot&d'
  int16_t item;   // definition number
  int16_t kind;   // 1 = text expression
  uint8_t reserved4[8];
};
static_assert(sizeof(EDTShortcut) == 12);
struct EDTExprStaffList {  // 'otDC', 'otdc', 'otIO', 'otio'
  int16_t staves[6];  // 0 = empty slot
};
static_assert(sizeof(EDTExprStaffList) == 12);

// ---- entry details -------------------------------------------------------------------------
struct EDTTuplet2005 {  // 'E\x03TP', 30 bytes
  int16_t count;         // number of notes
  int16_t unit;          // their unit, EDU
  int16_t inTheTimeOf;
  int16_t referenceUnit; // EDU
  uint8_t reserved8[2];
  int16_t hPos;
  int16_t vPos;
  uint8_t reserved14[4];
  uint16_t flags;        // byte 18
  int16_t leftHook;
  int16_t rightHook;
  uint8_t reserved24[6];
};
static_assert(sizeof(EDTTuplet2005) == 30 && offsetof(EDTTuplet2005, flags) == 18);

struct EDTSecBeamBreak {  // 'edsB', 10 bytes
  uint8_t levels[9];
  uint8_t marker;
};
static_assert(sizeof(EDTSecBeamBreak) == 10);

struct EDTNoteheadMods2012 {  // 'E\x02cn', kVersionCurrent, 20 bytes
  int16_t noteID;
  int16_t sizePercent;
  int16_t hOffset;
  uint32_t character;   // byte 6: notehead character, 0 = standard
  uint16_t word10;
  uint8_t reserved12[8];
};
static_assert(sizeof(EDTNoteheadMods2012) == 20 && offsetof(EDTNoteheadMods2012, character) == 6);

struct EDTNoteheadMods2002 {  // 'E\x02cn', kVersion2002, 20 bytes
  int16_t noteID;
  int16_t sizePercent;
  int16_t hOffset;
  uint16_t character;   // 0xFF00 + n = character n of the notehead font
  uint8_t reserved8[12];
};
static_assert(sizeof(EDTNoteheadMods2002) == 20);

struct EDTAccidentalMods2012 {  // 'E\x02Ah', 20 bytes
  int16_t noteID;
  int16_t hOffset;
  uint8_t reserved4[2];
  int16_t word6;
  uint8_t reserved8[12];
};
static_assert(sizeof(EDTAccidentalMods2012) == 20);

struct EDTTieMods {  // 'E\x03Ts' / 'E\x03Te', 30 bytes
  int16_t noteID;
  uint8_t reserved2[6];
  uint16_t flags;   // byte 8
  uint8_t reserved10[20];
};
static_assert(sizeof(EDTTieMods) == 30 && offsetof(EDTTieMods, flags) == 8);
constexpr uint16_t kTieDirectionFrozen = 0x0800;
constexpr uint16_t kTieDirection = 0x0001;

struct EDTPerformanceData {  // 'edac', 10 bytes
  int16_t noteID;
  int16_t startChange;
  int16_t endChange;
  int16_t keyChange;
  int16_t velocityChange;
};
static_assert(sizeof(EDTPerformanceData) == 10);

struct EDTArticulationAssign {  // 'edIM', 12 bytes
  int16_t definition;
  int16_t hOffset;
  int16_t reserved4;
  int16_t vOffset;
  uint8_t reserved8[4];
};
static_assert(sizeof(EDTArticulationAssign) == 12);

struct EDTArticulationDefinition2012 {  // 'O\x04IX', 60 bytes
  uint32_t mainChar;
  int16_t font;
  int16_t size;
  uint8_t reserved8[2];
  uint16_t flags;       // byte 10
  uint32_t altChar;     // byte 12
  uint8_t reserved16[2];
  int16_t mainHOffset;  // byte 18
  int16_t mainVOffset;
  uint8_t reserved22[2];
  uint16_t word24;      // byte 24: the second flag word (kArticulationNoCharacterAbove ...)
  int16_t altSize;       // byte 26: size of the alternate character
  uint8_t reserved28[2];
  int16_t altHOffset;    // byte 30: offsets of the alternate character
  int16_t altVOffset;
  int16_t distanceAbove;  // byte 34: EVPU between the entry and the character placed above
  int16_t distanceBelow;  // byte 36: EVPU between the entry and the character placed below
  uint8_t reserved38[22];
};
static_assert(sizeof(EDTArticulationDefinition2012) == 60 && offsetof(EDTArticulationDefinition2012, mainHOffset) == 18);
static_assert(offsetof(EDTArticulationDefinition2012, altSize) == 26 &&
              offsetof(EDTArticulationDefinition2012, altHOffset) == 30 &&
              offsetof(EDTArticulationDefinition2012, distanceAbove) == 34 &&
              offsetof(EDTArticulationDefinition2012, distanceBelow) == 36);

// The older layout of the same definition ('O\x04IX' read with kVersion2010,
// 48 bytes, read only), in 16-bit words. Its fields are the 60-byte record's:
// the low 16 bits of the main and the alternate character (bytes 0 and 12),
// the font number's and the size's low bytes (bytes 4 and 6) as one word,
// the flag word (byte 10), the distances above and below (bytes 34 and 36)
// and the second flag word (byte 24). Every other byte reads as 0.
struct EDTArticulationDefinition2010 {
  uint16_t mainChar;       // low byte: the character
  uint16_t fontWord;       // byte 2: low byte the font number, high byte the size
  uint8_t reserved4[6];
  uint16_t flags;          // byte 10: kArticulationPlacementMask ...
  uint16_t altChar;        // byte 12: low byte: the alternate character
  uint8_t reserved14[4];
  int16_t distanceAbove;   // byte 18, EVPU
  uint8_t reserved20[2];
  uint16_t flags2;         // byte 22: kArticulationBetweenLines ...
  uint8_t reserved24[6];
  int16_t distanceBelow;   // byte 30, EVPU
  uint8_t reserved32[16];
};
static_assert(sizeof(EDTArticulationDefinition2010) == 48 && offsetof(EDTArticulationDefinition2010, flags) == 10 &&
              offsetof(EDTArticulationDefinition2010, distanceAbove) == 18 &&
              offsetof(EDTArticulationDefinition2010, flags2) == 22 &&
              offsetof(EDTArticulationDefinition2010, distanceBelow) == 30);
// Flag word (byte 10 of both layouts).
constexpr uint16_t kArticulationPlacementMask = 0x0007;  // 0 above when the stem is down, 1 above when up,
                                                         // 2 above, 3 below, 4-7 above
constexpr uint16_t kArticulationPlacementBelow = 3;
constexpr uint16_t kArticulationSkip = 0x0200;           // not placed by the tools (hosts from 2002)
constexpr uint16_t kArticulationOutsideStaff = 0x1000;   // kept outside the staff
constexpr uint16_t kArticulationAltAbove = 0x2000;       // the alternate character is used above
constexpr uint16_t kArticulationAltBelow = 0x4000;       // the alternate character is used below
// Second flag word (byte 22 of the 48-byte layout, 24 of the 60-byte one).
constexpr uint16_t kArticulationBetweenLines = 0x0001;   // placed between the staff lines
constexpr uint16_t kArticulationNoCharacterAbove = 0x0002;  // also: no main character (the note tools)
constexpr uint16_t kArticulationNoCharacterBelow = 0x0004;

struct EDTChordSuffix2012 {  // 'SOIV', 16 bytes
  uint32_t character;
  int16_t hOffset;
  int16_t vOffset;
  uint16_t font;
  uint16_t size;
  uint16_t flags;
  uint16_t reserved14;
};
static_assert(sizeof(EDTChordSuffix2012) == 16);

// Staff expression (note-attached), host structure.
struct EDTStaffExpression {
  int16_t definition;
  uint8_t reserved2[6];
  int16_t word8;  // tested for >= 0
  uint8_t reserved10[14];
};
static_assert(sizeof(EDTStaffExpression) == 24);

// ---- preferences -------------------------------------------------------------------------------
struct EDTLayerPrefs {  // 'pfLA', global item 0..3, 4 bytes
  uint16_t reserved0;
  uint16_t flags;  // kLayerStems...
};
static_assert(sizeof(EDTLayerPrefs) == 4);
constexpr uint16_t kLayerStemsFixed = 0x0800;
constexpr uint16_t kLayerStemsUp = 0x0400;
constexpr uint16_t kLayerStemsFixedWithOthers = 0x0100;

// The document's slur contour settings ('O\x0252', number 65534, 24 bytes):
// the inset and height of a slur over a short, a medium and a long span.
struct SlurContourPoint {
  int16_t span;    // EVPU
  int16_t inset;   // the host's inset unit
  int16_t height;  // EVPU
};
static_assert(sizeof(SlurContourPoint) == 6);
struct EDTSlurContourPrefs {
  SlurContourPoint shortSpan;
  SlurContourPoint mediumSpan;
  SlurContourPoint longSpan;
  uint8_t reserved18[6];
};
static_assert(sizeof(EDTSlurContourPrefs) == 24 && offsetof(EDTSlurContourPrefs, longSpan) == 12);
constexpr int kSlurContourNumber = 65534;

struct EDTGeneralPrefs {  // 'pfgp', item 0, 66 bytes
  uint8_t reserved0[30];
  int16_t measurementUnit;  // 1 EVPU, 2 inches, 3 cm, 4 points, 5 picas, 6 spaces
  uint8_t reserved32[34];
};
static_assert(sizeof(EDTGeneralPrefs) == 66);

// ---- clefs, staff styles, pages -----------------------------------------------------------------
struct EDTGfhold2004 {  // 'SDGF', detail staff, measure, 14 bytes
  int16_t clef;     // clef index, or 'otCE' list number with kFrameHolderClefList
  uint16_t flags;
  uint8_t reserved4[10];
};
static_assert(sizeof(EDTGfhold2004) == 14);
constexpr uint16_t kFrameHolderClefList = 0x0400;

struct EDTStaffStyleAssign {  // 'O\x02Sy', 28 bytes
  uint8_t reserved0[12];
  int16_t firstMeasure;  // byte 12
  uint8_t reserved14[6];
  int16_t lastMeasure;   // byte 20
  uint8_t reserved22[6];
};
static_assert(sizeof(EDTStaffStyleAssign) == 28 && offsetof(EDTStaffStyleAssign, lastMeasure) == 20);

struct EDTPageGraphic {  // 'O\x03pg', 36 bytes
  uint8_t reserved0[10];
  int16_t fileDescription;  // byte 10: its 'otFd'
  uint8_t reserved12[24];
};
static_assert(sizeof(EDTPageGraphic) == 36);

struct EDTFileDescription {  // 'otFd', 12 bytes
  uint8_t reserved0[4];
  int16_t pathText;  // byte 4: its 'otFp'
  uint8_t reserved6[6];
};
static_assert(sizeof(EDTFileDescription) == 12);

struct EDTPageText {  // 'O\x02pT', 24 bytes
  int16_t textBlock;
  uint8_t reserved2[22];
};
static_assert(sizeof(EDTPageText) == 24);

// ---- 'SOTX' text block: one block, two layouts --------------------------------------------------
struct EDTTextBlock {  // 48 bytes; raw text tag always 'txbl'
  int16_t rawText;
  uint16_t bounded;   // non-zero = fixed-size block
  uint8_t reserved4[44];
};
static_assert(sizeof(EDTTextBlock) == 48);

struct EDTTextBlock2004 {  // 26 bytes
  int16_t rawText;     // -1 on write: create a new raw text
  uint8_t reserved2[22];
  uint16_t rawTextKind;  // byte 24: last two characters of the raw-text tag ('bl')
};
static_assert(sizeof(EDTTextBlock2004) == 26 && offsetof(EDTTextBlock2004, rawTextKind) == 24);

// ---- 'pfdf' default fonts ------------------------------------------------------------------------
struct EDTDefaultFontPref {  // 'pfdf' item 8, 12 bytes: the default font of text blocks
  int16_t font;        // font number
  int16_t size;        // points
  uint16_t style;      // style bits
  uint8_t reserved6[6];
};
static_assert(sizeof(EDTDefaultFontPref) == 12);

// ---- 'SOFN' font name --------------------------------------------------------------------------
struct EDTFontName {  // 1036 bytes; key other: font number, 0
  int16_t value;          // the font's own value, the number after the name in ^font(name,n)
  uint8_t reserved2[10];
  WCHAR name[512];        // byte 12: UTF-16, NUL-terminated
};
static_assert(sizeof(EDTFontName) == 1036 && offsetof(EDTFontName, name) == 12);

// ---- marking categories ---------------------------------------------------------------------------
struct EDTMarkingCategory2012 {  // 'SOMC', 296 bytes; key other: category index, 0
  int16_t number;         // the category's number
  WCHAR name[138];        // byte 2: UTF-16, NUL-terminated
  // Bytes 278..289: the layout a definition made in the category takes
  // (its 'SODT' byte in brackets).
  int16_t layout14;       // [14]
  int16_t layout12;       // [12]
  uint8_t reserved282[2];
  int16_t placement;      // [24] placement mode
  int16_t entryOffset;    // [32]
  int16_t baselineOffset; // [30]
  uint8_t reserved290[6];
};
static_assert(sizeof(EDTMarkingCategory2012) == 296 && offsetof(EDTMarkingCategory2012, layout14) == 278 &&
              offsetof(EDTMarkingCategory2012, placement) == 284 &&
              offsetof(EDTMarkingCategory2012, baselineOffset) == 288);

struct EDTCategorySettings {  // 'O\x03MC', 36 bytes; key other: category number, 0
  uint8_t reserved0[32];
  uint8_t flags32;        // byte 32: kCategoryNew on a category a plug-in made
  uint8_t reserved33[3];
};
static_assert(sizeof(EDTCategorySettings) == 36 && offsetof(EDTCategorySettings, flags32) == 32);
constexpr uint8_t kCategoryNew = 0x80;

struct EDTCategoryName {  // 'otmn', 12 bytes; key other: category number, 0
  WCHAR name[6];          // up to 6 characters, the rest zero
};
static_assert(sizeof(EDTCategoryName) == 12);

// ---- 'O\x03hp' Human Playback settings ---------------------------------------------------------
struct EDTHumanPlayback {  // 36 bytes; key other: 1, 0
  uint16_t flags;         // kHumanPlaybackForTrills: applies to trills and tremolos
  uint8_t reserved2[10];
  int16_t switchedOff;    // byte 12: 1 = Human Playback is off
  uint8_t reserved14[22];
};
static_assert(sizeof(EDTHumanPlayback) == 36 && offsetof(EDTHumanPlayback, switchedOff) == 12);
constexpr uint16_t kHumanPlaybackForTrills = 0x8000;

// ---- smart shapes ------------------------------------------------------------------------------
// A point of the music a smart shape ends at: EDU from the measure's start,
// or the entry's number when the shape is attached to entries.
struct SSENDPT {
  int16_t staff;
  int16_t measure;
  int32_t position;
  int32_t GetEntryNum() const { return position; }
};
static_assert(sizeof(SSENDPT) == 8);
// Adjustment of an end point.
struct SSENDPTADJ {
  int16_t hOffset;   // first word
  int16_t vOffset;   // EVPU, up is positive
  uint16_t context;  // how the end connects (0x400D / 0x400C once set by alignment)
};
static_assert(sizeof(SSENDPTADJ) == 6);
// An offset of a control point: inset along the shape and height across it.
struct ETOFFSET {
  int16_t inset;
  int16_t height;  // a hairpin's opening width
};
static_assert(sizeof(ETOFFSET) == 4);
// Adjustment of a shape's control points.
struct SSCTLPTADJ {
  ETOFFSET first;
  ETOFFSET second;
  uint16_t flags;
};
static_assert(sizeof(SSCTLPTADJ) == 10);
// One end of a smart shape.
struct SSTERMSEG {
  SSENDPT endPoint;
  SSENDPTADJ endPointAdj;
  SSCTLPTADJ controlPoint;
  SSENDPTADJ breakAdj;  // second end-point adjustment, the host's
};
static_assert(sizeof(SSTERMSEG) == 30);
static_assert(offsetof(SSTERMSEG, endPointAdj) == 8 && offsetof(SSTERMSEG, controlPoint) == 14 &&
              offsetof(SSTERMSEG, breakAdj) == 24);

struct EDTSmartShapeNative {  // 'O\x08Sx', 92 bytes; key other: shape number, 0
  int16_t type;          // kShapeSlurBelow ... kShapeCustomLine
  uint16_t flags;        // byte 2: kShapeNotHorizontal
  uint16_t flags2;       // byte 4: kShapeEntryAttached
  SSTERMSEG start;       // byte 6
  SSTERMSEG end;         // byte 36
  SSCTLPTADJ shapeControl;  // byte 66: control point of the whole shape
  int16_t startNoteID;   // byte 76: the note of the start entry it is drawn to; 0 none (the entry)
  int16_t endNoteID;     // byte 78: the note a glissando ends on; 0 none (the entry)
  int16_t word80;
  int16_t word82;
  uint8_t reserved84[8];
};
static_assert(sizeof(EDTSmartShapeNative) == 92);
static_assert(offsetof(EDTSmartShapeNative, start) == 6 && offsetof(EDTSmartShapeNative, end) == 36 &&
              offsetof(EDTSmartShapeNative, shapeControl) == 66 && offsetof(EDTSmartShapeNative, endNoteID) == 78);
static_assert(offsetof(EDTSmartShapeNative, start) + offsetof(SSTERMSEG, endPointAdj) + offsetof(SSENDPTADJ, vOffset) ==
                  16 &&
              offsetof(EDTSmartShapeNative, start) + offsetof(SSTERMSEG, controlPoint) + offsetof(SSCTLPTADJ, first) +
                      offsetof(ETOFFSET, height) ==
                  22 &&
              offsetof(EDTSmartShapeNative, shapeControl) + offsetof(SSCTLPTADJ, first) + offsetof(ETOFFSET, height) ==
                  68);
// Shape types (byte 0).
constexpr int16_t kShapeSlurBelow = 0;     // slur with a fixed direction, below the notes
constexpr int16_t kShapeSlurAbove = 1;     // slur with a fixed direction, above the notes
constexpr int16_t kShapeDecrescendo = 2;   // hairpin closing
constexpr int16_t kShapeCrescendo = 3;     // hairpin opening
constexpr int16_t kShapeSlurBelowAlt = 8;  // further slur types of the slur tools; 8 counts as below
constexpr int16_t kShapeSlurAboveAlt = 9;
constexpr int16_t kShapeSlur = 15;         // slur whose direction follows the notes
constexpr int16_t kShapeSlurFollowing = 16;  // the other slur type following the notes
constexpr int16_t kShapeGlissando = 25;
constexpr int16_t kShapeGlissandoLine = 26;  // a glissando, and a line for alignment
constexpr int16_t kShapeCustomLine = 29;
// First flag word: set = the shape does not keep horizontal over a system break.
constexpr uint16_t kShapeNotHorizontal = 0x0001;
// Second flag word: the ends are entries, not measure positions.
constexpr uint16_t kShapeEntryAttached = 0x4000;
constexpr uint16_t kShapeSlurToolMark = 0x2000;  // set with kShapeEntryAttached by the slur tools
constexpr uint16_t kShapeEngraverMask = 0x0030;  // the engraver-slur code
constexpr uint16_t kShapeEngraverSlur = 0x0020;  // ... that draws the slur in the host's engraver style

struct EDTSmartShapeMeasMarkNative {  // 'otMx', 12 bytes; key other: measure, inci
  int16_t shape;
  int16_t centerShape;  // 0 = none
  uint8_t reserved4[8];
};
static_assert(sizeof(EDTSmartShapeMeasMarkNative) == 12);

struct EDTCenterShape {  // 'D\x03Cx', 30 bytes; key detail: shape, center-shape number
  uint8_t bytes[30];
};
static_assert(sizeof(EDTCenterShape) == 30);

struct EDTSmartShapeEntMarkNative {  // 'edEx', 12 bytes as the tools create it; key entry detail: entry, inci
  int16_t shape;
  int16_t centerShape;
  uint8_t reserved4[8];
};
static_assert(sizeof(EDTSmartShapeEntMarkNative) == 12);

// ---- lyrics, chords, measure texts, other entry details -------------------------------------------
struct EDTLyricAssign {  // 'SdvE', 'SdsE', 'SdcH', 20 bytes; key entry detail
  int16_t lyric;      // verse / section / chorus number: its raw text
  int16_t syllable;   // 1-based
  int16_t hOffset;    // horizontal offset, EVPU
  int16_t vOffset;    // vertical offset, EVPU
  int16_t extension;  // word-extension length, EVPU
  uint8_t reserved10[10];
};
static_assert(sizeof(EDTLyricAssign) == 20 && offsetof(EDTLyricAssign, hOffset) == 4 &&
              offsetof(EDTLyricAssign, extension) == 8);

struct EDTLyricDetail {  // 'dtLE', 10 bytes; key detail: 0, entry number, 0
  uint8_t reserved0[8];
  uint8_t justification;  // byte 8: 0 not set, 1..3
  uint8_t alignment;      // byte 9: 0 not set, 1 centred, 2 left
};
static_assert(sizeof(EDTLyricDetail) == 10 && offsetof(EDTLyricDetail, alignment) == 9);
constexpr uint8_t kLyricAlignCentred = 1;
constexpr uint8_t kLyricAlignLeft = 2;

struct EDTLyricEntryDetail {  // 'edLE', 10 bytes; key entry detail: entry, assignment index
  uint8_t reserved0[8];
  uint16_t layout;  // byte 8: justification in bits 0-1, alignment in bits 8-9
};
static_assert(sizeof(EDTLyricEntryDetail) == 10 && offsetof(EDTLyricEntryDetail, layout) == 8);
constexpr uint16_t kLyricLayoutJustification = 0x0003;
constexpr uint16_t kLyricLayoutAlignment = 0x0300;

// One group of the lyric options: alignment and justification (1..3) and
// flags, whose bit kLyricGroupOn switches the group on.
struct EDTLyricOptionGroup {
  int16_t alignment;
  int16_t justification;
  uint16_t flags;
};
constexpr uint16_t kLyricGroupOn = 0x8000;

struct EDTLyricOptions {  // 'O\x0287', 24 bytes; key other: -2, 0
  int16_t alignment;       // the defaults
  int16_t justification;
  uint8_t reserved4[2];
  EDTLyricOptionGroup wordExtension;  // byte 6
  EDTLyricOptionGroup firstSyllable;  // byte 12
  EDTLyricOptionGroup systemStart;    // byte 18
};
static_assert(sizeof(EDTLyricOptions) == 24 && offsetof(EDTLyricOptions, wordExtension) == 6 &&
              offsetof(EDTLyricOptions, firstSyllable) == 12 && offsetof(EDTLyricOptions, systemStart) == 18);

struct EDTLyricBaseline {  // 'dtbv' ..., 10 bytes; key detail: system, staff, lyric number - 1
  int32_t baseline;  // EVPU, 0 at the staff's top line, -96 at its fifth
  int16_t lyric;     // lyric number
  int16_t reserved6;
  int16_t reserved8;
};
static_assert(sizeof(EDTLyricBaseline) == 10 && offsetof(EDTLyricBaseline, lyric) == 4);

struct EDTTieContours {  // 'pfTC', 60 bytes; key global: 0
  // Contour c (0..3) starts at byte 14 x c; its 16-bit values at its bytes
  // 2, 4, 8 and 10 shape a tie.
  uint8_t bytes[60];
};
static_assert(sizeof(EDTTieContours) == 60);

struct EDTTiePlacements {  // 'pfTp', 48 bytes; key global: 0
  int16_t placements[6][4];
};
static_assert(sizeof(EDTTiePlacements) == 48);

struct EDTChord {  // 'SDCh', 30 bytes; key detail: staff, measure, inci
  uint16_t root;       // bits 0-4 scale degree, bits 8-11 alteration; 0x0040 root shown, 0x2000 suffix shown
  uint16_t bass;       // bits 0-4, 8-11; 0x0040 shown
  uint16_t suffix;
  uint8_t reserved6[2];
  int16_t vPos;        // byte 8, EVPU
  uint8_t reserved10[20];
};
static_assert(sizeof(EDTChord) == 30);

struct EDTEntryChord {  // 'E\x02Ch', 20 bytes; key entry detail: entry, inci
  uint16_t root;       // as EDTChord
  uint16_t bass;
  uint16_t suffix;
  uint8_t reserved6[2];
  int16_t vPos;        // byte 8, EVPU
  uint8_t reserved10[10];
};
static_assert(sizeof(EDTEntryChord) == 20 && offsetof(EDTEntryChord, vPos) == 8);
// Chord words: bits 0-4 the scale degree, bits 8-11 the alteration (4-bit
// two's complement), and these flags.
constexpr uint16_t kChordDegreeMask = 0x001F;
constexpr uint16_t kChordAlterationMask = 0x0F00;
constexpr uint16_t kChordRootShown = 0x0040;   // also: the bass shown, in the bass word
constexpr uint16_t kChordSuffixShown = 0x2000;
// Chord suffix element flags (EDTChordSuffix2012::flags).
constexpr uint16_t kSuffixSharp = 0x0040;
constexpr uint16_t kSuffixFlat = 0x0080;

struct EDTChordSuffixCompanion {  // 'onIK', 34 bytes; the host's own, copied as it is
  uint8_t bytes[34];
};
static_assert(sizeof(EDTChordSuffixCompanion) == 34);

struct EDTChordPrefs {  // 'pfcp', global item 0, 11 bytes
  uint8_t reserved0;
  uint16_t respell;  // byte 1: non-zero = chords are respelled as the key shows them
  uint8_t reserved3[8];
};
static_assert(sizeof(EDTChordPrefs) == 11 && offsetof(EDTChordPrefs, respell) == 1);

struct EDTMeasureTextBlock {  // 'dtmt', 10 bytes; key detail: staff, measure, inci
  int16_t textBlock;
  int16_t hOffset;
  int16_t vOffset;
  uint8_t reserved6[4];
};
static_assert(sizeof(EDTMeasureTextBlock) == 10);

struct EDTBaseline {  // 'dtXA' / 'dtXB', 10 bytes
  int32_t offset;
  uint8_t reserved4[6];
};
static_assert(sizeof(EDTBaseline) == 10);

struct EDTMeasureLock {  // 'otFM', 12 bytes; key other: first measure of the group, 0
  int16_t endMeasure;  // exclusive
  uint8_t reserved2[10];
};
static_assert(sizeof(EDTMeasureLock) == 12);

struct EDTEntrySize {  // 'edAS', 10 bytes
  int16_t reserved0;
  int16_t sizePercent;
  uint8_t reserved4[6];
};
static_assert(sizeof(EDTEntrySize) == 10);

// The two stem records of an entry ('edSU' for the up stem, 'edsl' for the
// down stem, 10 bytes, inci 0). Their first word is free for the program's
// own use (its custom flag); the other bytes are Finale's and kept.
struct EDTStemCustom {
  uint16_t customFlag;
  uint8_t reserved2[8];
};
static_assert(sizeof(EDTStemCustom) == 10);

// Stem lengths of an entry ('edSt', 12 bytes, inci 0): the adjustment of the
// up stem and of the down stem, EVPU.
struct EDTStemLengths {
  int16_t upAdjust;
  int16_t downAdjust;
  uint8_t reserved4[8];
};
static_assert(sizeof(EDTStemLengths) == 12);

// Beam alterations of an entry ('edBL' below, 'edBH' above; 10 bytes). Inci 0
// carries the vertical adjustment of the beam in its second word; inci 1
// carries the beam style (as 'ot41' gives it) and -1.
struct EDTBeamAlteration {
  int16_t word0;
  int16_t word2;
  uint8_t reserved4[6];
};
static_assert(sizeof(EDTBeamAlteration) == 10);

// Beam extension of an entry ('edDE' for the down stem, 'edUE' for the up
// stem; 10 bytes, inci 0): how far the beams reach left and right (EVPU) and
// which beams are drawn (2048 plus a bit 512 >> k for beam k + 1).
struct EDTBeamExtension {
  int16_t leftOffset;
  int16_t rightOffset;
  uint8_t reserved4[4];
  uint16_t beams;
};
static_assert(sizeof(EDTBeamExtension) == 10 && offsetof(EDTBeamExtension, beams) == 8);

struct EDTCrossStaffDetail {  // 'edCD', 10 bytes; one per note
  int16_t noteID;
  int16_t staff;  // destination staff
  uint8_t reserved4[6];
};
static_assert(sizeof(EDTCrossStaffDetail) == 10);

struct EDTBeamAdjustment {  // 'E\x02BL' (cross-staff down) / 'E\x02BH' (up), 20 bytes; under a beam's first entry
  int16_t reserved0;
  int16_t verticalAdjustment;  // byte 2: EVPU
  uint8_t reserved4[6];
  int16_t kind;                // byte 10: 2 for a cross-staff beam
  int16_t adjusted;            // byte 12: -1 when an adjustment is given
  uint8_t reserved14[6];
};
static_assert(sizeof(EDTBeamAdjustment) == 20 && offsetof(EDTBeamAdjustment, kind) == 10 &&
              offsetof(EDTBeamAdjustment, adjusted) == 12);

// ---- Multimeasure rests, measure-number regions, backward repeats ------------------
struct EDTMultimeasureRest {  // 'O\x02XI', 24 bytes; key other: first measure of the rest, 0
  int16_t width;        // EVPU
  int16_t endMeasure;   // the first measure after the rest
  uint8_t reserved4[20];
};
static_assert(sizeof(EDTMultimeasureRest) == 24);

struct EDTMeasureNumberRegion {  // 'SOMN', 88 bytes; key other: region number, 0
  uint8_t reserved0[6];
  int16_t startMeasure;  // byte 6
  int16_t endMeasure;    // byte 8
  int16_t word10;        // byte 10
  uint8_t reserved12[4];
  int16_t startNumber;   // byte 16: the number the region gives its first measure
  uint8_t reserved18[64];
  uint16_t flags;        // byte 82
  int16_t word84;        // byte 84
  uint8_t reserved86[2];
};
static_assert(sizeof(EDTMeasureNumberRegion) == 88 && offsetof(EDTMeasureNumberRegion, startNumber) == 16 &&
              offsetof(EDTMeasureNumberRegion, flags) == 82 && offsetof(EDTMeasureNumberRegion, word84) == 84);

struct EDTBackwardRepeat {  // 'O\x02BR', 24 bytes; key other: measure, 0
  uint8_t reserved0[24];
};
static_assert(sizeof(EDTBackwardRepeat) == 24);

#pragma pack(pop)
