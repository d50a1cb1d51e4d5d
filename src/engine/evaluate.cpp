// Formulas typed into option fields: evaluated by the attached options
// dialog's parser with its five variables, or, without a dialog, by a parser
// of the call's own with the same variables.
#include <vcl.h>

#include <memory>

#include "engine/misc_kernel.h"
#include "forms/dact_opt.h"
#include "forms/math_parser.h"
#include "forms/messages.h"

namespace {

// The five variables as a parser of its own reads them.
struct FormulaVariables {
  double x = 0, y = 0, z = 0, a = 0, b = 0;

  void Resolve(const UnicodeString& name, double& value, bool& found) const {
    const std::pair<const char16_t*, double> variables[] = {{u"x", x}, {u"y", y}, {u"z", z}, {u"a", a}, {u"b", b}};
    for (const auto& [variable, held] : variables)
      if (name == variable) {
        value = held;
        found = true;
        return;
      }
  }
};

}  // namespace

double TMiscKernel::Evaluate(const AnsiString& formula, double a, double x, double y, double z, bool& error,
                             bool& report) {
  TMathParser* parser = nullptr;
  std::unique_ptr<TMathParser> own;
  FormulaVariables variables{x, y, z, a, RandomB};
  if (OptionsDialog != nullptr && OptionsDialog->Parser != nullptr) {
    OptionsDialog->ValueA = a;
    OptionsDialog->ValueB = RandomB;
    OptionsDialog->ValueX = x;
    OptionsDialog->ValueY = y;
    OptionsDialog->ValueZ = z;
    parser = OptionsDialog->Parser;
  } else {
    own = std::make_unique<TMathParser>(nullptr);
    own->OnGetVar = [&variables](TObject*, UnicodeString name, double& value, bool& found) {
      variables.Resolve(name, value, found);
    };
    parser = own.get();
  }
  parser->ParseString = UnicodeString(formula);
  parser->Parse();
  error = parser->ParseError;
  if (error && report) {
    _AlertMessage(0, AnsiString("Error parsing expression: ") + formula, AnsiString("Fehler"), 0, 0);
    report = false;
  }
  return parser->ParseValue;
}
