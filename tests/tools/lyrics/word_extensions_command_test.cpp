// Word Extensions, Hyphens from the menu: the four pages of its dialog with
// their German captions, 'W' and Remove through Go, one undo step that Ctrl+Z
// takes back with the texts, and the alert of a Remove that found nothing.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/host_texts.h"
#include "lyric_test_support.h"
#include "menu_driver.h"

namespace {

namespace fs = finale_standin;
using namespace lyrictest;

constexpr const char16_t* kCommand = u"QD &Word Extensions, Hyphens...";

class WordExtensionsCommandTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // A melisma from measure 2 across the break into measure 3 (systems 1-2
  // and 3-4) and a hyphenated word across the same break on chorus 1.
  static void Build() {
    fs::SetLayoutGeometry({480, 2});
    testkit::ScoreBuilder()
        .Measures(4)
        .Staff("Voice")
        .Layer(1, "r/w | c5/q@100000 d5/q e5/q f5/q | g5/q a5/q@100000 r/h | r/w")
        .Build();
    FX_UpdateLayout(0, 0, kVersionCurrent);
    PutText(kTagRawTextVerse, 1, u"Glo ri a");
    PutAssignment(kTagVerseAssign, 2, 0, Assignment(1, 1));
    PutText(kTagRawTextChorus, 1, u"Hal-le");
    PutAssignment(kTagChorusAssign, 2, 0, Assignment(1, 1));
    PutAssignment(kTagChorusAssign, 7, 0, Assignment(1, 2));
  }
  static TDActOpt* Run(int page) {
    EXPECT_TRUE(ChooseMenuItem(kCommand));
    TDActOpt* dialog = ModelessOptionsDialog();
    if (dialog == nullptr) return nullptr;
    if (page > 1) ShowPage(*dialog, page);
    ClickButton(*dialog, u"Go");
    return dialog;
  }
  static void Undo() {
    SetFocus(fs::MainWindow());
    TypeKey('Z', VK_CONTROL);
  }
  static std::u16string Text(EXTAG tag) {
    std::u16string text;
    ReadWholeRawText(tag, 1, text);
    return text;
  }
};

TEST_F(WordExtensionsCommandTest, TheDialogHasTheGermanCaptionsAndDefaults) {
  const char16_t* german[] = {
      u"/L\u00E4ngenstr. erzeugen/Wie weit \u00FCber die letzte Note hinaus",
      u"Verschiebung f\u00FCr Textl\u00E4ngenstriche, die am Anfang eines Systems weitergehen",
      u"Verschiebung f\u00FCr Textl\u00E4ngenstriche am Ende eines Systems",
      u"Satzzeichen k\u00F6nnen unter der letzten Note des Textl\u00E4ngenstriches stehen",
      u"Welche",
      u"Verschiebung f\u00FCr die Satzzeichen-Silbe in dem Fall",
      u"Nur diese Verschiebung durchf\u00FChren, nichts anderes",
      u"Mindestl\u00E4nge f\u00FCr neue Textl\u00E4ngenstriche",
      u"Kein Textl\u00E4ngenstrich, wenn letztes Zeichen der Silbe ist",
      u"Silben nicht bewegen (au\u00DFer indirekt durch Textl\u00E4ngenstriche)",
      u"/Entfernen/Alle Textl\u00E4ngenstriche entfernen",
      u"Textl\u00E4ngenstriche k\u00FCrzer als diese L\u00E4nge entfernen",
      u"/Trennstriche 1/Einzusetzendes Zeichen nach Zeilenwechsel",
      u"Verschiebung",
      u"Gefolgt von Trennstrichen",
      u"Alternatives Zeichen verwenden, wenn die n\u00E4chste Silbe dicht folgt",
      u"N\u00E4her als",
      u"Zeichen",
      u"Verschiebung",
      u"Gefolgt von Trennstrichen",
      u"/Tr. 2/Kollisionen mit Mensurstrichen vermeiden",
      u"Einzusetzendes Zeichen am Taktanfang",
      u"Verschiebung",
      u"Gefolgt von Trennstrichen",
      u"Alternatives Zeichen verwenden, wenn die n\u00E4chste Silbe dicht folgt",
      u"N\u00E4her als",
      u"Zeichen",
      u"Verschiebung",
      u"Gefolgt von Trennstrichen",
  };
  ASSERT_EQ(DialogFieldCount(kUtilityWordExtensions), 29);
  for (int field = 0; field < 29; ++field) {
    SCOPED_TRACE(field);
    const TDialogField& row = Dialog[kUtilityWordExtensions][static_cast<size_t>(field)];
    EXPECT_TRUE(std::u16string(row.CaptionDE) == german[field]);
  }
  for (int field : {17, 26}) {
    SCOPED_TRACE(field);
    EXPECT_TRUE(std::u16string(Dialog[kUtilityWordExtensions][static_cast<size_t>(field)].DefaultText) == u"\u00AD");
  }
  for (int field : {12, 21}) {
    SCOPED_TRACE(field);
    EXPECT_TRUE(std::u16string(Dialog[kUtilityWordExtensions][static_cast<size_t>(field)].DefaultText) == u"\u00A0");
  }
}

// 'W' from page 1: the melisma's first part and its continuation; one undo
// step, and Ctrl+Z takes the appended syllable out of the text again.
TEST_F(WordExtensionsCommandTest, ExtensionsFromTheMenuAreOneUndoStep) {
  Build();
  StartPluginIn(fs::Language::English);
  Select(1, 0, 4, kEndOfMeasure, 1, 1);
  ASSERT_NE(Run(1), nullptr);
  EXPECT_EQ(Assignments(kTagVerseAssign, 2)[0].extension, 225);
  ASSERT_EQ(Assignments(kTagVerseAssign, 6).size(), 1u);
  EXPECT_EQ(Assignments(kTagVerseAssign, 6)[0].syllable, 4);
  EXPECT_EQ(Text(kTagRawTextVerse), u"Glo ri a \u00A0 ");
  EXPECT_EQ(Text(kTagRawTextChorus), u"Hal-le");  // a hyphenated word gets no extension
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Word Extensions, Hyphens"});
  Undo();
  EXPECT_EQ(Assignments(kTagVerseAssign, 2)[0].extension, 0);
  EXPECT_TRUE(Assignments(kTagVerseAssign, 6).empty());
  EXPECT_EQ(Text(kTagRawTextVerse), u"Glo ri a");
}

// Page 3 ('H', and 'J' with option 20): the chorus word split by the break
// gets its character on the new system's first entry.
TEST_F(WordExtensionsCommandTest, HyphensAfterASystemBreakFromPageThree) {
  Build();
  StartPluginIn(fs::Language::English);
  Select(1, 0, 4, kEndOfMeasure, 1, 1);
  ASSERT_NE(Run(3), nullptr);
  EXPECT_EQ(Text(kTagRawTextChorus), u"Hal-le \u00A0-");
  const auto created = Assignments(kTagChorusAssign, 6);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].syllable, 3);
  EXPECT_EQ(created[0].hOffset, -77);
  EXPECT_EQ(Text(kTagRawTextVerse), u"Glo ri a");
}

// Remove (page 2) takes the extensions 'W' wrote; with none left it says so.
TEST_F(WordExtensionsCommandTest, RemoveFromPageTwoAndItsAlert) {
  Build();
  PutAssignment(kTagVerseAssign, 2, 0, Assignment(1, 1, 0, 12));
  StartPluginIn(fs::Language::English);
  Select(1, 0, 4, kEndOfMeasure, 1, 1);
  TDActOpt* dialog = Run(2);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Assignments(kTagVerseAssign, 2)[0].extension, 0);
  boxes_.clear();
  AnswerBox(u"OkBtn");
  ClickButton(*dialog, u"Go");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_.back(), u"No word extensions were found to remove");
}

}  // namespace
