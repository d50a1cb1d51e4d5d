/*
 * Builds a small modal help dialog in code: a read-only, centred memo with the help lines and one
 * button that closes it. The constructor fills the memo with the English lines, hooks up the show
 * handler and then enlarges the window if the controls do not fit. The language is looked at when
 * the window is shown, and the German text then replaces the English one. The destructor withdraws
 * the window from the shared Tools state, so that no pointer to it stays behind.
 */
#include "tools/text_expressions/browser/text_expr_info.h"

#include "forms/designed_control.h"
#include "host/host_globals.h"

namespace {

constexpr int kClientWidth = 635;
constexpr int kClientHeight = 482;
constexpr int kFitStep = 5;
constexpr int kMargin = 5;

// The lines of the help text, blank lines included, as the window shows them.
const char16_t* const kEnglishLines[] = {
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

// A comma ends a memo line. Neighbouring literals without a comma between them are joined into one
// line, so the space that ends the first piece must stay, or two words run together.
const char16_t* const kGermanLines[] = {
    u"Willkommen beim Explorer f\u00FCr Vortragsbezeichnungen!",
    u"Dies ist ein kleiner \u00DC" u"berblick \u00FC" u"ber die Tastatur- und Mausbedienung:",
    u"",
    u"Klicken Sie auf eine Zelle, um sie auszuw\u00E4hlen.",
    u"Klicken Sie sie noch einmal oder dr\u00FC" u"cken Sie F2, um sie zu bearbeiten.",
    u"",
    u"Enter oder der Ok-Knopf verlassen den Explorer, wobei alle \u00C4nderungen an Finale \u00FC" u"bergeben werden "
    u"und ein Tastaturk\u00FCrzel der ausgew\u00E4hlten Vortragsbezeichnung zugewiesen wird.",
    u"",
    u"In den Quodeck-Einstellungen k\u00F6nnen Sie den Hotkey und das vom Explorer verwendetete "
    u"Tastaturk\u00FCrzel f\u00FCr die Bezeichnungen festlegen.",
    u"",
    u"Markieren Sie mehrere Zellen, um Massen\u00E4nderungen vorzunehmen (vor allem Schriftarten).",
    u"",
    u"Klicken Sie auf 'Neu', um in das leere Feld am Ende der Liste zu gelangen, oder",
    u"'Duplizieren', um eine Kopie der markierten Bezeichnung zu erzeugen - als Basis f\u00FCr eine neue "
    u"Ausdrucksbezeichnung.",
    u"",
    u"Der Knopf 'Abbrechen' storniert ALLE \u00C4nderungen, die Sie seit dem Aufruf des Explorers vorgenommen "
    u"haben! (Im Unterschied zu Finales eigener Auswahlliste.)",
    u"",
    u"Probieren Sie auch die Sofortsortierung, ein- und zweidimensionale Ansicht, das Suchen nach bestimmten "
    u"Kriterien, und den statistischen Bericht \u00FC" u"ber die Verwendung der Vortragsbezeichnungen im Dokument.",
    u"",
    u"Zuk\u00FCnftige Erweiterungen: L\u00F6schen und Verschieben von Vortragsbezeichnungen.",
};

}  // namespace

// The order matters at the end: FitToContents compares the bounds of Memo1 and Button1, so both
// must exist by then.
TTextExprInfo::TTextExprInfo(TComponent* owner) : TForm(owner) {
  SetName(u"TextExprInfo");
  SetBorderStyle(bsDialog);
  SetFormStyle(fsStayOnTop);
  SetPosition(poScreenCenter);
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);
  Font()->SetName(u"MS Sans Serif");
  // A negative font height is the character height in pixels without the internal leading; the
  // memo's -13 below is therefore slightly larger than the form's -11.
  Font()->SetHeight(-11);
  SetCaption(u"QD Explorer for Text Expresions - Information");

  Memo1 = MakeControl<TMemo>(this, this, u"Memo1", 4, 4, 625, 437);
  Memo1->SetParentFont(false);
  Memo1->Font()->SetName(u"MS Sans Serif");
  Memo1->Font()->SetHeight(-13);
  Memo1->SetReadOnly(true);
  Memo1->SetAlignment(taCenter);
  for (const char16_t* line : kEnglishLines) Memo1->Lines()->Add(line);

  Button1 = MakeControl<TButton>(this, this, u"Button1", 264, 448, 105, 29);
  Button1->SetCaption(u"Close");
  Button1->SetDefault(true);
  // A button with a modal result ends a modal form by itself, so no click handler is needed.
  Button1->SetModalResult(mrOk);

  OnShow = [this](TObject* sender) { FormShow(sender); };
  FitToContents();
}

TTextExprInfo::~TTextExprInfo() {
  // The comparison matters when another instance has been entered there meanwhile: its pointer
  // must survive the end of this one.
  if (Tools.TextExprInfo == this) Tools.TextExprInfo = nullptr;
}

// Grows the form in steps of 5 pixels until the memo's right edge and the button's bottom edge
// keep the margin, or the form is as large as the screen. At the sizes set in the constructor
// neither loop has work: 4 + 625 = 629 against 635 - 5 = 630, and 448 + 29 = 477 against 482 - 5 =
// 477. They act when the client area turns out smaller than that.
void TTextExprInfo::FitToContents() {
  while (Memo1->Left() + Memo1->Width() > ClientWidth() - kMargin && Width() < Screen->Width())
    SetWidth(Width() + kFitStep);
  while (Button1->Top() + Button1->Height() > ClientHeight() - kMargin && Height() < Screen->Height())
    SetHeight(Height() + kFitStep);
}

void TTextExprInfo::FormShow(TObject*) {
  // Language 1 selects the German text; any other value keeps what the constructor put in.
  // Clearing first also keeps the lines from doubling when the same window is shown again.
  if (Host.language != 1) return;
  Memo1->Lines()->Clear();
  for (const char16_t* line : kGermanLines) Memo1->Lines()->Add(line);
  Button1->SetCaption(u"Klar.");
}
