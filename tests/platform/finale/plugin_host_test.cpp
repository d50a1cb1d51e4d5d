// The plug-in host driving seven exports linked into the test.
#include "finale_test_support.h"

#include <dlfcn.h>

#include <string>

namespace {

using namespace finale_standin;

// A small plug-in: three items, records every call.
struct FakePlugin {
  // One entry per logged call, in order, with the index or reason appended where there is one.
  // Tests compare this log to check the sequence of calls.
  std::vector<std::string> calls;
  uint32_t version = 0;
  HWND initWindow = nullptr;
  std::vector<std::u16string> menuTexts = {u"QD &Browser...", u"QD Transp&ose...", u"QD &Options..."};
  // The regions are copied by value, so tests can read them after Invoke has returned. When
  // hadSelection is false, the selection is just zeroes and says nothing about what was passed.
  struct Call {
    HWND window;
    int16_t index;
    bool hadSelection;
    EREGION selection;
    EREGION document;
  };
  std::vector<Call> invocations;
};
// The exports are plain functions without a context argument, so they find the current test's
// FakePlugin through this pointer. It must be set before any export that logs is called.
FakePlugin* plugin = nullptr;

uint32_t Version(uint32_t v) {
  plugin->calls.push_back("Version");
  plugin->version = v;
  return v;
}
int32_t Init(HWND main, uint32_t* result) {
  plugin->calls.push_back("Init");
  plugin->initWindow = main;
  *result = 1;
  return 1;
}
// Offers no items and leaves no log entry. The "Enumerate n" entries come from Enumerate16.
int32_t Enumerate(void*, int16_t, void*) { return 0; }
// Returning 0 for an index past the last text ends the enumeration, so three items lead to four
// calls, 0 to 3.
int32_t Enumerate16(void*, int16_t index, FinaleItemRecord* item) {
  plugin->calls.push_back("Enumerate " + std::to_string(index));
  if (index < 0 || static_cast<size_t>(index) >= plugin->menuTexts.size()) return 0;
  const std::u16string& text = plugin->menuTexts[static_cast<size_t>(index)];
  // copy writes no terminator, so the next line adds it.
  text.copy(item->menuText, text.size());
  item->menuText[text.size()] = u'\0';
  return 1;
}
int32_t MenuStatus(int16_t) { return 1; }
int16_t Invoke(HWND main, int16_t index, const EREGION* selection, const EREGION* document) {
  plugin->calls.push_back("Invoke " + std::to_string(index));
  FakePlugin::Call call{main, index, selection != nullptr, selection ? *selection : EREGION{}, *document};
  plugin->invocations.push_back(call);
  // Only item 1 answers 1, which lets a test see that the host records the returned value.
  return index == 1 ? 1 : 0;
}
void Terminate(void*) { plugin->calls.push_back("Terminate"); }
HINSTANCE enteredWith = nullptr;
// Reason 1 is process attach and 0 is process detach. The nonzero return value tells the loader
// that the attach succeeded.
int32_t EntryPoint(HINSTANCE instance, uint32_t reason, void*) {
  plugin->calls.push_back("Entry " + std::to_string(reason));
  enteredWith = instance;
  return 1;
}

std::u16string MenuText(HMENU menu, int position) {
  // The buffer starts zeroed, so a position without an item gives an empty string.
  WCHAR text[128] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
  return text;
}

class PluginHostTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    // Set before the plug-in is loaded, so an export called from then on has an object to write
    // to.
    plugin = &fake;
    MakeScore(4, 3);
    // Loads the exports without an entry point and does not start the plug-in; tests call
    // StartPlugin themselves.
    LoadPlugin({&Version, &Init, &Enumerate, &Enumerate16, &MenuStatus, &Invoke, &Terminate});
  }
  void TearDown() override {
    FinaleStandinTest::TearDown();
    // Cleared only after the base teardown, so an export called during it still finds the fake.
    plugin = nullptr;
  }
  FakePlugin fake;
};

TEST_F(PluginHostTest, EnumerationFillsThePluginsMenuInFinalesOrder) {
  StartPlugin(0x1B100000);
  EXPECT_EQ(fake.version, 0x1B100000u);
  EXPECT_EQ(fake.initWindow, MainWindow());
  // The request for index 3 is the one that returns 0 and ends the enumeration.
  const std::vector<std::string> expected = {"Version", "Init", "Enumerate 0", "Enumerate 1", "Enumerate 2",
                                             "Enumerate 3"};
  EXPECT_EQ(fake.calls, expected);
  HMENU menu = PluginsMenu();
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(MenuText(menu, i), fake.menuTexts[static_cast<size_t>(i)]);
    // The menu and PluginItems must agree by position, as tests take an item's command id from
    // there to send it.
    EXPECT_EQ(GetMenuItemID(menu, i), PluginItems()[static_cast<size_t>(i)].commandId);
  }
  StopPlugin();
  EXPECT_EQ(fake.calls.back(), "Terminate");
  EXPECT_FALSE(PluginRunning());
}

// Unloading takes the plug-in's items out of Finale's menus, also those the
// plug-in moved into a popup of its own (the popup is the plug-in's to
// remove); the items of another plug-in stay. Started again, the plug-in
// finds the menu as a fresh Finale has it.
TEST_F(PluginHostTest, StoppingTakesThePluginsItemsOutWhereverTheyAre) {
  HMENU plugins = PluginsMenu();
  AppendMenuW(plugins, MF_STRING, 0x6000, u"Another Plug-in...");
  StartPlugin();
  ASSERT_EQ(GetMenuItemCount(plugins), 4);
  // The plug-in moves its second item into a popup of its own.
  const HMENU own = CreatePopupMenu();
  // The moved item keeps its command id, the only thing that still ties it to the plug-in, as its
  // text and its menu are both different.
  AppendMenuW(own, MF_STRING, PluginItems()[1].commandId, u"Transp&ose...");
  DeleteMenu(plugins, PluginItems()[1].commandId, MF_BYCOMMAND);
  AppendMenuW(GetMenu(MainWindow()), MF_POPUP, reinterpret_cast<UINT_PTR>(own), u"Q&uodeck");
  // Copied before the stop, because the ids are needed afterwards to check that each one is gone.
  const std::vector<PluginItem> items = PluginItems();

  StopPlugin();
  ASSERT_EQ(GetMenuItemCount(plugins), 1);
  EXPECT_EQ(MenuText(plugins, 0), u"Another Plug-in...");
  EXPECT_EQ(GetMenuItemCount(own), 0) << "the moved item is gone; its popup is left to the plug-in";
  for (const PluginItem& item : items) {
    SCOPED_TRACE(item.index);
    // GetMenuState answers -1 for an unknown id. Asked by command from the menu bar, it also
    // searches the submenus, the new popup included.
    EXPECT_EQ(GetMenuState(GetMenu(MainWindow()), item.commandId, MF_BYCOMMAND), static_cast<UINT>(-1));
  }

  // Stopping also unloads the plug-in, so it has to be loaded again before it can start.
  LoadPlugin({&Version, &Init, &Enumerate, &Enumerate16, &MenuStatus, &Invoke, &Terminate});
  StartPlugin();
  ASSERT_EQ(GetMenuItemCount(plugins), 4) << "one set of items, not two";
  // The other plug-in's item holds position 0, which shifts these three by one.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(MenuText(plugins, i + 1), fake.menuTexts[static_cast<size_t>(i)]);
}

TEST_F(PluginHostTest, CommandOfAnItemInvokesItWithTheSelectionAndTheDocument) {
  StartPlugin();
  EREGION selection{};
  // The selection is smaller than the document at both ends, so passing one region in place of the
  // other would show.
  selection.start = {0, 2, 2, 0};
  selection.end = {0, 3, 3, kEndOfMeasure};
  SetSelection(selection);

  const UINT id = PluginItems()[1].commandId;
  // SendMessageW returns only after the window has handled the message, so the invocation can be
  // checked at once.
  SendMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
  ASSERT_EQ(fake.invocations.size(), 1u);
  const auto& call = fake.invocations[0];
  EXPECT_EQ(call.window, MainWindow());
  EXPECT_EQ(+call.index, 1);
  ASSERT_TRUE(call.hadSelection);
  EXPECT_EQ(std::memcmp(&call.selection, &selection, sizeof selection), 0);
  // The document region spans the score made in SetUp: measures 1 to 4 and slots 1 to 3.
  EXPECT_EQ(+call.document.start.measure, 1);
  EXPECT_EQ(+call.document.start.slot, 1);
  EXPECT_EQ(+call.document.end.measure, 4);
  EXPECT_EQ(+call.document.end.slot, 3);
  EXPECT_EQ(+call.document.end.position, kEndOfMeasure);
  EXPECT_EQ(Invocations().at(0).result, 1);

  // Without a selection the plug-in gets null; a posted command waits for the pump.
  ClearSelection();
  PostMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(PluginItems()[2].commandId, 0), 0);
  EXPECT_EQ(fake.invocations.size(), 1u);
  win_standin::Pump();
  ASSERT_EQ(fake.invocations.size(), 2u);
  EXPECT_EQ(+fake.invocations[1].index, 2);
  EXPECT_FALSE(fake.invocations[1].hadSelection);
}

// As the operating system does, the loader calls the entry point first with
// process attach and the plug-in's own module, and at the unload with process
// detach, after Terminate.
TEST_F(PluginHostTest, TheEntryPointIsCalledAtLoadAndUnloadWithThePluginsModule) {
  Reset();  // forgets the plug-in the fixture loaded without an entry point
  // The comparison below expects the whole log to be one entry, so earlier calls must not remain
  // in it.
  fake.calls.clear();
  LoadPlugin({&Version, &Init, &Enumerate, &Enumerate16, &MenuStatus, &Invoke, &Terminate, &EntryPoint}, u"C:\\Finale\\Plug-ins\\Fake.fxt");
  const HMODULE module = PluginModule();
  ASSERT_NE(module, nullptr);
  EXPECT_NE(module, GetModuleHandleW(nullptr));
  EXPECT_EQ(GetModuleHandleW(u"Fake.fxt"), module);
  EXPECT_EQ(enteredWith, module);
  // Loading alone runs just the entry point; Version and Init wait for StartPlugin.
  EXPECT_EQ(fake.calls, std::vector<std::string>{"Entry 1"});
  StartPlugin();
  // Cleared so that the check after the stop can pass only if the detach call sets it again.
  enteredWith = nullptr;
  StopPlugin();
  EXPECT_EQ(enteredWith, module);
  ASSERT_GE(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[fake.calls.size() - 2], "Terminate");
  EXPECT_EQ(fake.calls.back(), "Entry 0");
  EXPECT_EQ(PluginModule(), nullptr);
}

TEST_F(PluginHostTest, OtherCommandsAreRecordedNotInvoked) {
  StartPlugin();
  // This id belongs to none of the plug-in's items, so it ends up in the list of main window
  // commands.
  SendMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(16021, 0), 0);
  EXPECT_TRUE(fake.invocations.empty());
  EXPECT_EQ(MainWindowCommands(), std::vector<UINT>{16021});
}

TEST(PluginLibraryTest, TheLibraryIsLoadedWithItsSevenExportsOrRefused) {
  win_standin::Reset();
  finale_standin::Reset();
  EXPECT_THROW(LoadPluginLibrary("/nonexistent/libquodeck.so"), std::runtime_error);
  // A library without the exports (the stand-ins' own) is refused and not kept.
  Dl_info info{};
  // dladdr finds the file that contains a given address, here the library that holds Reset itself.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&finale_standin::Reset), &info), 0);
  // Caught by hand instead of with EXPECT_THROW because the message must name the missing export.
  try {
    LoadPluginLibrary(info.dli_fname);
    ADD_FAILURE() << "a library without FinaleExtensionVersion was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("FinaleExtensionVersion"), std::string::npos) << e.what();
  }
  // This load succeeds only if the two refused attempts left no plug-in registered.
  EXPECT_NO_THROW(LoadPluginLibrary(QD_PLUGIN_PATH));
  // A second load is a logic_error, a type unrelated to the runtime_error of an unusable library,
  // so the two failures cannot be confused.
  EXPECT_THROW(LoadPluginLibrary(QD_PLUGIN_PATH), std::logic_error) << "one plug-in at a time";
  finale_standin::Reset();
  win_standin::Reset();
}

TEST_F(PluginHostTest, TheEditMenuTitleFollowsTheLanguage) {
  struct Case {
    Language language;
    std::u16string edit;
  };
  const Case cases[] = {{Language::English, u"&Edit"},
                        {Language::German, u"&Bearbeiten"},
                        {Language::Italian, u"&Modifica"},
                        {Language::French, u"&\u00C9dition"}};
  StartPlugin();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit.begin(), c.edit.end()));
    SetLanguage(c.language);
    // Positions count from 0, so the Edit menu is the second on the bar in each language.
    EXPECT_EQ(MenuText(GetMenu(MainWindow()), 1), c.edit);
    EXPECT_EQ(GetMenuItemCount(PluginsMenu()), 3) << "the plug-in items stay";
  }
}

TEST_F(PluginHostTest, TheMainWindowTitleNamesTheCurrentDocument) {
  WCHAR title[64] = {};
  GetWindowTextW(MainWindow(), title, 64);
  EXPECT_EQ(std::u16string(title), u"Finale - [Test Score]");
  // A new document becomes the current one at once, and closing it makes the first current again.
  const DocumentId second = NewDocument(u"Second");
  GetWindowTextW(MainWindow(), title, 64);
  EXPECT_EQ(std::u16string(title), u"Finale - [Second]");
  EXPECT_EQ(RequiredHostFunction<PFX_GetWindowCount>("FX_GetWindowCount")(kVersionCurrent), 2);
  CloseDocument(second);
  GetWindowTextW(MainWindow(), title, 64);
  EXPECT_EQ(std::u16string(title), u"Finale - [Test Score]");
}

}  // namespace
