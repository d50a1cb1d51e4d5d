// The sorter's run on the model: the refusals, the deletion of unused
// definitions, the sort, and on the document the renumbering save.
#include <string>

#include "host/host_globals.h"
#include "textexpr/text_expressions.h"

// The refusals come before any change to the model, so a refused run leaves definitions and
// document as they were. The result is 0 after the staff-list refusal, a cancelled count or a
// declined question, and 1 otherwise, which includes the refusals for unreadable definitions and
// for a part.
int16_t TTextExpressions::Engine(bool document, bool deleteUnused, bool keepOrder, const SortRunCalls& calls) {
  const bool part = calls.showsPart();
  if (document && Host.DocRegion->start.staffList != 0) {
    calls.alert("Please choose to show all staves (in the view menu) before invoking this command.",
                "Bitte w\xE4hlen Sie zuerst im Menu 'Ansicht' an, dass alle Systeme angezeigt werden.");
    return 0;
  }
  // SaveOne writes nothing for an unreadable definition, so a renumbering save would leave the
  // number meant for it without its content.
  if (document && hasUnreadable != 0) {
    calls.alert("WARNING: There are empty text expressions which can't be loaded. Please insert at least one space "
                "character into the text field.",
                "WARNUNG: Es gibt leere Vortragsbezeichnungen, die nicht geladen werden k\xF6nnen. Bitte geben Sie "
                "mindestens eine Leerstelle in das Textfeld ein.");
    return 1;
  }
  if (deleteUnused && part) {
    calls.alert("ERROR: You are currently viewing a part. Deleting unused expressions is only possible from the "
                "score view.",
                "FEHLER: Sie betrachten gerade eine Stimme. Das Entfernen unbenutzter Vortragsbezeichnungen ist nur "
                "aus der Partitur heraus m\xF6glich.");
    return 1;
  }
  if (document && deleteUnused) {
    // Counts cut short by a cancel would call used definitions unused.
    if (!CalcUsage()) return 0;
    int unused = 0;
    for (const std::unique_ptr<TTxtExprRec>& rec : definitions) unused += rec->usage == 0 ? 1 : 0;
    if (unused > 0) {
      const std::string number = std::to_string(unused);
      if (!calls.ask("This will delete " + number + " unused text expressions from the document. Proceed?",
                     "Dieser Vorgang wird " + number + " unbenutzte Vortragsbezeichnungen l\xF6schen. Weiter?"))
        return 0;
      // Both lists keep the old relative order. The deleted records stay alive because Save uses
      // their number to clear the enclosures beyond the new end.
      std::vector<std::unique_ptr<TTxtExprRec>> kept;
      for (std::unique_ptr<TTxtExprRec>& rec : definitions)
        (rec->usage == 0 ? deleted : kept).push_back(std::move(rec));
      definitions = std::move(kept);
      // Save writes positions 1 to count, so count must shrink together with the list.
      count = Count();
    }
  }
  Sort(keepOrder);
  SaveDisplayOrder();
  if (document) {
    // The records still carry their old numbers after the save, so the next LazyLoad has to read
    // the document again. The flag is set first and therefore also holds when the save is
    // cancelled.
    reloadNeeded = 1;
    Save();
  }
  return 1;
}
