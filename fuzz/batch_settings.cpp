// The stored settings of the batch dialogs and the copies rules, as the
// registry gives them back: "PrintMultipleFiles" and "FSaveMultipleFiles"
// (each dialog shown over its stored value and closed, twice: what it saved
// the first time it saves again), and the sets of copies rules "Rule#1" ..
// "Rule#3" (the copies dialog lists them; each set chosen, applied to the
// files and saved again under its name loads back into the same rows).
// Input: the two settings values and the three rule sets, cut at bytes 0xFF.
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include <testkit/modal.h>

#include "fuzz_support.h"
#include "tools/io/copies_form.h"
#include "tools/io/print_multiple_files.h"
#include "tools/io/save_multiple_files.h"

namespace {

constexpr char16_t kSettings[] = u"Software\\BRELIMOR";
constexpr int kRuleSets = 3;

std::u16string Stored(const std::u16string& name) {
  return win_standin::RegistryString(kSettings, name).value_or(u"(none)");
}

// The dialog shown over the stored value and closed, twice.
template <typename Dialog>
void ShownTwice(const std::u16string& name, const std::u16string& value) {
  win_standin::SetRegistryString(kSettings, name, value);
  std::u16string first;
  for (int round = 0; round < 2; ++round) {
    Dialog* dialog = nullptr;
    Application->CreateForm(dialog);
    dialog->Show();
    dialog->Close();  // the dialog frees itself when it closes
    win_standin::Pump();
    if (round == 0) first = Stored(name);
  }
  fuzz::Check(Stored(name) == first, "a batch dialog's saved settings read back otherwise");
}

std::vector<std::u16string> RuleRows(const TfmCopies& form) {
  std::vector<std::u16string> rows;
  for (int row = 1; row < form.sgRules->RowCount(); ++row)
    rows.push_back(form.sgRules->Cells(0, row).u16() + u"," + form.sgRules->Cells(1, row).u16());
  return rows;
}

void CopiesRules() {
  TfmCopies* copies = nullptr;
  TPrintMultipleFiles* print = nullptr;
  Application->CreateForm(copies);
  Application->CreateForm(print);
  copies->PrintForm = print;
  testkit::ExpectModalOf<TfmCopies>([](TfmCopies& form) {
    for (int set = 0; set < form.cbRules->Items()->Count(); ++set) {
      vcl_standin::UserSelect(form.cbRules, set);
      const std::vector<std::u16string> rows = RuleRows(form);
      vcl_standin::UserClick(form.btApply);
      const UnicodeString name = form.cbRules->Text();
      // Saving may refuse a set the value format cannot hold, with a message.
      testkit::ExpectModalClick(u"OkBtn");
      vcl_standin::UserClick(form.btSave);
      vcl_standin::UserSelect(form.cbRules, set);
      fuzz::Check(RuleRows(form) == rows, "a set of copies rules saved again loads other rows");
    }
    vcl_standin::UserClick(form.btCancel);
  });
  copies->ShowModal();
  delete copies;
  delete print;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  const std::vector<std::string> parts = fuzz::Parts(data, size, 2 + kRuleSets);
  ShownTwice<TPrintMultipleFiles>(u"PrintMultipleFiles", fuzz::Latin1(parts[0]));
  ShownTwice<TFSaveMultipleFiles>(u"FSaveMultipleFiles", fuzz::Latin1(parts[1]));
  for (int set = 0; set < kRuleSets; ++set)
    win_standin::SetRegistryString(kSettings, u"Rule#" + std::u16string(1, static_cast<char16_t>(u'1' + set)),
                                   fuzz::Latin1(parts[static_cast<size_t>(2 + set)]));
  CopiesRules();
  vcl_standin::ClearModalFailures();
  return 0;
}
