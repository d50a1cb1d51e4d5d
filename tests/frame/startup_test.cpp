// Finale's calls at load time, made by the stand-in Finale through the real
// exports: version, start-up with language detection, enumeration, shutdown.
#include <gtest/gtest.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "frame/frame_services.h"
#include "frame/globals.h"
#include "frame/now_timer.h"
#include "frame/program_options.h"
#include "frame/startup.h"
#include "host/host_globals.h"
#include "host/string_resource.h"
#include "frame_fixture.h"

namespace {

// There is no common start-up here. Each test decides whether to run the full load through
// StartPlugin or to call a single export, since several of them must set the language or the
// options first.
class StartupTest : public FrameTest {};

TEST_F(StartupTest, VersionReturnsItsWordAndSetsTheYearFromTheTopByte) {
  struct Case {
    uint32_t word;
    int year;
  };
  // The year is 2000 plus the top byte as long as that byte is at least 25 (0x19). Smaller bytes
  // continue after 255: 0x00 gives 2000 + 256 = 2256, and 0x18, which is 24, gives 2000 + 24 + 256
  // = 2280. The lower three bytes have no influence, as 0x19FFFFFF shows.
  const Case cases[] = {{0x19000000, 2025}, {0x1A000000, 2026}, {0x1B100000, 2027},
                        {0xFF000000, 2255}, {0x00000000, 2256}, {0x18000000, 2280},
                        {0x19FFFFFF, 2025}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(FinaleExtensionVersion(c.word), c.word);
    EXPECT_EQ(Host.FinVersion, c.word);
    EXPECT_EQ(Host.FinaleVersion, c.year);
  }
}

// The loader calls the library's entry point with the module it loaded, so
// the library reads its own string resources, not Finale's.
TEST_F(StartupTest, TheLoaderHandsTheLibraryItsOwnModule) {
  StartPlugin();
  const HMODULE library = finale_standin::PluginModule();
  ASSERT_NE(library, nullptr);
  // The module must not be that of the running program, which plays Finale's part here. Otherwise
  // the resource checks below could not tell the two apart.
  EXPECT_NE(library, GetModuleHandleW(nullptr));
  EXPECT_EQ(Host.hLibInst, library);
  win_standin::SetStringResource(library, 7, u"Quodeck's own");
  win_standin::SetStringResource(GetModuleHandleW(nullptr), 8, u"Finale's");
  // The buffer is filled beforehand and used for both reads, so the second must return an empty
  // text and not what was left from the first.
  char buffer[32] = "untouched";
  EXPECT_STREQ(PlugIn_GetStringResource(7, buffer, sizeof buffer), "Quodeck's own");
  EXPECT_STREQ(PlugIn_GetStringResource(8, buffer, sizeof buffer), "") << "Finale's strings are not the library's";
}

TEST_F(StartupTest, InitWritesOneAndKeepsTheMainWindow) {
  uint32_t written = 0;
  EXPECT_EQ(FinaleExtensionInit(finale_standin::MainWindow(), &written), 1);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(Host.hMainWindow, finale_standin::MainWindow());
}

// Only German changes Host.language. Italian and French hosts keep 0, like English, and are told
// apart by their own flags; finlanguage is set for German alone.
TEST_F(StartupTest, TheMenuTitleAtPositionOneDecidesTheLanguage) {
  struct Case {
    finale_standin::Language host;
    int language;
    bool finlanguage, italian, french;
  };
  const Case cases[] = {
      {finale_standin::Language::English, 0, false, false, false},
      {finale_standin::Language::German, 1, true, false, false},
      {finale_standin::Language::Italian, 0, false, true, false},
      {finale_standin::Language::French, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.host));
    // State is reset before each case so that flags detected for the previous host cannot remain.
    // The language must then be chosen before StartPlugin, because detection runs during start-up.
    ResetFrameState();
    finale_standin::SetLanguage(c.host);
    StartPlugin();
    EXPECT_EQ(Host.language, c.language);
    EXPECT_EQ(Host.finlanguage, c.finlanguage);
    EXPECT_EQ(Host.Italian, c.italian);
    EXPECT_EQ(Host.French, c.french);
    finale_standin::StopPlugin();
  }
}

TEST_F(StartupTest, LanguageWordsAreFoundInAnyCase) {
  struct Case {
    std::string title;
    HostLanguage expected;
  };
  // The titles are 8-bit text and keep their ampersands, which may fall inside the word, as in
  // "E&xtras". The byte C9 is the capital E with acute accent. A title without a known word, even
  // an empty one, counts as English.
  const Case cases[] = {{"&Bearbeiten", HostLanguage::German},  {"&Ansicht", HostLanguage::German},
                        {"E&xtras", HostLanguage::German},      {"&Modifica", HostLanguage::Italian},
                        {"Visualizzazione", HostLanguage::Italian}, {"\xc9" "&dition", HostLanguage::French},
                        {"&Affichage", HostLanguage::French},   {"&Edit", HostLanguage::English},
                        {"", HostLanguage::English}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(HostLanguageOf(c.title), c.expected);
  }
}

TEST_F(StartupTest, EnumerationFillsSeventySevenItemsAndEndsAtTheFirstEmptyRow) {
  StartPlugin();
  const auto& items = finale_standin::PluginItems();
  ASSERT_EQ(items.size(), 77u);
  EXPECT_EQ(Frame.extcount, 77);
  EXPECT_EQ(items[0].text, u"QD &Browser...");
  EXPECT_EQ(items[48].text, u"QD &Left-align melisma syllables...");
  EXPECT_EQ(items[76].text, u"QD A&bout...");
  // PIxref maps Finale's item index to the table row. No row is skipped here, so each index maps
  // to itself.
  for (int i = 0; i < 77; ++i) EXPECT_EQ(Frame.PIxref[i], i);
  // After the end is known, index 77 is refused at once and 76 still works.
  FinaleItemRecord record{};
  EXPECT_EQ(FinaleExtensionEnumerate_UTF16(nullptr, 77, &record), 0);
  EXPECT_EQ(FinaleExtensionEnumerate_UTF16(nullptr, 76, &record), 1);
  EXPECT_EQ(std::u16string(record.menuText), u"QD A&bout...");
  // A negative index is refused as well, so the table is never read in front of its first row.
  EXPECT_EQ(FinaleExtensionEnumerate_UTF16(nullptr, -1, &record), 0);
}

TEST_F(StartupTest, TheItemRecordHoldsFullAndShortTextsAndZeroWords) {
  FinaleExtensionVersion(0x19000000);
  FinaleItemRecord record;
  // The record is filled with a pattern, not zeros. Words that must be set to 0 can then be told
  // from words that were never written.
  std::memset(&record, 0xAB, sizeof record);
  ASSERT_EQ(FinaleExtensionEnumerate_UTF16(nullptr, 0, &record), 1);
  EXPECT_EQ(std::u16string(record.menuText), u"QD &Browser...");
  EXPECT_EQ(std::u16string(record.shortText), u"Browser...");
  EXPECT_EQ(std::u16string(record.promptText), u"Browser...");
  EXPECT_EQ(record.hostFlag, 0);
  EXPECT_EQ(record.word770, 0);
  EXPECT_EQ(record.word774, 0);
  EXPECT_EQ(record.word776, 0);
  EXPECT_EQ(record.word772, 0xABAB) << "bytes not listed stay as Finale passed them";
}

TEST_F(StartupTest, LongTextsAreCutAtSixtyThreeUnits) {
  // Row 16 has the longest title; the record keeps 63 units and a NUL.
  FinaleItemRecord record{};
  ASSERT_EQ(FinaleExtensionEnumerate_UTF16(nullptr, 16, &record), 1);
  const std::u16string full = u"QD &Make/Remove space at end of measure (compress/expand)...";
  EXPECT_EQ(std::u16string(record.menuText), full.substr(0, 63));
  // The short text has lost both the "QD " prefix and the ampersand.
  EXPECT_EQ(std::u16string(record.shortText), u"Make/Remove space at end of measure (compress/expand)...");
}

TEST_F(StartupTest, GermanHostsEnumerateGermanTexts) {
  // The language is set before start-up because Finale asks for the item texts while loading the
  // plug-in.
  finale_standin::SetLanguage(finale_standin::Language::German);
  StartPlugin();
  const auto& items = finale_standin::PluginItems();
  ASSERT_EQ(items.size(), 77u);
  EXPECT_EQ(items[1].text, u"QD &Flageolette...");
  EXPECT_EQ(items[48].text, u"QD &Melisma-Silben links ausrichten...");
  EXPECT_EQ(items[76].text, u"QD &Über Quodeck...");
}

TEST_F(StartupTest, MenuStatusEnablesEveryItemAndTheEightBitEnumerationOffersNone) {
  // The indices 200 and -3 lie outside the 77 items and still get status 1, so the status does not
  // depend on the table. The 8-bit enumeration returns 0 each time, here even with no record to
  // fill.
  for (int16_t index : {0, 5, 76, 200, -3}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(FinaleExtensionGetMenuStatus(index), 1);
    EXPECT_EQ(FinaleExtensionEnumerate(nullptr, index, nullptr), 0);
  }
}

// The ampersand may stand anywhere in the title and may also be missing. In "QD &A&B" only the
// first one goes, and the second remains part of the text.
TEST_F(StartupTest, ShortTextDropsThePrefixAndTheFirstAmpersandOnly) {
  EXPECT_EQ(ShortMenuText(u"QD Transp&ose..."), u"Transpose...");
  EXPECT_EQ(ShortMenuText(u"QD Add Pitch Names..."), u"Add Pitch Names...");
  EXPECT_EQ(ShortMenuText(u"QD &A&B"), u"A&B");
}

// Finale's message loop must never be ended by the class library: once the
// plug-in has started, asking the application to terminate leaves it running.
TEST_F(StartupTest, TheClassLibraryMayNotEndFinalesMessageLoop) {
  // This first call shows that Terminate does set the flag before the plug-in has started. Without
  // it, the final check could pass even if Terminate did nothing at all.
  Application->Terminate();
  EXPECT_TRUE(Application->Terminated());
  vcl_standin::Reset();
  StartPlugin();
  Application->Terminate();
  EXPECT_FALSE(Application->Terminated());
}

// The options page failing at start-up, with the class library's exception
// or any other: Finale never sees it. The error is shown, and start-up goes
// on to install the hook and the timer.
bool OptionsPageThrowsException(int, int, TOptionValues&, TExtraValues*, std::vector<TData>*, bool, TOptionValues*,
                                bool, bool, TOptionsKernel*) {
  throw Exception(UnicodeString(u"The options page failed"));
}
// Has the signature of the options service, like the function above, but throws an exception that
// does not derive from the class library's Exception. It therefore checks that start-up catches
// other types too.
bool OptionsPageThrowsStdException(int, int, TOptionValues&, TExtraValues*, std::vector<TData>*, bool,
                                   TOptionValues*, bool, bool, TOptionsKernel*) {
  throw std::runtime_error("out of memory, say");
}

TEST_F(StartupTest, AStepThatThrowsIsShownAndStartUpGoesOn) {
  struct Case {
    // Taking the pointer type from FrameServices keeps the two throwing functions in step with the
    // real signature: if it changes, this table no longer compiles.
    decltype(FrameServices::actionOptions) options;
    std::u16string shown;
  } cases[] = {{&OptionsPageThrowsException, u"The options page failed"},
               {&OptionsPageThrowsStdException, u"out of memory, say"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(win_standin::Narrow(c.shown));
    ResetFrameState();
    vcl_standin::Reset();
    // The usual doubles are kept and only the options page is replaced. They must be registered
    // before FinaleExtensionInit, which runs that page.
    FrameServices services = DoubleServices();
    services.actionOptions = c.options;
    RegisterFrameServices(services);
    uint32_t written = 0;
    EXPECT_EQ(FinaleExtensionInit(finale_standin::MainWindow(), &written), 1);
    EXPECT_EQ(written, 1u);
    // The hook is installed after the options are read, so a valid handle shows that start-up went
    // on past the exception.
    EXPECT_NE(Plugin.HookHandle, nullptr) << "the hook is installed after the failed step";
    // Exactly one exception is shown, carrying the original message. Finale still gets the return
    // value 1 and the written 1, as in a normal start.
    ASSERT_EQ(vcl_standin::ShownExceptions().size(), 1u);
    EXPECT_EQ(vcl_standin::ShownExceptions()[0].u16(), c.shown);
    // Init was called directly and not through StartPlugin, so its counterpart is called directly
    // too. It ends this start before the next case begins.
    FinaleExtensionTerminate(nullptr);
  }
}

TEST_F(StartupTest, TerminateClearsTheSupportLibraryFlag) {
  StartPlugin();
  // The flag is set by hand after start-up, so the final check depends on shutdown alone.
  Host.VarnolixPresent = true;
  finale_standin::StopPlugin();
  EXPECT_FALSE(Host.VarnolixPresent);
}

}  // namespace

namespace {

class StartupOrderTest : public FrameTest {};

// Each case runs a complete start and stop. The options page has to be read first because its
// value decides TopMenu: 0 leaves the menu where it is and 1 sets the flag. Stopping must remove
// both the timer and the hook, or they would outlive the plug-in.
TEST_F(StartupOrderTest, OptionsLoadBeforeTheHookAndDecideWhereTheMenuGoes) {
  struct Case {
    int option;
    bool topMenu;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.option);
    ResetFrameState();
    // The value must be in place before StartPlugin, which reads the options page once.
    Engine().topMenuOption = c.option;
    StartPlugin();
    // The list is compared as a whole: during start-up the options page is read silently and no
    // other recorded service is called.
    EXPECT_EQ(LaterServiceCalls(), std::vector<std::string>{"ActionOptions 21/1 silent"});
    EXPECT_EQ(Frame.Assignments.size(), DefaultAssignments().size()) << "the remapper list was read";
    EXPECT_NE(Plugin.HookHandle, nullptr);
    EXPECT_NE(Frame.NowEvent, nullptr);
    EXPECT_EQ(Frame.TopMenu, c.topMenu);
    finale_standin::StopPlugin();
    EXPECT_EQ(Frame.NowEvent, nullptr);
    EXPECT_EQ(Plugin.HookHandle, nullptr);
  }
}

TEST_F(StartupOrderTest, TheVersionTextAlwaysBeginsWithABlank) {
  // The three texts are one without a blank, one that already has it, and an empty one. Init may
  // add a blank only where it is missing, so running it on an already prepared text must not add a
  // second.
  for (const std::string& version : {std::string("3.00rc10"), std::string(" 3.00rc10"), std::string()}) {
    SCOPED_TRACE(version);
    Host.QDVersion = version;
    uint32_t written = 0;
    FinaleExtensionInit(finale_standin::MainWindow(), &written);
    ASSERT_FALSE(Host.QDVersion.empty());
    EXPECT_EQ(Host.QDVersion[0], ' ');
    // Behind the blank the text must be unchanged: "3.00rc10" and " 3.00rc10" both end as "
    // 3.00rc10", and an empty version becomes a single blank.
    EXPECT_EQ(Host.QDVersion.substr(1), version.empty() || version[0] != ' ' ? version : version.substr(1));
  }
}

}  // namespace
