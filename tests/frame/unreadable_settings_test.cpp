// Settings another program or a damaged profile left with the wrong type (a
// number or binary data where the program keeps text): the plug-in starts,
// the defaults apply, and the program's next save of that value writes a good
// one over it. Finale's calls go through the real exports and the library's
// own services, as in Finale.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/reset.h>
#include <testkit/score_builder.h>
#include <vcl_standin.h>
#include <win_standin.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/dact_opt.h"
#include "forms/message_memory.h"
#include "forms/program_option_rows.h"
#include "frame/frame_services.h"
#include "frame/globals.h"
#include "frame/library_state.h"
#include "frame/options_form.h"
#include "frame/program_options.h"
#include "frame_fixture.h"
#include "menu_driver.h"

namespace {

constexpr char16_t kSettings[] = u"Software\\BRELIMOR";

struct BadValue {
  const char16_t* name;
  DWORD type;  // what is stored instead of text
  // Checks, after the start, that the value's defaults apply (or that the
  // dialog it belongs to opens with them).
  std::function<void()> defaultsApply;
  // What the user does that makes the program save the value again.
  std::function<void()> saveAgain;
};

std::string Name(const char16_t* text) { return win_standin::Narrow(text); }

void StoreBadValue(const char16_t* name, DWORD type) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const BYTE number[4] = {0x2A, 0, 0, 0};
  const BYTE bytes[3] = {0xFF, 0x00, 0x31};
  if (type == REG_DWORD) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, number, sizeof number), ERROR_SUCCESS);
  } else {
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, bytes, sizeof bytes), ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

DWORD StoredType(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ, &key) != ERROR_SUCCESS) return REG_NONE;
  DWORD type = REG_NONE;
  DWORD size = 0;
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? type : REG_NONE;
}

// The Options dialog opens with its defaults and OK stores it with the
// hotkey, the metatool and the key assignments.
void OptionsOk() {
  ASSERT_TRUE(ChooseMenuItem(u"QD &Options..."));
  ASSERT_NE(Frame.OptionsForm, nullptr) << "the Options dialog opens";
  vcl_standin::UserClick(Frame.OptionsForm->OkButton);
  win_standin::Pump();
}

// "More program options..." shows the program options page; its OK stores it.
void ProgramOptionsOk() {
  ASSERT_TRUE(ChooseMenuItem(u"QD &Options..."));
  ASSERT_NE(Frame.OptionsForm, nullptr);
  bool shown = false;
  vcl_standin::ExpectModal([&shown](TForm& form) {
    auto& page = dynamic_cast<TDActOpt&>(form);
    shown = true;
    vcl_standin::UserClick(page.OKBtn);
  });
  vcl_standin::UserClick(Frame.OptionsForm->MoreBtn);
  win_standin::Pump();
  EXPECT_TRUE(shown);
  vcl_standin::UserClick(Frame.OptionsForm->BitBtn1);
  win_standin::Pump();
}

// Transpose's dialog opens with its defaults; Go stores them.
void TransposeGo() {
  ASSERT_TRUE(ChooseMenuItem(u"QD Transp&ose..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr) << "Transpose's dialog opens";
  vcl_standin::UserClick(dialog->OKBtn);
  win_standin::Pump();
}

void Terminate() { finale_standin::StopPlugin(); }

std::vector<BadValue> BadValues() {
  const auto defaultAssignments = [] {
    EXPECT_TRUE(Plugin.enableassignments);
    ASSERT_EQ(Frame.Assignments.size(), DefaultAssignments().size());
    for (size_t i = 0; i < Frame.Assignments.size(); ++i) EXPECT_EQ(Frame.Assignments[i].oldkey, DefaultAssignments()[i].oldkey);
  };
  const auto noHotkey = [] { EXPECT_EQ(Frame.hotkey, 0); };
  const auto metatoolOne = [] { EXPECT_EQ(Plugin.metatool, '1'); };
  const auto emptyMemory = [] {
    EXPECT_TRUE(Plugin.ShowMessages.empty());
    EXPECT_TRUE(Plugin.LastAnswers.empty());
  };
  const auto defaultOptions = [] {
    EXPECT_EQ(program_option_rows::kListHeight.Value(Plugin.Options), 205);
    EXPECT_EQ(program_option_rows::kMenuInMenuBar.Value(Plugin.Options), 1);
    EXPECT_TRUE(Frame.TopMenu);
  };
  const auto nothing = [] {};
  std::vector<BadValue> rows;
  for (DWORD type : {DWORD{REG_DWORD}, DWORD{REG_BINARY}}) {
    rows.push_back({u"Assignments64", type, defaultAssignments, OptionsOk});
    rows.push_back({u"ExplorerHotkeyV3", type, noHotkey, OptionsOk});
    rows.push_back({u"ExplorerMetatool", type, metatoolOne, OptionsOk});
    rows.push_back({u"ShowMessagesV3", type, emptyMemory, Terminate});
    rows.push_back({u"LastAnswersV3", type, emptyMemory, Terminate});
    rows.push_back({u"DActOptQD2Options", type, defaultOptions, ProgramOptionsOk});
    rows.push_back({u"OptionsForm", type, nothing, OptionsOk});
    rows.push_back({u"DActOptQD2Transpose", type, nothing, TransposeGo});
  }
  return rows;
}

class UnreadableSettingsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    RegisterFrameServices(LibraryServices());
  }
  void TearDown() override {
    for (QDForm* form : std::vector<QDForm*>(Plugin.ModelessForms)) delete form;
    FrameTest::TearDown();
  }
};

TEST_F(UnreadableSettingsTest, ThePlugInStartsWithTheDefaultsAndTheNextSaveRepairsTheValue) {
  for (const BadValue& row : BadValues()) {
    SCOPED_TRACE(Name(row.name) + (row.type == REG_DWORD ? " holding a number" : " holding binary data"));
    StopPluginAndDialogs();
    testkit::ResetAllStandins();
    ResetLibraryState();
    testkit::ScoreBuilder().Measures(2).Staff("Flute").Layer(1, "c5/w | d5/w").Build();
    EREGION all = finale_standin::DocumentRegion();
    finale_standin::SetSelection(all);
    StoreBadValue(row.name, row.type);

    StartPlugin();
    ASSERT_TRUE(finale_standin::PluginRunning());
    EXPECT_EQ(finale_standin::PluginItems().size(), 77u);
    EXPECT_NE(Plugin.HookHandle, nullptr) << "start-up went to its end";
    row.defaultsApply();

    row.saveAgain();
    EXPECT_TRUE(vcl_standin::ShownExceptions().empty())
        << win_standin::Narrow(vcl_standin::ShownExceptions().front().u16());
    EXPECT_EQ(StoredType(row.name), DWORD{REG_SZ}) << "the value holds text again";
    // And the next start reads it without a word.
    if (finale_standin::PluginRunning()) finale_standin::StopPlugin();
    StartPlugin();
    EXPECT_TRUE(vcl_standin::ShownExceptions().empty());
  }
}

}  // namespace
