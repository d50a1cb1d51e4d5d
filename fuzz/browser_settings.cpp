// The text expression browser's stored settings ("TextExprForm"), as the
// registry gives them back: the browser opens over a document of a few
// definitions with whatever is stored, paints its grid, is closed with OK,
// and opens again with what it saved. Whatever is stored, the scale stays
// within 1 to 20 (10 when the stored one is no scale from 5 on), the column
// count within 1 to 20, the selected cell within the grid, and what the
// second use saved loads back the same (the first may move a window that
// does not fit on the screen). Input: the value.
#include <vcl.h>
#include <finale_standin.h>
#include <testkit/modal.h>
#include <testkit/score_builder.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>

#include "host/host_globals.h"
#include "tools/text_expressions/browser/text_expr_form.h"
#include "fuzz_support.h"

namespace {

constexpr char16_t kSettings[] = u"Software\\BRELIMOR";

std::u16string Stored() { return win_standin::RegistryString(kSettings, u"TextExprForm").value_or(u"(none)"); }

void OpenAndClose() {
  testkit::ExpectModalOf<TTextExprForm>([](TTextExprForm& form) {
    vcl_standin::PaintPending();
    fuzz::Check(form.scale >= 1 && form.scale <= 20, "a scale outside 1 to 20");
    fuzz::Check(form.columnCount >= 1 && form.columnCount <= 20, "a column count outside 1 to 20");
    fuzz::Check(form.Grid->Row() >= 1 && form.Grid->Row() < form.Grid->RowCount(), "a selected row outside the grid");
    fuzz::Check(form.Grid->Col() < form.Grid->ColCount(), "a selected column outside the grid");
    vcl_standin::UserClick(form.OkBtn);
  });
  ShowTextExpressionBrowser();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  testkit::ScoreBuilder b;
  b.Measures(1).Staff("Flute");
  for (const char* text : {"dolce", "pizz.", "arco", "molto espressivo"})
    b.TextExpression({.text = text, .font = "Times New Roman", .size = 12});
  b.TextExpression({.text = "ABC", .font = "Maestro", .size = 24});
  b.Build();
  Host.FinaleWindowTitle = "Finale - [Test score]";
  Host._DocRegion = finale_standin::DocumentRegion();
  win_standin::SetRegistryString(kSettings, u"ExplorerInfoShown", u"1");
  win_standin::SetRegistryString(kSettings, u"TextExprForm", fuzz::Latin1(fuzz::Text(data, size)));
  OpenAndClose();
  // A window the first use moved to the screen's top edge is placed anew
  // (a stored position on an edge is not restored): from the second use on
  // what is saved loads back the same.
  OpenAndClose();
  const std::u16string first = Stored();
  OpenAndClose();
  const std::u16string second = Stored();
  fuzz::Check(second == first, "the browser's saved settings read back otherwise: " + UnicodeString(first).Utf8() +
                                   " then " + UnicodeString(second).Utf8());
  return 0;
}
