// Modeless forms: show, activation, close, release, destruction.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>
#include <vector>

namespace {

// Takes forms through showing, activation, closing, release and destruction, and compares what
// event handlers, Screen, the window handle and form watchers report. Release and posted messages
// wait for win_standin::Pump, so the tests that use them look at the state on both sides of a
// pump. The fixture adds nothing to QdTest; each test creates its own forms through Application,
// which owns them.
class FormLifecycleTest : public QdTest {};

TEST_F(FormLifecycleTest, ReleaseDestroysFormAtNextPumpNotBefore) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  int destroyed = 0;
  form->OnDestroy = [&](TObject*) { ++destroyed; };
  form->Show();
  auto* button = new TButton(form);
  button->SetParent(form);
  // Released from inside its own click handler: still usable there.
  button->OnClick = [&](TObject*) {
    form->Release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(form->Caption(), UnicodeString());
  };
  vcl_standin::UserClick(button);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(Screen->FormCount(), 1);
  win_standin::Pump();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(Screen->FormCount(), 0);
  EXPECT_EQ(Application->ComponentCount(), 0);
}

TEST_F(FormLifecycleTest, FormFreedBeforeThePumpLeavesTheReleaseQueue) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  // Release queues the form and Free destroys it at once. If the queue kept its entry, the pump
  // would destroy the form a second time.
  form->Release();
  form->Free();
  win_standin::Pump();  // must not touch the freed form
  EXPECT_EQ(Screen->FormCount(), 0);
}

TEST_F(FormLifecycleTest, CloseAsksOnCloseQueryThenActsOnOnCloseAction) {
  struct Row {
    const char* name;
    bool canClose;
    TCloseAction action;
    bool visibleAfter;
    bool existsAfterPump;
  };
  // In the "refused" row the action is never used, because OnClose does not run. caFree leaves the
  // form visible after Close, since only the pump destroys it.
  const Row rows[] = {{"refused", false, caHide, true, true},
                      {"hide", true, caHide, false, true},
                      {"none", true, caNone, true, true},
                      {"free", true, caFree, true, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    int closes = 0;
    form->OnCloseQuery = [&](TObject*, bool& can) { can = r.canClose; };
    form->OnClose = [&](TObject*, TCloseAction& a) {
      ++closes;
      a = r.action;
    };
    form->Close();
    EXPECT_EQ(closes, r.canClose ? 1 : 0);
    EXPECT_EQ(form->Visible(), r.visibleAfter);
    // Taken before the pump because form may dangle afterwards. Asking the weak pointer tells
    // whether the form exists without touching it.
    const std::weak_ptr<void> alive = form->Liveness();
    win_standin::Pump();
    EXPECT_EQ(!alive.expired(), r.existsAfterPump);
    // Only survivors are freed here; the caFree row has already lost its form to the pump.
    if (!alive.expired()) form->Free();
  }
}

TEST_F(FormLifecycleTest, ShowActivatesAndFocusesFirstTabControl) {
  TForm* first = nullptr;
  Application->CreateForm(first);
  std::vector<std::string> log;
  first->OnShow = [&](TObject*) { log.push_back("show"); };
  first->OnActivate = [&](TObject*) { log.push_back("activate"); };
  first->OnDeactivate = [&](TObject*) { log.push_back("deactivate"); };
  // The label comes first among the controls but cannot take the focus, so the edit is the one
  // expected to be active after Show.
  auto* label = new TLabel(first);
  label->SetParent(first);
  auto* edit = new TEdit(first);
  edit->SetParent(first);
  auto* button = new TButton(first);
  button->SetParent(first);
  first->Show();
  EXPECT_EQ(log, (std::vector<std::string>{"show", "activate"}));
  EXPECT_EQ(Screen->ActiveForm(), first);
  EXPECT_EQ(Screen->ActiveControl(), edit);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(GetActiveWindow(), first->Handle());

  TForm* second = nullptr;
  Application->CreateForm(second);
  second->Show();
  EXPECT_EQ(log.back(), "deactivate");
  EXPECT_EQ(Screen->ActiveForm(), second);
  EXPECT_EQ(Screen->Forms(0), second);
  second->Hide();
  // Only says that the hidden form is no longer active; which form takes its place is left open.
  EXPECT_NE(Screen->ActiveForm(), second);
}

TEST_F(FormLifecycleTest, WindowProcedureSeesMessagesSentToTheHandle) {
  // A product form overrides WndProc, as subclasses of the library's forms do.
  class TSpyForm : public TForm {
   public:
    using TForm::TForm;
    UnicodeString ClassName() const override { return u"TSpyForm"; }
    void WndProc(TMessage& m) override {
      // One message is answered here and the rest go on to TForm::WndProc, without which the form
      // would lose its normal handling. Result becomes the return value of SendMessageW, 77 below.
      if (m.Msg == WM_USER + 5) {
        seen.push_back(static_cast<int>(m.WParam));
        m.Result = 77;
        return;
      }
      TForm::WndProc(m);
    }
    std::vector<int> seen;
  };
  TSpyForm* form = nullptr;
  Application->CreateForm(form);
  // A sent message runs WndProc before the call returns, so 3 is seen at once. A posted one waits
  // in the queue, so 4 is seen only after the pump.
  EXPECT_EQ(SendMessageW(form->Handle(), WM_USER + 5, 3, 0), 77);
  PostMessageW(form->Handle(), WM_USER + 5, 4, 0);
  EXPECT_EQ(form->seen, std::vector<int>{3});
  win_standin::Pump();
  EXPECT_EQ(form->seen, (std::vector<int>{3, 4}));
  char16_t cls[32];
  GetClassNameW(form->Handle(), cls, 32);
  EXPECT_EQ(UnicodeString(cls), UnicodeString(u"TSpyForm"));
  EXPECT_EQ(FindControl(form->Handle()), form);
}

TEST_F(FormLifecycleTest, FrameFollowsBorderStyle) {
  struct Row {
    TFormBorderStyle style;
    int side;
    int caption;
  };
  const Row rows[] = {{bsNone, 0, 0},
                      {bsDialog, GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYCAPTION)},
                      {bsSizeable, GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYCAPTION)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.style));
    TForm* form = nullptr;
    Application->CreateForm(form);
    // The outer size is the client size plus the frame, so the style is set before the client
    // size. The sides count twice in width and height, while the caption adds to the height alone:
    // bsNone stays 373 by 219.
    form->SetBorderStyle(r.style);
    form->SetClientWidth(373);
    form->SetClientHeight(219);
    EXPECT_EQ(form->Width(), 373 + 2 * r.side);
    EXPECT_EQ(form->Height(), 219 + 2 * r.side + r.caption);
    EXPECT_EQ(form->ClientToScreen(TPoint(0, 0)), TPoint(form->Left() + r.side, form->Top() + r.side + r.caption));
  }
}

TEST_F(FormLifecycleTest, ExternalWindowMoveUpdatesFormBounds) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetBounds(10, 20, 400, 300);
  int resizes = 0;
  // Attached after SetBounds so that only the outside move is counted.
  form->OnResize = [&](TObject*) { ++resizes; };
  // Changes the window behind the form's back, through its handle. Only the height differs, 300 to
  // 25, and the form must pick it up and fire OnResize once. SetHeight below checks the other
  // direction, from form to window.
  SetWindowPos(form->Handle(), nullptr, 10, 20, 400, 25, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(form->Height(), 25);
  EXPECT_EQ(resizes, 1);
  RECT r{};
  form->SetHeight(300);
  GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r.bottom - r.top, 300);
}

// OnCreate looks at the global form variable, as handlers do.
class TCreated : public TForm {
 public:
  explicit TCreated(TComponent* owner) : TForm(owner) {
    // Assigned in the constructor but run later by CreateForm. The comparison holds only if
    // CreateForm stored the new pointer in Global before it fired OnCreate.
    OnCreate = [this](TObject*) { seenSelf = Global == this; };
  }
  static TCreated* Global;
  bool seenSelf = false;
};
TCreated* TCreated::Global = nullptr;

TEST_F(FormLifecycleTest, CreateFormRunsOnCreateAfterStoringTheReference) {
  Application->CreateForm(TCreated::Global);
  EXPECT_TRUE(TCreated::Global->seenSelf);
  EXPECT_EQ(TCreated::Global->Owner(), Application);
  // The static outlives this test while the form belongs to Application, so the pointer is cleared
  // rather than left to dangle.
  TCreated::Global = nullptr;
}

}  // namespace

// What a watcher of forms hears, in order, through a form's life: shown
// (active by then), hidden, shown again, closed by Close, and the
// destruction of a form released while visible; modal forms are reported
// with fsModal.
TEST_F(FormLifecycleTest, WatchersHearShowHideCloseAndDestructionInOrder) {
  std::vector<std::string> heard;
  const int id = vcl_standin::WatchForms([&](TForm& form, vcl_standin::FormChange change) {
    // Indexed by the value of FormChange, so the order of these words must follow the order of the
    // enumerators.
    static const char* const names[] = {"shown", "hidden", "closed", "destroyed"};
    std::string line = form.Caption().Utf8() + " " + names[static_cast<int>(change)];
    if (change == vcl_standin::FormChange::Shown) {
      line += form.Active() ? " active" : " inactive";
      if (form.FormState().Contains(fsModal)) line += " modal";
    }
    heard.push_back(line);
  });
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption(u"A");
  form->Show();
  form->Show();  // already shown: nothing new
  form->Hide();
  form->Show();
  // With no OnClose handler Close just hides the form, so it can be shown again. Watchers hear
  // "closed" for it, not "hidden".
  form->Close();
  form->Show();
  form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  form->Close();  // released: still visible until the pump destroys it
  win_standin::Pump();

  TForm* modal = nullptr;
  Application->CreateForm(modal);
  modal->SetCaption(u"M");
  // Ending a modal form through its modal result is heard as "M hidden", not as a close.
  vcl_standin::ExpectModal([](TForm& f) { f.SetModalResult(mrOk); });
  modal->ShowModal();
  delete modal;  // hidden already: no destruction to report

  vcl_standin::StopWatchingForms(id);
  TForm* unwatched = nullptr;
  Application->CreateForm(unwatched);
  unwatched->Show();

  EXPECT_EQ(heard, (std::vector<std::string>{"A shown active", "A hidden", "A shown active", "A closed",
                                             "A shown active", "A destroyed", "M shown active modal", "M hidden"}));
}

// A watcher may stop watching from inside its call, and Reset drops every
// watcher.
TEST_F(FormLifecycleTest, AWatcherCanStopItselfAndResetDropsWatchers) {
  int calls = 0;
  // Declared ahead of the lambda and captured by reference, because the value is known only once
  // WatchForms has returned.
  int id = 0;
  id = vcl_standin::WatchForms([&](TForm&, vcl_standin::FormChange) {
    ++calls;
    vcl_standin::StopWatchingForms(id);
  });
  int kept = 0;
  // Registered second, so it also shows that a watcher which removes itself during a call does not
  // make the next one miss it: this one hears both the show and the hide.
  vcl_standin::WatchForms([&](TForm&, vcl_standin::FormChange) { ++kept; });
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  form->Hide();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(kept, 2);
  vcl_standin::Reset();
  Application->CreateForm(form);
  form->Show();
  EXPECT_EQ(kept, 2);
}
