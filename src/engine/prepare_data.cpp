// Note-name options ("C4", "G#3") become MIDI note numbers before a run.
#include <string>

#include "engine/misc_kernel.h"
#include "forms/dialog_table.h"

namespace {
constexpr int kConvertedFields = 29;     // field 29 never holds a note name
constexpr size_t kNoteNameLength = 19;   // characters Finale reads of a name
}  // namespace

void TMiscKernel::PrepareData() {
  if (Utility < 0 || Utility >= kDialogUtilities) return;
  const DialogRow& row = Dialog[static_cast<size_t>(Utility)];
  for (int i = 0; i < kConvertedFields; ++i) {
    const TDialogField& field = row[static_cast<size_t>(i)];
    if (field.MinOrKind == KindRadioGroup || field.MinOrKind == KindRadioRow) continue;
    if (!field.IsText) continue;
    if (field.MinOrKind != KindNoteName && field.LayoutCode != KindNoteName) continue;
    const std::string name = OptionValues[i].Text.substr(0, kNoteNameLength);
    OptionValues[i].Value = FX_StringToMidiNote(name.c_str(), kVersionCurrent);
  }
}
