// The browser's help window: its lines in both languages, shown on the
// browser's first use and then only from "Help".
#include "tools/text_expressions/browser/text_expr_info.h"

#include <gtest/gtest.h>

#include "browser_fixture.h"
#include "host/host_globals.h"

namespace {

// Copies the memo out line by line, blank lines included, so that one EXPECT_EQ compares the whole
// text and a missing, extra or moved line fails as well as a changed word.
std::vector<std::u16string> Lines(const TTextExprInfo& info) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < info.Memo1->Lines()->Count(); ++i) lines.push_back(info.Memo1->Lines()->Strings(i).u16());
  return lines;
}

TEST_F(BrowserTest, TheHelpWindowShowsOnFirstUseAndThenOnlyFromHelp) {
  BuildNumbered(1);
  {
    // With the shown-before value gone, the next opening counts as the first use. DeleteValue has
    // to succeed, so the fixture must have left the value there. The inner scope destroys the
    // registry object, and with it the open key, before the browser runs.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(u"\\Software\\BRELIMOR", false));
    ASSERT_TRUE(registry.DeleteValue(kHelpShownValue));
  }
  // Both handlers capture this counter: the help raises it and the browser's handler reads it,
  // which is how the order of the two windows is checked.
  int helps = 0;
  // The help opens while the browser shows, so it meets the first handler.
  vcl_standin::ExpectModal([&helps](TForm& form) {
    // A cast to a reference throws when the first modal form is some other window, so a wrong
    // order cannot pass unnoticed.
    auto& info = dynamic_cast<TTextExprInfo&>(form);
    ++helps;
    EXPECT_EQ(info.Caption(), u"QD Explorer for Text Expresions - Information");
    vcl_standin::UserClick(info.Button1);
  });
  // Queued second and before the browser is shown, because the call that shows it returns only
  // after the modal windows have closed.
  testkit::ExpectModalOf<TTextExprForm>([&helps](TTextExprForm& form) {
    EXPECT_EQ(helps, 1) << "the help came first, over the browser";
    EXPECT_FALSE(form.QuickMode->Checked()) << "load only once is unticked on first use";
    vcl_standin::UserClick(form.OkBtn);
  });
  ShowTextExpressionBrowser();
  // Still 1 after the browser has closed: the help did not come a second time.
  EXPECT_EQ(helps, 1);
  // Only the presence of the value is checked, not its content. It was deleted above, so this
  // opening must have written it back.
  EXPECT_TRUE(win_standin::RegistryString(kBrowserSettingsKey, kHelpShownValue).has_value());

  Open([](TTextExprForm& form) {
    // Nothing is left in the queue at this point, so the handler queued next can only be met by
    // the window that the Help button opens.
    EXPECT_EQ(vcl_standin::PendingModalCount(), 0);
    testkit::ExpectModalOf<TTextExprInfo>([](TTextExprInfo& info) { vcl_standin::UserClick(info.Button1); });
    // The click runs the help window to its end, since the handler above closes it, and so the
    // global pointer can be checked right afterwards.
    vcl_standin::UserClick(form.BitBtn1);
    EXPECT_EQ(Tools.TextExprInfo, nullptr) << "destroyed after it closed";
  });
}

// Pins the help text exactly, spelling and spaces included. A change to the wording in the tool
// has to be made here too.
TEST_F(BrowserTest, TheHelpLinesInBothLanguages) {
  BuildNumbered(1);
  // One entry is one memo line. Some entries end in a space, as in "all changes made and ", and
  // the comparison needs that space.
  const std::vector<std::u16string> english = {
      u"",
      u"Welcome to the Explorer for Text Expressions!",
      u"",
      u"Here is a small overview of keys and clicks that are not necessarily obvious:",
      u"",
      u"Click a cell to select it.",
      u"Click it again or press F2 to modify it.",
      u"",
      u"Pressing Enter or clicking Ok leaves the Explorer, saving all changes made and ",
      u"assigning a keyboard shortcut key to the selected expression. You can then use",
      u"the expression as if it had a permanent metatool. Typically, the key used for this",
      u"purpose is the key 1.  This can be changed in Quodeck->Options",
      u"",
      u"In the Quodeck Options dialog, you can specify the hotkey and the ",
      u"metatool assignment that the Explorer uses.",
      u"",
      u"Select multiple cells to make mass changes (mostly for font changes).",
      u"",
      u"Click New to enter a new expression at the end of the list, or",
      u"Duplicate to create a copy of the selected expression, which can be used as the basis for a new one.",
      u"",
      u"The Cancel button will undo ALL changes made since entering the Explorer! ",
      u"(Not as in Finale's own expression list.)",
      u"",
      u"Also try instant sorting, one- and two-dimensional views, searching for various criteria, and the ",
      u"usage report feature.",
  };
  // Neighbouring literals without a comma between them join into one memo line: "Enter oder ..."
  // and "ein Tastaturkürzel ..." are a single entry. A comma added there would make two lines and
  // fail the comparison.
  const std::vector<std::u16string> german = {
      u"Willkommen beim Explorer f\u00FCr Vortragsbezeichnungen!",
      u"Dies ist ein kleiner \u00DCberblick \u00FCber die Tastatur- und Mausbedienung:",
      u"",
      u"Klicken Sie auf eine Zelle, um sie auszuw\u00E4hlen.",
      u"Klicken Sie sie noch einmal oder dr\u00FCcken Sie F2, um sie zu bearbeiten.",
      u"",
      u"Enter oder der Ok-Knopf verlassen den Explorer, wobei alle \u00C4nderungen an Finale \u00FCbergeben werden und "
      u"ein Tastaturk\u00FCrzel der ausgew\u00E4hlten Vortragsbezeichnung zugewiesen wird.",
      u"",
      u"In den Quodeck-Einstellungen k\u00F6nnen Sie den Hotkey und das vom Explorer verwendetete Tastaturk\u00FCrzel "
      u"f\u00FCr die Bezeichnungen festlegen.",
      u"",
      u"Markieren Sie mehrere Zellen, um Massen\u00E4nderungen vorzunehmen (vor allem Schriftarten).",
      u"",
      u"Klicken Sie auf 'Neu', um in das leere Feld am Ende der Liste zu gelangen, oder",
      u"'Duplizieren', um eine Kopie der markierten Bezeichnung zu erzeugen - als Basis f\u00FCr eine neue "
      u"Ausdrucksbezeichnung.",
      u"",
      u"Der Knopf 'Abbrechen' storniert ALLE \u00C4nderungen, die Sie seit dem Aufruf des Explorers vorgenommen haben! "
      u"(Im Unterschied zu Finales eigener Auswahlliste.)",
      u"",
      u"Probieren Sie auch die Sofortsortierung, ein- und zweidimensionale Ansicht, das Suchen nach bestimmten "
      u"Kriterien, und den statistischen Bericht \u00FCber die Verwendung der Vortragsbezeichnungen im Dokument.",
      u"",
      u"Zuk\u00FCnftige Erweiterungen: L\u00F6schen und Verschieben von Vortragsbezeichnungen.",
  };
  for (int lang : {0, 1}) {
    SCOPED_TRACE(lang == 1 ? "German" : "English");
    // Set before the browser opens, so that both the browser and its help window come up in this
    // language: 0 expects English, 1 German.
    Host.language = lang;
    Open([&](TTextExprForm& form) {
      testkit::ExpectModalOf<TTextExprInfo>([&](TTextExprInfo& info) {
        EXPECT_EQ(Lines(info), lang == 1 ? german : english);
        EXPECT_EQ(info.Button1->Caption(), lang == 1 ? u"Klar." : u"Close");
        // The caption is expected to be the same in both languages, unlike the button and the
        // memo.
        EXPECT_EQ(info.Caption(), u"QD Explorer for Text Expresions - Information");
        EXPECT_TRUE(info.Button1->Default());
        // The client area must reach at least 5 pixels past the memo's right edge: a memo at left
        // 10 and 400 wide needs a width of 415 or more. The next check asks the same below the
        // button.
        EXPECT_GE(info.ClientWidth(), info.Memo1->Left() + info.Memo1->Width() + 5) << "widened to its memo";
        EXPECT_GE(info.ClientHeight(), info.Button1->Top() + info.Button1->Height() + 5);
        vcl_standin::UserClick(info.Button1);
      });
      vcl_standin::UserClick(form.BitBtn1);
      EXPECT_EQ(form.BitBtn1->Caption(), lang == 1 ? u"Hilfe" : u"Help");
    });
  }
}

}  // namespace
