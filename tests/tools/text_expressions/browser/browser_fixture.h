// The browser opened the way the frame opens it, over a document of text
// expressions the test builds, with the help window already seen once.
#pragma once

#include <finale_standin.h>
#include <testkit/modal.h>
#include <testkit/score_builder.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/msg_dlg.h"
#include "host/host_globals.h"
#include "textexpr/text_expressions.h"
#include "tools/text_expressions/browser/grid_draw_cell.h"
#include "tools/text_expressions/browser/text_expr_form.h"

inline constexpr char16_t kBrowserSettingsKey[] = u"Software\\BRELIMOR";
inline constexpr char16_t kHelpShownValue[] = u"ExplorerInfoShown";

class BrowserTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    win_standin::SetRegistryString(kBrowserSettingsKey, kHelpShownValue, u"1");
  }
  // A document of one staff, two measures and these definitions (number =
  // position), all Times New Roman 12 unless given otherwise.
  static void Build(const std::vector<scoredoc::TextExpression>& definitions,
                    const std::vector<scoredoc::MeasureExpression>& uses = {},
                    const std::string& title = "Test score") {
    testkit::ScoreBuilder b;
    b.Title(title).Measures(2).Staff("One");
    for (const scoredoc::TextExpression& d : definitions) b.TextExpression(d);
    for (const scoredoc::MeasureExpression& e : uses) b.Expression(e);
    b.Build();
    // What the invocation records of the document.
    Host._DocRegion = finale_standin::DocumentRegion();
    Host.FinaleWindowTitle = "Finale - [" + title + "]";
  }
  // n definitions "e1" .. "en" in Times New Roman 12.
  static void BuildNumbered(int n) {
    std::vector<scoredoc::TextExpression> defs;
    for (int i = 1; i <= n; ++i) defs.push_back({.text = "e" + std::to_string(i), .font = "Times New Roman", .size = 12});
    Build(defs);
  }
  // Opens the browser as tool 5 does and hands it to `act` (after its grid
  // painted once); the command's answer.
  static bool Open(const std::function<void(TTextExprForm&)>& act) {
    testkit::ExpectModalOf<TTextExprForm>([&act](TTextExprForm& form) {
      vcl_standin::PaintPending();
      act(form);
      if (form.ModalResult() != mrNone) return;
      // Cancel, and yes, all changes are to go.
      if (form.changedCount > 1)
        testkit::ExpectModalOf<TMsgDlg>(
            [](TMsgDlg& box) { vcl_standin::UserClick(&testkit::Find<TLMDButton>(box, u"YesBtn")); });
      vcl_standin::UserClick(form.CancelBtn);
    });
    return ShowTextExpressionBrowser();
  }
  // Scrolls the grid so that the user sees the cell, and lets it paint.
  static void ScrollTo(const TTextExprForm& form, int col, int row) {
    if (form.Grid->CellRect(col, row).Width() <= 0) {
      if (col >= form.Grid->FixedCols()) form.Grid->SetLeftCol(col);
      if (row >= form.Grid->FixedRows()) form.Grid->SetTopRow(row);
    }
    vcl_standin::PaintPending();
  }
  // The texts a cell showed at its last paint (scrolled into view), joined
  // by "|".
  static std::string CellText(const TTextExprForm& form, int col, int row) {
    ScrollTo(form, col, row);
    const vcl_standin::PaintedCell cell = vcl_standin::PaintedCellOf(*form.Grid, col, row);
    std::string out;
    for (const vcl_standin::DrawnItem& item : cell.items) {
      if (item.kind != vcl_standin::DrawnItem::Kind::Text) continue;
      if (!out.empty()) out += "|";
      out += item.text.Utf8();
    }
    return out;
  }
  // The texts of the definitions the grid shows, in its order.
  static std::vector<std::string> ShownTexts(TTextExprForm& form) {
    std::vector<std::string> texts;
    const bool twoDimensional = form.twoDimensional;
    for (int position = 1; position <= form.shownCount; ++position) {
      const int rows = form.Grid->RowCount() - 1;
      const int col = twoDimensional ? (position - 1) / rows + 1 : 1;
      const int row = twoDimensional ? position - (col - 1) * rows : position;
      if (form.DrawCell->PrepareTypeAndExpression(col, row, false, true) && form.DrawCell->Definition != nullptr)
        texts.push_back(form.DrawCell->Definition->Text());
    }
    form.DrawCell->Forget();
    return texts;
  }
  // The texts of the expressions the document holds now, in number order.
  static std::vector<std::string> DocumentTexts() {
    TE->Load();
    std::vector<std::string> texts;
    for (int i = 0; i < TE->Count(); ++i) texts.push_back(TE->Get(i)->Text());
    return texts;
  }
};
