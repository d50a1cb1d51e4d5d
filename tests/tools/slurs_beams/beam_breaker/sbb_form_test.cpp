// The Beam Breaker dialog the way the user meets it: from the menu, its
// pages and their enabling rules, "&OK" as one undo step, "&Cancel",
// "&Defaults", the values kept between showings (also damaged ones), and
// the German dialog.
#include "tools/slurs_beams/beam_breaker/sbb_form.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/modal.h>
#include <testkit/score_builder.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "menu_driver.h"

namespace {

namespace fs = finale_standin;

// The damaged-values test writes its strings under this key. It must stay the key the dialog
// reads: that test expects the built values, so a key the dialog ignores would not make it fail.
constexpr char16_t kSettingsKey[] = u"Software\\BRELIMOR";
// Eight 16ths of 256 EDUs fill two quarters and the half note the other two, so the measure is
// full. Beat two falls on the fifth note, g5 (4 x 256 = 1024). In the expected texts of these
// tests, @800 stands on the note that begins a beam and @400 on the note where a secondary beam is
// broken.
constexpr const char* kSixteenths = "c5/s@800 d5/s e5/s f5/s g5/s a5/s b5/s c6/s d6/h";

// Each test starts with one full measure on one staff, selected from end to end. The plug-in is
// not started here but by the first Choose, so a test can still pick another language before it.
class SBBFormTest : public EngineTest {
 protected:
  // A test that builds other music has to select again as well, as several below do.
  void SetUp() override {
    EngineTest::SetUp();
    testkit::ScoreBuilder().Measures(1).Staff("Flute").Layer(1, kSixteenths).Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
  }
  // The plug-in and any dialog still open go first, while what the base fixture set up still
  // exists.
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Chooses the command; `handler` acts on the dialog (and presses a button).
  void Choose(const std::function<void(TSBBForm&)>& handler,
              const std::u16string& item = u"QD &Beam Breaker...") {
    // A plug-in that already runs is left alone. So a second Choose in a test meets the same
    // session, and the German test keeps the language it started with.
    if (!fs::PluginRunning()) StartPluginIn(fs::Language::English);
    // The handler has to be in place before the command is chosen, because the dialog is modal: it
    // opens, is handled and closes within ChooseMenuItem. Every handler must therefore end by
    // pressing a button that closes the dialog.
    testkit::ExpectModalOf<TSBBForm>(handler);
    ASSERT_TRUE(ChooseMenuItem(item));
  }
  // Index 0 is the primary beams page, 1 the secondary beams page and 2 the More page.
  static void Page(TSBBForm& f, int index) { vcl_standin::UserSelectPage(f.PageControl1, index); }
};

TEST_F(SBBFormTest, OKBreaksTheSelectionsBeamsAsOneUndoStep) {
  Choose([](TSBBForm& f) {
    EXPECT_EQ(f.Caption(), UnicodeString(u"Beam Breaker 3.00rc10"));
    EXPECT_EQ(f.ClientWidth(), 423);
    EXPECT_EQ(f.ClientHeight(), 340);
    EXPECT_TRUE(f.Secondary->Checked()) << "secondary beams are broken as the dialog is built";
    vcl_standin::UserClick(f.SBBGoBtn);
  });
  EXPECT_EQ(testkit::MusicOf(1, 1), "c5/s@800 d5/s e5/s f5/s g5/s@400 a5/s b5/s c6/s d6/h");
  const auto breaks = fs::GetRecord(kTagSecBeamBreak, fs::EntryDetailKey(5, 0));
  ASSERT_TRUE(breaks.has_value());
  // All ten values are 1 here, so the 16th beam is broken at g5 along with all shorter ones.
  // Compare the 32nds in the next test, where the first value is 0.
  EXPECT_EQ(*breaks, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Beam Breaker"});
  EXPECT_EQ(fs::Invocations().back().result, 1) << "OK is the command's result";
  EXPECT_EQ(Tools.SBBForm, nullptr) << "the dialog is gone";
  // A single undo must take back both traces of the break: the mark on g5 in the music and the
  // detail record of entry 5.
  ASSERT_TRUE(fs::Undo());
  EXPECT_EQ(testkit::MusicOf(1, 1), kSixteenths);
  EXPECT_FALSE(fs::GetRecord(kTagSecBeamBreak, fs::EntryDetailKey(5, 0)).has_value());
}

TEST_F(SBBFormTest, ShorterGroupsKeepTheirLongerBeams) {
  // Eight 32nds fill a quarter: broken in the middle, the 16th beam kept.
  testkit::ScoreBuilder()
      .Measures(1).Staff("Flute").Layer(1, "c5/t@800 d5/t e5/t f5/t g5/t a5/t b5/t c6/t d6/h.").Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  Choose([](TSBBForm& f) { vcl_standin::UserClick(f.SBBGoBtn); });
  // Eight 32nds of 128 EDUs make one quarter, so its middle is at 4 x 128 = 512, again on the
  // fifth note.
  EXPECT_EQ(testkit::MusicOf(1, 1), "c5/t@800 d5/t e5/t f5/t g5/t@400 a5/t b5/t c6/t d6/h.");
  // The leading 0 is what keeps the 16th beam whole across the break; the ones after it break the
  // 32nd beam and shorter.
  EXPECT_EQ(fs::GetRecord(kTagSecBeamBreak, fs::EntryDetailKey(5, 0)),
            (std::vector<uint8_t>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(SBBFormTest, TheTupletPartitionsReachTheKernelWhenTickedAndInRange) {
  // Seven 16ths in the time of four; the kernel alone breaks them nowhere.
  const std::string septuplet = "7:4(c5/s@800 d5/s e5/s f5/s g5/s a5/s b5/s) r/q r/h";
  // `set` works on the secondary page after the defaults are restored, and `after` is the whole
  // measure expected once OK has run. The septuplet lasts one quarter, and the rests fill the
  // other three.
  struct Row {
    const char* name;
    std::function<void(TSBBForm&)> set;
    std::string after;
  } rows[] = {
      {"no partition ticked", [](TSBBForm&) {}, septuplet},
      {"7-tuplets in 4 + 3", [](TSBBForm& f) { vcl_standin::UserClick(f.checkGO2); },
       "7:4(c5/s@800 d5/s e5/s f5/s g5/s@400 a5/s b5/s) r/q r/h"},
      {"a 33-tuplet is no tuplet the rule can name",
       [](TSBBForm& f) {
         vcl_standin::UserClick(f.checkGO2);
         // The box takes the number and OK still closes the dialog. The septuplet then matches no
         // ticked row and stays unbroken.
         vcl_standin::UserType(f.breakGO2, u"33");
       },
       septuplet},
      {"7-tuplets in 2 + 5 by the other row",
       [](TSBBForm& f) {
         vcl_standin::UserClick(f.checkGO1);
         vcl_standin::UserType(f.breakGO1, u"7");
         // Only the second part is typed; the first keeps its built value of 2. The break thus
         // falls after two notes, on e5.
         vcl_standin::UserType(f.into1[1], u"5");
       },
       "7:4(c5/s@800 d5/s e5/s@400 f5/s g5/s a5/s b5/s) r/q r/h"},
      {"both rows for 7-tuplets: the upper one wins",
       [](TSBBForm& f) {
         vcl_standin::UserClick(f.checkGO1);
         vcl_standin::UserType(f.breakGO1, u"7");
         // The expected break is on g5, the 4 + 3 that the checkGO2 row gives alone, although the
         // checkGO1 row is set to 7 too.
         vcl_standin::UserClick(f.checkGO2);
       },
       "7:4(c5/s@800 d5/s e5/s f5/s g5/s@400 a5/s b5/s) r/q r/h"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The row before has run OK on the score, so each row needs unbroken music and a new
    // selection.
    testkit::ScoreBuilder().Measures(1).Staff("Flute").Layer(1, septuplet).Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    Choose([&row](TSBBForm& f) {
      // OK keeps the values for the next showing, and a click toggles a check box. Without this
      // reset, a box ticked by an earlier row would be cleared by the next row's click.
      vcl_standin::UserClick(f.DefaultsBtn);
      Page(f, 1);
      row.set(f);
      vcl_standin::UserClick(f.SBBGoBtn);
    });
    EXPECT_EQ(testkit::MusicOf(1, 1), row.after);
  }
}

TEST_F(SBBFormTest, CancelRunsNothing) {
  Choose([](TSBBForm& f) { vcl_standin::UserClick(f.BitBtn1); });
  EXPECT_EQ(testkit::MusicOf(1, 1), kSixteenths);
  EXPECT_TRUE(fs::UndoSteps().empty());
  EXPECT_EQ(fs::Invocations().back().result, 0);
}

// One dialog stays open for all rows, and each row acts on the state the earlier ones left.
// Moving, adding or removing a row changes what the later ones meet.
TEST_F(SBBFormTest, EachPagesControlsFollowItsMainOption) {
  Choose([](TSBBForm& f) {
    const auto enabled = [](TControl* c) { return c->IsEffectivelyEnabled(); };
    struct Row {
      const char* name;
      std::function<void()> act;
      std::vector<std::pair<TControl*, bool>> states;
      // The tab's picture tells whether the page has an option in effect: 2 if so, 1 if not. On
      // the More page either simplified rests or all rests unbeamed is enough for 2.
      std::vector<std::pair<TTabSheet*, int>> images;
    } rows[] = {
        {"as shown: primary off, secondary on, rests not in beam groups", [] {},
         {{f.PrimaryBeat, false}, {f.BPonlywhen, false}, {f.BreakWhole, false}, {f.lbOnBeatsOf, false},
          {f.in_4, true}, {f.checkGO1, true}, {f.PrimaryIfWrongDirection, true}, {f.Simplify, false},
          {f.BreakMore, false}, {f.BeamRestsToEighths, false}},
         {{f.tsPrimary, 1}, {f.tsSecondary, 2}, {f.tsMore, 1}}},
        {"primary on", [&f] {
           Page(f, 0);
           vcl_standin::UserClick(f.BreakPrimary);
         },
         {{f.PrimaryBeat, true}, {f.BPonlywhenEDUs, true}, {f.BreakWhole, true}}, {{f.tsPrimary, 2}}},
        {"neither short notes nor rests asked about: no whole measure",
         [&f] {
           vcl_standin::UserClick(f.BPonlywhen);
           vcl_standin::UserClick(f.OrStrangeRests);
         },
         {{f.BreakWhole, false}, {f.PrimaryBeat, true}}, {}},
        {"secondary off", [&f] {
           Page(f, 1);
           vcl_standin::UserClick(f.Secondary);
         },
         {{f.BreakGroups, false}, {f.in_4, false}, {f.breakGO2, false}, {f.into1[4], false},
          {f.OverWrite, true}},
         {{f.tsSecondary, 1}}},
        {"the parts boxes stay ticked", [&f] {
           vcl_standin::UserClick(f.Secondary);
           // This click must not clear the box: in_4 stays enabled, and break_4 is still ticked
           // when the dialog is about to close.
           vcl_standin::UserClick(f.break_4);
         },
         {{f.in_4, true}}, {{f.tsSecondary, 2}}},
        {"rests in beam groups", [&f] {
           Page(f, 2);
           vcl_standin::UserClick(f.ForBeamedRests);
         },
         {{f.Simplify, true}, {f.BreakMore, true}, {f.BreakAllRests, true}, {f.BeamRestsToEighths, true},
          {f.PrimaryIfWrongDirection, false}},
         {{f.tsMore, 2}}},
        {"not simplified", [&f] { vcl_standin::UserClick(f.Simplify); },
         {{f.BreakMore, false}, {f.BreakAllRests, false}, {f.BeamRestsToEighths, false}}, {{f.tsMore, 1}}},
        {"all rests unbeamed", [&f] { vcl_standin::UserClick(f.SimpleBreakAllRests); }, {}, {{f.tsMore, 2}}},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      row.act();
      for (auto [control, on] : row.states) EXPECT_EQ(enabled(control), on) << control->Name().Utf8();
      for (auto [sheet, image] : row.images) EXPECT_EQ(sheet->ImageIndex(), image) << sheet->Name().Utf8();
    }
    EXPECT_TRUE(f.break_4->Checked());
    vcl_standin::UserClick(f.BitBtn1);
  });
}

TEST_F(SBBFormTest, ValuesAreKeptDefaultsAreTheBuiltOnes) {
  // Two breaks of the 16th beam kept, a 32nd group in three parts: saved by OK.
  Choose([](TSBBForm& f) {
    Page(f, 1);
    vcl_standin::UserType(f.in_32, u"3");
    vcl_standin::UserClick(f.BreakAll);
    Page(f, 0);
    vcl_standin::UserClick(f.BreakPrimary);
    // 2048 EDUs are a half note, twice the built beat of 1024, so a restored value cannot be
    // mistaken for the built one.
    vcl_standin::UserType(f.PrimaryBeat, u"2048");
    vcl_standin::UserClick(f.SBBGoBtn);
  });
  Choose([](TSBBForm& f) {
    EXPECT_EQ(f.in_32->Text(), UnicodeString(u"3"));
    EXPECT_TRUE(f.BreakAll->Checked());
    EXPECT_TRUE(f.BreakPrimary->Checked());
    EXPECT_EQ(f.PrimaryBeat->Text(), UnicodeString(u"2048"));
    EXPECT_TRUE(f.PrimaryBeat->IsEffectivelyEnabled()) << "the rules follow the values restored";
    // The button acts on the open dialog at once: the values go back and the enabling rules run
    // again, so the beat box is disabled with its main option.
    vcl_standin::UserClick(f.DefaultsBtn);
    EXPECT_EQ(f.in_32->Text(), UnicodeString(u"2"));
    EXPECT_FALSE(f.BreakAll->Checked());
    EXPECT_FALSE(f.BreakPrimary->Checked());
    EXPECT_EQ(f.PrimaryBeat->Text(), UnicodeString(u"1024"));
    EXPECT_EQ(f.into2[0]->Text(), UnicodeString(u"4"));
    EXPECT_EQ(f.breakGO1->Text(), UnicodeString(u"5"));
    EXPECT_FALSE(f.PrimaryBeat->IsEffectivelyEnabled());
    vcl_standin::UserClick(f.BitBtn1);
  });
}

TEST_F(SBBFormTest, DamagedStoredValuesGiveTheBuiltOnes) {
  for (const char16_t* stored : {u"garbage", u"P10,10S400,300:3:7:4:x", u":999:1", u"C1.T.:"}) {
    // 65001 is the UTF-8 code page; the trace needs narrow text.
    SCOPED_TRACE(win_standin::Narrow(stored, 65001));
    // The string is written before each showing. Only the first round starts the plug-in; the
    // later ones change the value while it runs.
    win_standin::SetRegistryString(kSettingsKey, u"SBBForm", stored);
    Choose([](TSBBForm& f) {
      EXPECT_FALSE(f.BreakPrimary->Checked());
      EXPECT_TRUE(f.Secondary->Checked());
      EXPECT_EQ(f.PrimaryBeat->Text(), UnicodeString(u"1024"));
      EXPECT_EQ(f.in_4->Text(), UnicodeString(u"2"));
      vcl_standin::UserClick(f.BitBtn1);
    });
  }
}

TEST_F(SBBFormTest, ABeatOfZeroTypedOrRestoredCountsAsAQuarter) {
  // With beats of 1024 EDUs the four beats start on c5, e5, a5 and c6. Only the second holds
  // 16ths, yet all four are to be separated.
  const std::string music = "c5/e@800 d5/e e5/s f5/s g5/e a5/e b5/e c6/e d6/e";
  testkit::ScoreBuilder().Measures(1).Staff("Flute").Layer(1, music).Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  // With the dialog's "if so, break all beats in a measure": every beat.
  const std::string broken = "c5/e@800 d5/e e5/s@800 f5/s g5/e a5/e@800 b5/e c6/e@800 d6/e";
  Choose([](TSBBForm& f) {
    vcl_standin::UserClick(f.BreakPrimary);
    vcl_standin::UserType(f.PrimaryBeat, u"0");
    vcl_standin::UserClick(f.SBBGoBtn);
  });
  EXPECT_EQ(testkit::MusicOf(1, 1), broken);
  // The second showing must start from unbroken music; otherwise the last check would pass even if
  // that run did nothing.
  ASSERT_TRUE(fs::Undo());
  Choose([](TSBBForm& f) {
    // The zero is kept as typed rather than replaced by 1024, so it has to be taken as a quarter
    // when the tool runs. BreakPrimary comes back ticked too, and another click on it here would
    // switch it off.
    EXPECT_EQ(f.PrimaryBeat->Text(), UnicodeString(u"0"));
    vcl_standin::UserClick(f.SBBGoBtn);
  });
  EXPECT_EQ(testkit::MusicOf(1, 1), broken);
}

TEST_F(SBBFormTest, TheGermanDialogKeepsItsPagesEnglish) {
  // This must come before Choose, which would otherwise start the plug-in in English.
  StartPluginIn(fs::Language::German);
  Choose(
      [](TSBBForm& f) {
        EXPECT_EQ(f.Caption(), UnicodeString(u"Automatische Zweitbalkenunterbrechung 3.00rc10"));
        // Only the three tab captions are expected in English; the controls on the pages are
        // mostly translated.
        EXPECT_EQ(f.tsPrimary->Caption(), UnicodeString(u"Primary Beams"));
        EXPECT_EQ(f.tsSecondary->Caption(), UnicodeString(u"Secondary Beams"));
        EXPECT_EQ(f.tsMore->Caption(), UnicodeString(u"More"));
        EXPECT_EQ(f.BreakPrimary->Caption(), UnicodeString(u"Hauptbalken trennen"));
        EXPECT_EQ(f.BreakPrimary->Width(), 150);
        // The label moves with the wider check box: 150 for the box and a gap of 5.
        EXPECT_EQ(f.lbOnBeatsOf->Left(), f.BreakPrimary->Left() + 155);
        EXPECT_EQ(f.BPonlywhen->Caption(), UnicodeString(u"aber nur bei Noten, die k\u00FCrzer sind als:"));
        EXPECT_EQ(f.Secondary->Caption(), UnicodeString(u" Zweitbalken unterbrechen"));
        EXPECT_EQ(f.Label7->Caption(), UnicodeString(u"Teile"));
        EXPECT_EQ(f.Label3->Caption(), UnicodeString(u"EDUs")) << "stays English";
        EXPECT_EQ(f.checkGO1->Caption(), UnicodeString(u" X-Tolen:"));
        EXPECT_EQ(f.BreakMore->Caption(),
                  UnicodeString(u"unterbrechen, wenn erste H\u00E4lfte eines Schlages mit Pause endet"));
        EXPECT_EQ(f.SBBGoBtn->Caption(), UnicodeString(u"&OK"));
        EXPECT_EQ(f.DefaultsBtn->Caption(), UnicodeString(u"&Standard"));
        EXPECT_EQ(f.BitBtn1->Caption(), UnicodeString(u"&Abbruch"));
        vcl_standin::UserClick(f.SBBGoBtn);
      },
      u"QD &Balkenunterbrechung...");
  // The undo step carries the German command name, without the menu text's ampersand and dots.
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Balkenunterbrechung"});
}

}  // namespace
