// Ownership, names, notifications and class names.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>
#include <vector>

namespace {

// Records its destruction in a shared log.
class TLogged : public TComponent {
 public:
  // Keeps a reference to the log, not a copy, so the log must outlive the component. The test
  // declares it ahead of the owner for that reason.
  TLogged(TComponent* owner, std::vector<std::string>& log, const char* tag)
      : TComponent(owner), log_(log), tag_(tag) {}
  // The tag is added on destruction, so the order of the log is the order in which the components
  // died.
  ~TLogged() override { log_.push_back(tag_); }

 private:
  std::vector<std::string>& log_;
  std::string tag_;
};

class ComponentTest : public QdTest {};

TEST_F(ComponentTest, OwnerListsComponentsInCreationOrderAndDestroysThemLastFirst) {
  std::vector<std::string> log;
  auto* owner = new TComponent(nullptr);
  // The pointer is dropped on purpose: the owner keeps the component in its list and deletes it.
  new TLogged(owner, log, "a");
  auto* b = new TLogged(owner, log, "b");
  new TLogged(owner, log, "c");
  ASSERT_EQ(owner->ComponentCount(), 3);
  EXPECT_EQ(owner->Components(1), b);
  EXPECT_EQ(b->ComponentIndex(), 1);
  delete b;  // leaves the list at once
  EXPECT_EQ(owner->ComponentCount(), 2);
  delete owner;
  // b was deleted by hand first; the owner then destroyed the remaining two from the end of its
  // list, c before a.
  EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(ComponentTest, NamesAreUniqueAmongSiblingsAndValidIdentifiers) {
  TComponent owner(nullptr);
  auto* first = new TComponent(&owner);
  first->SetName(u"OKBtn");
  auto* second = new TComponent(&owner);
  // Differs from OKBtn in case alone, so names are compared without regard to case.
  EXPECT_THROW(second->SetName(u"okbtn"), EComponentError);
  // An identifier may not start with a digit, nor contain a space as in the next line.
  EXPECT_THROW(second->SetName(u"1st"), EComponentError);
  EXPECT_THROW(second->SetName(u"a b"), EComponentError);
  second->SetName(u"CancelBtn");
  EXPECT_EQ(owner.FindComponent(u"cancelbtn"), second);
  EXPECT_EQ(owner.FindComponent(u"Missing"), nullptr);
}

TEST_F(ComponentTest, SecondFormOfSameNameGetsNumberedName) {
  TForm* a = nullptr;
  TForm* b = nullptr;
  TForm* c = nullptr;
  Application->CreateForm(a);
  Application->CreateForm(b);
  Application->CreateForm(c);
  a->SetName(u"DActOpt");
  b->SetName(u"DActOpt");
  // Forms do not throw on a taken name the way sibling components do above: the second gets the
  // suffix _1 and the third _2.
  c->SetName(u"DActOpt");
  EXPECT_EQ(b->Name(), UnicodeString(u"DActOpt_1"));
  EXPECT_EQ(c->Name(), UnicodeString(u"DActOpt_2"));
}

TEST_F(ComponentTest, DestroyedLinkTargetsClearTheLinks) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetFocusControl(edit);
  auto* upDown = new TUpDown(form);
  upDown->SetParent(form);
  upDown->SetAssociate(edit);
  auto* pages = new TPageControl(form);
  pages->SetParent(form);
  // Has no owner, so the page control must learn of its destruction without sharing an owner with
  // it, and the test has to delete it itself.
  auto* images = new TImageList(nullptr);  // another owner
  pages->SetImages(images);
  // Both the label and the up-down point at this edit, so one destruction has to clear two links.
  edit->Free();
  delete images;
  EXPECT_EQ(label->FocusControl(), nullptr);
  EXPECT_EQ(upDown->Associate(), nullptr);
  EXPECT_EQ(pages->Images(), nullptr);
  // Four controls had the form as parent; without the edit, the label, the up-down and the page
  // control remain. The image list was never a child control.
  EXPECT_EQ(form->ControlCount(), 3);
}

TEST_F(ComponentTest, ParentDestroysChildControlsEvenOwnedElsewhere) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  // Owned by the form but placed on the panel, so the form's component list and the panel's child
  // list both hold it.
  auto* check = new TCheckBox(form);
  check->SetParent(panel);
  // A relative count, so the test does not depend on what else the form owns.
  const int before = form->ComponentCount();
  panel->Free();
  // The panel and the check box both left the owner's list, though just the panel was freed.
  EXPECT_EQ(form->ComponentCount(), before - 2);
  EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(ComponentTest, EveryClassReportsItsExactName) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  struct Row {
    TObject* object;
    const char16_t* name;
  };
  // The form owns the controls created here, so they need no delete. None gets a parent, since a
  // class name can be read without one.
  const Row rows[] = {
      {form, u"TForm"},
      {new TCheckBox(form), u"TCheckBox"},
      {new TLMDCheckBox(form), u"TLMDCheckBox"},
      {new TLMDButton(form), u"TLMDButton"},
      {new TLMDRadioButton(form), u"TLMDRadioButton"},
      {new TLMDSpeedButton(form), u"TLMDSpeedButton"},
      {new TPageControl(form), u"TPageControl"},
      {new TEdit(form), u"TEdit"},
      {new TMaskEdit(form), u"TMaskEdit"},
      {new TComboBox(form), u"TComboBox"},
      {new TRadioGroup(form), u"TRadioGroup"},
      {new TDrawGrid(form), u"TDrawGrid"},
      {new TStringGrid(form), u"TStringGrid"},
      {new TCheckListBox(form), u"TCheckListBox"},
      {new TFileListBox(form), u"TFileListBox"},
      {new TUpDown(form), u"TUpDown"},
      {new TStaticText(form), u"TStaticText"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(UnicodeString(r.name).Utf8());
    EXPECT_EQ(r.object->ClassName(), UnicodeString(r.name));
    EXPECT_TRUE(r.object->ClassNameIs(r.name));
  }
}

TEST_F(ComponentTest, ResetDestroysApplicationFormsAndOrphanForms) {
  TForm* owned = nullptr;
  Application->CreateForm(owned);
  // Has no owner, so the reset cannot reach it through the Application's components.
  auto* orphan = new TForm(nullptr);
  orphan->Show();
  // Both forms count, although the owned one was never shown.
  EXPECT_EQ(Screen->FormCount(), 2);
  vcl_standin::Reset();
  EXPECT_EQ(Screen->FormCount(), 0);
  EXPECT_EQ(Application->ComponentCount(), 0);
}

}  // namespace
