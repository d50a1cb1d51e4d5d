// Tools run on any document the reader accepts, the way a user runs them: the
// document opened, the plug-in started in English or German, a few tools
// chosen from the Plug-ins menu over a selection (or none), with their
// options dialog's pages and fields set, or skipped with Shift held, Go or
// another button clicked, and every question and message answered with a
// button the input picks. Then every step is undone and the document is
// what it was before the first run; every step is redone and it is what it
// was after the last; and it is saved and opened again, unless the save is
// refused with its reason, and reads as it was. Input: the document (JSON),
// byte 0xFF, then the runs' bytes.
#include <finale_standin.h>
#include <score_document.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <array>
#include <exception>
#include <string>
#include <vector>

#include <unistd.h>

#include "forms/dact_opt.h"
#include "forms/names_unicode.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "fuzz_support.h"
#include "modal_answers.h"
#include "menu_driver.h"

namespace {

namespace fs = finale_standin;

// The tools whose work stays inside the document: no files, no batches, no
// windows of other programs.
constexpr std::array kTools{
    kUtilityTranspose,       kUtilityReplacePitches, kUtilityShift,         kUtilityTremolos,
    kUtilityLaisserVibrer,   kUtilityCreateSlurs,    kUtilityModifySlurs,   kUtilityRespellNotes,
    kUtilityFill,            kUtilityPitchesUsed,    kUtilityTrillNotes,    kUtilityAccidentals,
    kUtilityRests,           kUtilityRemove,         kUtilitySpecialModifications,
    kUtilityCrossStaff,      kUtilityCustomChordStyles, kUtilityAddPitchNames, kUtilityAlignMove,
    kUtilityCreateHairpins,  kUtilityReset,          kUtilityExpressions,   kUtilityEnclosures,
    kUtilityHarpPedaling,    kUtilityAnalyze,        kUtilityCompareEntries, kUtilityFind,
};
constexpr int kMaxRuns = 3;
constexpr int kMaxFields = 6;
constexpr int kAnswersPerRun = 6;
constexpr int kFieldSlots = 30;

// The input's bytes one by one; 0 once they are used up.
class Bytes {
 public:
  explicit Bytes(std::string text) : text_(std::move(text)) {}
  uint8_t Next() { return at_ < text_.size() ? static_cast<uint8_t>(text_[at_++]) : 0; }
  std::string Text(size_t most) {
    const size_t length = Next() % (most + 1);
    std::string out;
    for (size_t i = 0; i < length; ++i) out += static_cast<char>(' ' + Next() % 95);
    return out;
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

// The selection: none, or measures of the staves the input picks.
void Select(Bytes& in) {
  const uint8_t how = in.Next();
  const int measures = fs::MeasureCount();
  if (how % 4 == 0 || measures < 1) {
    fs::SetSelection(EREGION{});
    return;
  }
  EREGION region = fs::DocumentRegion();
  const int first = 1 + in.Next() % measures;
  const int last = first + in.Next() % (measures - first + 1);
  region.start.measure = static_cast<int16_t>(first);
  region.end.measure = static_cast<int16_t>(last);
  if (how % 4 == 2 && region.end.slot > region.start.slot) region.end.slot = region.start.slot;
  fs::SetSelection(region);
}

// One field of the options dialog set as a user sets it.
void SetField(TDActOpt& dialog, Bytes& in) {
  TControl* control = dialog.FieldControls[in.Next() % kFieldSlots];
  const uint8_t value = in.Next();
  if (!fuzz::Clickable(control)) return;
  try {
    if (auto* check = dynamic_cast<TCheckBox*>(control)) {
      vcl_standin::UserClick(check);
    } else if (auto* group = dynamic_cast<TRadioGroup*>(control)) {
      if (group->Items()->Count() > 0) vcl_standin::UserSelectRadio(group, value % group->Items()->Count());
    } else if (auto* combo = dynamic_cast<TComboBox*>(control)) {
      if (combo->Items()->Count() > 0 && value % 2 == 0)
        vcl_standin::UserSelect(combo, value % combo->Items()->Count());
      else
        vcl_standin::UserType(combo, UnicodeString(fuzz::Latin1(in.Text(8))));
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(control)) {
      vcl_standin::UserType(edit, UnicodeString(fuzz::Latin1(in.Text(8))));
    }
  } catch (const std::logic_error&) {
    // A control the stand-in says a user cannot reach now (on a page not shown).
  }
  win_standin::Pump();
}

// One run of a tool from the menu.
void RunTool(Bytes& in, int language) {
  const int utility = kTools[in.Next() % kTools.size()];
  Select(in);
  const uint8_t how = in.Next();
  for (int i = 0; i < kAnswersPerRun; ++i) fuzz::AnswerTheNextModal(in.Next());
  fs::QueueAlertAnswer(in.Next() % 2 == 0 ? IDYES : IDNO);
  if (NamesUnicode[language][0][utility] == nullptr) return;
  const std::u16string item = NamesUnicode[language][0][utility];
  const bool shift = how % 8 == 7;
  if (shift) win_standin::SetKeyDown(VK_SHIFT, true);
  const bool chosen = ChooseMenuItem(item);
  if (shift) win_standin::SetKeyDown(VK_SHIFT, false);
  if (!chosen) return;
  TDActOpt* dialog = ModelessOptionsDialog();
  if (dialog == nullptr) return;
  if (dialog->PageControl1 != nullptr && dialog->PageControl1->PageCount() > 1) {
    const int page = in.Next() % dialog->PageControl1->PageCount();
    if (dialog->PageControl1->Pages(page)->TabVisible()) {
      vcl_standin::UserSelectPage(dialog->PageControl1, page);
      win_standin::Pump();
    }
  }
  for (int i = in.Next() % (kMaxFields + 1); i > 0; --i) SetField(*dialog, in);
  // The button the input picks; when a user cannot click it, OK, else the
  // first other one a user can click (a dialog whose Go waits for its extra
  // button keeps OK disabled). With none, the dialog stays open until the
  // run's dialogs are closed.
  TLMDButton* buttons[] = {dialog->OKBtn, dialog->btExtra1, dialog->btExtra2, dialog->CancelBtn};
  TLMDButton* const picked = buttons[in.Next() % std::size(buttons)];
  for (TLMDButton* button : {picked, dialog->OKBtn, dialog->btExtra1, dialog->btExtra2, dialog->CancelBtn}) {
    if (!fuzz::Clickable(button)) continue;
    vcl_standin::UserClick(button);
    win_standin::Pump();
    return;
  }
}

void CloseDialogs() {
  for (QDForm* form : std::vector<QDForm*>(Plugin.ModelessForms)) delete form;
  win_standin::Pump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  const std::vector<std::string> parts = fuzz::Parts(data, size, 2);
  scoredoc::ScoreDocument doc;
  try {
    doc = scoredoc::ReadScoreDocument(parts[0], "fuzz.json");
    scoredoc::InstallScoreDocument(doc, "fuzz.json");
  } catch (const scoredoc::DocumentError&) {
    return 0;
  }
  Bytes in(parts[1]);
  const int language = in.Next() % 2;
  StartPluginIn(language == 1 ? fs::Language::German : fs::Language::English);
  const scoredoc::ScoreDocument before = scoredoc::CaptureCurrentDocument(true);
  const int runs = 1 + in.Next() % kMaxRuns;
  for (int run = 0; run < runs; ++run) {
    RunTool(in, language);
    CloseDialogs();
  }
  fuzz::Check(fs::OpenEditDepth() == 0, "a run left its undo block open");
  const scoredoc::ScoreDocument after = scoredoc::CaptureCurrentDocument(true);

  while (fs::Undo()) {
  }
  fuzz::Check(scoredoc::CaptureCurrentDocument(true) == before, "undoing every step does not give the document back");
  while (fs::Redo()) {
  }
  fuzz::Check(scoredoc::CaptureCurrentDocument(true) == after, "redoing every step does not give the edited document");

  // Saved as the user saves: refused with its reason (a note no document
  // holds, tuplets that overlap ...), or written so that it opens again.
  const std::string path = "/tmp/qd-fuzz-tool-runs-" + std::to_string(::getpid()) + ".json";
  bool saved = true;
  try {
    scoredoc::SaveScoreDocumentFile(after, path);
  } catch (const scoredoc::DocumentError&) {
    saved = false;
  }
  if (saved) {
    try {
      const scoredoc::ScoreDocument reread = scoredoc::LoadScoreDocumentFile(path);
      fuzz::Check(reread == after, "the saved document reads back otherwise");
      scoredoc::InstallScoreDocument(reread, "fuzz.json");
      fuzz::Check(scoredoc::CaptureCurrentDocument(true) == after, "the saved document opens otherwise");
    } catch (const scoredoc::DocumentError& e) {
      fuzz::Check(false, std::string("a saved document does not open again: ") + e.what());
    }
  }
  StopPluginAndDialogs();
  vcl_standin::ClearModalFailures();
  return 0;
}
