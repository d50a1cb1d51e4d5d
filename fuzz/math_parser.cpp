// The arithmetic evaluator of number fields: any text gives a value or an
// error, with the names the options dialog knows as variables.
#include <string>

#include "forms/math_parser.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMathParser parser(nullptr);
  parser.ParseString = UnicodeString(fuzz::Latin1(fuzz::Text(data, size)));
  parser.OnGetVar = [](TObject*, UnicodeString name, double& value, bool& found) {
    if (name.u16() == u"X" || name.u16() == u"x") {
      value = 12.5;
      found = true;
    }
  };
  parser.OnParseError = [](TObject*, int32_t code) { fuzz::Check(code >= 1 && code <= 7, "an unknown error code"); };
  parser.Parse();
  if (parser.ParseError) fuzz::Check(parser.ParseValue == 0, "a value after an error");
  return 0;
}
