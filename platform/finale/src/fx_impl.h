// The stand-in's implementations of Finale's FX_ functions. They carry other
// names than Finale's (the plug-in defines functions named FX_...); the
// publication table puts them into the main module's export table under
// Finale's names.
#pragma once

#include <finale_plugin.h>

namespace finale_standin::fx {

FXBOOL LoadEData(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver);
FXBOOL SaveEData(EXTAG tag, const EDataID* key, const void* buffer, uint32_t size, EVERSION ver);
FXBOOL CreateEData(EXTAG tag, EDataID* key, const void* buffer, uint32_t size, EVERSION ver);
FXBOOL DeleteEData(EXTAG tag, const EDataID* key, EVERSION ver);
FXBOOL NextEData(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver);

EXTGF2005a* LoadTGF(uint16_t staffList, int16_t slot, int16_t measure, int16_t layer, int16_t loadOption, EVERSION ver);
// Stores into the document the frame was loaded from, whichever is current now. The entries are
// first cut to the header's entryCount: with five loaded and a count of 3, three are stored. A
// negative count, or one above the array, returns 0. The frame stays loaded.
FXBOOL SaveTGF(EXTGF2005a* frame, EVERSION ver);
// Throws std::logic_error for a pointer that is not a loaded frame, so a second call on the same
// frame throws.
void FreeTGF(EXTGF2005a* frame, EVERSION ver);
// An index equal to the entry count appends. A total above 32767 is refused, as entryCount is 16
// bits. The array may move, so read the header's entries pointer again afterwards.
FXBOOL InsertEXENTRY(EXTGF2005a* frame, int16_t index, int16_t count, EVERSION ver);
// The removed entries are kept in the frame by number until a save succeeds. Notes from `first` on
// with alteration +1 are respelled, so later entries can change too.
FXBOOL DeleteEXENTRY(EXTGF2005a* frame, int16_t first, int16_t count, EVERSION ver);
int32_t GetTGFDuration(EXTGF2005a* frame, EVERSION ver);
// Rests of 512, 512 and 1024 in one voice become 1024 and 1024, then one of 2048. Two of 2048 make
// 4096, which merges no further. The option is ignored.
FXBOOL ReduceEntries(EXTGF2005a* frame, int16_t option, EVERSION ver);
// Changes no entries; the call is only logged.
FXBOOL RebarRegion(const EREGION* region, int32_t option1, int16_t option2, int16_t option3, int16_t option4,
                   EVERSION ver);

int32_t GetMeasureDuration(int16_t staff, int16_t measure, EVERSION ver);
uint16_t GetKeySig(int16_t measure, int16_t staff, int16_t transposed, int16_t reserved, EVERSION ver);
int16_t NoteToMidi(const EXNOTE* note, uint16_t keySig, EVERSION ver);
int16_t InstToSlot(int16_t staff, uint16_t staffList, EVERSION ver);
int16_t SlotToInst(int16_t slot, uint16_t staffList, EVERSION ver);
int16_t GetMaxLayers(EVERSION ver);
FXBOOL GetShowLayer(int16_t layer, EVERSION ver);
FXBOOL GetEntryMetrics2014(int16_t staff, int16_t measure, int32_t entryNumber, EEntryMetrics2014* metrics,
                           EMeasureMetrics* measureMetrics, int32_t reserved, EVERSION ver);
FXBOOL GetEntryMetrics(int16_t staff, int16_t measure, int32_t entryNumber, EEntryMetrics* metrics,
                       EMeasureMetrics* measureMetrics, int32_t reserved, EVERSION ver);

FXBOOL GetCurERegions(EREGION* selection, EREGION* document, EVERSION ver);
FXBOOL SetCurERegion(const EREGION* region, EVERSION ver);
FXBOOL UpdateLayout(int16_t page, int16_t argument, EVERSION ver);
void RedrawMusic(const EREGION* region, EVERSION ver);
void ScrollTo(int16_t measure, int16_t staff, EVERSION ver);
FXBOOL Playback(int16_t firstMeasure, int16_t lastMeasure, int16_t flags, uint16_t staffList, EVERSION ver);
FXBOOL ExecuteMenuItem(int32_t command, EVERSION ver);
FXBOOL GetCurrentWindowInfo(EXDocWindow25* info, EVERSION ver);
int16_t GetWindowCount(EVERSION ver);
int16_t GetCurrentPartID(EVERSION ver);
FXBOOL OpenDocument(const void* pathSpec, int32_t option1, int32_t option2, int32_t option3, int32_t option4,
                    int32_t option5, EVERSION ver);

FXBOOL StartFinaleEdit(const char* title, EVERSION ver);
FXBOOL StartFinaleEdit_UTF16(const WCHAR* title, EVERSION ver);
FXBOOL EndFinaleEdit(EVERSION ver);
FXMASSEDIT StartMassEdit(const EREGION* region, int32_t steps, EVERSION ver);
FXBOOL MassEditProgress(FXMASSEDIT handle, int32_t increment, int16_t slot, int16_t measure, int32_t reserved,
                        EVERSION ver);
void EndMassEdit(FXMASSEDIT handle, int16_t cancelled, EVERSION ver);

// Returns 0 for a null name or no document, which is also the number of the table's first font.
int16_t FontNameToNum_UTF16(const WCHAR* name, EVERSION ver);
// The capacity counts the closing zero: "Arial" needs 6 units. On failure the buffer is left
// untouched.
FXBOOL FontNumToName_UTF16(int16_t font, WCHAR* buffer, int32_t capacityUnits, EVERSION ver);
FXBOOL IsSMuFLFont(int16_t font, EVERSION ver);
void MidiNoteToString(int16_t midiNote, char* buffer, int32_t capacity, int16_t withOctave, EVERSION ver);
int16_t StringToMidiNote(const char* name, EVERSION ver);
const WCHAR* ParseCaretCommand_UTF16(const WCHAR* position, uint16_t* parsed, EXTAG rawTextTag, ETextStyle* style,
                                     EVERSION ver);
const WCHAR* GetSyllable_UTF16(const WCHAR* position, int32_t skip, EXTAG tag, ETextStyle* style, EVERSION ver);
FXBOOL SyllableInfo(EXTAG tag, int16_t text, int16_t syllable, char* buffer, int32_t size, int32_t* length,
                    ETextStyle* style, int16_t* hyphen, int32_t* width, EVERSION ver);

int16_t AlertMessage(HWND owner, uint32_t flags, int32_t reserved, const char* text, EVERSION ver);
int16_t AlertMessage_UTF16(HWND owner, uint32_t flags, int32_t reserved, const WCHAR* text, EVERSION ver);

}  // namespace finale_standin::fx
