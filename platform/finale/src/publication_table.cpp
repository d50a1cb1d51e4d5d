// The publication table: every FX_ function the stand-in implements, under
// Finale's name, as the main module exports it. A name missing here is a
// function Finale's stand-in does not offer (the plug-in sees a failed call).
#include "fx_impl.h"
#include "standin_state.h"

#include <win_standin.h>

#include <type_traits>

namespace finale_standin {
namespace {

// One exported name with the address behind it, its type erased. The address should come from
// Checked, which compares the types before they are lost; a pointer cast by hand would skip that
// comparison.
struct Publication {
  const char* name;
  void* function;
};

// Each row checks that the implementation has exactly the type of Finale's function.
template <typename FinaleType, typename Implementation>
void* Checked(Implementation function) {
  // FinaleType is spelled out in each row while Implementation is deduced from the argument, so a
  // changed parameter or return type in either one stops the build here instead of upsetting a
  // call at run time.
  static_assert(std::is_same_v<FinaleType, Implementation>, "implementation differs from Finale's prototype");
  // C++ leaves the conversion of a function pointer to void* to the platform; POSIX systems
  // support it, as dlsym depends on it.
  return reinterpret_cast<void*>(function);
}

// The rows are built on the first call and shared by later ones. Being local to the function, they
// are ready whichever caller comes first, including the load-time publisher below, which runs
// during static initialization.
const std::vector<Publication>& Table() {
  // Publishing and the list of names both walk these rows, so a new function needs just its row
  // here. The compiler compares types, not the name text: two functions of the same type could be
  // swapped unnoticed, so the name, the type and the implementation of a row have to be matched by
  // hand.
  static const std::vector<Publication> rows = {
      {"FX_LoadEData", Checked<PFX_LoadEData>(&fx::LoadEData)},
      {"FX_SaveEData", Checked<PFX_SaveEData>(&fx::SaveEData)},
      {"FX_CreateEData", Checked<PFX_CreateEData>(&fx::CreateEData)},
      {"FX_DeleteEData", Checked<PFX_DeleteEData>(&fx::DeleteEData)},
      {"FX_NextEData", Checked<PFX_NextEData>(&fx::NextEData)},
      {"FX_LoadTGF", Checked<PFX_LoadTGF>(&fx::LoadTGF)},
      {"FX_SaveTGF", Checked<PFX_SaveTGF>(&fx::SaveTGF)},
      {"FX_FreeTGF", Checked<PFX_FreeTGF>(&fx::FreeTGF)},
      {"FX_InsertEXENTRY", Checked<PFX_InsertEXENTRY>(&fx::InsertEXENTRY)},
      {"FX_DeleteEXENTRY", Checked<PFX_DeleteEXENTRY>(&fx::DeleteEXENTRY)},
      {"FX_GetTGFDuration", Checked<PFX_GetTGFDuration>(&fx::GetTGFDuration)},
      {"FX_ReduceEntries", Checked<PFX_ReduceEntries>(&fx::ReduceEntries)},
      {"FX_RebarRegion", Checked<PFX_RebarRegion>(&fx::RebarRegion)},
      {"FX_GetMeasureDuration", Checked<PFX_GetMeasureDuration>(&fx::GetMeasureDuration)},
      {"FX_GetKeySig", Checked<PFX_GetKeySig>(&fx::GetKeySig)},
      {"FX_NoteToMidi", Checked<PFX_NoteToMidi>(&fx::NoteToMidi)},
      {"FX_InstToSlot", Checked<PFX_InstToSlot>(&fx::InstToSlot)},
      {"FX_SlotToInst", Checked<PFX_SlotToInst>(&fx::SlotToInst)},
      {"FX_GetMaxLayers", Checked<PFX_GetMaxLayers>(&fx::GetMaxLayers)},
      {"FX_GetShowLayer", Checked<PFX_GetShowLayer>(&fx::GetShowLayer)},
      {"FX_GetEntryMetrics2014", Checked<PFX_GetEntryMetrics2014>(&fx::GetEntryMetrics2014)},
      {"FX_GetEntryMetrics", Checked<PFX_GetEntryMetrics>(&fx::GetEntryMetrics)},
      {"FX_GetCurERegions", Checked<PFX_GetCurERegions>(&fx::GetCurERegions)},
      {"FX_SetCurERegion", Checked<PFX_SetCurERegion>(&fx::SetCurERegion)},
      {"FX_UpdateLayout", Checked<PFX_UpdateLayout>(&fx::UpdateLayout)},
      {"FX_RedrawMusic", Checked<PFX_RedrawMusic>(&fx::RedrawMusic)},
      {"FX_ScrollTo", Checked<PFX_ScrollTo>(&fx::ScrollTo)},
      {"FX_Playback", Checked<PFX_Playback>(&fx::Playback)},
      {"FX_ExecuteMenuItem", Checked<PFX_ExecuteMenuItem>(&fx::ExecuteMenuItem)},
      {"FX_GetCurrentWindowInfo", Checked<PFX_GetCurrentWindowInfo>(&fx::GetCurrentWindowInfo)},
      {"FX_GetWindowCount", Checked<PFX_GetWindowCount>(&fx::GetWindowCount)},
      {"FX_GetCurrentPartID", Checked<PFX_GetCurrentPartID>(&fx::GetCurrentPartID)},
      {"FX_OpenDocument", Checked<PFX_OpenDocument>(&fx::OpenDocument)},
      {"FX_StartFinaleEdit", Checked<PFX_StartFinaleEdit>(&fx::StartFinaleEdit)},
      {"FX_StartFinaleEdit_UTF16", Checked<PFX_StartFinaleEdit_UTF16>(&fx::StartFinaleEdit_UTF16)},
      {"FX_EndFinaleEdit", Checked<PFX_EndFinaleEdit>(&fx::EndFinaleEdit)},
      {"FX_StartMassEdit", Checked<PFX_StartMassEdit>(&fx::StartMassEdit)},
      {"FX_MassEditProgress", Checked<PFX_MassEditProgress>(&fx::MassEditProgress)},
      {"FX_EndMassEdit", Checked<PFX_EndMassEdit>(&fx::EndMassEdit)},
      {"FX_FontNameToNum_UTF16", Checked<PFX_FontNameToNum_UTF16>(&fx::FontNameToNum_UTF16)},
      {"FX_FontNumToName_UTF16", Checked<PFX_FontNumToName_UTF16>(&fx::FontNumToName_UTF16)},
      {"FX_IsSMuFLFont", Checked<PFX_IsSMuFLFont>(&fx::IsSMuFLFont)},
      {"FX_MidiNoteToString", Checked<PFX_MidiNoteToString>(&fx::MidiNoteToString)},
      {"FX_StringToMidiNote", Checked<PFX_StringToMidiNote>(&fx::StringToMidiNote)},
      {"FX_ParseCaretCommand_UTF16", Checked<PFX_ParseCaretCommand_UTF16>(&fx::ParseCaretCommand_UTF16)},
      {"FX_GetSyllable_UTF16", Checked<PFX_GetSyllable_UTF16>(&fx::GetSyllable_UTF16)},
      {"FX_SyllableInfo", Checked<PFX_SyllableInfo>(&fx::SyllableInfo)},
      {"FX_AlertMessage", Checked<PFX_AlertMessage>(&fx::AlertMessage)},
      {"FX_AlertMessage_UTF16", Checked<PFX_AlertMessage_UTF16>(&fx::AlertMessage_UTF16)},
  };
  return rows;
}

// Published when the library loads, so that a plug-in finds Finale's
// functions even before the first Reset.
const bool kPublishedAtLoad = [] {
  detail::PublishFunctions();
  // The value carries no meaning; the constant needs an initializer, and running that initializer
  // is what publishes the table.
  return true;
}();

}  // namespace

// May run more than once: the table does not change after it is built, so each call hands over the
// same names and addresses.
void detail::PublishFunctions() {
  for (const Publication& row : Table()) win_standin::PublishExport(row.name, row.function);
}

// Acts on the exports alone. The table keeps its row, so a later PublishFunctions passes the
// withdrawn name on again.
void WithdrawFunction(const char* name) { win_standin::WithdrawExport(name); }
void RestoreFunctions() { win_standin::RestoreExports(); }

// Lists the table, not what is exported at the moment: after WithdrawFunction("FX_LoadTGF") that
// name is still in the result. The names come in row order and are copies, so the caller may keep
// or change them.
std::vector<std::string> PublishedFunctionNames() {
  std::vector<std::string> names;
  for (const Publication& row : Table()) names.emplace_back(row.name);
  return names;
}

}  // namespace finale_standin
