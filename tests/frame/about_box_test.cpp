// The About box, opened by its menu item.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/modal.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <functional>

#include "forms/about_form.h"
#include "frame/globals.h"
#include "frame_fixture.h"

namespace {

// Rows count from zero. The plug-in lists 77 items and About is the last of them, hence 76.
constexpr int16_t kAboutRow = 76;

class AboutBoxTest : public FrameTest {};

TEST_F(AboutBoxTest, CaptionCarriesTheVersionInBothLanguages) {
  struct Case {
    finale_standin::Language host;
    std::u16string caption;
    std::u16string trademark;
  };
  const Case cases[] = {
      {finale_standin::Language::English, u"About Quodeck 3.00rc10",
       u"Finale is a trademark of MakeMusic! Inc."},
      {finale_standin::Language::German, u"Über Quodeck 3.00rc10",
       u"Finale ist ein Warenzeichen von MakeMusic! Inc."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(UnicodeString(c.caption.c_str()).Utf8()));
    // Reset, language and start follow in this order, so each pass starts a fresh plug-in on a
    // host that already has the language under test.
    ResetFrameState();
    finale_standin::SetLanguage(c.host);
    StartPlugin();
    std::u16string caption, trademark;
    HWND owner = nullptr;
    // The handler is set up before the item is chosen, because choosing it returns only after the
    // box has closed. It copies the texts and the owner while the box exists and then clicks the
    // button that ends the modal loop.
    testkit::ExpectModalOf<TAboutBox>([&](TAboutBox& box) {
      caption = box.Caption().c_str();
      trademark = box.CustomLabel->Caption().c_str();
      owner = GetWindow(box.Handle(), GW_OWNER);
      vcl_standin::UserClick(box.BitBtn1);
    });
    EXPECT_EQ(finale_standin::ChoosePluginItem(kAboutRow), 0);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(trademark, c.trademark);
    EXPECT_EQ(owner, Host.hMainWindow) << "Finale's main window owns the box";
    EXPECT_EQ(Plugin.AboutBox, nullptr) << "the box is destroyed after it closed";
    finale_standin::StopPlugin();
  }
}

TEST_F(AboutBoxTest, ClosesWithOkEnterOrEscape) {
  StartPlugin();
  struct Case {
    const char* how;
    std::function<void(TAboutBox&)> close;
  };
  const Case cases[] = {
      {"&OK", [](TAboutBox& box) { vcl_standin::UserClick(box.BitBtn1); }},
      {"Enter",
       [](TAboutBox&) {
         win_standin::TypeKey(VK_RETURN);
         win_standin::Pump();
       }},
      {"Escape",
       [](TAboutBox&) {
         win_standin::TypeKey(VK_ESCAPE);
         win_standin::Pump();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Starting from mrNone makes the check below fail if the handler never runs.
    TModalResult result = mrNone;
    testkit::ExpectModalOf<TAboutBox>([&](TAboutBox& box) {
      EXPECT_EQ(std::u16string(box.BitBtn1->Caption().c_str()), u"&OK");
      c.close(box);
      result = box.ModalResult();
    });
    finale_standin::ChoosePluginItem(kAboutRow);
    EXPECT_EQ(result, mrOk);
  }
}

}  // namespace
