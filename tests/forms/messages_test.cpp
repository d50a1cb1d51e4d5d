// Numbered messages, questions and the message memory, answered by a user
// through the program's message box.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <win_standin.h>

#include "forms/message_memory.h"
#include "forms/messages.h"
#include "forms/msg_dlg.h"
#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "library_state.h"
#include "message_box_driver.h"

namespace {

class MessagesTest : public LibraryTest {
 protected:
  // SeenBoxes is shared between tests. Emptying it here lets each test count boxes from zero and
  // read its first one at index 0.
  void SetUp() override {
    LibraryTest::SetUp();
    SeenBoxes().clear();
  }
};

TEST_F(MessagesTest, NumberedAlertReplacesItsNumberAndTakesItsTitle) {
  // The answer has to be arranged before the call, because AlertMessage returns only after the box
  // has been answered and destroyed.
  AnswerBox(u"OkBtn");
  // Message 10 under title 7, with 3 as the number put into the text. The last argument offers the
  // skip box.
  AlertMessage(0, 10, 7, 3, true);
  ASSERT_EQ(SeenBoxes().size(), 1u);
  const SeenBox& box = SeenBoxes()[0];
  EXPECT_EQ(box.text, u"I removed 3 extraneous beat chart handles.");
  EXPECT_EQ(box.caption, u"Quodeck Beat Chart Optimizer");
  EXPECT_TRUE(box.okVisible);
  EXPECT_FALSE(box.yesVisible);
  EXPECT_FALSE(box.noVisible);
  EXPECT_FALSE(box.cancelVisible);
  EXPECT_TRUE(box.skipVisible);
  EXPECT_EQ(box.skipCaption, u"Skip this message in the future");
  EXPECT_TRUE(box.alertPicture);
  EXPECT_FALSE(box.questionPicture);
  EXPECT_EQ(Plugin.MsgDlg, nullptr) << "the box is destroyed before the call returns";
}

TEST_F(MessagesTest, TitlesFallBackToTheProductNameAndVersion) {
  struct Case {
    int title;
    int lang;
    std::u16string caption;
  };
  // Title 7 is the one row with a title of its own. Title 10 has none in German, and 0, 5 and 99
  // have none in English, so those rows show product name and version.
  const Case cases[] = {{0, 0, u"Quodeck 3.00rc10"},
                        {5, 0, u"Quodeck 3.00rc10"},
                        {10, 1, u"Quodeck 3.00rc10"},
                        {7, 1, u"Quodeck Optimierer für Taktschlagtabellen"},
                        {99, 0, u"Quodeck 3.00rc10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SeenBoxes().clear();
    Host.language = c.lang;
    AnswerBox(u"OkBtn");
    AlertMessage(0, 7, c.title, 0, false);
    ASSERT_EQ(SeenBoxes().size(), 1u);
    EXPECT_EQ(SeenBoxes()[0].caption, c.caption);
  }
}

TEST_F(MessagesTest, SkippingQuestionElevenRemembersYesUntilTheMemoryIsEmptied) {
  // The second argument ticks the skip box before the button is pressed.
  AnswerBox(u"YesBtn", true);
  int answer = 0;
  EXPECT_TRUE(AQuestion(nullptr, 11, 5, 0, true, false, &answer, 0));
  EXPECT_EQ(answer, 6);
  // Both strings are indexed by message id, counting from 1. Skipping question 11 puts 0 at
  // position 11 of ShowMessages, and the Yes answer, 6, goes to the same position of LastAnswers.
  // The positions before it are filled with 1 and 0.
  EXPECT_EQ(Plugin.ShowMessages, "11111111110");
  EXPECT_EQ(Plugin.LastAnswers, "00000000006");
  EXPECT_EQ(SeenBoxes()[0].text, u"No region selected. Process the whole document?");
  EXPECT_EQ(SeenBoxes()[0].skipCaption, u"Skip this question in the future");

  // From now on no box appears (an unexpected one would fail the test).
  answer = 0;
  // Position 11 now holds 0, so the answer comes from LastAnswers. The variable was reset above to
  // prove that the call writes it again.
  EXPECT_TRUE(AQuestion(nullptr, 11, 5, 0, true, false, &answer, 0));
  EXPECT_EQ(answer, 6);
  EXPECT_EQ(SeenBoxes().size(), 1u);

  // "Show all messages and questions" empties ShowMessages: the box is back.
  Plugin.ShowMessages.clear();
  // LastAnswers was not emptied and still holds 6, so getting 7 shows that the new click decides
  // and not the old record.
  AnswerBox(u"NoBtn");
  EXPECT_FALSE(AQuestion(nullptr, 11, 5, 0, true, false, &answer, 0));
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(SeenBoxes().size(), 2u);
}

TEST_F(MessagesTest, SkippedMessagesAnswerWhatTheMemoryHolds) {
  struct Case {
    std::string answers;
    bool yes;
    int answer;
  };
  // The stored character is turned into a number by subtracting '0', without a check that it is a
  // digit: 'A' gives 65 - 48 = 17. Of these answers only 6 counts as yes.
  const Case cases[] = {{"00000000006", true, 6},
                        {"00000000007", false, 7},
                        {"0000000000", false, 1},  // no position 11: reads as 1
                        {"0000000000A", false, 'A' - '0'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    Plugin.ShowMessages = "11111111110";
    Plugin.LastAnswers = c.answers;
    int answer = 0;
    EXPECT_EQ(AQuestion(nullptr, 11, 5, 0, true, false, &answer, 0), c.yes);
    EXPECT_EQ(answer, c.answer);
  }
  // A skipped alert returns at once.
  Plugin.ShowMessages = "00000";
  // No answer is arranged, since position 5 holds 0 and the alert must not open a box.
  AlertMessage(0, 5, 0, 0, true);
  EXPECT_TRUE(SeenBoxes().empty());
}

TEST_F(MessagesTest, TheMemoryGrowsToTheIdWithItsFillCharacters) {
  AnswerBox(u"NoBtn");
  // Passing null for the answer is allowed; the reply is still recorded. The skip box is not
  // ticked, so position 24 of ShowMessages stays 1 while LastAnswers gets 7 for No.
  AQuestion(nullptr, 24, 5, 0, true, false, nullptr, 0);
  EXPECT_EQ(Plugin.ShowMessages, std::string(24, '1'));
  EXPECT_EQ(Plugin.LastAnswers, std::string(23, '0') + "7");
  EXPECT_EQ(SeenBoxes()[0].text, u"No region selected. Would you like to scale all staves?");
}

TEST_F(MessagesTest, AlertZeroShowsMessageFiveAndRecordsPositionFive) {
  AnswerBox(u"OkBtn", true);
  // Id 0 is treated as 5, both for the text and for the memory. The skip tick writes 0 at position
  // 5 of ShowMessages, and OK is recorded there as 1.
  AlertMessage(0, 0, 0, 0, true);
  EXPECT_EQ(SeenBoxes()[0].text.substr(0, 45), u"Next, delete the measures by pressing the Del");
  EXPECT_EQ(Plugin.ShowMessages, "11110");
  EXPECT_EQ(Plugin.LastAnswers, "00001");
}

TEST_F(MessagesTest, AlertsReplaceTheFirstPlaceholderQuestionsEveryOne) {
  AnswerBox(u"OkBtn");
  // Same text and number for both calls. The alert turns the first %1 into 4 and leaves the rest,
  // while the question replaces both %1 and also turns %2 into 0.
  _AlertMessage(0, "a %1 b %1 c %2", "x", 0, 4);
  AnswerBox(u"YesBtn");
  EXPECT_TRUE(_Question(0, "a %1 b %1 c %2", "x", 0, 4));
  Host.language = 0;
  ASSERT_EQ(SeenBoxes().size(), 2u);
  EXPECT_EQ(SeenBoxes()[0].text, u"a 4 b %1 c %2");
  EXPECT_EQ(SeenBoxes()[1].text, u"a 4 b 4 c 0");
}

TEST_F(MessagesTest, QuestionsReplaceBothNumbersOfANumberedMessage) {
  AnswerBox(u"CancelBtn");
  int answer = 0;
  // The fourth argument, 2, fills the first placeholder and the last one, 3, the second. The two
  // flags leave out the skip box and add a Cancel button. Cancel returns false just as No does, so
  // a caller that must tell them apart needs the answer value: 2 here, 7 for No.
  EXPECT_FALSE(AQuestion(nullptr, 21, 0, 2, false, true, &answer, 3));
  EXPECT_EQ(answer, 2);
  const SeenBox& box = SeenBoxes()[0];
  EXPECT_NE(box.text.find(u"layer 2, is not empty"), std::u16string::npos);
  EXPECT_NE(box.text.find(u"use layer 3 instead"), std::u16string::npos);
  EXPECT_TRUE(box.cancelVisible);
  EXPECT_FALSE(box.skipVisible);
}

TEST_F(MessagesTest, FreeTextQuestionsNeverOfferTheSkipBoxAndRewritePositionTwo) {
  // Position 2 is marked as skipped with a stored No. The free text question appears all the same,
  // then sets its mark back to 1 and replaces the 7 with 6.
  Plugin.ShowMessages = "10";
  Plugin.LastAnswers = "07";
  AnswerBox(u"YesBtn");
  EXPECT_TRUE(_Question(0, "Go on?", "Weiter?", 0, 0));
  ASSERT_EQ(SeenBoxes().size(), 1u);
  EXPECT_FALSE(SeenBoxes()[0].skipVisible);
  EXPECT_EQ(SeenBoxes()[0].text, u"Go on?");
  EXPECT_EQ(Plugin.ShowMessages, "11");
  EXPECT_EQ(Plugin.LastAnswers, "06");
}

TEST_F(MessagesTest, GermanBoxesUseGermanButtonTexts) {
  Host.language = 1;
  AnswerBox(u"YesBtn");
  AQuestion(nullptr, 22, 0, 1, false, true, nullptr, 0);
  AnswerBox(u"OkBtn");
  AlertMessage(0, 3, 0, 0, true);
  ASSERT_EQ(SeenBoxes().size(), 2u);
  const SeenBox& question = SeenBoxes()[0];
  EXPECT_EQ(question.yesCaption, u"&Ja");
  EXPECT_EQ(question.noCaption, u"&Nein");
  EXPECT_EQ(question.cancelCaption, u"&Abbrechen");
  // Questions and alerts word their skip box differently, so the alert's caption is checked
  // separately below.
  EXPECT_EQ(question.skipCaption, u"In Zukunft überspringen");
  EXPECT_TRUE(question.questionPicture);
  EXPECT_FALSE(question.okVisible);
  const SeenBox& alert = SeenBoxes()[1];
  EXPECT_EQ(alert.okCaption, u"OK");
  EXPECT_EQ(alert.skipCaption, u"Nicht mehr anzeigen");
  EXPECT_EQ(alert.text.substr(0, 12), u"Abgebrochen ");
  EXPECT_NE(alert.text.find(u"ursprünglichen"), std::u16string::npos);
}

TEST_F(MessagesTest, GermanQuestionsWithoutGermanTextUseTheEnglishOne) {
  Host.language = 1;
  AnswerBox(u"YesBtn");
  EXPECT_TRUE(_Question(0, "Only English", "", 0, 0));
  AnswerBox(u"OkBtn");
  _AlertMessage(0, "Only English", "", 0, 0);
  EXPECT_EQ(SeenBoxes()[0].text, u"Only English");
  EXPECT_EQ(SeenBoxes()[1].text, u"") << "alerts show the empty text";
}

TEST_F(MessagesTest, InternalErrorsAndAssertionsUseTheDefaultTitle) {
  // A condition that holds passes straight through as true and opens no box, so no answer is
  // arranged for it.
  EXPECT_TRUE(CheckAssert(true, "never shown"));
  EXPECT_TRUE(SeenBoxes().empty());
  struct Case {
    int lang;
    std::u16string text;
  };
  // Only the lead-in is translated; the text given to CheckAssert follows it unchanged in both
  // languages.
  for (const Case& c : {Case{0, u"Internal error: frame lost"}, Case{1, u"Interner Fehler: frame lost"}}) {
    SCOPED_TRACE(c.lang);
    SeenBoxes().clear();
    Host.language = c.lang;
    AnswerBox(u"OkBtn");
    EXPECT_FALSE(CheckAssert(false, "frame lost"));
    ASSERT_EQ(SeenBoxes().size(), 1u);
    EXPECT_EQ(SeenBoxes()[0].text, c.text);
    EXPECT_EQ(SeenBoxes()[0].caption, u"Quodeck 3.00rc10");
  }
}

TEST_F(MessagesTest, WideTextsGoToFinalesOwnAlert) {
  struct Case {
    int lang;
    int reply;
    bool yes;
  };
  // Replies 6 and 1 both count as yes, 7 and 2 as no. Each language is tried with one of either
  // kind.
  const Case cases[] = {{0, 6, true}, {1, 1, true}, {0, 7, false}, {1, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Host.language = c.lang;
    finale_standin::QueueAlertAnswer(c.reply);
    // The char16_t literals select the overload that goes to Finale's alert. The reply must be
    // queued before this call.
    EXPECT_EQ(_Question(Host.hMainWindow, u"Really?", u"Wirklich?", 1, 2), c.yes);
    const auto& alert = finale_standin::Alerts().back();
    EXPECT_EQ(alert.flags, 0x24u);
    EXPECT_TRUE(alert.utf16);
    EXPECT_EQ(alert.text, c.lang == 1 ? u"Wirklich?" : u"Really?");
  }
  // The language is still 1 from the last row of the loop, which is why the German text is
  // expected below.
  _AlertMessage(nullptr, u"Careful", u"Vorsicht", 0, 0);
  EXPECT_EQ(finale_standin::Alerts().back().flags, 0x30u);
  EXPECT_EQ(finale_standin::Alerts().back().text, u"Vorsicht");
  // None of the wide calls may have opened the program's own message box.
  EXPECT_TRUE(SeenBoxes().empty());
}

}  // namespace

