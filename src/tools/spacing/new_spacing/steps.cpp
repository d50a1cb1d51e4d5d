// New Spacing's steps: sub-runs, the temporary staff, Finale's spacing and
// the hand-over between the steps.
#include "tools/spacing/new_spacing/steps.h"

#include <vcl.h>

#include <algorithm>
#include <string>

#include "engine/keystrokes.h"
#include "engine/run_globals.h"
#include "forms/action_options.h"
#include "forms/dact_opt.h"
#include "forms/messages.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/host_menu_commands.h"
#include "host/record_keys.h"
#include "host/scope_guard.h"
#include "host/window_state.h"
#include "model/instruments.h"
#include "tools/common/word_extension_punctuation.h"
#include "tools/spacing/new_spacing/walk.h"

namespace {

// From Finale 2004 on Finale's note spacing runs inside the command.
constexpr int kFirstIntegratedHost = 2004;
// From Finale 2008 on the layout is updated by 33000 and the notes respaced by 12106.
constexpr int kFirstHostWithRespace = 2008;
// From Finale 2001 on the note spacing sits in other menus.
constexpr int kFirstHostWithNewMenus = 2001;
constexpr int kMessageStarted = 15;
constexpr int kMessageFinished = 16;
// The staff list of the score.
constexpr int kScoreList = 0;
constexpr int kLayers = 4;
constexpr char kGermanAUmlaut = '\xE4';

constexpr CheckRow kMelismasFirst{"melismasFirst", 2, u"Left-align melisma syllables"};
constexpr CheckRow kBeatOneFirst{"beatOneFirst", 4, u"Move syllables on beat 1 a bit to the right?"};
constexpr CheckRow kPunctuation{"punctuation", 8,
                                u"Handle punctuation marks after word extensions (set up in WX plug-in)"};
constexpr CheckRow kProportionality{"proportionality", 15, u"Run Proportionality tool?"};
constexpr OptionRow kOptionRows[] = {kMelismasFirst, kBeatOneFirst, kPunctuation, kProportionality};

NewSpacingState& State(TMiscKernel& run) { return run.State<NewSpacingState>(); }

bool German() { return Host.language == 1; }

void Caption(TMiscKernel& run, const char* english, const char* german, bool enabled) {
  run.SetOKButtonLabel(AnsiString(German() ? german : english), enabled);
}

// A preparatory or closing tool on the region: its saved settings, no
// dialog, no undo step of its own.
void SubRun(int utility, int variant) {
  RunUtilityCommand(utility, variant, nullptr, true, false, false);
}

// selregioncanask is off while the sub-runs work on the run's region, and
// back to what it was on every way out.
class KeepRegion {
 public:
  KeepRegion() : kept_(Runs.selregioncanask) { Runs.selregioncanask = false; }
  // A copy would write the old value back a second time, at its own end.
  KeepRegion(const KeepRegion&) = delete;
  KeepRegion& operator=(const KeepRegion&) = delete;
  ~KeepRegion() { Runs.selregioncanask = kept_; }

 private:
  bool kept_;
};

// The sub-runs change the document one after the other, before the temporary staff exists. Shift
// Lyrics is the only one that runs whatever the options say.
void PreparatoryRuns(TMiscKernel& run, const EREGION& region) {
  const KeepRegion keep;
  if (kMelismasFirst.Checked(run.OptionValues)) {
    const UtilityVariant melisma = MelismaSubRun(Host.FinVersion);
    SubRun(melisma.utility, melisma.variant);
  }
  SubRun(kUtilityShiftLyrics, 1);
  if (kBeatOneFirst.Checked(run.OptionValues)) SubRun(kUtilityMoveSyllables, 1);
  if (kPunctuation.Checked(run.OptionValues)) {
    TOptionValues values{};
    // The values are those of the word extension tool, not of this run, since the punctuation is
    // set up there.
    ActionOptions(kUtilityWordExtensions, 1, values, nullptr, nullptr, false, nullptr, false, true, nullptr);
    OffsetWordExtensionPunctuation(region, values);
  }
}

// Adds the temporary staff below the region's last staff; the run goes on
// without the complementary rhythm when Finale refuses it.
void AddTemporaryStaff(TMiscKernel& run, EREGION& region) {
  NewSpacingState& state = State(run);
  run.LoadLists();
  // Leaving here, or after a refusal below, keeps temporaryStaff false, so the later steps neither
  // select nor remove a staff.
  if (run.Instruments == nullptr) return;
  // The region may reach below the last staff. With 5 staves an end slot of 20 becomes 5, and the
  // new staff is then looked up at slot 6, directly below.
  const int slot = std::min<int>(state.savedRegion.end.slot, run.Instruments->Count());
  state.savedRegion.end.slot = static_cast<int16_t>(slot);
  region.end.slot = static_cast<int16_t>(slot);
  if (!run.Instruments->NewStaff(slot, false, true)) {
    _AlertMessage(0,
                  AnsiString("New Spacing could not add the temporary staff; the complementary rhythm is left out."),
                  AnsiString("Das Neue Ausrichten konnte keine tempor\xE4re Notenzeile anlegen; der "
                             "Komplement\xE4rrhythmus entf\xE4llt."),
                  0, 0);
    return;
  }
  state.temporaryStaff = true;
  // The staff is remembered by number, not by slot, and RemoveTemporaryStaff looks up its slot
  // again from that number.
  state.temporaryStaffNumber = run.Instruments->SlotToInst(slot + 1);
  state.complementaryPitch = kNoComplementaryPitch;
  // Both copies must take in the new staff: the first step goes on with region, while its end and
  // the second step use savedRegion.
  region.end.slot = static_cast<int16_t>(slot + 1);
  state.savedRegion.end.slot = static_cast<int16_t>(slot + 1);
}

// Takes the temporary staff out of the score's list and out of the
// document: its music and its staff record.
void RemoveTemporaryStaff(TMiscKernel& run) {
  NewSpacingState& state = State(run);
  const int staff = state.temporaryStaffNumber;
  // Cleared before the look-up, so that the early return below also leaves no temporary staff in
  // the state.
  state.temporaryStaff = false;
  state.temporaryStaffNumber = 0;
  TInstruments list(kScoreList);
  const int slot = list.InstToSlot(staff);
  if (slot == 0) return;
  // The music is emptied while the staff is still in the list, because frames are loaded by slot
  // and the staff has none once it is removed.
  for (int m = state.savedRegion.start.measure; m <= state.savedRegion.end.measure; ++m) {
    for (int layer = 0; layer < kLayers; ++layer) {
      EXTGF2005a* frame = FX_LoadTGF(kScoreList, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                     static_cast<int16_t>(layer), 1, kVersionCurrent);
      if (frame == nullptr) continue;
      const ScopeGuard freeFrame([frame] { FX_FreeTGF(frame, kVersionCurrent); });
      if (frame->entryCount == 0) continue;
      frame->entryCount = 0;
      FX_SaveTGF(frame, kVersionCurrent);
    }
  }
  list.Remove(staff);
  list.SaveSystem(kScoreList);
  EDataID key = OtherKey(staff, 0);
  FX_DeleteEData(kTagStaffSpec, &key, kVersionCurrent);
  // The changes above were made through a separate list, so the run's own is loaded anew to lose
  // the staff as well.
  if (run.Instruments != nullptr) run.Instruments->LoadSystem(kScoreList);
}

bool StartFirstStep(TMiscKernel& run, EREGION& region) {
  NewSpacingState& state = State(run);
  state.integrated = Host.FinaleVersion >= kFirstIntegratedHost;
  if (!state.integrated) Caption(run, "Step 1", "Schritt 1", false);
  // Called for its effect on fileName, which SecondStepInItsDocument later compares with the
  // document in front.
  FinaleFileChanged(state.fileName);
  if (!state.integrated) AlertMessage(0, kMessageStarted, 0, 0, true);
  // Saved before the sub-runs, so that the region can be put back after them whatever they leave
  // behind.
  state.savedRegion = region;
  state.changes.Clear();
  state.temporaryStaff = false;
  state.temporaryStaffNumber = 0;
  PreparatoryRuns(run, region);
  region = state.savedRegion;
  // The staff is added only after the preparatory runs, which therefore do not work on it, and
  // only in the score.
  if (Runs.inscore && ComplementaryRhythmChosen(run.OptionValues)) AddTemporaryStaff(run, region);
  if (!state.integrated) Caption(run, "Step 2", "Schritt 2", false);
  return true;
}

bool StartSecondStep(TMiscKernel& run, EREGION& region) {
  region = State(run).savedRegion;
  return true;
}

void TypeSpacingKeys() {
  for (const SpacingKey& k :
       NoteSpacingKeys(Host.Italian, Host.French, Host.finlanguage, Host.FinaleVersion)) {
    switch (k.kind) {
      case SpacingKey::Kind::Menu:
        // The cast gives back the character the code was made from, also for one above 127 such as
        // the German umlaut.
        menukey(static_cast<char>(k.code));
        break;
      case SpacingKey::Kind::Character:
        key(static_cast<char>(k.code));
        break;
      case SpacingKey::Kind::Virtual:
        vkey(k.code);
        break;
    }
  }
}

void EndFirstStep(TMiscKernel& run) {
  NewSpacingState& state = State(run);
  // From here on StartNewSpacingStep and SecondStepInItsDocument treat the next run as the second
  // step, so this is set before anything can start that run.
  state.step2 = true;
  if (!state.integrated) menukey('g');
  // The saved region already ends at the temporary staff, so Finale's spacing takes its notes into
  // account with the others.
  if (state.temporaryStaff) FX_SelectRegionSetTo(state.savedRegion.end.slot, state.savedRegion);
  if (state.integrated) {
    const bool respace = Host.FinaleVersion >= kFirstHostWithRespace;
    FX_ExecuteMenuItem(kMenuSelectionTool, kVersionCurrent);
    FX_ExecuteMenuItem(respace ? kMenuUpdateLayout2014 : kMenuUpdateLayout, kVersionCurrent);
    FX_ExecuteMenuItem(respace ? kMenuRespace : kMenuNoteSpacing, kVersionCurrent);
    run.RunAgain = true;
    return;
  }
  Caption(run, "Step 3", "Schritt 3", true);
  TypeSpacingKeys();
  // The command ends here with step2 still set. The user can change documents before the second
  // step starts, which is what SecondStepInItsDocument checks for.
  Plugin.NextOkDAO = run.OptionsDialog;
  Plugin.SelfInvoke = ToolIdOf(kUtilityNewSpacing, 1);
}

void EndSecondStep(TMiscKernel& run) {
  NewSpacingState& state = State(run);
  state.step2 = false;
  // The walk has restored the entries by now, so their records are no longer needed.
  state.changes.Clear();
  if (kProportionality.Checked(run.OptionValues)) {
    const KeepRegion keep;
    SubRun(kUtilityProportionality, 2);
  }
  // Copied because RemoveTemporaryStaff clears the flag, which is needed once more below.
  const bool hadStaff = state.temporaryStaff;
  if (hadStaff) RemoveTemporaryStaff(run);
  if (!state.integrated) {
    Caption(run, "Go", "Start", true);
    AlertMessage(0, kMessageFinished, 0, 0, true);
  }
  if (hadStaff) {
    // Takes back the slot that AddTemporaryStaff added: a region of slots 1 to 6 is 1 to 5 again,
    // and that is what the user finds selected.
    state.savedRegion.end.slot = static_cast<int16_t>(state.savedRegion.end.slot - 1);
    FX_SelectRegionSetTo(state.savedRegion.end.slot, state.savedRegion);
  }
  // A run without an options dialog has nothing to close, hence the null check first.
  if (run.OptionsDialog != nullptr && run.OptionsDialog->cbAutoClose->Checked())
    run.OptionsDialog->CancelBtnClick(nullptr);
}

}  // namespace

// The host equal to the limit already counts as new. Older ones use variant 2 of the same utility
// that PreparatoryRuns calls with variant 1 for syllables on beat 1.
UtilityVariant MelismaSubRun(uint32_t finVersion) {
  if (finVersion >= kMelismaLeftAlignHost) return {kUtilityLeftAlignMelismas, 1};
  return {kUtilityMoveSyllables, 2};
}

// The languages are tried in the order Italian, French, German, and anything else gets the English
// keys. Only German and English depend on the version: German gives e, m, n from 2001 on and \xE4,
// s, n before. EndFirstStep needs these keys only below 2004, where the menu commands are not
// used.
std::vector<SpacingKey> NoteSpacingKeys(bool italian, bool french, bool german, int finaleVersion) {
  using K = SpacingKey::Kind;
  const bool newMenus = finaleVersion >= kFirstHostWithNewMenus;
  std::vector<SpacingKey> keys;
  if (italian)
    keys = {{K::Menu, 's'}, {K::Character, 'z'}, {K::Character, 'f'}};
  else if (french)
    keys = {{K::Menu, 't'}, {K::Virtual, kVkRight}, {K::Character, 'p'}, {K::Character, 'n'}};
  else if (german && newMenus)
    keys = {{K::Menu, 'e'}, {K::Character, 'm'}, {K::Character, 'n'}};
  else if (german)
    keys = {{K::Menu, static_cast<uint8_t>(kGermanAUmlaut)}, {K::Character, 's'}, {K::Character, 'n'}};
  else if (newMenus)
    keys = {{K::Menu, 'm'}, {K::Character, 's'}, {K::Character, 'n'}};
  else
    keys = {{K::Menu, 's'}, {K::Character, 's'}, {K::Character, 'n'}};
  keys.push_back({K::Virtual, kVkNumpadPlus});
  return keys;
}

bool SecondStepInItsDocument(TMiscKernel& run) {
  NewSpacingState& state = State(run);
  // Before the first step any document will do, so nothing is compared.
  if (!state.step2) return true;
  // The title is compared with the one of the first step, which stays
  // remembered until the second step has run.
  std::string remembered = state.fileName;
  // The call works on a copy, so after a mismatch the next attempt is still compared with the
  // first step's title.
  if (!FinaleFileChanged(remembered)) return true;
  _AlertMessage(0,
                AnsiString("WARNING: you have switched to a different Finale file although New Spacing has not "
                           "completed. Please return to the original file!"),
                AnsiString("WARNUNG: Sie sind zu einer andere Finale-Datei gewechselt, obwohl das Neue "
                           "Ausrichten noch nicht abgeschlossen ist. Bitte kehren Sie zur urspr\xFCnglichen "
                           "Datei zur\xFC" "ck!"),
                0, 0);
  // The button is enabled and step2 stays set, so the user can go back to the right document and
  // press it again.
  Caption(run, "Step 3", "Schritt 3", true);
  return false;
}

// The step2 flag alone chooses the step. EndFirstStep sets it and EndSecondStep clears it, so it
// does not change between the start of a step and its end.
bool StartNewSpacingStep(TMiscKernel& run, EREGION& region) {
  return State(run).step2 ? StartSecondStep(run, region) : StartFirstStep(run, region);
}

void EndNewSpacingStep(TMiscKernel& run, bool) {
  if (State(run).step2)
    EndSecondStep(run);
  else
    EndFirstStep(run);
}

ToolOptionRows NewSpacingStepOptionRows() { return {kUtilityNewSpacing, kOptionRows}; }
