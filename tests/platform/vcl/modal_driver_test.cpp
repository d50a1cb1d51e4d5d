// The modal driver: ShowModal hands the form to queued handlers.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <testkit/modal.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <stdexcept>

namespace {

// A small dialog: a check box, OK and Cancel.
class TAskForm : public TForm {
 public:
  // The form owns its controls, so they are destroyed with it. The names set here are the ones
  // testkit::Find and ExpectModalClick look up, so renaming a control breaks the handlers that ask
  // for it.
  explicit TAskForm(TComponent* owner) : TForm(owner) {
    SetName(u"AskForm");
    SetCaption(u"Ask");
    SetBorderStyle(bsDialog);
    SetClientWidth(200);
    SetClientHeight(100);
    Skip = new TCheckBox(this);
    Skip->SetName(u"Skip");
    Skip->SetParent(this);
    Skip->SetCaption(u"&Skip");
    OkBtn = new TButton(this);
    OkBtn->SetName(u"OkBtn");
    OkBtn->SetParent(this);
    OkBtn->SetCaption(u"&OK");
    // A click copies this value to the form's modal result, which is what ends ShowModal. No
    // OnClick handler is needed.
    OkBtn->SetModalResult(mrOk);
    OkBtn->SetDefault(true);
    CancelBtn = new TButton(this);
    CancelBtn->SetName(u"CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetCaption(u"Cancel");
    CancelBtn->SetModalResult(mrCancel);
    CancelBtn->SetCancel(true);
  }
  UnicodeString ClassName() const override { return u"TAskForm"; }
  TCheckBox* Skip;
  TButton* OkBtn;
  TButton* CancelBtn;
};

class ModalDriverTest : public QdTest {};

TEST_F(ModalDriverTest, HandlerTicksBoxAndClicksOkSoShowModalReturnsOk) {
  TAskForm* form = nullptr;
  Application->CreateForm(form);
  // Queued before ShowModal, which runs the handler while the form is open and returns once it has
  // set a result.
  testkit::ExpectModalOf<TAskForm>([](TAskForm& f) {
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.FormState().Contains(fsModal));
    EXPECT_EQ(Screen->ActiveForm(), &f);
    f.Skip->SetChecked(true);
    vcl_standin::UserClick(f.OkBtn);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  // The form is hidden after ShowModal but not destroyed, so its controls can still be read.
  EXPECT_TRUE(form->Skip->Checked());
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->FormState().Contains(fsModal));
}

TEST_F(ModalDriverTest, UnexpectedModalFormFailsWithItsCaption) {
  TAskForm* form = nullptr;
  Application->CreateForm(form);
  try {
    form->ShowModal();
    FAIL() << "ShowModal without a handler returned";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("\"Ask\""), std::string::npos) << e.what();
  }
  // The failure is both thrown and recorded. The form must also come out hidden and no longer
  // modal, though ShowModal left by an exception.
  ASSERT_EQ(vcl_standin::ModalFailures().size(), 1u);
  EXPECT_NE(vcl_standin::ModalFailures()[0].find("\"Ask\""), std::string::npos);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->FormState().Contains(fsModal));
  vcl_standin::ClearModalFailures();
}

TEST_F(ModalDriverTest, HandlerMeetsNestedModalForm) {
  TAskForm* outer = nullptr;
  Application->CreateForm(outer);
  TAskForm* inner = nullptr;
  Application->CreateForm(inner);
  inner->SetCaption(u"Inner");
  int innerResult = -1;
  // Opens the second dialog from inside the first one's handler, so two ShowModal calls are
  // nested.
  outer->Skip->OnClick = [&](TObject*) { innerResult = inner->ShowModal(); };
  vcl_standin::ExpectModal([](TForm& f) {
    // Returns only when the inner dialog has closed; the handler queued next answers it with
    // Cancel. Then OK ends the outer one.
    vcl_standin::UserClick(&testkit::Find<TCheckBox>(f, u"Skip"));  // opens the inner dialog
    vcl_standin::UserClick(&testkit::Find<TButton>(f, u"OkBtn"));
  });
  testkit::ExpectModalCaption(u"Inner", [](TForm& f) { vcl_standin::UserClick(&testkit::Find<TButton>(f, u"CancelBtn")); });
  EXPECT_EQ(outer->ShowModal(), mrOk);
  EXPECT_EQ(innerResult, mrCancel);
  // Listed in the order of opening, so Ask comes first although Inner finishes first.
  EXPECT_EQ(vcl_standin::ModalCaptions(), (std::vector<UnicodeString>{u"Ask", u"Inner"}));
}

TEST_F(ModalDriverTest, OnCloseQueryRefusalKeepsModalFormOpenAndIsReported) {
  TAskForm* form = nullptr;
  Application->CreateForm(form);
  form->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  testkit::ExpectModalClick(u"OkBtn");
  // The click asks for mrOk, but the refused close keeps the form open when the handler ends. The
  // driver then gives mrCancel and records the form as still open.
  EXPECT_EQ(form->ShowModal(), mrCancel);
  ASSERT_EQ(vcl_standin::ModalFailures().size(), 1u);
  EXPECT_NE(vcl_standin::ModalFailures()[0].find("still open"), std::string::npos);
  vcl_standin::ClearModalFailures();
}

TEST_F(ModalDriverTest, ClickHandlerResettingModalResultKeepsFormOpenUntilNextClick) {
  TAskForm* form = nullptr;
  Application->CreateForm(form);
  int clicks = 0;
  form->OkBtn->OnClick = [&](TObject*) {
    // The button's result is already on the form when OnClick runs, so mrNone takes it back and
    // the form stays open. The second click leaves mrOk in place.
    if (++clicks == 1) form->SetModalResult(mrNone);  // validation failed the first time
  };
  testkit::ExpectModalOf<TAskForm>([](TAskForm& f) {
    vcl_standin::UserClick(f.OkBtn);
    EXPECT_EQ(f.ModalResult(), mrNone);
    vcl_standin::UserClick(f.OkBtn);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ModalDriverTest, ClosingModalFormGivesCancelAndRunsOnClose) {
  TAskForm* form = nullptr;
  Application->CreateForm(form);
  int closes = 0;
  form->OnClose = [&](TObject*, TCloseAction& action) {
    ++closes;
    // For a modal form the action arrives as caHide, so a handler that leaves it alone hides the
    // form.
    EXPECT_EQ(action, caHide);
  };
  vcl_standin::ExpectModal([](TForm& f) { SendMessageW(f.Handle(), WM_CLOSE, 0, 0); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(closes, 1);
}

TEST_F(ModalDriverTest, ShowingVisibleFormModallyIsRefused) {
  TAskForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  // No handler is queued, because the call must throw before the form is run modally.
  EXPECT_THROW(form->ShowModal(), EInvalidOperation);
}

TEST_F(ModalDriverTest, FormDestroyedByItsHandlerIsReportedNotTouched) {
  TAskForm* form = nullptr;
  Application->CreateForm(form);
  // After this form dangles, so the checks below ask only the result, the failure list and
  // Application, whose component count shows that the form is gone.
  vcl_standin::ExpectModal([](TForm& f) { f.Free(); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  ASSERT_EQ(vcl_standin::ModalFailures().size(), 1u);
  EXPECT_NE(vcl_standin::ModalFailures()[0].find("destroyed"), std::string::npos);
  EXPECT_EQ(Application->ComponentCount(), 0);
  vcl_standin::ClearModalFailures();
}

TEST_F(ModalDriverTest, ModalFormGivesActivationBackToTheWindowActiveBefore) {
  TAskForm* owner = nullptr;
  Application->CreateForm(owner);
  owner->Show();
  TAskForm* dialog = nullptr;
  Application->CreateForm(dialog);
  dialog->SetCaption(u"Dialog");
  testkit::ExpectModalClick(u"CancelBtn");
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  // The variable name aside, both forms are owned by Application; what counts is that this one was
  // active when the dialog opened.
  EXPECT_EQ(Screen->ActiveForm(), owner);
}

}  // namespace
