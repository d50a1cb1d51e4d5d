// The message box itself: text conversion, font for long texts, and how Go
// consults and updates the message memory.
#include <gtest/gtest.h>

#include <vcl.h>

#include <memory>

#include "forms/message_memory.h"
#include "forms/msg_dlg.h"
#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "library_state.h"
#include "message_box_driver.h"

namespace {

// Each test starts with one fresh box and an empty list of seen boxes, so a count such as the
// single box after Go(0) belongs to that test alone. The box is deleted before the base class
// tears down.
class MsgDlgTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SeenBoxes().clear();
    Application->CreateForm(box_);
  }
  void TearDown() override {
    delete box_;
    box_ = nullptr;
    LibraryTest::TearDown();
  }
  TMsgDlg* box_ = nullptr;
};

TEST_F(MsgDlgTest, LongTextsGetTheSmallerFont) {
  struct Case {
    size_t length;
    int height;
  };
  // TearDown deletes box_ again, so the pointer must be null after this early delete; deleting
  // null does nothing.
  delete box_;  // one box at a time
  box_ = nullptr;
  // The limit lies between the two rows: 300 characters still get height -13, and 301 get -11.
  for (const Case& c : {Case{300, -13}, Case{301, -11}}) {
    SCOPED_TRACE(c.length);
    TMsgDlg* box = nullptr;
    Application->CreateForm(box);
    const std::unique_ptr<TMsgDlg> owned(box);
    box->SetText(std::string(c.length, 'x'));
    EXPECT_EQ(box->Message->Font()->Height(), c.height);
  }
}

TEST_F(MsgDlgTest, MacRomanUmlautsOfTheTablesShowAsTheirLetters) {
  // The literal is split after \xa7 because a hex escape takes every hex digit that follows, and
  // the "e" of "en" is one. After \x9a the "g" is no hex digit, so no split is needed there.
  box_->SetText("Schlie\xa7" "en, B\x9agen, \x8a");
  EXPECT_EQ(std::u16string(box_->Message->Caption().c_str()), u"Schließen, Bögen, ä");
  box_->SetTitle("\x80rger");
  EXPECT_EQ(std::u16string(box_->Caption().c_str()), u"Ärger");
}

TEST_F(MsgDlgTest, IdZeroAlwaysShowsAndLeavesTheMemoryAlone) {
  Plugin.ShowMessages = "0";
  Plugin.LastAnswers = "7";
  box_->SetStyle(kMsgAlertWithSkip);
  AnswerBox(u"OkBtn", true);
  EXPECT_EQ(box_->Go(0), 1);
  EXPECT_EQ(SeenBoxes().size(), 1u);
  EXPECT_EQ(Plugin.ShowMessages, "0");
  EXPECT_EQ(Plugin.LastAnswers, "7");
}

TEST_F(MsgDlgTest, ABoxWithoutSkipBoxIsShownEvenWhenTheMemorySkipsIt) {
  // Id 3 belongs to the third character of both strings. Its "0" becomes "1" and its remembered 6
  // becomes 7, the answer just given, while the characters of ids 1 and 2 stay.
  Plugin.ShowMessages = "110";
  Plugin.LastAnswers = "006";
  box_->SetStyle(kMsgQuestion + kMsgNoSkip);
  AnswerBox(u"NoBtn");
  EXPECT_EQ(box_->Go(3), 7);
  EXPECT_EQ(Plugin.ShowMessages, "111");
  EXPECT_EQ(Plugin.LastAnswers, "007");
}

TEST_F(MsgDlgTest, StylesArrangeButtonsPicturesAndSkipBox) {
  struct Case {
    int style;
    bool ok, yes, no, cancel, skip, question;
  };
  const Case cases[] = {
      {kMsgAlertWithSkip, true, false, false, false, true, false},
      {kMsgAlertNoSkip, true, false, false, false, false, false},
      {kMsgQuestion, false, true, true, false, true, true},
      {kMsgQuestion + kMsgCancel + kMsgNoSkip, false, true, true, true, false, true},
  };
  delete box_;  // one box at a time
  box_ = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TMsgDlg* box = nullptr;
    Application->CreateForm(box);
    const std::unique_ptr<TMsgDlg> owned(box);
    box->SetStyle(c.style);
    EXPECT_EQ(box->OkBtn->Visible(), c.ok);
    EXPECT_EQ(box->YesBtn->Visible(), c.yes);
    EXPECT_EQ(box->NoBtn->Visible(), c.no);
    EXPECT_EQ(box->CancelBtn->Visible(), c.cancel);
    EXPECT_EQ(box->Skip->Visible(), c.skip);
    EXPECT_EQ(box->imQuestion->Visible(), c.question);
    // The two pictures exclude each other, so one column of the table covers both.
    EXPECT_EQ(box->imAlert->Visible(), !c.question);
  }
}

}  // namespace
