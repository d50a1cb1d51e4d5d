// The test kit: resetting every stand-in and the modal-dialog helpers.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <testkit/modal.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

namespace {

class TNamedDialog : public TForm {
 public:
  explicit TNamedDialog(TComponent* owner) : TForm(owner) {
    SetCaption(u"Named");
    Go = new TButton(this);
    Go->SetName(u"GoBtn");
    Go->SetParent(this);
    Go->SetModalResult(mrYes);
  }
  UnicodeString ClassName() const override { return u"TNamedDialog"; }
  TButton* Go;
};

class TestkitTest : public QdTest {};

TEST_F(TestkitTest, ResetAllStandinsLeavesNothingBehind) {
  TNamedDialog* dialog = nullptr;
  Application->CreateForm(dialog);
  dialog->Show();
  // Taken before the reset, because the dialog is destroyed there and its pointer may not be used
  // afterwards.
  const HWND h = dialog->Handle();
  win_standin::SetRegistryString(u"Software\\BRELIMOR", u"x", u"1");
  // Queued and left unused, so that the reset has a pending expectation to drop.
  vcl_standin::ExpectModal([](TForm&) {});
  testkit::ResetAllStandins();
  EXPECT_EQ(Screen->FormCount(), 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(win_standin::RegistryKeyExists(u"Software\\BRELIMOR"));
  EXPECT_EQ(vcl_standin::PendingModalCount(), 0);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(TestkitTest, ExpectModalClickPressesTheNamedButton) {
  TNamedDialog* dialog = nullptr;
  Application->CreateForm(dialog);
  testkit::ExpectModalClick(u"GoBtn");
  EXPECT_EQ(dialog->ShowModal(), mrYes);
}

TEST_F(TestkitTest, TypedAndCaptionExpectationsRejectTheWrongForm) {
  TNamedDialog* dialog = nullptr;
  Application->CreateForm(dialog);
  testkit::ExpectModalCaption(u"Other", [](TForm&) {});
  EXPECT_THROW(dialog->ShowModal(), std::logic_error);
  class TOtherForm : public TForm {
   public:
    using TForm::TForm;
  };
  // The dialog is a TNamedDialog, not a TOtherForm, so the typed expectation must throw.
  testkit::ExpectModalOf<TOtherForm>([](TOtherForm&) {});
  EXPECT_THROW(dialog->ShowModal(), std::logic_error);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_THROW(testkit::Find<TButton>(*dialog, u"Missing"), std::logic_error);
  // The name exists but belongs to a TButton, so the type check fails.
  EXPECT_THROW(testkit::Find<TEdit>(*dialog, u"GoBtn"), std::logic_error);
  EXPECT_EQ(&testkit::Find<TButton>(*dialog, u"GoBtn"), dialog->Go);
}

}  // namespace
