#include "engine_fixture.h"

#include <win_standin.h>

#include <algorithm>
#include <cstring>

#include "engine/sel_region.h"
#include "engine/tool_seats.h"
#include "forms/dialog_table.h"
#include "forms/msg_dlg.h"
#include "frame/globals.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "menu_driver.h"
#include "message_box_driver.h"
#include "model/text_expression_layouts.h"
#include "tools/dialog_rules_table.h"
#include "tools/seat_table.h"

namespace {
// The exports as found before wrapping; the wrappers forward to them, so LogFrames must fill these
// before it publishes.
PFX_LoadTGF realLoad = nullptr;
PFX_SaveTGF realSave = nullptr;
PFX_FreeTGF realFree = nullptr;

EXTGF2005a* CountingLoad(uint16_t list, int16_t slot, int16_t measure, int16_t layer, int16_t option, EVERSION v) {
  EXTGF2005a* frame = realLoad(list, slot, measure, layer, option, v);
  // Logged after the real call, so a null result is recorded too, though it does not enter the
  // open set.
  Frames().loads.emplace_back(measure, slot, layer);
  if (frame != nullptr) Frames().open.insert(frame);
  // Load, load, free, load leaves this at 2: a free lowers the open count, not the peak.
  Frames().mostOpen = std::max(Frames().mostOpen, Frames().open.size());
  return frame;
}
FXBOOL CountingSave(EXTGF2005a* frame, EVERSION v) {
  Frames().saves.emplace_back(frame->measure, frame->slot, frame->layer);
  return realSave(frame, v);
}
void CountingFree(EXTGF2005a* frame, EVERSION v) {
  ++Frames().frees;
  // Dropped from the set while the pointer is still valid; for a pointer not in the set, just the
  // count changes.
  Frames().open.erase(frame);
  realFree(frame, v);
}
}  // namespace

void PutDynamicsCategory() {
  std::vector<uint8_t> raw(sodt::kCategoryRecordSize, 0);
  const std::u16string name = u"Dynamics";
  std::memcpy(raw.data() + sodt::kCategoryName, name.data(), name.size() * 2);
  finale_standin::PutRecord(kTagMarkingCategory, finale_standin::OtherKey(1), raw);
}

FrameLog& Frames() {
  static FrameLog log;
  return log;
}

void EngineTest::SetUp() {
  // The base resets the library first, so its values cannot overwrite the ones set below.
  LibraryTest::SetUp();
  Frames() = FrameLog{};
  Host.language = 0;
  Host.FinVersion = 0x19000000;
  Host.FinaleVersion = 2014;
  Plugin.HookHandle = nullptr;
  Runs.selregioncanask = true;
  Plugin.SelfInvoke = 0;
  RegisterToolSeats(ToolSeatTable());
  RegisterDialogRules(DialogRulesTable());
  Host.hMainWindow = finale_standin::MainWindow();
}

void EngineTest::TearDown() {
  // Edits end before the open set is checked, and the base reset comes last. Without LogFrames the
  // set stays empty.
  FX_EndAllFinaleEdit();
  EXPECT_TRUE(Frames().open.empty()) << "frames loaded and never freed";
  LibraryTest::TearDown();
}

void EngineTest::LogFrames() {
  HMODULE host = GetModuleHandleW(nullptr);
  // Once in place the wrappers stay; wrapping them again would call themselves.
  if (GetProcAddress(host, "FX_LoadTGF") == reinterpret_cast<FARPROC>(&CountingLoad)) return;
  realLoad = reinterpret_cast<PFX_LoadTGF>(GetProcAddress(host, "FX_LoadTGF"));
  realSave = reinterpret_cast<PFX_SaveTGF>(GetProcAddress(host, "FX_SaveTGF"));
  realFree = reinterpret_cast<PFX_FreeTGF>(GetProcAddress(host, "FX_FreeTGF"));
  ASSERT_NE(realLoad, nullptr);
  // Publishing a replacement makes the call layer forget its resolved addresses, so its next call
  // reaches the wrapper.
  win_standin::PublishExport("FX_LoadTGF", reinterpret_cast<void*>(&CountingLoad));
  win_standin::PublishExport("FX_SaveTGF", reinterpret_cast<void*>(&CountingSave));
  win_standin::PublishExport("FX_FreeTGF", reinterpret_cast<void*>(&CountingFree));
}

void EngineTest::Select(int fromMeasure, int32_t fromPos, int toMeasure, int32_t toPos, int firstSlot, int lastSlot) {
  EREGION region{};
  // Select(2, 0, 3, 1024, 1, 4) starts at slot 1, measure 2, position 0 and ends at slot 4,
  // measure 3, position 1024.
  region.start = {0, static_cast<int16_t>(firstSlot), static_cast<int16_t>(fromMeasure), fromPos};
  region.end = {0, static_cast<int16_t>(lastSlot), static_cast<int16_t>(toMeasure), toPos};
  finale_standin::SetSelection(region);
}

std::vector<int> EngineTest::Pitches(int staff, int measure, int layer) {
  const uint16_t key = finale_standin::GetMeasure(static_cast<int16_t>(measure)).keySig;
  std::vector<int> pitches;
  for (const EXENTRY& e : finale_standin::GetCell(static_cast<int16_t>(staff), static_cast<int16_t>(measure),
                                                  static_cast<int16_t>(layer)))
    for (int k = 0; (e.flags & kEntryHasNotes) != 0 && k < e.noteCount; ++k) pitches.push_back(FX_NoteToMidi(&e.notes[k], key, kVersionCurrent));
  return pitches;
}

std::vector<EDTScoreExpression2009> EngineTest::Expressions(int measure) {
  std::vector<EDTScoreExpression2009> found;
  // Stops at the first inci that fails to load: with records at 0, 1 and 3, two are returned.
  for (short inci = 0;; ++inci) {
    EDTScoreExpression2009 record{};
    if (!fx_loadscoreexpression2009(static_cast<short>(measure), inci, record)) break;
    found.push_back(record);
  }
  return found;
}

bool EngineTest::HasExpressionsFlag(int measure) {
  EDTMeasureSpec2014 spec{};
  return fx_loadmeasurespec(static_cast<short>(measure), spec) && (spec.flags & kMeasureHasExpressions) != 0;
}

void EngineTest::Defaults(int utility) { FillTableDefaults(run_.OptionValues, utility); }

// The `::` reaches the free function, which this member's name hides.
void EngineTest::AnswerBox(const char16_t* button) { ::AnswerBox(button, boxes_); }

testing::AssertionResult EngineTest::GoFromMenu(const std::u16string& menuItem) {
  std::string shown;
  // Narrowed for the failure text alone; a character outside ASCII becomes '?'.
  for (const char16_t c : menuItem) shown += c < 0x80 ? static_cast<char>(c) : '?';
  StartPluginIn(finale_standin::Language::English);
  if (!ChooseMenuItem(menuItem)) return testing::AssertionFailure() << "no menu item \"" << shown << "\"";
  TDActOpt* dialog = ModelessOptionsDialog();
  if (dialog == nullptr) return testing::AssertionFailure() << "\"" << shown << "\" opened no options dialog";
  ClickButton(*dialog, u"Go");
  return testing::AssertionSuccess();
}
