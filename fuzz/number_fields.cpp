// Number fields of the options dialogs as the user types into them: a
// distance in any unit the edit offers, read back as EVPUs and shown again,
// and a note name read as a MIDI key. Input: unit (1 byte), language (1
// byte), then the text typed.
#include <vcl.h>
#include <vcl_standin.h>

#include <string>

#include "forms/dact_opt.h"
#include "forms/my_edit.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzz::ResetEverything();
  const int unit = data[0] % kUnitCount;
  const int language = data[1] % 2;
  const std::string typed = fuzz::Text(data + 2, size - 2);

  TForm* form = new TForm(Application);
  form->SetBounds(10, 10, 400, 300);
  form->Show();
  auto* edit = new TMyEdit(form, unit, language, &units, &UnitNames);
  edit->SetParent(form);
  edit->SetBounds(20, 30, 80, 21);
  vcl_standin::UserType(edit, UnicodeString(fuzz::Latin1(typed)));
  const UnicodeString evpus = edit->GetMyText();
  const int value = StrToIntDef(evpus, 0);
  edit->SetMyText(UnicodeString(std::u16string(u"") + fuzz::Latin1(std::to_string(value))));
  edit->GetMyText();
  delete form;

  QD_StringToMidiNote(typed);
  return 0;
}
