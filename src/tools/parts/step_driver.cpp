// The steps of a part distribution. Finale carries out keys typed into it
// only after the plug-in has returned, so a run is cut into steps: each step
// does its work, types its keys and, behind them, the keypad "+", which
// brings the plug-in back for the next step. A target that keeps its own
// music is processed within a step; one fed from another staff gets
// Backspace, Ctrl+C and Ctrl+V over three steps and is processed in the
// fourth.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/continuation.h"
#include "engine/keystrokes.h"
#include "engine/misc_kernel.h"
#include "engine/sel_region.h"
#include "forms/dact_opt.h"
#include "forms/messages.h"
#include "forms/names_unicode.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/entry_frames.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/score_expression_wrap.h"
#include "host/window_state.h"
#include "model/smart_shape_records.h"
#include "tools/parts/part_distribution.h"
#include "tools/tools_state.h"

namespace {

constexpr int kSelfInvokeDistribution = 127;
constexpr int kMessageStarting = 13;
constexpr int kMessageTerminated = 14;
constexpr int kYearWithoutWarnings = 2004;
constexpr int kYearWithoutToolKeys = 2006;
constexpr int kLowestYear = 1998;
constexpr int kMostExpressionsPerMeasure = 32767;

bool SamePoint(const EMUSICPOINT& a, const EMUSICPOINT& b) {
  return a.staffList == b.staffList && a.slot == b.slot && a.measure == b.measure && a.position == b.position;
}

// The host of at least this version year; else says which one is needed.
bool MinFinale(int year) {
  if (Host.FinaleVersion >= year) return true;
  _AlertMessage(0, AnsiString(("This function is currently available for Finale " + std::to_string(year) +
                               " and above.").c_str()),
                AnsiString(("Diese Funktion ben\xF6tigt zur Zeit mindestens Finale " + std::to_string(year) + ".").c_str()),
                0, 0);
  return false;
}

// Brings the plug-in back behind the keys typed before.
void ArrangeReinvocation() {
  Plugin.SelfInvoke = kSelfInvokeDistribution;
  vkey(kVkNumpadPlus);
}

// The options dialog's caption back to the command's name and the version.
void ShowTitle(TMiscKernel& run) {
  if (run.OptionsDialog == nullptr) return;
  const int language = Host.language == 1 ? 1 : 0;
  const int variant = std::clamp(run.Variant, 1, 2) - 1;
  const WCHAR* name = NamesUnicode[language][variant][run.Utility];
  if (name == nullptr) name = NamesUnicode[language][0][run.Utility];
  std::u16string title = name == nullptr ? std::u16string() : std::u16string(name);
  if (title.rfind(u"QD ", 0) == 0) title.erase(0, 3);
  if (const auto amp = title.find(u'&'); amp != std::u16string::npos) title.erase(amp, 1);
  if (const auto dots = title.find(u"..."); dots != std::u16string::npos) title.erase(dots, 3);
  std::u16string version;
  for (const char c : Host.QDVersion) version.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  run.OptionsDialog->SetCaption(UnicodeString(title + version));
}

// What every end of a run does, after success or failure alike.
void EndRun(TPartDistribution& engine, bool started) {
  TMiscKernel& run = *engine.Kernel;
  if (started) {
    run.TitleMsg("Done.");
    if (run.OptionsDialog != nullptr) run.OptionsDialog->UpdateListBox();
    FX_RedrawMusic(&engine.Region, kVersionCurrent);
    if (Host.FinaleVersion < kYearWithoutWarnings) AlertMessage(0, kMessageTerminated, 0, 0, false);
  }
  ShowTitle(run);
  EndContinuation(run);
  run.SetOKButtonLabel(AnsiString(Host.language == 1 ? "Start" : "Go"), true);
  TDActOpt* dialog = run.OptionsDialog;
  const std::shared_ptr<TPartDistribution> keep = std::move(Tools.PartDistributionEngine);
  if (started) {
    if (dialog != nullptr && dialog->cbAutoClose->Checked()) dialog->CancelBtnClick(nullptr);
    SetFocus(Host.hMainWindow);
    ctrlkey('a');
  }
}

// One step of the running distribution per invocation of the plug-in: the
// run's continuation, which the frame takes while the run goes on.
void TakeStep() {
  TPartDistribution* engine = Tools.PartDistributionEngine.get();
  if (engine == nullptr) return;
  if (Host.FinaleEditDepth == 0) FX_StartFinaleEdit("QD Smart Explosion", kVersionCurrent);
  if (!engine->NextStep()) EndRun(*engine, true);
  FX_EndAllFinaleEdit();
}

}  // namespace

bool DistributeParts(TMiscKernel& run, int /*arg*/) {
  if (Tools.PartDistributionEngine != nullptr) return Tools.PartDistributionEngine->NextStep();
  run.SetOKButtonLabel(AnsiString(Host.language == 1 ? "Warten" : "Wait"), false);
  Tools.PartDistributionEngine = std::make_shared<TPartDistribution>(run);
  TPartDistribution& engine = *Tools.PartDistributionEngine;
  HoldContinuation(run, TakeStep);
  Tools.EntryLinks.clear();
  FinaleFileChanged(engine.Document);
  bool ok = engine.NextGroup();
  if (!ok && !engine.Failed) {
    if (EREGION* selection = SelRegion(false, 0); selection != nullptr && IsSelection(*selection)) {
      const auto staves = static_cast<int16_t>(engine.Instruments.Count());
      selection->start.slot = std::min(int16_t{selection->start.slot}, staves);
      selection->end.slot = std::min(int16_t{selection->end.slot}, staves);
      engine.Selected = *selection;
      ok = engine.DistributePartsGo(engine.Selected);
    }
  }
  if (!ok) {
    EndRun(engine, false);
    return false;
  }
  if (Host.FinaleVersion < kYearWithoutWarnings) AlertMessage(0, kMessageStarting, 0, 0, false);
  engine.InitialKeys();
  engine.Starting = false;
  if (!engine.NextStep()) EndRun(engine, true);
  return true;
}

void TPartDistribution::InitialKeys() {
  KeysPending = true;
  ctrlkey('a');
}

void TPartDistribution::InitialKeys2() {
  SetFocus(Host.hMainWindow);
  if (Host.FinaleVersion < kYearWithoutWarnings) vkey(kVkEscape);
  if (Host.FinaleVersion < kYearWithoutToolKeys) {
    // The host's mass-edit tool, by its menu keys.
    if (Host.finlanguage) {
      menukey('e');
      key(Host.FinaleVersion == 2000 ? 'a' : 'l');
    } else {
      menukey('m');
      key(Host.FinaleVersion >= 2001 ? 'g' : 'e');
    }
  }
  KeysPending = false;
}

bool TPartDistribution::NextGroup() {
  Kernel->TitleMsg("Starting region ...");
  while (GroupIndex < static_cast<int>(Selection.size()) && Selection[static_cast<size_t>(GroupIndex)] == 0) ++GroupIndex;
  if (GroupIndex >= static_cast<int>(Selection.size())) {
    for (const TEntryLink& link : Tools.EntryLinks) VerifyEntryLink(link.first, link.second);
    Tools.EntryLinks.clear();
    return false;
  }
  EREGION region = Selected;
  region.start.staffList = 0;
  region.end.staffList = 0;
  if (IsDistribution) {
    // Rows of the dialog's list: the groups of more than one staff.
    std::vector<const TGroupRec*> rows;
    if (Kernel->Groups != nullptr)
      for (const TGroupRec& group : Kernel->Groups->Items)
        if (group.Record.firstStaff != group.Record.lastStaff) rows.push_back(&group);
    if (GroupIndex >= static_cast<int>(rows.size())) return false;
    const TGroupRec& group = *rows[static_cast<size_t>(GroupIndex)];
    region.start.slot = static_cast<int16_t>(Instruments.InstToSlot(group.Record.firstStaff));
    region.end.slot = static_cast<int16_t>(Instruments.InstToSlot(group.Record.lastStaff));
  } else {
    region.start.slot = static_cast<int16_t>(GroupIndex + 1);
    region.end.slot = static_cast<int16_t>(GroupIndex + 1);
  }
  return DistributePartsGo(region);
}

bool TPartDistribution::DistributePartsGo(const EREGION& region) {
  if (!MinFinale(kLowestYear)) return false;
  ForgetStepReads();
  InitGroup(region);
  SourceCount = StaffCount;
  TargetOffset = 0;
  return CalcRegions() && RegionGo();
}

bool TPartDistribution::RegionGo() {
  if (CurrentRegion >= static_cast<int>(Regions.size())) {
    if (Options.alignDynamics) FinalAlign();
    ++GroupIndex;
    return NextGroup();
  }
  TRegionInfo& r = Regions[static_cast<size_t>(CurrentRegion)];
  const int available = StaffCount - TargetOffset;
  for (CurrentPart = r.LastTarget; CurrentPart > available - 1; --CurrentPart) {
    if (r.Source[static_cast<size_t>(CurrentPart)] == 0) continue;
    // A target beyond the staves takes the first free one.
    const auto free = static_cast<size_t>(
        std::find(r.Source.begin(), r.Source.begin() + std::max(available, 0), 0) - r.Source.begin());
    if (free >= static_cast<size_t>(std::max(available, 0))) continue;
    std::copy(r.Source.begin() + static_cast<std::ptrdiff_t>(free) + 1, r.Source.end(),
              r.Source.begin() + static_cast<std::ptrdiff_t>(free));
    r.Source.back() = 0;
    std::copy(r.Line.begin() + static_cast<std::ptrdiff_t>(free) + 1, r.Line.end(),
              r.Line.begin() + static_cast<std::ptrdiff_t>(free));
    r.Line.back() = 0;
    --r.LastTarget;
  }
  CurrentPart = std::min(r.LastTarget, available - 1);
  ProcessPending = false;
  Pasted = false;
  return true;
}

bool TPartDistribution::NextStep() {
  ForgetStepReads();
  // Steps type into whatever document is in front: another one must not be
  // cleared or overwritten.
  if (FinaleFileChanged(Document)) {
    _AlertMessage(0, AnsiString("Another document came to the front, so the part distribution was stopped."),
                  AnsiString("Ein anderes Dokument ist nach vorn gekommen, daher wurde die Stimmenverteilung "
                             "abgebrochen."),
                  0, 0);
    return false;
  }
  if (KeysPending) {
    InitialKeys2();
    ArrangeReinvocation();
    return true;
  }
  for (;;) {
    if (Phase == 0) {
      if (PasteCheck) {
        if (RunEnd < static_cast<int>(Regions.size())) CheckPastedScoreExpressions();
        PasteCheck = false;
      }
      if (ProcessPending) {
        ProcessPending = false;
        Kernel->TitleMsg("Selecting notes ...");
        if (!ProcessTarget()) return false;
        --CurrentPart;
      }
      if (CurrentPart < 0) {
        ++CurrentRegion;
        if (!RegionGo() || CurrentRegion >= static_cast<int>(Regions.size())) return false;
      }
      ProcessPending = true;
      TRegionInfo& r = Regions[static_cast<size_t>(CurrentRegion)];
      const auto part = static_cast<size_t>(CurrentPart);
      if (!r.Done[part]) {
        RunEnd = CurrentRegion;
        while (RunEnd + 1 < static_cast<int>(Regions.size())) {
          TRegionInfo& next = Regions[static_cast<size_t>(RunEnd + 1)];
          if (next.Source[part] != r.Source[part]) break;
          if (TargetOffset == 0 &&
              std::find(next.Source.begin(), next.Source.end(), CurrentPart + 1) != next.Source.end())
            break;
          next.Done[part] = true;
          ++RunEnd;
        }
        r.Done[part] = true;
        const int src = r.Source[part];
        if (src != 0 && src != TargetOffset + CurrentPart + 1) {
          const int last = Regions[static_cast<size_t>(RunEnd)].EndMeasure;
          SourcePoint = {GroupStart.staffList, static_cast<int16_t>(FirstSlot + src - 1),
                         static_cast<int16_t>(r.StartMeasure), 0};
          TargetPoint = {GroupStart.staffList, static_cast<int16_t>(FirstSlot + TargetOffset + CurrentPart),
                         static_cast<int16_t>(r.StartMeasure), kEndOfMeasure};
          EREGION whole = Region;
          const int targetStaff = StaffAt(TargetOffset + CurrentPart);
          MusicWentTo[StaffAt(src - 1)].push_back({targetStaff, r.StartMeasure, last});
          ClearScoreExpressions(r.StartMeasure, last, whole, targetStaff, true, false);
          // Finale's clear keeps a shape placed by position that reaches past
          // the measures it clears, and the run clears a staff region by
          // region: no clear takes a shape over two of them. One that starts
          // here went with the music it starts on to the staves below, which
          // took it in this region's earlier steps (the targets are filled
          // from the last up), where Finale's paste or the run's own copy
          // made it anew: there it stands once. One that neither copied
          // stays where it is.
          if (const auto moved = MusicWentTo.find(targetStaff); moved != MusicWentTo.end())
            EraseCopiedMAShapesReachingPast(targetStaff, r.StartMeasure, last, moved->second);
          Phase = 1;
          Kernel->FX_Clear(SourcePoint, static_cast<int16_t>(last), TargetPoint);
          ArrangeReinvocation();
          return true;
        }
      }
      continue;  // processed in place at the top of the loop
    }
    const int last = Regions[static_cast<size_t>(RunEnd)].EndMeasure;
    if (Phase == 1) {
      if (SamePoint(SourcePoint, LastCopySource) && last == LastCopyEnd) {
        Phase = 2;
        continue;
      }
      Kernel->TitleMsg("Copying ...");
      Kernel->FX_Copy(SourcePoint, static_cast<int16_t>(last), TargetPoint);
      LastCopySource = SourcePoint;
      LastCopyEnd = last;
      Phase = 2;
      ArrangeReinvocation();
      return true;
    }
    Kernel->TitleMsg("Pasting ...");
    MakeScoreExpressionSnapShot(TargetPoint, last);
    PasteCheck = true;
    Kernel->FX_Paste(SourcePoint, static_cast<int16_t>(last), TargetPoint);
    Phase = 0;
    Pasted = true;
    ArrangeReinvocation();
    return true;
  }
}

void TPartDistribution::MakeScoreExpressionSnapShot(const EMUSICPOINT& point, int lastMeasure) {
  SnapshotCounts.clear();
  for (int m = point.measure; m <= lastMeasure; ++m) {
    int count = 0;
    EDTScoreExpressionWrap record{};
    while (count < kMostExpressionsPerMeasure && record.fxload(m, count)) ++count;
    SnapshotCounts.push_back(count);
  }
  SnapshotPoint = point;
  SnapshotLast = lastMeasure;
}

void TPartDistribution::CheckPastedScoreExpressions() {
  int m = SnapshotPoint.measure;
  for (const int count : SnapshotCounts) {
    if (m > SnapshotLast) break;
    EDTScoreExpressionWrap record{};
    while (record.fxload(m, count)) fx_deleteother(kTagScoreExpressionOther, m, count);
    ++m;
  }
}
