// The browser window: opening from tool 5, the layout of its grid in both
// views, the view controls, its stored settings and closing with OK, Cancel
// and "Reload now".
#include "tools/notation/browser/text_expr_form.h"

#include <gtest/gtest.h>

#include "browser_fixture.h"

namespace {

TEST_F(BrowserTest, OpensWithTheDefinitionsInATwoDimensionalGrid) {
  BuildNumbered(3);
  Open([](TTextExprForm& form) {
    EXPECT_EQ(form.Caption(), u"QD Browser for Text Expressions 3.00rc10");
    EXPECT_TRUE(form.twoDimensional);
    EXPECT_EQ(CellText(form, 1, 1), "e1");
    EXPECT_EQ(CellText(form, 1, 3), "e3");
  });
}

}  // namespace
