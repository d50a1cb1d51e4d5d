// What a run shows in the options dialog that started it: the result list
// (counted also without a dialog) and the dialog's caption.
#include <vcl.h>

#include "engine/misc_kernel.h"
#include "forms/dact_opt.h"

void TMiscKernel::ListAdd(const AnsiString& line) {
  ++ResultLines;
  if (OptionsDialog != nullptr && OptionsDialog->ListControl != nullptr)
    OptionsDialog->ListControl->Items()->Add(UnicodeString(line));
}

void TMiscKernel::ClearList() {
  ResultLines = 0;
  if (OptionsDialog != nullptr && OptionsDialog->ListControl != nullptr) OptionsDialog->ListControl->Items()->Clear();
}

void TMiscKernel::TitleMsg(const char* title) { TitleMsg(eu16string(title)); }

void TMiscKernel::TitleMsg(const eu16string& title) {
  if (OptionsDialog != nullptr) OptionsDialog->SetCaption(UnicodeString(title.ToU16()));
}

void TMiscKernel::TitleMsg(const AnsiString& title) { TitleMsg(title.c_str()); }
