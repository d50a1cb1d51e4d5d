// Finale's plug-in interface: the host's FX_ functions and the plug-in's seven
// exports. Finale exports its functions from its main module under these
// names; a plug-in resolves each by name (GetProcAddress on the main module).
// Every host call ends with an interface version word (kVersionCurrent unless
// a layout says otherwise).
#pragma once

#include "finale/fx_entries.h"
#include "finale/fx_records.h"
#include "finale/fx_types.h"

// Naturally aligned host structures (no packing needed).

// The record Finale hands to FinaleExtensionEnumerate_UTF16 for each menu item.
struct FinaleItemRecord {
  WCHAR menuText[64];     // byte 0: full menu text, at most 63 units + NUL
  uint8_t reserved128[128];
  WCHAR shortText[64];    // byte 256
  uint8_t reserved384[128];
  WCHAR promptText[64];   // byte 512
  uint8_t reserved640[128];
  uint16_t hostFlag;      // byte 768
  uint16_t word770;
  uint16_t word772;
  uint16_t word774;
  uint16_t word776;
};
static_assert(sizeof(FinaleItemRecord) == 778);
static_assert(offsetof(FinaleItemRecord, shortText) == 256 && offsetof(FinaleItemRecord, promptText) == 512 &&
              offsetof(FinaleItemRecord, hostFlag) == 768 && offsetof(FinaleItemRecord, word776) == 776);

// Information about the current document window.
struct EXDocWindow25 {
  uint8_t reserved0[520];
  HWND window;          // byte 520: the document window
  uint8_t reserved528[4];
  int16_t pageView;     // byte 532: non-zero = page view
  uint8_t reserved534[2];
  int16_t currentPage;  // byte 536
  uint8_t reserved538[6];
};
static_assert(offsetof(EXDocWindow25, window) == 520 && offsetof(EXDocWindow25, pageView) == 532 &&
              offsetof(EXDocWindow25, currentPage) == 536);
static_assert(sizeof(EXDocWindow25) == 544);

// File specifications for FX_OpenDocument.
struct FinPathSpec25 {  // UTF-16 path, zero-filled
  WCHAR path[260];
};
struct FinPathSpec {  // 8-bit path (with kVersion2004)
  char path[260];
};
static_assert(sizeof(FinPathSpec25) == 520 && sizeof(FinPathSpec) == 260);

// A text style as the caret-command parser fills it.
struct ETextStyle {
  int16_t font;
  int16_t size;
  uint16_t effects;  // kFontStyle... bits
  uint8_t reserved6[10];
};
static_assert(sizeof(ETextStyle) == 16);

struct EEnigmaFont {
  int16_t font;
  int16_t size;
  uint16_t effects;
};
static_assert(sizeof(EEnigmaFont) == 6);

constexpr uint16_t kFontStyleBold = 0x01;
constexpr uint16_t kFontStyleItalic = 0x02;
constexpr uint16_t kFontStyleUnderline = 0x04;
constexpr uint16_t kFontStyleStrikeout = 0x20;
constexpr uint16_t kFontStyleAbsolute = 0x40;

// Alert flags and answers of FX_AlertMessage(_UTF16).
constexpr uint32_t kAlertExclamationOk = 0x30;
constexpr uint32_t kAlertQuestionYesNo = 0x24;
constexpr uint32_t kAlertQuestionYesNoCancel = 0x23;
constexpr int16_t kAlertAnswerOk = 1;
constexpr int16_t kAlertAnswerCancel = 2;
constexpr int16_t kAlertAnswerYes = 6;
constexpr int16_t kAlertAnswerNo = 7;

// A progress bar handle of FX_StartMassEdit; null = no bar.
typedef void* FXMASSEDIT;

extern "C" {

// ---- tagged records ----
// Loads the record at *key into buffer (up to *size bytes); *size receives the
// record's size. A null buffer only tests existence and reports the size.
FXBOOL FX_LoadEData(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver);
// Writes the record, creating it when missing. Raw texts ('tx..'): size counts UNITS.
FXBOOL FX_SaveEData(EXTAG tag, const EDataID* key, const void* buffer, uint32_t size, EVERSION ver);
// Creates a record; kNewCmper / kNewInci in *key ask for new numbers, written back.
FXBOOL FX_CreateEData(EXTAG tag, EDataID* key, const void* buffer, uint32_t size, EVERSION ver);
FXBOOL FX_DeleteEData(EXTAG tag, const EDataID* key, EVERSION ver);
// Moves *key to the next existing record after it, in key order, and loads it.
FXBOOL FX_NextEData(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver);

// ---- entry frames ----
EXTGF2005a* FX_LoadTGF(uint16_t staffList, int16_t slot, int16_t measure, int16_t layer, int16_t loadOption,
                       EVERSION ver);
FXBOOL FX_SaveTGF(EXTGF2005a* frame, EVERSION ver);
void FX_FreeTGF(EXTGF2005a* frame, EVERSION ver);
FXBOOL FX_InsertEXENTRY(EXTGF2005a* frame, int16_t index, int16_t count, EVERSION ver);
FXBOOL FX_DeleteEXENTRY(EXTGF2005a* frame, int16_t first, int16_t count, EVERSION ver);
int32_t FX_GetTGFDuration(EXTGF2005a* frame, EVERSION ver);
FXBOOL FX_ReduceEntries(EXTGF2005a* frame, int16_t option, EVERSION ver);
// Rebars the music of a region (Finale's rebar command with its four options).
FXBOOL FX_RebarRegion(const EREGION* region, int32_t option1, int16_t option2, int16_t option3, int16_t option4,
                      EVERSION ver);

// ---- measures, staves, keys, layers ----
int32_t FX_GetMeasureDuration(int16_t staff, int16_t measure, EVERSION ver);  // 0 = unknown
uint16_t FX_GetKeySig(int16_t measure, int16_t staff, int16_t transposed, int16_t reserved, EVERSION ver);
int16_t FX_NoteToMidi(const EXNOTE* note, uint16_t keySig, EVERSION ver);
int16_t FX_InstToSlot(int16_t staff, uint16_t staffList, EVERSION ver);
int16_t FX_SlotToInst(int16_t slot, uint16_t staffList, EVERSION ver);  // 0 = no staff
int16_t FX_GetMaxLayers(EVERSION ver);
FXBOOL FX_GetShowLayer(int16_t layer, EVERSION ver);
FXBOOL FX_GetEntryMetrics2014(int16_t staff, int16_t measure, int32_t entryNumber, EEntryMetrics2014* metrics,
                              EMeasureMetrics* measureMetrics, int32_t reserved, EVERSION ver);
FXBOOL FX_GetEntryMetrics(int16_t staff, int16_t measure, int32_t entryNumber, EEntryMetrics* metrics,
                          EMeasureMetrics* measureMetrics, int32_t reserved, EVERSION ver);

// ---- regions, layout, view, documents ----
FXBOOL FX_GetCurERegions(EREGION* selection, EREGION* document, EVERSION ver);
FXBOOL FX_SetCurERegion(const EREGION* region, EVERSION ver);
FXBOOL FX_UpdateLayout(int16_t page, int16_t reserved, EVERSION ver);
void FX_RedrawMusic(const EREGION* region, EVERSION ver);
void FX_ScrollTo(int16_t measure, int16_t staff, EVERSION ver);
// Plays measures first..last of the staves of a staff list (flags 0).
FXBOOL FX_Playback(int16_t firstMeasure, int16_t lastMeasure, int16_t flags, uint16_t staffList, EVERSION ver);
FXBOOL FX_ExecuteMenuItem(int32_t command, EVERSION ver);
FXBOOL FX_GetCurrentWindowInfo(EXDocWindow25* info, EVERSION ver);
int16_t FX_GetWindowCount(EVERSION ver);
int16_t FX_GetCurrentPartID(EVERSION ver);  // 0 = the score
// pathSpec: FinPathSpec25* (or FinPathSpec* when ver is kVersion2004); the five
// options are passed as 0, 0, 0, 0, 1.
FXBOOL FX_OpenDocument(const void* pathSpec, int32_t option1, int32_t option2, int32_t option3, int32_t option4,
                       int32_t option5, EVERSION ver);

// ---- edit blocks and progress ----
FXBOOL FX_StartFinaleEdit(const char* title, EVERSION ver);
FXBOOL FX_StartFinaleEdit_UTF16(const WCHAR* title, EVERSION ver);
FXBOOL FX_EndFinaleEdit(EVERSION ver);
FXMASSEDIT FX_StartMassEdit(const EREGION* region, int32_t steps, EVERSION ver);
// Returns 0 when the user cancelled.
FXBOOL FX_MassEditProgress(FXMASSEDIT handle, int32_t increment, int16_t slot, int16_t measure, int32_t reserved,
                           EVERSION ver);
void FX_EndMassEdit(FXMASSEDIT handle, int16_t cancelled, EVERSION ver);

// ---- fonts and note names ----
int16_t FX_FontNameToNum_UTF16(const WCHAR* name, EVERSION ver);
FXBOOL FX_FontNumToName_UTF16(int16_t font, WCHAR* buffer, int32_t capacityUnits, EVERSION ver);
FXBOOL FX_IsSMuFLFont(int16_t font, EVERSION ver);
void FX_MidiNoteToString(int16_t midiNote, char* buffer, int32_t capacity, int16_t withOctave, EVERSION ver);
int16_t FX_StringToMidiNote(const char* name, EVERSION ver);

// ---- caret commands (inline formatting of raw texts) ----
// Parses the caret command that starts at `position` ('^', a name, '(' its
// arguments ')'): ^font(name[,n]), ^fontMus(...) and ^fontTxt(...) set the
// style's font from the name, ^size(n) its size, ^nfx(n) its effects,
// ^efx(bold|italic|underline|strikeout) adds that effect, ^efx(plain) clears
// the effects; any other complete command is skipped. Returns the position after the command,
// or `position` itself when no complete command starts there. `*parsed`
// receives 1 when the command set a field of the style, else 0.
const WCHAR* FX_ParseCaretCommand_UTF16(const WCHAR* position, uint16_t* parsed, EXTAG rawTextTag, ETextStyle* style,
                                        EVERSION ver);

// ---- syllables of lyric texts ----
// The syllable `skip` syllables on from the one at `position` in a raw lyric
// text (zero-terminated UTF-16), with its style in `style`; null past the
// last syllable. `tag` names the lyric kind (raw text or assignment tag).
const WCHAR* FX_GetSyllable_UTF16(const WCHAR* position, int32_t skip, EXTAG tag, ETextStyle* style, EVERSION ver);
// Syllable `syllable` (1-based) of the lyric kind's text `text` (`tag`: its
// raw text or assignment tag): its characters without a hyphen that ends it,
// in Windows-1252, cut to `size` bytes with the terminator; `*length` the
// bytes delivered, `*style` its style, `*hyphen` 1 when a hyphen ends it,
// `*width` its width in EVPU (style, width may be null). Fails for a text or
// syllable that does not exist.
FXBOOL FX_SyllableInfo(EXTAG tag, int16_t text, int16_t syllable, char* buffer, int32_t size, int32_t* length,
                       ETextStyle* style, int16_t* hyphen, int32_t* width, EVERSION ver);

// ---- alerts ----
int16_t FX_AlertMessage(HWND owner, uint32_t flags, int32_t reserved, const char* text, EVERSION ver);
int16_t FX_AlertMessage_UTF16(HWND owner, uint32_t flags, int32_t reserved, const WCHAR* text, EVERSION ver);

// ---- the plug-in's exports, called by Finale ----
uint32_t FinaleExtensionVersion(uint32_t hostVersion);
int32_t FinaleExtensionInit(HWND mainWindow, uint32_t* result);
int32_t FinaleExtensionEnumerate(void* reserved1, int16_t index, void* reserved2);
int32_t FinaleExtensionEnumerate_UTF16(void* reserved, int16_t index, FinaleItemRecord* item);
int32_t FinaleExtensionGetMenuStatus(int16_t index);
int16_t FinaleExtensionInvoke(HWND mainWindow, int16_t index, const EREGION* selection, const EREGION* document);
void FinaleExtensionTerminate(void* reserved);

}  // extern "C"

// Pointer types, for resolving the functions by name.
typedef decltype(&FX_LoadEData) PFX_LoadEData;
typedef decltype(&FX_SaveEData) PFX_SaveEData;
typedef decltype(&FX_CreateEData) PFX_CreateEData;
typedef decltype(&FX_DeleteEData) PFX_DeleteEData;
typedef decltype(&FX_NextEData) PFX_NextEData;
typedef decltype(&FX_LoadTGF) PFX_LoadTGF;
typedef decltype(&FX_SaveTGF) PFX_SaveTGF;
typedef decltype(&FX_FreeTGF) PFX_FreeTGF;
typedef decltype(&FX_InsertEXENTRY) PFX_InsertEXENTRY;
typedef decltype(&FX_DeleteEXENTRY) PFX_DeleteEXENTRY;
typedef decltype(&FX_GetTGFDuration) PFX_GetTGFDuration;
typedef decltype(&FX_ReduceEntries) PFX_ReduceEntries;
typedef decltype(&FX_RebarRegion) PFX_RebarRegion;
typedef decltype(&FX_GetMeasureDuration) PFX_GetMeasureDuration;
typedef decltype(&FX_GetKeySig) PFX_GetKeySig;
typedef decltype(&FX_NoteToMidi) PFX_NoteToMidi;
typedef decltype(&FX_InstToSlot) PFX_InstToSlot;
typedef decltype(&FX_SlotToInst) PFX_SlotToInst;
typedef decltype(&FX_GetMaxLayers) PFX_GetMaxLayers;
typedef decltype(&FX_GetShowLayer) PFX_GetShowLayer;
typedef decltype(&FX_GetEntryMetrics2014) PFX_GetEntryMetrics2014;
typedef decltype(&FX_GetEntryMetrics) PFX_GetEntryMetrics;
typedef decltype(&FX_GetCurERegions) PFX_GetCurERegions;
typedef decltype(&FX_SetCurERegion) PFX_SetCurERegion;
typedef decltype(&FX_UpdateLayout) PFX_UpdateLayout;
typedef decltype(&FX_RedrawMusic) PFX_RedrawMusic;
typedef decltype(&FX_ScrollTo) PFX_ScrollTo;
typedef decltype(&FX_Playback) PFX_Playback;
typedef decltype(&FX_ExecuteMenuItem) PFX_ExecuteMenuItem;
typedef decltype(&FX_GetCurrentWindowInfo) PFX_GetCurrentWindowInfo;
typedef decltype(&FX_GetWindowCount) PFX_GetWindowCount;
typedef decltype(&FX_GetCurrentPartID) PFX_GetCurrentPartID;
typedef decltype(&FX_OpenDocument) PFX_OpenDocument;
typedef decltype(&FX_StartFinaleEdit) PFX_StartFinaleEdit;
typedef decltype(&FX_StartFinaleEdit_UTF16) PFX_StartFinaleEdit_UTF16;
typedef decltype(&FX_EndFinaleEdit) PFX_EndFinaleEdit;
typedef decltype(&FX_StartMassEdit) PFX_StartMassEdit;
typedef decltype(&FX_MassEditProgress) PFX_MassEditProgress;
typedef decltype(&FX_EndMassEdit) PFX_EndMassEdit;
typedef decltype(&FX_FontNameToNum_UTF16) PFX_FontNameToNum_UTF16;
typedef decltype(&FX_FontNumToName_UTF16) PFX_FontNumToName_UTF16;
typedef decltype(&FX_IsSMuFLFont) PFX_IsSMuFLFont;
typedef decltype(&FX_MidiNoteToString) PFX_MidiNoteToString;
typedef decltype(&FX_StringToMidiNote) PFX_StringToMidiNote;
typedef decltype(&FX_ParseCaretCommand_UTF16) PFX_ParseCaretCommand_UTF16;
typedef decltype(&FX_GetSyllable_UTF16) PFX_GetSyllable_UTF16;
typedef decltype(&FX_SyllableInfo) PFX_SyllableInfo;
typedef decltype(&FX_AlertMessage) PFX_AlertMessage;
typedef decltype(&FX_AlertMessage_UTF16) PFX_AlertMessage_UTF16;

typedef decltype(&FinaleExtensionVersion) PFinaleExtensionVersion;
typedef decltype(&FinaleExtensionInit) PFinaleExtensionInit;
typedef decltype(&FinaleExtensionEnumerate) PFinaleExtensionEnumerate;
typedef decltype(&FinaleExtensionEnumerate_UTF16) PFinaleExtensionEnumerate_UTF16;
typedef decltype(&FinaleExtensionGetMenuStatus) PFinaleExtensionGetMenuStatus;
typedef decltype(&FinaleExtensionInvoke) PFinaleExtensionInvoke;
typedef decltype(&FinaleExtensionTerminate) PFinaleExtensionTerminate;
