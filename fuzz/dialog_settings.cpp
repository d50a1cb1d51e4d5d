// The stored settings string of every dialog, as the registry gives it back:
// an options dialog of any utility loaded without being shown (as start-up
// loads the program options page), the Options dialog, the result window and
// the Text Expression Sorter (active, "TextExprSorter", and as the options
// of instant sorting, "TextExprSorterEX"), the Harmonics dialog, and the Beam
// Breaker, whose values then run its kernel over a small measure, and the
// Staff List Manager with its stored settings and height. Whatever is
// stored, the dialog loads; what it saves then loads back the same, and the
// Harmonics dialog's run inputs read the same from it. Input: which dialog
// (1 byte), variant (1 byte), then the value.
#include <vcl.h>
#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/action_options.h"
#include "forms/code_names.h"
#include "forms/dialog_table.h"
#include "forms/info_form.h"
#include "frame/globals.h"
#include "frame/options_form.h"
#include "host/host_globals.h"
#include "textexpr/text_expressions.h"
#include "tools/slurs_beams/beam_breaker/sbb_form.h"
#include "tools/text_expressions/text_expr_sorter.h"
#include "fuzz_support.h"
#include "tools/marks/harmonics/harmonics_form.h"
#include "tools/layout/staff_list_manager.h"

namespace {

constexpr char16_t kSettings[] = u"Software\\BRELIMOR";

std::u16string Stored(const std::u16string& name) {
  return win_standin::RegistryString(kSettings, name).value_or(u"(none)");
}

bool SameValues(const TOptionValues& a, const TOptionValues& b) {
  for (int i = 0; i < 30; ++i)
    if (a[i].Value != b[i].Value || a[i].Text != b[i].Text) return false;
  return true;
}

void OptionsDialog(const std::u16string& value) {
  win_standin::SetRegistryString(kSettings, u"OptionsForm", value);
  for (int round = 0; round < 2; ++round) {
    Application->CreateForm(Frame.OptionsForm);
    Frame.OptionsForm->Show();
    Frame.OptionsForm->Free();
  }
}

void ResultWindow(const std::u16string& value) {
  win_standin::SetRegistryString(kSettings, u"FInfoForm", value);
  std::u16string first;
  for (int round = 0; round < 2; ++round) {
    TFInfoForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    form->Close();
    win_standin::Pump();
    if (round == 0) first = Stored(u"FInfoForm");
  }
  fuzz::Check(Stored(u"FInfoForm") == first, "the result window's saved settings read back otherwise");
}

// The sorter shown with the stored value, its controls read into the sort
// options (a priority that is no number gives a place no key uses), saved,
// and shown again. A priority edit reads as the sorter reads it: its number
// with the blanks and control characters around it left out.
void TextExpressionSorter(const std::u16string& value, bool active) {
  const auto held = [](const TEdit* edit) { return StrToIntDef(Trim(edit->Text()), 4); };
  const std::u16string name = active ? u"TextExprSorter" : u"TextExprSorterEX";
  win_standin::SetRegistryString(kSettings, name, value);
  std::u16string first;
  for (int round = 0; round < 2; ++round) {
    TTextExprSorter* sorter = nullptr;
    Application->CreateForm(sorter);
    sorter->MakeActive(active);
    sorter->Show();
    sorter->PrepareOptions();
    for (const int32_t priority : {TE->sortOptions.familyPriority, TE->sortOptions.sizePriority,
                                   TE->sortOptions.stylePriority})
      fuzz::Check(priority <= 4 || priority == held(sorter->FamPriority) || priority == held(sorter->SizePriority) ||
                      priority == held(sorter->StylePriority),
                  "a priority the edits do not hold");
    sorter->save(active ? "" : "EX");
    sorter->Free();
    if (round == 0) first = Stored(name);
  }
  fuzz::Check(Stored(name) == first, "the sorter's saved settings read back otherwise");
}

bool SameInputs(const HarmonicsInputs& a, const HarmonicsInputs& b) {
  return a.interval == b.interval && a.mode == b.mode && a.overwrite == b.overwrite && a.playback == b.playback &&
         a.addSoundingPitch == b.addSoundingPitch && a.parenthesize == b.parenthesize && a.size == b.size &&
         a.harp == b.harp;
}

// The Harmonics dialog shown twice: the first time with what is stored,
// the second with what the first saved.
void HarmonicsDialog(const std::u16string& value) {
  win_standin::SetRegistryString(kSettings, u"HarmonicsForm", value);
  std::u16string first;
  HarmonicsInputs firstInputs;
  for (int round = 0; round < 2; ++round) {
    Application->CreateForm(Tools.HarmonicsForm);
    Tools.HarmonicsForm->Show();
    const HarmonicsInputs inputs = Tools.HarmonicsForm->Inputs();
    Tools.HarmonicsForm->save("");
    Tools.HarmonicsForm->Free();
    if (round == 0) {
      first = Stored(u"HarmonicsForm");
      firstInputs = inputs;
    } else {
      fuzz::Check(SameInputs(inputs, firstInputs), "the Harmonics dialog's inputs read back otherwise");
    }
  }
  fuzz::Check(Stored(u"HarmonicsForm") == first, "the Harmonics dialog's saved settings read back otherwise");
}

// The dialog shown with the stored value and its values run over a measure
// of 16ths, a tuplet, eighths and a rest; shown again, it loads what it saved.
void BeamBreakerDialog(const std::u16string& value) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Flute").Layer(1, "c5/s@800 d5/s e5/s f5/s 3:2(g5/e a5/e b5/e) r/e c6/e d6/s. e6/t f6/q")
      .Build();
  finale_standin::SetSelection(finale_standin::DocumentRegion());
  FX_GetCurERegions(&Host.Immediate_SelRegion, &Host.Immediate_DocRegion, kVersionCurrent);
  Host.hMainWindow = finale_standin::MainWindow();
  win_standin::SetRegistryString(kSettings, u"SBBForm", value);
  std::u16string first;
  for (int round = 0; round < 2; ++round) {
    TSBBForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    form->save("");
    if (round == 0) {
      first = Stored(u"SBBForm");
      form->ReadControls();
      form->Kernel->Go();
    }
    form->Free();
  }
  fuzz::Check(Stored(u"SBBForm") == first, "the Beam Breaker's saved settings read back otherwise");
}

// The Staff List Manager over two optimized systems, with the stored value as
// its settings ("StaffListManager", variant 1) or as its height
// ("StaffListManagerHeight", variant 2): it opens at a usable height with its
// position edits within their array, and the settings it saves load back the
// same.
void StaffListManagerDialog(const std::u16string& value, int variant) {
  testkit::ScoreBuilder().Measures(4).Staff("Flute").Layer(1, "c5/w").Staff("Oboe").Build();
  for (int16_t n = 1; n <= 2; ++n) {
    EDTStaffSystemSpec2005 spec{};
    spec.startMeasure = static_cast<int16_t>(2 * n - 1);
    spec.endMeasure = static_cast<int16_t>(2 * n + 1);
    std::vector<uint8_t> bytes(sizeof spec);
    std::memcpy(bytes.data(), &spec, sizeof spec);
    finale_standin::PutRecord(kTagStaffSystemSpec, finale_standin::OtherKey(static_cast<uint16_t>(n)), bytes);
  }
  finale_standin::KeepLayoutStale(true);
  Host.hMainWindow = finale_standin::MainWindow();
  const std::u16string name = variant == 2 ? u"StaffListManagerHeight" : u"StaffListManager";
  win_standin::SetRegistryString(kSettings, name, value);
  std::u16string first;
  for (int round = 0; round < 2; ++round) {
    TStaffListManager* form = nullptr;
    Application->CreateForm(form);
    fuzz::Check(form->Height() >= TStaffListManager::kMinHeight, "the Staff List Manager opens too low");
    form->Show();
    fuzz::Check(form->DistCount >= 1 && form->DistCount <= TStaffListManager::kMaxDistEdits,
                "the Staff List Manager's position edits outgrow their array");
    form->save("");
    form->Free();
    if (round == 0) first = Stored(u"StaffListManager");
  }
  fuzz::Check(Stored(u"StaffListManager") == first, "the Staff List Manager's saved settings read back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzz::ResetEverything();
  const std::u16string value = fuzz::Latin1(fuzz::Text(data + 2, size - 2));
  const int choice = data[0] % (kDialogUtilities + 7);
  if (choice == kDialogUtilities) {
    OptionsDialog(value);
    return 0;
  }
  if (choice == kDialogUtilities + 1) {
    ResultWindow(value);
    return 0;
  }
  if (choice == kDialogUtilities + 6) {
    StaffListManagerDialog(value, 1 + data[1] % 2);
    return 0;
  }
  if (choice == kDialogUtilities + 5) {
    BeamBreakerDialog(value);
    return 0;
  }
  if (choice == kDialogUtilities + 4) {
    HarmonicsDialog(value);
    return 0;
  }
  if (choice >= kDialogUtilities + 2) {
    TextExpressionSorter(value, choice == kDialogUtilities + 2);
    return 0;
  }
  if (CodeNames[choice] == nullptr) return 0;  // the table's empty row: no dialog
  const int variant = 1 + data[1] % 2;
  const std::u16string name = u"DActOptQD2" + fuzz::Latin1(CodeNames[choice]) +
                              (variant > 1 ? std::u16string(1, static_cast<char16_t>(u'0' + variant)) : u"");
  win_standin::SetRegistryString(kSettings, name, value);
  TOptionValues first;
  TOptionValues second;
  ActionOptions(choice, variant, first, nullptr, nullptr, false, nullptr, false, false, nullptr);
  const std::u16string saved = Stored(name);
  ActionOptions(choice, variant, second, nullptr, nullptr, false, nullptr, false, false, nullptr);
  fuzz::Check(SameValues(first, second), "the options read back otherwise after a save");
  fuzz::Check(Stored(name) == saved, "the saved settings read back otherwise");
  return 0;
}
