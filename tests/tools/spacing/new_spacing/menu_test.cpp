// New Spacing from the menu. On Finale 2004 and later Go runs both steps
// and Finale's spacing between them as one undo step, the Go caption never
// changes and the sub-runs leave no undo step of their own. On older hosts
// the Go caption shows the step due, the messages 15 and 16 open and close
// the run, Finale's note spacing is typed through its menus, and the timer
// presses Go for the second step.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/modal.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/plugin_state.h"
#include "frame/now_timer.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "menu_driver.h"
#include "named_options.h"
#include "forms/msg_dlg.h"
#include "engine/tool_seats.h"
#include "forms/utility_ids.h"
#include "tools/seat_table.h"
#include "tools/spacing/new_spacing/walk.h"

namespace {

namespace fs = finale_standin;

constexpr int kOlderHost = 2003;
constexpr int kMelismasFirst = 2;
constexpr int kBeatOneFirst = 4;
constexpr int kPunctuation = 8;
constexpr int kHiddenAsVisible = 13;
constexpr int kPunctuationOnLast = 3;  // Word Extensions, Hyphens
const std::u16string kNewSpacing = u"QD &New Spacing...";

class NewSpacingMenuTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // A hidden note and an overflowing last note; the first staff's music.
  static void Build() {
    testkit::ScoreBuilder()
        .Measures(2)
        .Staff("Voice")
        .Layer(1, "c5/q d5/q@8000 e5/h | r/h. c5/h")
        .Build();
  }
  static std::string Music() { return testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(1, 2); }
  static TDActOpt* Open(const std::u16string& item = kNewSpacing) {
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    EXPECT_TRUE(ChooseMenuItem(item));
    TDActOpt* dialog = ModelessOptionsDialog();
    if (dialog != nullptr) SetCheck(*dialog, kHiddenAsVisible, true);
    return dialog;
  }
};

TEST_F(NewSpacingMenuTest, OnNewerHostsGoRunsBothStepsAndFinalesSpacingAsOneUndoStep) {
  Build();
  const std::string before = Music();
  StartPluginIn(fs::Language::English);
  TDActOpt* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(fs::ExecutedMenuItems(), (std::vector<int32_t>{33005, 33000, 12106}));
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD New Spacing"});
  EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(u"Go"));
  EXPECT_TRUE(dialog->OKBtn->Enabled());
  EXPECT_EQ(Music(), before) << "hidden notes and tuplets as they were";
  EXPECT_EQ(Plugin.SelfInvoke, 0);
}

TEST_F(NewSpacingMenuTest, OnOlderHostsTheTimerPressesGoForTheSecondStep) {
  Build();
  const std::string before = Music();
  StartPluginIn(fs::Language::English);
  // The stand-in's version word names years from 2025 on: an older Finale
  // is the year the plug-in read at its start, set back.
  Host.FinaleVersion = kOlderHost;
  TDActOpt* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // The Go caption while each message shows: the step running, disabled;
  // then "Go" again before the last one.
  std::vector<std::u16string> captions;
  const auto answer = [&captions, dialog](const std::u16string& text) {
    testkit::ExpectModalOf<TMsgDlg>([&captions, dialog, text](TMsgDlg& box) {
      EXPECT_NE(box.Message->Caption().u16().find(text), std::u16string::npos);
      EXPECT_TRUE(box.Skip->Visible()) << "the numbered message offers its skip box";
      captions.push_back(dialog->OKBtn->Caption().u16() + (dialog->OKBtn->Enabled() ? u"" : u" (disabled)"));
      vcl_standin::UserClick(&testkit::Find<TLMDButton>(box, u"OkBtn"));
    });
  };
  answer(u"will now be started");
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(u"Step 3"));
  EXPECT_TRUE(dialog->OKBtn->Enabled());
  EXPECT_EQ(Plugin.SelfInvoke, 120);
  EXPECT_EQ(Plugin.NextOkDAO, dialog);
  EXPECT_NE(Music(), before) << "the hidden note shows while Finale spaces";

  answer(u"has successfully terminated");
  win_standin::Advance(kReentryMs);
  win_standin::Pump();
  EXPECT_EQ(Plugin.SelfInvoke, 0);
  EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(u"Go"));
  EXPECT_EQ(Music(), before);
  EXPECT_EQ(captions, (std::vector<std::u16string>{u"Step 1 (disabled)", u"Go"}));
}

// The Go caption each step's walk runs under, read by a copy of New
// Spacing's seat whose walk preparation notes it first.
std::vector<std::u16string>& WalkCaptions() {
  static std::vector<std::u16string> captions;
  return captions;
}
bool NoteCaptionThenPrepare(TMiscKernel& run, WalkStep& step) {
  const TDActOpt* dialog = run.OptionsDialog;
  WalkCaptions().push_back(dialog == nullptr ? u"(no dialog)"
                                             : dialog->OKBtn->Caption().u16() +
                                                   (dialog->OKBtn->Enabled() ? u"" : u" (disabled)"));
  return NewSpacingSeat().prepareWalk(run, step);
}

// On older hosts the Go caption names the step due, in Finale's menu
// language: the first step's walk runs under "Step 2", disabled, Finale's
// spacing and the second step's walk under "Step 3", which the user (or the
// timer) may press; "Go" once the run is over. Newer hosts keep "Go".
TEST_F(NewSpacingMenuTest, TheGoCaptionNamesTheStepDue) {
  struct Case {
    const char* name;
    fs::Language language;
    std::u16string item;
    int year;
    std::vector<std::u16string> walks;
    std::u16string between, after;
  } cases[] = {
      {"English, integrated", fs::Language::English, kNewSpacing, 2025, {u"Go", u"Go"}, u"", u"Go"},
      {"English, 2003", fs::Language::English, kNewSpacing, kOlderHost, {u"Step 2 (disabled)", u"Step 3"}, u"Step 3", u"Go"},
      {"German, 2003", fs::Language::German, u"QD N&eue Notenaufteilung...", kOlderHost, {u"Schritt 2 (disabled)", u"Schritt 3"}, u"Schritt 3",
       u"Start"},
  };
  std::vector<ToolSeat> seats(ToolSeatTable().begin(), ToolSeatTable().end());
  for (ToolSeat& seat : seats)
    if (seat.utility == kUtilityNewSpacing) seat.prepareWalk = NoteCaptionThenPrepare;
  // German comes last: the plug-in is linked into this program, so stopping
  // it unloads nothing, and a start keeps the German that an earlier start
  // found in Finale's menus. Finale and the host program load the library
  // afresh at every start, where each start finds its own language.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    StartPluginIn(c.language);
    RegisterToolSeats(seats);
    Host.FinaleVersion = c.year;
    WalkCaptions().clear();
    TDActOpt* dialog = Open(c.item);
    ASSERT_NE(dialog, nullptr);
    const bool older = c.year < 2004;
    if (older) AnswerBox(u"OkBtn");  // message 15
    ClickButton(*dialog, dialog->OKBtn->Caption().u16());
    if (older) {
      EXPECT_EQ(WalkCaptions(), std::vector<std::u16string>{c.walks.front()});
      EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(c.between));
      EXPECT_TRUE(dialog->OKBtn->Enabled());
      AnswerBox(u"OkBtn");  // message 16
      win_standin::Advance(kReentryMs);
      win_standin::Pump();
    }
    EXPECT_EQ(WalkCaptions(), c.walks);
    EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(c.after));
    EXPECT_TRUE(dialog->OKBtn->Enabled());
    RegisterToolSeats(ToolSeatTable());
    StopPluginAndDialogs();
  }
}

// On an older host the complementary rhythm stands in its temporary staff
// while Finale spaces. An 8/1 measure whose staves hold a quarter each
// leaves a gap of 32768 EDU after it, a plain value but more than an entry
// holds: four double whole notes, which the document saved then holds.
TEST_F(NewSpacingMenuTest, OnOlderHostsALongGapOfTheComplementaryRhythmIsSeveralNotes) {
  testkit::ScoreBuilder()
      .Measures(1, "8/1")
      .Staff("Flute").Layer(1, "c5/q")
      .Staff("Oboe").Layer(1, "c4/q")
      .Build();
  const scoredoc::ScoreDocument before = scoredoc::CaptureCurrentDocument(true);
  StartPluginIn(fs::Language::English);
  Host.FinaleVersion = kOlderHost;
  Select(1, 0, 1, kEndOfMeasure, 1, 2);
  ASSERT_TRUE(ChooseMenuItem(kNewSpacing));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  SetCheck(*dialog, RowField(NewSpacingOptionRows(), "complementary"), true);
  AnswerBox(u"OkBtn");  // message 15
  ClickButton(*dialog, u"Go");
  ASSERT_EQ(fs::Staves().size(), 3u) << "the temporary staff while Finale spaces";
  std::vector<int32_t> rhythm;
  for (const EXENTRY& e : fs::GetCell(fs::Staves().back(), 1, 0)) rhythm.push_back(e.duration);
  EXPECT_EQ(rhythm, std::vector<int32_t>(4, 8192));
  std::string saved;
  ASSERT_NO_THROW(saved = scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument(true)));
  EXPECT_NO_THROW(scoredoc::ReadScoreDocument(saved, "saved.json"));

  AnswerBox(u"OkBtn");  // message 16
  win_standin::Advance(kReentryMs);
  win_standin::Pump();
  EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(u"Go"));
  EXPECT_EQ(scoredoc::CaptureCurrentDocument(true), before) << "the temporary staff gone, the music as it was";
}

// Option 8 runs Word Extensions' pass with that tool's saved settings and
// only its punctuation offset: the punctuation syllable on the last note of
// an extension moves by its option 5, the extension stays as it was.
TEST_F(NewSpacingMenuTest, PunctuationAfterAWordExtensionGetsOnlyItsOffset) {
  testkit::ScoreBuilder()
      .Measures(4)
      .Staff("Voice")
      .Layer(1, "c5/q@100000 d5/q e5/q f5/q@100000 | g5/q@100000 a5/q b5/q r/q | r/w | r/w")
      .Build();
  const std::u16string text = u"Glo , ri";
  std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  fs::PutRecord(kTagRawTextVerse, fs::OtherKey(1, 0), std::move(bytes));
  const auto assign = [](int32_t entry, int syllable, int extension) {
    EDTLyricAssign record{};
    record.lyric = 1;
    record.syllable = static_cast<int16_t>(syllable);
    record.extension = static_cast<int16_t>(extension);
    testkit::PutRecordAs(kTagVerseAssign, fs::EntryDetailKey(entry, 0), record);
  };
  assign(1, 1, 50);
  assign(4, 2, 0);
  assign(5, 3, 0);
  const auto verse = [](int32_t entry) { return testkit::EntryDetailsAs<EDTLyricAssign>(kTagVerseAssign, entry); };
  StartPluginIn(fs::Language::English);

  // Word Extensions' settings saved with punctuation on the last note, its
  // own run taken back.
  Select(1, 0, 4, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Word Extensions, Hyphens..."));
  TDActOpt* words = ModelessOptionsDialog();
  ASSERT_NE(words, nullptr);
  SetCheck(*words, kPunctuationOnLast, true);
  ClickButton(*words, u"Go");
  SetFocus(fs::MainWindow());
  TypeKey('Z', VK_CONTROL);
  vcl_standin::UserClick(words->CancelBtn);
  win_standin::Pump();
  ASSERT_EQ(verse(4).at(0).hOffset, 0);

  TDActOpt* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  SetCheck(*dialog, kMelismasFirst, false);
  SetCheck(*dialog, kBeatOneFirst, false);
  SetCheck(*dialog, kPunctuation, true);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(verse(4).at(0).hOffset, 55);
  EXPECT_EQ(verse(1).at(0).extension, 50) << "nothing but the offset";
  EXPECT_EQ(fs::UndoSteps().back(), u"QD New Spacing");
}

}  // namespace
