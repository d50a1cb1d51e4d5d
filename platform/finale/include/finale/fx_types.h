// Finale's plug-in interface: basic types, tags, record keys and regions.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// A record kind, four characters, most significant byte first ('SOMS').
typedef uint32_t EXTAG;
// Interface version word passed as the last argument of every host call; it
// selects the record layout (see kVersion... below).
typedef uint32_t EVERSION;
// A host answer: non-zero = success.
typedef int16_t FXBOOL;

constexpr EXTAG MakeExtag(char a, char b, char c, char d) {
  return (static_cast<EXTAG>(static_cast<uint8_t>(a)) << 24) |
         (static_cast<EXTAG>(static_cast<uint8_t>(b)) << 16) |
         (static_cast<EXTAG>(static_cast<uint8_t>(c)) << 8) |
         static_cast<EXTAG>(static_cast<uint8_t>(d));
}

// ---- Interface version words -------------------------------------------------
constexpr EVERSION kVersionCurrent = 0x19000000;     // current layouts
constexpr EVERSION kVersion2000 = 0x05000000;        // 24-byte 'SOMS', 66-byte 'SOIS'
constexpr EVERSION kVersion2002 = 0x07000000;        // 2002 notehead layout of 'E\x02cn'
constexpr EVERSION kVersionOldRecords = 0x08000000;  // oldest 'SODT' layout
constexpr EVERSION kVersion2004 = 0x09000000;        // 8-bit text block write; FX_OpenDocument with an 8-bit path
constexpr EVERSION kVersion2005 = 0x0A000000;        // 26-byte 'SOMS'
constexpr EVERSION kVersion2009 = 0x0E000000;        // 'SODY' 2009 writes; 2004 'SODT'
constexpr EVERSION kVersion2010 = 0x0F000000;        // 48-byte 'O\x04IX'

// ---- Tags ----------------------------------------------------------------------
// Measures, staves, systems, pages, staff lists.
constexpr EXTAG kTagMeasureSpec = MakeExtag('S', 'O', 'M', 'S');
constexpr EXTAG kTagStaffSpecAt = MakeExtag('S', 'O', 'S', 'C');  // staff spec in effect at a point
constexpr EXTAG kTagStaffSpec = MakeExtag('S', 'O', 'I', 'S');
constexpr EXTAG kTagStaffSystemSpec = MakeExtag('S', 'O', 'S', 'S');
constexpr EXTAG kTagPageSpec = MakeExtag('S', 'O', 'P', 'S');
constexpr EXTAG kTagInstrumentUsed = MakeExtag('S', 'O', 'I', 'u');
constexpr EXTAG kTagGroupSpec = MakeExtag('S', 'D', 'N', 'G');
constexpr EXTAG kTagFrameHolder = MakeExtag('S', 'D', 'G', 'F');
constexpr EXTAG kTagMeasureLock = MakeExtag('o', 't', 'F', 'M');
constexpr EXTAG kTagMultimeasureRest = MakeExtag('O', '\x02', 'X', 'I');
constexpr EXTAG kTagMeasureNumberRegion = MakeExtag('S', 'O', 'M', 'N');
constexpr EXTAG kTagBackwardRepeat = MakeExtag('O', '\x02', 'B', 'R');
// Expressions.
constexpr EXTAG kTagScoreExpression = MakeExtag('S', 'O', 'D', 'Y');
constexpr EXTAG kTagScoreExpressionOther = MakeExtag('o', 't', 'D', 'Y');  // same records as 'SODY'
constexpr EXTAG kTagTextExpressionDef = MakeExtag('S', 'O', 'D', 'T');
constexpr EXTAG kTagEnclosure = MakeExtag('o', 't', 'D', 'e');
constexpr EXTAG kTagArticulationShortcut = MakeExtag('o', 't', '&', 'a');
constexpr EXTAG kTagExpressionShortcut = MakeExtag('o', 't', '&', 'd');
constexpr EXTAG kTagExprStaffListScore = MakeExtag('o', 't', 'D', 'C');
constexpr EXTAG kTagExprStaffListParts = MakeExtag('o', 't', 'd', 'c');
constexpr EXTAG kTagExprStaffListScoreIO = MakeExtag('o', 't', 'I', 'O');
constexpr EXTAG kTagExprStaffListPartsIO = MakeExtag('o', 't', 'i', 'o');
constexpr EXTAG kTagExpressionOrder = MakeExtag('o', 't', 'M', 'L');
constexpr EXTAG kTagInstrumentTexts = MakeExtag('o', 't', 'o', 'c');
constexpr EXTAG kTagMarkingCategory = MakeExtag('S', 'O', 'M', 'C');
constexpr EXTAG kTagCategorySettings = MakeExtag('O', '\x03', 'M', 'C');
constexpr EXTAG kTagCategoryName = MakeExtag('o', 't', 'm', 'n');
constexpr EXTAG kTagHumanPlayback = MakeExtag('O', '\x03', 'h', 'p');
constexpr EXTAG kTagMeasureTextBlock = MakeExtag('d', 't', 'm', 't');
// Entries and their details.
constexpr EXTAG kTagEntry = MakeExtag('e', 't', 'e', 'E');
constexpr EXTAG kTagTuplet = MakeExtag('E', '\x03', 'T', 'P');
constexpr EXTAG kTagSecBeamBreak = MakeExtag('e', 'd', 's', 'B');
constexpr EXTAG kTagNoteheadMods = MakeExtag('E', '\x02', 'c', 'n');
constexpr EXTAG kTagAccidentalMods = MakeExtag('E', '\x02', 'A', 'h');
constexpr EXTAG kTagTieStart = MakeExtag('E', '\x03', 'T', 's');
constexpr EXTAG kTagTieEnd = MakeExtag('E', '\x03', 'T', 'e');
constexpr EXTAG kTagPerformanceData = MakeExtag('e', 'd', 'a', 'c');
constexpr EXTAG kTagArticulationAssign = MakeExtag('e', 'd', 'I', 'M');
constexpr EXTAG kTagArticulationDef = MakeExtag('O', '\x04', 'I', 'X');
constexpr EXTAG kTagChordSuffix = MakeExtag('S', 'O', 'I', 'V');
constexpr EXTAG kTagSmartShape = MakeExtag('O', '\x08', 'S', 'x');
constexpr EXTAG kTagSmartShapeMeasMark = MakeExtag('o', 't', 'M', 'x');
constexpr EXTAG kTagCenterShape = MakeExtag('D', '\x03', 'C', 'x');
constexpr EXTAG kTagSmartShapeEntMark = MakeExtag('e', 'd', 'E', 'x');
constexpr EXTAG kTagEntrySize = MakeExtag('e', 'd', 'A', 'S');
constexpr EXTAG kTagCrossStaffDetail = MakeExtag('e', 'd', 'C', 'D');
constexpr EXTAG kTagBeamAdjustDown = MakeExtag('E', '\x02', 'B', 'L');
constexpr EXTAG kTagBeamAdjustUp = MakeExtag('E', '\x02', 'B', 'H');
constexpr EXTAG kTagStemUpCustom = MakeExtag('e', 'd', 'S', 'U');
constexpr EXTAG kTagStemDownCustom = MakeExtag('e', 'd', 's', 'l');
constexpr EXTAG kTagStemAlteration = MakeExtag('e', 'd', 'S', 'T');
constexpr EXTAG kTagStemLengths = MakeExtag('e', 'd', 'S', 't');
constexpr EXTAG kTagBeamAlterationUp = MakeExtag('e', 'd', 'B', 'H');
constexpr EXTAG kTagBeamAlterationDown = MakeExtag('e', 'd', 'B', 'L');
constexpr EXTAG kTagBeamExtensionDown = MakeExtag('e', 'd', 'D', 'E');
constexpr EXTAG kTagBeamExtensionUp = MakeExtag('e', 'd', 'U', 'E');
constexpr EXTAG kTagVerseAssign = MakeExtag('S', 'd', 'v', 'E');
constexpr EXTAG kTagSectionAssign = MakeExtag('S', 'd', 's', 'E');
constexpr EXTAG kTagChorusAssign = MakeExtag('S', 'd', 'c', 'H');
constexpr EXTAG kTagLyricDetail = MakeExtag('d', 't', 'L', 'E');
constexpr EXTAG kTagLyricEntryDetail = MakeExtag('e', 'd', 'L', 'E');
constexpr EXTAG kTagLyricOptions = MakeExtag('O', '\x02', '8', '7');  // number -2
// Lyric baselines by kind: hosts from 2007, 2006; before 2006 the base to which
// the lyric number is added.
constexpr EXTAG kTagVerseBaseline = MakeExtag('d', 't', 'b', 'v');
constexpr EXTAG kTagChorusBaseline = MakeExtag('d', 't', 'b', 'c');
constexpr EXTAG kTagSectionBaseline = MakeExtag('d', 't', 'b', 's');
constexpr EXTAG kTagVerseBaseline2006 = MakeExtag('d', 't', 'B', 'v');
constexpr EXTAG kTagChorusBaseline2006 = MakeExtag('d', 't', 'B', 'c');
constexpr EXTAG kTagSectionBaseline2006 = MakeExtag('d', 't', 'B', 's');
constexpr EXTAG kTagVerseBaselineOld = 0x64748000;
constexpr EXTAG kTagChorusBaselineOld = 0x64749000;
constexpr EXTAG kTagSectionBaselineOld = 0x6474A000;
constexpr EXTAG kTagChord = MakeExtag('S', 'D', 'C', 'h');
constexpr EXTAG kTagEntryChord = MakeExtag('E', '\x02', 'C', 'h');        // chords kept per entry (hosts before 2010)
constexpr EXTAG kTagChordSuffixCompanion = MakeExtag('o', 'n', 'I', 'K');  // key other: suffix number, 0
constexpr EXTAG kTagBaselineAbove = MakeExtag('d', 't', 'X', 'A');
constexpr EXTAG kTagBaselineBelow = MakeExtag('d', 't', 'X', 'B');
// Clefs, staff styles, pages, texts.
constexpr EXTAG kTagClefList = MakeExtag('o', 't', 'C', 'E');
constexpr EXTAG kTagStaffStyleAssign = MakeExtag('O', '\x02', 'S', 'y');
constexpr EXTAG kTagPageGraphic = MakeExtag('O', '\x03', 'p', 'g');
constexpr EXTAG kTagFileDescription = MakeExtag('o', 't', 'F', 'd');
constexpr EXTAG kTagFilePath = MakeExtag('o', 't', 'F', 'p');
constexpr EXTAG kTagPageText = MakeExtag('O', '\x02', 'p', 'T');
constexpr EXTAG kTagTextBlock = MakeExtag('S', 'O', 'T', 'X');
constexpr EXTAG kTagBeatChart = MakeExtag('o', 't', 'B', 'C');
constexpr EXTAG kTagIndividualPosition = MakeExtag('o', 't', 'D', 'I');
constexpr EXTAG kTagAccidentalSettings = MakeExtag('o', 't', '5', '9');  // number -2
constexpr EXTAG kTagMusicCharacters = MakeExtag('p', 'f', 'm', 'c');     // global, item 0
constexpr EXTAG kTagFontName = MakeExtag('S', 'O', 'F', 'N');
constexpr EXTAG kTagRawTextBlock = MakeExtag('t', 'x', 'b', 'l');
constexpr EXTAG kTagRawTextExpression = MakeExtag('t', 'x', 'x', 'p');
constexpr EXTAG kTagRawTextVerse = MakeExtag('t', 'x', 'v', 'e');
constexpr EXTAG kTagRawTextChorus = MakeExtag('t', 'x', 'c', 'h');
constexpr EXTAG kTagRawTextSection = MakeExtag('t', 'x', 's', 'e');
constexpr EXTAG kTagRawTextSS = MakeExtag('t', 'x', 's', 's');  // a kind the character-set conversion converts
constexpr EXTAG kTagShowTransposed = MakeExtag('o', 't', '1', '2');
constexpr EXTAG kTagBeamDefaults = MakeExtag('o', 't', '4', '1');  // number -2: first word the beam style
constexpr EXTAG kTagSlurContour = MakeExtag('O', '\x02', '5', '2');        // number 65534
// Preferences (global key).
constexpr EXTAG kTagLayerPrefs = MakeExtag('p', 'f', 'L', 'A');
constexpr EXTAG kTagGeneralPrefs = MakeExtag('p', 'f', 'g', 'p');
constexpr EXTAG kTagDefaultFonts = MakeExtag('p', 'f', 'd', 'f');
constexpr EXTAG kTagChordPrefs = MakeExtag('p', 'f', 'c', 'p');
constexpr EXTAG kTagTieContours = MakeExtag('p', 'f', 'T', 'C');
constexpr EXTAG kTagTiePlacements = MakeExtag('p', 'f', 'T', 'p');

// Raw texts are the tags whose first two characters are "tx".
constexpr bool IsRawTextTag(EXTAG tag) { return (tag >> 16) == ((EXTAG{'t'} << 8) | EXTAG{'x'}); }

// ---- Record keys -----------------------------------------------------------------
// The key of a record, one of six shapes chosen by the tag:
//   entry record  'eteE'                                    -> entry
//   staff spec in effect 'SOSC'                             -> staffSpecAt
//   global       'pf..'                                     -> global
//   entry detail 'ed..', 'E\x02..', 'E\x03..', 'Sd..'      -> entryDetail
//   detail       'SD..', 'dt..', 'D\x03..'                  -> detail
//   other        every other tag                            -> other
// cmper values are read unsigned (0xFFFF = 65535), incis signed (0xFFFF = -1).
// On create, cmper 0xFFFF asks for a new number and inci -1 for a new inci.
struct EDataID {
  union {
    struct {
      uint16_t cmper;
      int16_t inci;
    } other;
    struct {
      uint16_t cmper1;
      uint16_t cmper2;
      int16_t inci;
    } detail;
    struct {
      int32_t entryNumber;
      int16_t inci;
    } entryDetail;
    struct {
      uint16_t item;
    } global;
    struct {
      int16_t staff;
      int16_t measure;
      int32_t position;  // EDU
    } staffSpecAt;
    struct {
      int32_t entryNumber;
    } entry;
    uint8_t bytes[8];
  };
};
static_assert(sizeof(EDataID) == 8);

constexpr uint16_t kNewCmper = 0xFFFF;  // create: give me a new number
constexpr int16_t kNewInci = -1;        // create: append after the last inci

#pragma pack(push, 1)
// ---- Regions ---------------------------------------------------------------------
// A point in the music.
struct EMUSICPOINT {
  uint16_t staffList;  // 0 = the global staff list
  int16_t slot;        // 1-based staff slot; <= 0 unset
  int16_t measure;     // 0 in a region's start = nothing selected
  int32_t position;    // EDU from the start of the measure
};
static_assert(sizeof(EMUSICPOINT) == 10);

// A region of the music, always copied whole.
struct EREGION {
  EMUSICPOINT start;
  EMUSICPOINT end;  // end.position kEndOfMeasure = to the end of the measure
};
static_assert(sizeof(EREGION) == 20);
static_assert(offsetof(EREGION, start) + offsetof(EMUSICPOINT, measure) == 4);
static_assert(offsetof(EREGION, end) + offsetof(EMUSICPOINT, measure) == 14);
#pragma pack(pop)

constexpr int32_t kEndOfMeasure = 2147483647;

// Durations: EDU, 1024 per quarter note.
constexpr int32_t kEduPerQuarter = 1024;
constexpr int32_t kEduPerWhole = 4096;
