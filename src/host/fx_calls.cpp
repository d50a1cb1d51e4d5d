#include "host/fx_calls.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "host/host_globals.h"

namespace {

// Every function of Finale the call layer passes calls on to, by name; a
// name's place here is its place in Host.ResolvedHostFunctions.
constexpr std::array<std::string_view, 49> kHostFunctionNames = {
    "FX_LoadEData",
    "FX_SaveEData",
    "FX_CreateEData",
    "FX_DeleteEData",
    "FX_NextEData",
    "FX_LoadTGF",
    "FX_SaveTGF",
    "FX_FreeTGF",
    "FX_InsertEXENTRY",
    "FX_DeleteEXENTRY",
    "FX_GetTGFDuration",
    "FX_ReduceEntries",
    "FX_RebarRegion",
    "FX_GetMeasureDuration",
    "FX_GetKeySig",
    "FX_NoteToMidi",
    "FX_InstToSlot",
    "FX_SlotToInst",
    "FX_GetMaxLayers",
    "FX_GetShowLayer",
    "FX_GetEntryMetrics2014",
    "FX_GetEntryMetrics",
    "FX_GetCurERegions",
    "FX_SetCurERegion",
    "FX_UpdateLayout",
    "FX_RedrawMusic",
    "FX_ScrollTo",
    "FX_Playback",
    "FX_ExecuteMenuItem",
    "FX_GetCurrentWindowInfo",
    "FX_GetWindowCount",
    "FX_GetCurrentPartID",
    "FX_OpenDocument",
    "FX_StartFinaleEdit",
    "FX_StartFinaleEdit_UTF16",
    "FX_EndFinaleEdit",
    "FX_StartMassEdit",
    "FX_MassEditProgress",
    "FX_EndMassEdit",
    "FX_FontNameToNum_UTF16",
    "FX_FontNumToName_UTF16",
    "FX_IsSMuFLFont",
    "FX_MidiNoteToString",
    "FX_StringToMidiNote",
    "FX_ParseCaretCommand_UTF16",
    "FX_GetSyllable_UTF16",
    "FX_SyllableInfo",
    "FX_AlertMessage",
    "FX_AlertMessage_UTF16",
};
static_assert(kHostFunctionNames.size() <= ResolvedFunctions::kCapacity);

// A function name as a template argument, so that its place in the table is
// found while compiling.
template <size_t N>
struct HostName {
  char text[N];
  constexpr HostName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

constexpr size_t PlaceOf(std::string_view name) {
  for (size_t i = 0; i < kHostFunctionNames.size(); ++i)
    if (kHostFunctionNames[i] == name) return i;
  return kHostFunctionNames.size();
}

// Finale's export of that name, or null when Finale does not offer it.
// Resolved on first use and kept: Finale's exports do not change while it
// runs. A missing name is kept as missing too.
// FARPROC is the generic function pointer of the export table; it passes
// through void (*)() on its way to the function's true type.
template <typename Fn, HostName Name>
Fn HostFunction() {
  constexpr size_t place = PlaceOf(Name.text);
  static_assert(place < kHostFunctionNames.size(), "a function of Finale missing from kHostFunctionNames");
  ResolvedFunctions& resolved = Host.ResolvedHostFunctions;
  if (!resolved.known[place]) {
    resolved.address[place] = GetProcAddress(GetModuleHandleW(nullptr), Name.text);
    resolved.known[place] = true;
  }
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(resolved.address[place]));
}

// The first call of `Name` (and every call of a function Finale lacks): the
// export is resolved, then called when there is one; a missing function
// answers 0 or null, and a function without result is simply not called.
// Kept out of line so that the calls after the first stay a load and a jump.
template <typename Fn, HostName Name, typename... Args>
[[gnu::noinline]] auto CallResolving(Args... args) {
  using Result = std::invoke_result_t<Fn, Args...>;
  const Fn host = HostFunction<Fn, Name>();
  if constexpr (std::is_void_v<Result>) {
    if (host != nullptr) host(args...);
  } else {
    if (host == nullptr) return Result{};
    return host(args...);
  }
}

// Calls Finale's function `Name`. An address already kept is called straight
// away: frames and records are loaded and freed by the ten thousand, and the
// call layer is paid on each.
template <typename Fn, HostName Name, typename... Args>
auto CallHost(Args... args) {
  constexpr size_t place = PlaceOf(Name.text);
  static_assert(place < kHostFunctionNames.size(), "a function of Finale missing from kHostFunctionNames");
  const FARPROC kept = Host.ResolvedHostFunctions.address[place];
  if (kept != nullptr) [[likely]]
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(kept))(args...);
  return CallResolving<Fn, Name>(args...);
}

// Zeroes the note slots from `count` on. Every stored frame passes here, so
// the slots are cleared in blocks of a size known here: from a slot in the
// first half of the entry's slots (fewer than seven notes, nearly every
// entry), the half starting there and the second half, which overlap where
// the count is below six. A length known only at run time becomes a string
// instruction that clears 8 bytes a step.
void ClearSlotsFrom(EXENTRY& entry, int count) {
  constexpr size_t kHalf = sizeof entry.notes / 2;
  static_assert(sizeof entry.notes == 2 * kHalf);
  auto* bytes = reinterpret_cast<unsigned char*>(entry.notes);
  const size_t from = static_cast<size_t>(count) * sizeof(EXNOTE);
  if (from > kHalf) {
    std::memset(bytes + from, 0, sizeof entry.notes - from);
    return;
  }
  std::memset(bytes + from, 0, kHalf);
  std::memset(bytes + kHalf, 0, kHalf);
}

// Puts a frame in the shape Finale expects before it stores or reshapes it:
// the note ids of each entry are unique (a note holding the id of an earlier
// note of the entry is a new note, id 0, so that the details keyed by the
// others stay attached), the note slots behind the count are zero, and,
// while Host.CanAddNoteRecordToRests is set, a rest without a note record
// gets one, floating at the rest's default height. A new note's id is
// Finale's to give when it stores the frame: only Finale knows the ids the
// entry's note details still name.
void NormalizeFrame(EXTGF2005a* frame) {
  if (frame == nullptr || frame->entries == nullptr) return;
  const bool noteForRests = Host.CanAddNoteRecordToRests;
  for (int i = 0; i < frame->entryCount; ++i) {
    EXENTRY& entry = frame->entries[i];
    const bool rest = (entry.flags & kEntryHasNotes) == 0;
    if (rest && entry.noteCount == 0 && noteForRests) {
      entry.noteCount = 1;
      entry.notes[0] = EXNOTE{};
      entry.notes[0].flags = kNoteProgramBuilt;
      entry.flags |= kEntryFloatingRest;
    }
    const int count = entry.noteCount < 0 ? 0 : (entry.noteCount > kMaxNotesPerEntry ? kMaxNotesPerEntry : entry.noteCount);
    if (count < kMaxNotesPerEntry) ClearSlotsFrom(entry, count);
    for (int n = 0; n < count; ++n) {
      EXNOTE& note = entry.notes[n];
      bool repeated = false;
      for (int m = 0; m < n; ++m) repeated = repeated || entry.notes[m].noteID == note.noteID;
      if (note.noteID < 0 || repeated) note.noteID = 0;
    }
  }
}

}  // namespace

// ---- tagged records ------------------------------------------------------------
FXBOOL FX_LoadEData(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver) {
  return CallHost<PFX_LoadEData, "FX_LoadEData">(tag, key, buffer, size, ver);
}

FXBOOL FX_SaveEData(EXTAG tag, const EDataID* key, const void* buffer, uint32_t size, EVERSION ver) {
  return CallHost<PFX_SaveEData, "FX_SaveEData">(tag, key, buffer, size, ver);
}

FXBOOL FX_CreateEData(EXTAG tag, EDataID* key, const void* buffer, uint32_t size, EVERSION ver) {
  return CallHost<PFX_CreateEData, "FX_CreateEData">(tag, key, buffer, size, ver);
}

FXBOOL FX_DeleteEData(EXTAG tag, const EDataID* key, EVERSION ver) {
  return CallHost<PFX_DeleteEData, "FX_DeleteEData">(tag, key, ver);
}

FXBOOL FX_NextEData(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver) {
  return CallHost<PFX_NextEData, "FX_NextEData">(tag, key, buffer, size, ver);
}

// ---- entry frames ----------------------------------------------------------------
EXTGF2005a* FX_LoadTGF(uint16_t staffList, int16_t slot, int16_t measure, int16_t layer, int16_t loadOption,
                       EVERSION ver) {
  return CallHost<PFX_LoadTGF, "FX_LoadTGF">(staffList, slot, measure, layer, loadOption, ver);
}

FXBOOL FX_SaveTGF(EXTGF2005a* frame, EVERSION ver) {
  NormalizeFrame(frame);
  return CallHost<PFX_SaveTGF, "FX_SaveTGF">(frame, ver);
}

void FX_FreeTGF(EXTGF2005a* frame, EVERSION ver) { CallHost<PFX_FreeTGF, "FX_FreeTGF">(frame, ver); }

void LoadTGFLayers(int staffList, int slot, int measure, uint32_t skipped, std::array<EXTGF2005a*, 4>& frames) {
  constexpr int16_t kLoadForEditing = 1;
  const PFX_LoadTGF load = HostFunction<PFX_LoadTGF, "FX_LoadTGF">();
  if (load == nullptr) {
    frames = {};
    return;
  }
  const auto list = static_cast<uint16_t>(staffList);
  const auto staffSlot = static_cast<int16_t>(slot);
  const auto bar = static_cast<int16_t>(measure);
  // Written out layer by layer: what stays across the calls fits in the
  // registers a call keeps.
  const auto layerFrame = [&](int16_t layer) {
    return (skipped & (1u << layer)) == 0 ? load(list, staffSlot, bar, layer, kLoadForEditing, kVersionCurrent)
                                          : nullptr;
  };
  frames[0] = layerFrame(0);
  frames[1] = layerFrame(1);
  frames[2] = layerFrame(2);
  frames[3] = layerFrame(3);
}

void FreeTGFLayers(std::array<EXTGF2005a*, 4>& frames) {
  const PFX_FreeTGF free = HostFunction<PFX_FreeTGF, "FX_FreeTGF">();
  const auto freeFrame = [free](EXTGF2005a*& frame) {
    if (frame != nullptr && free != nullptr) free(frame, kVersionCurrent);
    frame = nullptr;
  };
  freeFrame(frames[0]);
  freeFrame(frames[1]);
  freeFrame(frames[2]);
  freeFrame(frames[3]);
}

FXBOOL FX_InsertEXENTRY(EXTGF2005a* frame, int16_t index, int16_t count, EVERSION ver) {
  NormalizeFrame(frame);
  return CallHost<PFX_InsertEXENTRY, "FX_InsertEXENTRY">(frame, index, count, ver);
}

FXBOOL FX_DeleteEXENTRY(EXTGF2005a* frame, int16_t first, int16_t count, EVERSION ver) {
  NormalizeFrame(frame);
  return CallHost<PFX_DeleteEXENTRY, "FX_DeleteEXENTRY">(frame, first, count, ver);
}

int32_t FX_GetTGFDuration(EXTGF2005a* frame, EVERSION ver) {
  return CallHost<PFX_GetTGFDuration, "FX_GetTGFDuration">(frame, ver);
}

FXBOOL FX_ReduceEntries(EXTGF2005a* frame, int16_t option, EVERSION ver) {
  return CallHost<PFX_ReduceEntries, "FX_ReduceEntries">(frame, option, ver);
}

FXBOOL FX_RebarRegion(const EREGION* region, int32_t option1, int16_t option2, int16_t option3, int16_t option4,
                      EVERSION ver) {
  return CallHost<PFX_RebarRegion, "FX_RebarRegion">(region, option1, option2, option3, option4, ver);
}

// ---- measures, staves, keys, layers ---------------------------------------------
int32_t FX_GetMeasureDuration(int16_t staff, int16_t measure, EVERSION ver) {
  return CallHost<PFX_GetMeasureDuration, "FX_GetMeasureDuration">(staff, measure, ver);
}

uint16_t FX_GetKeySig(int16_t measure, int16_t staff, int16_t transposed, int16_t reserved, EVERSION ver) {
  return CallHost<PFX_GetKeySig, "FX_GetKeySig">(measure, staff, transposed, reserved, ver);
}

int16_t FX_NoteToMidi(const EXNOTE* note, uint16_t keySig, EVERSION ver) {
  return CallHost<PFX_NoteToMidi, "FX_NoteToMidi">(note, keySig, ver);
}

int16_t FX_InstToSlot(int16_t staff, uint16_t staffList, EVERSION ver) {
  return CallHost<PFX_InstToSlot, "FX_InstToSlot">(staff, staffList, ver);
}

int16_t FX_SlotToInst(int16_t slot, uint16_t staffList, EVERSION ver) {
  return CallHost<PFX_SlotToInst, "FX_SlotToInst">(slot, staffList, ver);
}

int16_t FX_GetMaxLayers(EVERSION ver) { return CallHost<PFX_GetMaxLayers, "FX_GetMaxLayers">(ver); }

FXBOOL FX_GetShowLayer(int16_t layer, EVERSION ver) {
  return CallHost<PFX_GetShowLayer, "FX_GetShowLayer">(layer, ver);
}

FXBOOL FX_GetEntryMetrics2014(int16_t staff, int16_t measure, int32_t entryNumber, EEntryMetrics2014* metrics,
                              EMeasureMetrics* measureMetrics, int32_t reserved, EVERSION ver) {
  return CallHost<PFX_GetEntryMetrics2014, "FX_GetEntryMetrics2014">(staff, measure, entryNumber, metrics,
                                           measureMetrics, reserved, ver);
}

FXBOOL FX_GetEntryMetrics(int16_t staff, int16_t measure, int32_t entryNumber, EEntryMetrics* metrics,
                          EMeasureMetrics* measureMetrics, int32_t reserved, EVERSION ver) {
  return CallHost<PFX_GetEntryMetrics, "FX_GetEntryMetrics">(staff, measure, entryNumber, metrics, measureMetrics,
                                       reserved, ver);
}

// ---- regions, layout, view, documents ---------------------------------------------
FXBOOL FX_GetCurERegions(EREGION* selection, EREGION* document, EVERSION ver) {
  return CallHost<PFX_GetCurERegions, "FX_GetCurERegions">(selection, document, ver);
}

FXBOOL FX_SetCurERegion(const EREGION* region, EVERSION ver) {
  return CallHost<PFX_SetCurERegion, "FX_SetCurERegion">(region, ver);
}

// Dropped while the staff list manager runs (GAvoidUpdateLayout): the layout
// was not updated, so the answer is 0.
FXBOOL FX_UpdateLayout(int16_t page, int16_t reserved, EVERSION ver) {
  if (Host.GAvoidUpdateLayout) return 0;
  return CallHost<PFX_UpdateLayout, "FX_UpdateLayout">(page, reserved, ver);
}

void FX_RedrawMusic(const EREGION* region, EVERSION ver) { CallHost<PFX_RedrawMusic, "FX_RedrawMusic">(region, ver); }

void FX_ScrollTo(int16_t measure, int16_t staff, EVERSION ver) {
  CallHost<PFX_ScrollTo, "FX_ScrollTo">(measure, staff, ver);
}

FXBOOL FX_Playback(int16_t firstMeasure, int16_t lastMeasure, int16_t flags, uint16_t staffList, EVERSION ver) {
  return CallHost<PFX_Playback, "FX_Playback">(firstMeasure, lastMeasure, flags, staffList, ver);
}

FXBOOL FX_ExecuteMenuItem(int32_t command, EVERSION ver) {
  return CallHost<PFX_ExecuteMenuItem, "FX_ExecuteMenuItem">(command, ver);
}

FXBOOL FX_GetCurrentWindowInfo(EXDocWindow25* info, EVERSION ver) {
  return CallHost<PFX_GetCurrentWindowInfo, "FX_GetCurrentWindowInfo">(info, ver);
}

int16_t FX_GetWindowCount(EVERSION ver) { return CallHost<PFX_GetWindowCount, "FX_GetWindowCount">(ver); }

int16_t FX_GetCurrentPartID(EVERSION ver) { return CallHost<PFX_GetCurrentPartID, "FX_GetCurrentPartID">(ver); }

FXBOOL FX_OpenDocument(const void* pathSpec, int32_t option1, int32_t option2, int32_t option3, int32_t option4,
                       int32_t option5, EVERSION ver) {
  return CallHost<PFX_OpenDocument, "FX_OpenDocument">(pathSpec, option1, option2, option3, option4, option5, ver);
}

// ---- edit blocks and progress ---------------------------------------------------------
FXBOOL FX_StartFinaleEdit(const char* title, EVERSION ver) {
  ++Host.FinaleEditDepth;
  return CallHost<PFX_StartFinaleEdit, "FX_StartFinaleEdit">(title, ver);
}

FXBOOL FX_StartFinaleEdit_UTF16(const WCHAR* title, EVERSION ver) {
  ++Host.FinaleEditDepth;
  return CallHost<PFX_StartFinaleEdit_UTF16, "FX_StartFinaleEdit_UTF16">(title, ver);
}

// With no block open there is nothing to close: 1 without asking Finale.
FXBOOL FX_EndFinaleEdit(EVERSION ver) {
  if (Host.FinaleEditDepth <= 0) return 1;
  --Host.FinaleEditDepth;
  return CallHost<PFX_EndFinaleEdit, "FX_EndFinaleEdit">(ver);
}

void FX_EndAllFinaleEdit() {
  while (Host.FinaleEditDepth > 0) FX_EndFinaleEdit(kVersionCurrent);
}

FXMASSEDIT FX_StartMassEdit(const EREGION* region, int32_t steps, EVERSION ver) {
  return CallHost<PFX_StartMassEdit, "FX_StartMassEdit">(region, steps, ver);
}

FXBOOL FX_MassEditProgress(FXMASSEDIT handle, int32_t increment, int16_t slot, int16_t measure, int32_t reserved,
                           EVERSION ver) {
  return CallHost<PFX_MassEditProgress, "FX_MassEditProgress">(handle, increment, slot, measure, reserved, ver);
}

void FX_EndMassEdit(FXMASSEDIT handle, int16_t cancelled, EVERSION ver) {
  CallHost<PFX_EndMassEdit, "FX_EndMassEdit">(handle, cancelled, ver);
}

// ---- fonts and note names -----------------------------------------------------------------
int16_t FX_FontNameToNum_UTF16(const WCHAR* name, EVERSION ver) {
  return CallHost<PFX_FontNameToNum_UTF16, "FX_FontNameToNum_UTF16">(name, ver);
}

FXBOOL FX_FontNumToName_UTF16(int16_t font, WCHAR* buffer, int32_t capacityUnits, EVERSION ver) {
  return CallHost<PFX_FontNumToName_UTF16, "FX_FontNumToName_UTF16">(font, buffer, capacityUnits, ver);
}

FXBOOL FX_IsSMuFLFont(int16_t font, EVERSION ver) { return CallHost<PFX_IsSMuFLFont, "FX_IsSMuFLFont">(font, ver); }

void FX_MidiNoteToString(int16_t midiNote, char* buffer, int32_t capacity, int16_t withOctave, EVERSION ver) {
  CallHost<PFX_MidiNoteToString, "FX_MidiNoteToString">(midiNote, buffer, capacity, withOctave, ver);
}

int16_t FX_StringToMidiNote(const char* name, EVERSION ver) {
  return CallHost<PFX_StringToMidiNote, "FX_StringToMidiNote">(name, ver);
}

// ---- caret commands ------------------------------------------------------------------------------
// Without Finale's parser nothing is parsed: the position comes back unchanged.
const WCHAR* FX_ParseCaretCommand_UTF16(const WCHAR* position, uint16_t* parsed, EXTAG rawTextTag, ETextStyle* style,
                                        EVERSION ver) {
  const auto host = HostFunction<PFX_ParseCaretCommand_UTF16, "FX_ParseCaretCommand_UTF16">();
  if (host == nullptr) {
    if (parsed != nullptr) *parsed = 0;
    return position;
  }
  return host(position, parsed, rawTextTag, style, ver);
}

// ---- syllables of lyric texts -----------------------------------------------------------------
const WCHAR* FX_GetSyllable_UTF16(const WCHAR* position, int32_t skip, EXTAG tag, ETextStyle* style, EVERSION ver) {
  return CallHost<PFX_GetSyllable_UTF16, "FX_GetSyllable_UTF16">(position, skip, tag, style, ver);
}

FXBOOL FX_SyllableInfo(EXTAG tag, int16_t text, int16_t syllable, char* buffer, int32_t size, int32_t* length,
                       ETextStyle* style, int16_t* hyphen, int32_t* width, EVERSION ver) {
  return CallHost<PFX_SyllableInfo, "FX_SyllableInfo">(tag, text, syllable, buffer, size, length, style, hyphen,
                                    width, ver);
}

// ---- alerts -------------------------------------------------------------------------------------
int16_t FX_AlertMessage(HWND owner, uint32_t flags, int32_t reserved, const char* text, EVERSION ver) {
  return CallHost<PFX_AlertMessage, "FX_AlertMessage">(owner, flags, reserved, text, ver);
}

int16_t FX_AlertMessage_UTF16(HWND owner, uint32_t flags, int32_t reserved, const WCHAR* text, EVERSION ver) {
  return CallHost<PFX_AlertMessage_UTF16, "FX_AlertMessage_UTF16">(owner, flags, reserved, text, ver);
}

void ForgetHostFunctions() { Host.ResolvedHostFunctions = ResolvedFunctions{}; }

bool FinaleVersionOK(int /*version*/) { return true; }
