// The check of a written output stream, as the user meets it.
#include "forms/check_file.h"

#include <gtest/gtest.h>

#include <vcl.h>
#include <vcl_standin.h>

#include <sstream>
#include <string>

#include "host/host_globals.h"
#include "library_state.h"

namespace {

// Checks that CheckFile returns true and shows nothing for a good stream, and that it reports a
// failed one in a modal box and returns false. The failure is made by setting failbit by hand, so
// no real file is needed. The box's text follows Host.language, a global that the test saves and
// puts back.
class CheckFileTest : public LibraryTest {
 protected:
  // Every text shown on a form's controls, joined.
  static std::string ShownText(TForm& form) {
    std::string all = form.Caption().Utf8();
    for (int i = 0; i < form.ComponentCount(); ++i) {
      if (auto* control = dynamic_cast<TControl*>(form.Components(i))) all += "|" + control->Text().Utf8();
    }
    return all;
  }
};

TEST_F(CheckFileTest, AGoodStreamPassesSilently) {
  std::ostringstream stream;
  stream << "data";
  EXPECT_TRUE(CheckFile(stream));
  EXPECT_TRUE(vcl_standin::ModalCaptions().empty());
}

TEST_F(CheckFileTest, AFailedStreamIsReportedInTheInterfaceLanguage) {
  struct Row {
    int language;
    const char* text;
  };
  const Row rows[] = {{0, "Could not write to file."}, {1, "Die Datei konnte nicht beschrieben werden"}};
  const int saved = Host.language;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Host.language = row.language;
    std::ostringstream stream;
    stream.setstate(std::ios::failbit);
    std::string shown;
    // The handler must be in place before CheckFile opens its box. It copies the text while the
    // box exists and sets a modal result so that the call can return.
    vcl_standin::ExpectModal([&](TForm& box) {
      shown = ShownText(box);
      box.SetModalResult(mrOk);
    });
    EXPECT_FALSE(CheckFile(stream));
    EXPECT_NE(shown.find(row.text), std::string::npos) << shown;
  }
  Host.language = saved;
}

}  // namespace
