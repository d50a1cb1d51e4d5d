// The deterministic text metric and the labels sized by it.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl.h>
#include <win_standin.h>

namespace {

// Pins the text metric that gives the same extents on every run, then the font and label behaviour
// built on it. Font height and size convert through the pixels per inch, a label takes its width
// from its canvas, and a font change on a form passes down to controls that have not set their
// own.
class CanvasTest : public QdTest {};

TEST_F(CanvasTest, TextExtentFollowsTheDocumentedRule) {
  struct Row {
    const char16_t* text;
    int height;  // font Height
    int width;
    int textHeight;
  };
  // An empty string has no width but keeps the line height, 13 for a font height of -11. The last
  // row covers a positive font height.
  const Row rows[] = {
      {u"o", -11, 5, 13},          {u"123456", -11, 33, 13},  {u"Wi", -11, 12, 13},
      {u"", -11, 0, 13},           {u" 5 Times New Roman ", -13, 118, 16},
      {u"&OK", -8, 12, 10},        {u"MMMM", 16, 56, 20},
  };
  TCanvas canvas;
  for (const Row& r : rows) {
    SCOPED_TRACE(UnicodeString(r.text).Utf8());
    canvas.Font()->SetHeight(r.height);
    const TSize extent = canvas.TextExtent(r.text);
    EXPECT_EQ(extent.cx, r.width);
    EXPECT_EQ(extent.cy, r.textHeight);
    EXPECT_EQ(canvas.TextWidth(r.text), r.width);
  }
}

TEST_F(CanvasTest, FontSizeAndHeightFollowPixelsPerInch) {
  struct Row {
    int ppi;
    int size;
    int height;
  };
  // The height is minus size * ppi / 72, rounded to the nearest integer: 8 * 96 / 72 = 10.67 gives
  // -11, and 10 * 96 / 72 = 13.33 gives -13.
  const Row rows[] = {{96, 8, -11}, {96, 10, -13}, {144, 8, -16}, {120, 9, -15}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ppi);
    win_standin::SetPixelsPerInch(r.ppi);
    // Created after the density is set, so that it starts out with the row's value.
    TFont font;
    EXPECT_EQ(font.PixelsPerInch(), r.ppi);
    font.SetSize(r.size);
    EXPECT_EQ(font.Height(), r.height);
    EXPECT_EQ(font.Size(), r.size);
  }
}

TEST_F(CanvasTest, AutoSizedLabelTakesItsTextExtentWithoutAccelerator) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetCaption(u"&Copies:");
  EXPECT_EQ(label->Width(), label->Canvas()->TextWidth(u"Copies:"));
  EXPECT_EQ(label->Height(), 13);
  label->Font()->SetHeight(-13);  // the canvas follows the font
  // The caption is 24 eighths of the font height wide, here 39 pixels.
  EXPECT_EQ(label->Width(), 13 * 24 / 8);
  label->SetAutoSize(false);
  label->SetCaption(u"a much longer caption");
  EXPECT_EQ(label->Width(), 13 * 24 / 8);
}

TEST_F(CanvasTest, ControlsFollowTheirParentsFontUntilGivenTheirOwn) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* edit = new TEdit(form);
  edit->SetParent(panel);
  auto* courier = new TEdit(form);
  courier->SetParent(panel);
  // Changing its own font, even just the name, ends the link to the parent, so the height stays at
  // -11 below.
  courier->Font()->SetName(u"Courier New");
  form->Font()->SetHeight(-13);
  EXPECT_EQ(panel->Font()->Height(), -13);
  EXPECT_EQ(edit->Font()->Height(), -13);
  EXPECT_EQ(courier->Font()->Height(), -11);
  EXPECT_FALSE(courier->ParentFont());
  EXPECT_EQ(edit->Font()->Name(), UnicodeString(u"MS Sans Serif"));
}

}  // namespace
